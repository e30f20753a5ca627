// The point matching results (id 2015): rows of matched points.
#include <cstdlib>

#include "projectfiles/matrix_records.h"
#include "projectfiles/tagged_file_io.h"
#include "zelcommon/matching_files.h"

using internal::TaggedFile;

namespace {

// Writes and reads a grid of matched points, count rows by ncols columns, as one tagged file. The
// writer puts both counts ahead of the point data, because Reader sizes its allocations from them
// when it reaches 15002. Points follow row by row without an index, so a point's place comes from
// its order alone. A Reader lives for one read and carries its state from tag to tag, while
// failures collect in the TaggedFile.
constexpr internal::TaggedFormat kPointMatchResultsFile{2015};

enum Tag : int32_t {
    kPoints = 15002,
    kGround = 15003,
    kPhoto = 15004,
    kPixel = 15005,
    kValue = 15006,
    kPointEnd = 15007,
    kCount = 15011,
    kColumns = 15012,
};

// The smallest a point can be in the file: its closing tag.
constexpr int64_t kSmallestPoint = 4;

bool write_point(TaggedFile& f, const _auto_dtm_point_& p)
{
    f.record(kGround, p.ground);
    f.record(kPhoto, p.photo[0], p.photo[1]);
    f.record(kPixel, p.pixel[0], p.pixel[1]);
    f.record(kValue, p.value);
    return f.write_tag(kPointEnd);
}

// The records of one point up to its 15007; tags of no point are passed over on their own.
bool read_point(TaggedFile& f, _auto_dtm_point_& p)
{
    // Records may come in any order, and a repeated one overwrites the earlier. A field without a
    // record keeps the zero that calloc gave it.
    for (;;) {
        int32_t tag;
        if (!f.read_tag(tag)) return false;
        switch (tag) {
            case kPointEnd:
                return true;
            case kGround:
                f.read(p.ground);
                break;
            case kPhoto:
                f.read(p.photo[0]) && f.read(p.photo[1]);
                break;
            case kPixel:
                f.read(p.pixel[0]) && f.read(p.pixel[1]);
                break;
            case kValue:
                f.read(p.value);
                break;
            default:
                break;
        }
        if (!f.ok()) return false;
    }
}

// Rows that were not allocated are null, which free accepts. The table pointer ends as null, so a
// second call does nothing.
void free_rows(_auto_dtm_point_**& rows, int32_t count)
{
    for (int32_t i = 0; rows && i < count; ++i) std::free(rows[i]);
    std::free(rows);
    rows = nullptr;
}

struct Reader {
    _auto_dtm_results_* r;
    internal::CountedArray rows;     // 15011 before 15002
    internal::CountedArray columns;  // 15012 before 15002
    int32_t rows_allocated = -1;     // of an earlier 15002 of this file, replaced by a later one

    // Returns whether the tag belongs to this file, not whether reading worked; a failed read
    // shows in f.
    bool read(TaggedFile& f, int32_t tag)
    {
        switch (tag) {
            case kCount:
                if (rows.count_allowed(f)) f.read_count(r->count, kSmallestPoint);
                return true;
            case kColumns:
                if (columns.count_allowed(f)) f.read_count(r->ncols, kSmallestPoint);
                return true;
            case kPoints:
                if (rows.array_allowed(f) && columns.array_allowed(f)) read_points(f);
                return true;
            default:
                return false;
        }
    }

    void read_points(TaggedFile& f)
    {
        // The product is taken in 64 bits: 70000 rows of 70000 columns are 4.9e9 points, more than
        // 32 bits hold. The check comes before the old rows are freed, so a refused size leaves
        // them in place.
        if (!f.check_count(static_cast<int64_t>(r->count) * r->ncols, kSmallestPoint, INT64_MAX)) return;
        // -1 means this read has allocated nothing yet, so a pointer found in the results on entry
        // is not freed.
        if (rows_allocated >= 0) free_rows(r->rows, rows_allocated);
        rows_allocated = r->count;
        // At least one entry is asked for, since calloc of zero bytes may return null and pass for
        // lack of memory. Zeroed entries let free_rows run over a table whose later rows were not
        // reached.
        r->rows = static_cast<_auto_dtm_point_**>(std::calloc(r->count > 0 ? r->count : 1, sizeof(_auto_dtm_point_*)));
        if (!r->rows) {
            f.fail(ZEL_NO_MEMORY);
            return;
        }
        // Row by row, so that memory follows what the file holds.
        for (int32_t i = 0; i < r->count && f.ok(); ++i) {
            r->rows[i] =
                static_cast<_auto_dtm_point_*>(std::calloc(r->ncols > 0 ? r->ncols : 1, sizeof(_auto_dtm_point_)));
            if (!r->rows[i]) {
                f.fail(ZEL_NO_MEMORY);
                return;
            }
            for (int32_t k = 0; k < r->ncols && f.ok(); ++k) read_point(f, r->rows[i][k]);
        }
    }
};

}  // namespace

int WriteZelPmatchResults(const char* path, const _auto_dtm_results_* r)
{
    if (r->count < 0 || r->ncols < 0 || (r->count > 0 && !r->rows)) return ZEL_MALFORMED;
    // With no columns a null row is accepted, because the write loop does not touch it.
    for (int32_t i = 0; i < r->count; ++i)
        if (r->ncols > 0 && !r->rows[i]) return ZEL_MALFORMED;
    return internal::write_tagged_file(path, kPointMatchResultsFile, [&](TaggedFile& f) {
        f.record(kCount, r->count);
        f.record(kColumns, r->ncols);
        f.write_tag(kPoints);
        for (int32_t i = 0; i < r->count && f.ok(); ++i)
            for (int32_t k = 0; k < r->ncols && f.ok(); ++k) write_point(f, r->rows[i][k]);
    });
}

int ReadZelPmatchResults(const char* path, _auto_dtm_results_* results)
{
    Reader reader{results, {}, {}, -1};
    return internal::read_tagged_file(path, kPointMatchResultsFile,
                                      [&](TaggedFile& f, int32_t tag) { return reader.read(f, tag); });
}

void ReleaseZelPmatchResults(_auto_dtm_results_* r) { free_rows(r->rows, r->count); }
