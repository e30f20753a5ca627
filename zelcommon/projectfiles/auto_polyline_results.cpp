// The automatic polyline results (id 2017): lines of common intervals and pair lists.
#include <cstdlib>
#include <cstring>

#include "projectfiles/matrix_records.h"
#include "projectfiles/tagged_file_io.h"
#include "zelcommon/matching_files.h"

using internal::TaggedFile;

namespace {

constexpr internal::TaggedFormat kAutoPolylineFile{2017};

enum Tag : int32_t {
    kIntervals = 1502,
    kFirst = 1503,
    kSecond = 1504,
    // The tags of a pair or group must stay consecutive: read_interval gets the index by
    // subtraction, so 1506 - 1505 = 1 selects intervals[1] and 1511 - 1509 = 2 selects points[2].
    kInterval0 = 1505,
    kInterval1 = 1506,
    kKind = 1507,
    kValue = 1508,
    kPoint0 = 1509,  // ... 1512
    kExtra0 = 1513,
    kExtra1 = 1514,
    kIntervalEnd = 1530,
    kCount = 1540,
    kCounts = 1541,
    kPairCount = 1542,
    kPairs = 1544,
};

// The smallest an interval can be in the file: its closing tag.
constexpr int64_t kSmallestInterval = 4;

// Null for n <= 0 is no failure, so callers test n > 0 before they report lack of memory. The zero
// fill leaves nested pointers null, which lets a partly filled structure be released.
template <typename T>
T* zeroed(int64_t n)
{
    return n > 0 ? static_cast<T*>(std::calloc(static_cast<size_t>(n), sizeof(T))) : nullptr;
}

template <typename T>
void free_nulled(T*& p)
{
    std::free(p);
    p = nullptr;
}

bool write_interval(TaggedFile& f, const _int_match_common_interval_& v)
{
    f.record(kFirst, v.first);
    f.record(kSecond, v.second);
    // Only values[1] to values[3] are stored; values[0] is neither written here nor set by
    // read_interval.
    f.write_tag(kInterval0) && f.write_array(&v.intervals[0].values[1], 3);
    f.write_tag(kInterval1) && f.write_array(&v.intervals[1].values[1], 3);
    f.record(kKind, v.kind);
    f.record(kValue, v.value);
    for (int i = 0; i < 4; ++i) f.record(kPoint0 + i, v.points[i]);
    f.record(kExtra0, v.extras[0]);
    f.record(kExtra1, v.extras[1]);
    return f.write_tag(kIntervalEnd);
}

// The records of one interval up to its 1530: 1; 47 for a tag of no interval; 40 short.
int read_interval(TaggedFile& f, _int_match_common_interval_* v)
{
    for (;;) {
        int32_t tag;
        if (!f.read_tag(tag)) return f.status();
        // Records may come in any order, repeat or be left out; an omitted one keeps what v held,
        // which is zero for the intervals that Reader allocates.
        switch (tag) {
            case kIntervalEnd:
                return ZEL_OK;
            case kFirst:
                f.read(v->first);
                break;
            case kSecond:
                f.read(v->second);
                break;
            case kInterval0:
            case kInterval1:
                f.read_array(&v->intervals[tag - kInterval0].values[1], 3);
                break;
            case kKind:
                f.read(v->kind);
                break;
            case kValue:
                f.read(v->value);
                break;
            case kPoint0:
            case kPoint0 + 1:
            case kPoint0 + 2:
            case kPoint0 + 3:
                f.read(v->points[tag - kPoint0]);
                break;
            case kExtra0:
            case kExtra1:
                f.read(v->extras[tag - kExtra0]);
                break;
            default:
                return ZEL_UNKNOWN_TAG;
        }
        if (!f.ok()) return f.status();
    }
}

// The outer arrays are checked before their elements, so no null is followed. A null array is fine
// when its count is 0: counts {0, 2} needs lines[1] but not lines[0].
bool consistent(const _auto_poly_results_* r)
{
    if (r->count < 0 || r->npairs < 0 || (r->count > 0 && (!r->counts || !r->lines)) || (r->npairs > 0 && !r->pairs))
        return false;
    for (int32_t i = 0; i < r->count; ++i)
        if (r->counts[i] < 0 || (r->counts[i] > 0 && !r->lines[i])) return false;
    for (int32_t i = 0; i < r->npairs; ++i)
        if (r->pairs[i].count < 0 || (r->pairs[i].count > 0 && (!r->pairs[i].first || !r->pairs[i].second)))
            return false;
    return true;
}

// By pointer, nulled: a second release, or one after a partial read, frees nothing twice.
void release_lines(_auto_poly_results_* r)
{
    // lines can be null while count is positive, after a failed allocation or an earlier release,
    // which leaves count as it is; hence the test of r->lines in the loop.
    for (int32_t i = 0; r->lines && i < r->count; ++i) free_nulled(r->lines[i]);
    free_nulled(r->lines);
    free_nulled(r->counts);
}

void release_pairs(_auto_poly_results_* r)
{
    for (int32_t i = 0; r->pairs && i < r->npairs; ++i) {
        free_nulled(r->pairs[i].first);
        free_nulled(r->pairs[i].second);
    }
    free_nulled(r->pairs);
}

// Fills r from the file-level records. The gates enforce their order: count_allowed is asked at a
// record that sets a size, array_allowed at one that depends on it. After a failure, what was
// allocated stays in r for ReleaseAutopolyResults.
struct Reader {
    _auto_poly_results_* r;
    internal::CountedArray lines;   // 1540 before 1541 and 1502
    internal::CountedArray counts;  // 1541 before 1502
    internal::CountedArray pairs;   // 1542 before 1544
    bool lines_read = false;        // a second count record replaces what the first allocated
    bool pairs_read = false;

    bool read(TaggedFile& f, int32_t tag)
    {
        switch (tag) {
            case kCount:
                read_count(f);
                return true;
            case kCounts:
                // 1541 plays both parts: it is an array sized by 1540 and itself the count record
                // for 1502.
                if (lines.array_allowed(f) && counts.count_allowed(f)) read_counts(f);
                return true;
            case kPairCount:
                read_pair_count(f);
                return true;
            case kIntervals:
                if (lines.array_allowed(f) && counts.array_allowed(f)) read_intervals(f);
                return true;
            case kPairs:
                if (pairs.array_allowed(f)) read_pairs(f);
                return true;
            default:
                return false;
        }
    }

    void read_count(TaggedFile& f)
    {
        int32_t n;
        // The 4 is what each line takes in the 1541 record, one int32.
        if (!lines.count_allowed(f) || !f.read_count(n, 4)) return;
        // Only arrays allocated by this Reader are released. The first count record overwrites r's
        // pointers without looking at them, so results still held there must be released before
        // the call.
        if (lines_read) release_lines(r);
        lines_read = true;
        r->count = n;
        r->counts = zeroed<int32_t>(n);
        r->lines = zeroed<_int_match_common_interval_*>(n);
        if (n > 0 && (!r->counts || !r->lines)) f.fail(ZEL_NO_MEMORY);
    }

    void read_counts(TaggedFile& f)
    {
        // Taken once, before the counts, and compared with the running total, not with each n.
        // With 40 bytes left the limit is 40 / 4 = 10 intervals, so counts of 6 and 5 fail at the
        // second, total 11, before its array is allocated.
        const int64_t room = f.bytes_left();
        int64_t total = 0;
        for (int32_t i = 0; i < r->count && f.ok(); ++i) {
            int32_t n;
            if (!f.read(n)) return;
            total += n;
            if (n < 0 || total > room / kSmallestInterval) {
                f.fail(ZEL_MALFORMED);
                return;
            }
            r->counts[i] = n;
            free_nulled(r->lines[i]);  // a second counts record replaces the first's lines
            r->lines[i] = zeroed<_int_match_common_interval_>(n);
            if (n > 0 && !r->lines[i]) f.fail(ZEL_NO_MEMORY);
        }
    }

    void read_pair_count(TaggedFile& f)
    {
        int32_t n;
        if (!pairs.count_allowed(f) || !f.read_count(n, 4)) return;
        if (pairs_read) release_pairs(r);
        pairs_read = true;
        r->npairs = n;
        r->pairs = zeroed<_auto_poly_pair_>(n);
        if (n > 0 && !r->pairs) f.fail(ZEL_NO_MEMORY);
    }

    void read_intervals(TaggedFile& f)
    {
        // Intervals follow each other with no line numbers or separators, so the counts from 1541
        // alone decide which line receives each one.
        for (int32_t i = 0; i < r->count && f.ok(); ++i)
            for (int32_t k = 0; k < r->counts[i] && f.ok(); ++k) {
                int rc = read_interval(f, &r->lines[i][k]);
                // read_interval returns 47 without marking f as failed; passing rc on to f.fail is
                // what ends both loops.
                if (rc != ZEL_OK) f.fail(rc);
            }
    }

    void read_pairs(TaggedFile& f)
    {
        for (int32_t i = 0; i < r->npairs && f.ok(); ++i) {
            _auto_poly_pair_& p = r->pairs[i];
            int32_t n;
            // Each entry is two int32 values, 8 bytes, stored interleaved as first[0], second[0],
            // first[1], second[1].
            if (!f.read_count(n, 8)) return;
            p.count = n;
            free_nulled(p.first);  // a second pairs record replaces the first's
            free_nulled(p.second);
            p.first = zeroed<int32_t>(n);
            p.second = zeroed<int32_t>(n);
            if (n > 0 && (!p.first || !p.second)) {
                f.fail(ZEL_NO_MEMORY);
                return;
            }
            for (int32_t k = 0; k < n && f.ok(); ++k) f.read(p.first[k]) && f.read(p.second[k]);
        }
    }
};

}  // namespace

int WriteAutopolyResults(const char* path, const _auto_poly_results_* r)
{
    if (!consistent(r)) return ZEL_MALFORMED;
    return internal::write_tagged_file(path, kAutoPolylineFile, [&](TaggedFile& f) {
        // Both counts go first, because Reader refuses an array whose count has not been read.
        f.record(kCount, r->count);
        f.record(kPairCount, r->npairs);
        f.write_tag(kCounts) && f.write_array(r->counts, r->count);
        f.write_tag(kIntervals);
        for (int32_t i = 0; i < r->count && f.ok(); ++i)
            for (int32_t k = 0; k < r->counts[i] && f.ok(); ++k) write_interval(f, r->lines[i][k]);
        f.write_tag(kPairs);
        for (int32_t i = 0; i < r->npairs && f.ok(); ++i) {
            const _auto_poly_pair_& p = r->pairs[i];
            f.write(p.count);
            for (int32_t k = 0; k < p.count && f.ok(); ++k) f.write(p.first[k]) && f.write(p.second[k]);
        }
    });
}

int ReadAutopolyResults(const char* path, _auto_poly_results_* results)
{
    Reader reader{results, {}, {}, {}, false, false};
    int rc = internal::read_tagged_file(path, kAutoPolylineFile,
                                        [&](TaggedFile& f, int32_t tag) { return reader.read(f, tag); });
    // A file that cannot be opened is reported like a failed read, so callers do not see
    // ZEL_CANNOT_OPEN from here.
    return rc == ZEL_CANNOT_OPEN ? ZEL_READ_FAILED : rc;
}

int ReadAutopolySingleResults(FILE* stream, _int_match_common_interval_* interval, int order)
{
    internal::ByteOrder o;
    // With a bad order code no TaggedFile exists yet to apply OnFailure::close, so the stream is
    // closed here and the caller must not use it again.
    if (!TaggedFile::order_from_code(order, &o)) {
        if (stream) std::fclose(stream);
        return ZEL_READ_FAILED;
    }
    // The stream is borrowed so that after a success it stays open, placed behind the interval's
    // closing tag, ready for the next call.
    TaggedFile f(stream, o, TaggedFile::Ownership::borrowed, TaggedFile::OnFailure::close);
    return read_interval(f, interval);
}

int ReleaseAutopolyResults(_auto_poly_results_* results)
{
    release_lines(results);
    release_pairs(results);
    return 1;
}

void ClearInterval(_int_match_interval_* v) { std::memset(v->values, 0, sizeof v->values); }

void ClearCommonInterval(_int_match_common_interval_* v)
{
    v->first = v->second = 0;
    ClearInterval(&v->intervals[0]);
    ClearInterval(&v->intervals[1]);
    v->kind = 0;
    v->value = 0;
    for (Cp_dbl3& p : v->points) p = Cp_dbl3(0, 0.0, 0.0, 0.0);
    v->extras[0] = v->extras[1] = 0;
}

void CopyInterval(_int_match_interval_* d, const _int_match_interval_* s) { *d = *s; }

void CopyCommonInterval(_int_match_common_interval_* d, const _int_match_common_interval_* s) { *d = *s; }
