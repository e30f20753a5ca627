// The grid DTM header (id 2041): the grid's geometry, ended by 4006 after which its values follow.
#include "projectfiles/tagged_file_io.h"
#include "zelcommon/terrain_files.h"

using internal::TaggedFile;

namespace {

constexpr int32_t kHeadEnd = 4006;
constexpr internal::TaggedFormat kGridHeadFile{2041, kHeadEnd};

enum Tag : int32_t {
    kPitchX = 4000,
    kPitchY = 4001,
    kOriginX = 4002,
    kOriginY = 4003,
    kRows = 4004,
    kColumns = 4005,
};

}  // namespace

// The head is not const because data_offset is set here: it is -1 from the start and stays so
// unless the whole write succeeds.
int WriteGridDtmHead(const char* path, _grid_dtm_head_* head)
{
    head->data_offset = -1;
    int64_t end = -1;
    int rc = internal::write_tagged_file(path, kGridHeadFile, [&](TaggedFile& f) {
        f.record(kPitchX, head->pitch_x);
        f.record(kPitchY, head->pitch_y);
        f.record(kOriginX, head->origin_x);
        f.record(kOriginY, head->origin_y);
        f.record(kRows, head->nrows);
        f.record(kColumns, head->ncols);
        // The closing tag takes four bytes: with 80 bytes written so far, the grid values would
        // start at 84.
        end = f.written() + 4;  // after the closing tag, which the skeleton writes next
    });
    if (rc == ZEL_OK) head->data_offset = static_cast<int32_t>(end);
    return rc;
}

// On failure data_offset is -1, but fields whose records were read before the failure may already
// have changed.
int ReadGridDtmHead(const char* path, _grid_dtm_head_* head)
{
    head->data_offset = -1;
    int64_t end = -1;
    int rc = internal::with_tagged_file(path, kGridHeadFile, internal::kSmallBuffer, [&](TaggedFile& f) {
        int r = internal::read_records(f, kGridHeadFile, [&](TaggedFile& g, int32_t tag) {
            switch (tag) {
                case kPitchX:
                    // The comma drops the result of the read: true says only that the tag is
                    // known. A failed read is kept in the file object's status, while false from
                    // the handler means an unknown tag.
                    return g.read(head->pitch_x), true;
                case kPitchY:
                    return g.read(head->pitch_y), true;
                case kOriginX:
                    return g.read(head->origin_x), true;
                case kOriginY:
                    return g.read(head->origin_y), true;
                case kRows:
                    return g.read(head->nrows), true;
                case kColumns:
                    return g.read(head->ncols), true;
                default:
                    return false;
            }
        });
        // Taken while the file is open and just after the closing tag was read, so it is where the
        // grid values begin.
        if (r == ZEL_OK) end = f.position();
        return r == ZEL_UNKNOWN_TAG ? ZEL_READ_FAILED : r;  // the header has always said 40 here
    });
    if (rc == ZEL_OK) head->data_offset = static_cast<int32_t>(end);
    return rc;
}
