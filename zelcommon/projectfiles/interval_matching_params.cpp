// The interval matching parameters: defaults, the copy of the numeric settings, and their file
// (id 2012).
#include <cstring>
#include <utility>

#include "projectfiles/five_slot_list.h"
#include "projectfiles/tagged_file_io.h"
#include "zelcommon/matching_files.h"

using internal::TaggedFile;
using P = _int_match_parameters_;

namespace {

// Sets, copies, writes and reads one block of matching settings. Tables that pair a tag with a
// struct member serve both directions, so a plain number needs only a table entry to be written
// and read; texts, the list and the points are handled by name. Writing follows a fixed order,
// while read_record accepts the records in whatever order they come. The caller's texts and point
// arrays are only read, never written.
constexpr internal::TaggedFormat kIntervalMatchingFile{2012};

enum Tag : int32_t {
    kList = 1317,
    kPhotoFiles = 1310,
    kMaskFiles = 1311,
    kTextsFirst = 1312,
    kTextsLast = 1313,
    kVectorFile = 1314,
    kCallerPoints = 1324,
    kJobDirectory = 1325,
    kJobName = 1326,
    kModelName = 1327,
    kGroundFile = 1328,
    kPoints = 1360,
    kPairs = 1361,
};

// The single numbers of the file, in the order written (1330 after 1341).
constexpr std::pair<int32_t, int32_t P::*> kIntsBeforeTexts[] = {
    {1305, &P::i1305}, {1308, &P::i1308}, {1309, &P::i1309}};
// The integers are split into groups because the texts and the list are written between them; the
// order within a table is the order in the file.
constexpr std::pair<int32_t, int32_t P::*> kIntsAfterTexts[] = {{1315, &P::i1315}, {1316, &P::i1316}};
constexpr std::pair<int32_t, int32_t P::*> kIntsAfterList[] = {{1318, &P::i1318}, {1319, &P::i1319}, {1320, &P::i1320},
                                                               {1321, &P::i1321}, {1322, &P::i1322}, {1365, &P::i1365},
                                                               {1366, &P::i1366}};
constexpr std::pair<int32_t, double P::*> kDoubles[] = {{1329, &P::d1329}, {1363, &P::d1363}, {1364, &P::d1364},
                                                        {1332, &P::d1332}, {1333, &P::d1333}, {1334, &P::d1334},
                                                        {1335, &P::d1335}, {1336, &P::d1336}, {1337, &P::d1337}};
constexpr std::pair<int32_t, int32_t P::*> kInt1338{1338, &P::i1338};
constexpr std::pair<int32_t, double P::*> kDoublesAfter1338[] = {
    {1339, &P::d1339}, {1340, &P::d1340}, {1341, &P::d1341}};
constexpr std::pair<int32_t, int32_t P::*> kInt1330{1330, &P::i1330};
constexpr std::pair<int32_t, double P::*> kDouble1362{1362, &P::d1362};

// Read and dropped.
constexpr int32_t kDroppedInts[] = {1306, 1307};
// Still consumed at its full eight bytes, so that the next read starts on a tag.
constexpr int32_t kDroppedDouble = 1331;

// Looks the tag up and reads straight into the member paired with it. True means the tag was
// found, even if the read failed; that failure stays in f.
template <typename T, size_t N>
bool read_single(TaggedFile& f, int32_t tag, P* p, const std::pair<int32_t, T P::*> (&table)[N])
{
    for (const auto& [t, member] : table)
        if (t == tag) return f.read(p->*member), true;
    return false;
}

template <typename T>
bool read_single(TaggedFile& f, int32_t tag, P* p, const std::pair<int32_t, T P::*>& one)
{
    if (one.first != tag) return false;
    f.read(p->*one.second);
    return true;
}

template <typename T, size_t N>
void write_singles(TaggedFile& f, const P* p, const std::pair<int32_t, T P::*> (&table)[N])
{
    for (const auto& [tag, member] : table) f.record(tag, p->*member);
}

// Two texts into the caller's block, or read and dropped.
void read_caller_texts(TaggedFile& f, char (*texts)[ZEL_MATCH_TEXT_SIZE], int first)
{
    char dropped[ZEL_MATCH_TEXT_SIZE];
    // first is 0 for tag 1312 and 2 for tag 1313, so together they fill texts 0 to 3. Without a
    // block the texts are still consumed.
    for (int i = 0; i < 2; ++i) f.read_text(texts ? texts[first + i] : dropped);
}

// A count, then that many points for each of the caller's two arrays, one of each in turn.
void read_caller_points(TaggedFile& f, P* p)
{
    int32_t n;
    // Points are kept only if both arrays are there; with just one, everything is read and
    // dropped.
    const bool keep = p->caller_points[0] && p->caller_points[1];
    // The element size is that of two points, since each counted entry brings one for each array.
    if (!f.read_count(n, 2 * internal::wire_size<Cp_dbl2>)) return;
    // On entry caller_count is the capacity: with room for 10, a count of 12 fails before any
    // point is stored.
    if (keep && n > p->caller_count) {
        f.fail(ZEL_MALFORMED);
        return;
    }
    for (int32_t i = 0; i < n && f.ok(); ++i)
        for (int k = 0; k < 2; ++k) {
            // Read into a local first, so the file position advances the same whether or not the
            // point is kept. For a count of 2 the order is first[0], second[0], first[1],
            // second[1].
            Cp_dbl2 point;
            if (f.read(point) && keep) p->caller_points[k][i] = point;
        }
    // From here caller_count is the number of points read; it changes only when all of them
    // arrived.
    if (f.ok() && keep) p->caller_count = n;
}

bool read_record(TaggedFile& f, int32_t tag, P* p)
{
    // The tables are tried first; a tag found in none of them falls through to the switch. Tags
    // must therefore be unique across all tables and cases.
    if (read_single(f, tag, p, kIntsBeforeTexts) || read_single(f, tag, p, kIntsAfterTexts) ||
        read_single(f, tag, p, kIntsAfterList) || read_single(f, tag, p, kDoubles) ||
        read_single(f, tag, p, kInt1338) || read_single(f, tag, p, kDoublesAfter1338) ||
        read_single(f, tag, p, kInt1330) || read_single(f, tag, p, kDouble1362))
        return true;
    int32_t dropped_int;
    double dropped_double;
    switch (tag) {
        case kPhotoFiles:
            f.read_text(p->photo_files[0]) && f.read_text(p->photo_files[1]);
            return true;
        case kMaskFiles:
            f.read_text(p->mask_files[0]) && f.read_text(p->mask_files[1]);
            return true;
        case kGroundFile:
            f.read_text(p->ground_file);
            return true;
        case kVectorFile:
            f.read_text(p->vector_file);
            return true;
        case kJobDirectory:
            f.read_text(p->job_directory);
            return true;
        case kJobName:
            f.read_text(p->job_name);
            return true;
        case kModelName:
            f.read_text(p->model_name);
            return true;
        case kList:
            // The values are read only after their count was accepted, since the count sets how
            // many are taken.
            internal::read_list_count(f, p->list_count) && internal::read_list_values(f, p->list_count, p->list);
            return true;
        case kPoints:
            f.read_array(p->points_1360, 2);
            return true;
        case kPairs:
            // Takes the first point of both pairs, then the second of both; WriteIntmatchInfo
            // writes them in this same order.
            f.read(p->pairs_1361[0][0]) && f.read(p->pairs_1361[1][0]) && f.read(p->pairs_1361[0][1]) &&
                f.read(p->pairs_1361[1][1]);
            return true;
        case kTextsFirst:
            read_caller_texts(f, p->caller_texts, 0);
            return true;
        case kTextsLast:
            read_caller_texts(f, p->caller_texts, 2);
            return true;
        case kCallerPoints:
            read_caller_points(f, p);
            return true;
        case kDroppedDouble:
            f.read(dropped_double);
            return true;
        default:
            for (int32_t t : kDroppedInts)
                if (t == tag) return f.read(dropped_int), true;
            return false;
    }
}

}  // namespace

// Sets defaults for the numeric settings only. Texts, points, i1305, i1308, i1309 and square_1318
// keep what they held, so the caller must fill those separately.
int IntmatchParameters(P* p)
{
    p->i1315 = 1;
    p->i1316 = 16;
    p->i1319 = 50;
    p->i1320 = 50;
    p->i1321 = 5;
    // All five slots are filled although only the first, 80, is counted; raising the count to 2
    // brings in 60.
    p->list_count = 1;
    const int32_t slots[ZEL_INTMATCH_LIST_SLOTS] = {80, 60, 40, 30, 20};
    std::memcpy(p->list, slots, sizeof slots);
    p->i1318 = 5;
    p->i1322 = 0;
    p->i1330 = 5;
    p->i1365 = 7;
    p->i1366 = 2;
    p->d1329 = 0.5235987755982988;
    p->d1363 = 0.1;
    p->d1364 = 100.0;
    p->d1332 = -9999.0;
    p->d1333 = 9999.0;
    p->d1334 = 100.0;
    p->d1335 = 0.17453292519943295;
    p->d1336 = 0.55;
    p->d1337 = 0.5;
    p->i1338 = 20;
    p->d1339 = 10.0;
    p->d1340 = 10.0;
    p->d1341 = 6.0;
    p->d1362 = 1.0;
    return 1;
}

// Copies the numeric settings and the list. The texts, the points and pairs, the caller's
// pointers, and i1305, i1308 and i1309 of the destination stay its own.
int CopyIntmatchParameters(P* d, const P* s)
{
    for (int32_t P::*m : {&P::i1315, &P::i1316, &P::i1319, &P::i1320, &P::i1321, &P::i1318, &P::i1322, &P::i1330,
                          &P::i1365, &P::i1366, &P::i1338})
        d->*m = s->*m;
    internal::copy_list(d->list_count, d->list, s->list_count, s->list);
    // square_1318 goes along because it belongs to i1318, copied above, and is not worked out
    // again here.
    for (double P::*m : {&P::square_1318, &P::d1329, &P::d1363, &P::d1364, &P::d1332, &P::d1333, &P::d1334, &P::d1335,
                         &P::d1336, &P::d1337, &P::d1339, &P::d1340, &P::d1341, &P::d1362})
        d->*m = s->*m;
    return 1;
}

int WriteIntmatchInfo(const char* path, const P* p)
{
    // Checked before the file is opened, so a bad count leaves an existing file as it was.
    if (!internal::valid_list_count(p->list_count)) return ZEL_MALFORMED;
    return internal::write_tagged_file(path, kIntervalMatchingFile, [&](TaggedFile& f) {
        write_singles(f, p, kIntsBeforeTexts);
        f.write_tag(kPhotoFiles) && f.write_text(p->photo_files[0]) && f.write_text(p->photo_files[1]);
        f.write_tag(kMaskFiles) && f.write_text(p->mask_files[0]) && f.write_text(p->mask_files[1]);
        f.write_tag(kGroundFile) && f.write_text(p->ground_file);
        f.write_tag(kVectorFile) && f.write_text(p->vector_file);
        f.write_tag(kJobDirectory) && f.write_text(p->job_directory);
        f.write_tag(kJobName) && f.write_text(p->job_name);
        f.write_tag(kModelName) && f.write_text(p->model_name);
        write_singles(f, p, kIntsAfterTexts);
        // The count and the values share one tag, so the values must follow at once.
        f.record(kList, p->list_count) && internal::write_list_values(f, p->list_count, p->list);
        write_singles(f, p, kIntsAfterList);
        write_singles(f, p, kDoubles);
        f.record(kInt1338.first, p->*kInt1338.second);
        write_singles(f, p, kDoublesAfter1338);
        f.record(kInt1330.first, p->*kInt1330.second);
        f.write_tag(kPoints) && f.write_array(p->points_1360, 2);
        f.record(kDouble1362.first, p->*kDouble1362.second);
        f.record(kPairs, p->pairs_1361[0][0], p->pairs_1361[1][0], p->pairs_1361[0][1], p->pairs_1361[1][1]);
    });
}

// caller_texts, caller_points and caller_count must be set before the call, or the pointers be
// null, because the records are read through them.
int ReadIntmatchInfo(const char* path, P* p)
{
    // An id still at -1 afterwards shows that the file did not supply that point. Other fields
    // without a record keep the caller's values.
    for (Cp_dbl3& point : p->points_1360) point.id = -1;
    for (auto& pair : p->pairs_1361)
        for (Cp_dbl2& point : pair) point.id = -1;
    int rc = internal::read_tagged_file(path, kIntervalMatchingFile,
                                        [&](TaggedFile& f, int32_t tag) { return read_record(f, tag, p); });
    // The square is not stored in the file and is rebuilt here, 5 giving 25. The cast makes the
    // multiplication run in double; 50000 squared would not fit in an int32_t.
    if (rc == ZEL_OK) p->square_1318 = static_cast<double>(p->i1318) * p->i1318;
    return rc;
}
