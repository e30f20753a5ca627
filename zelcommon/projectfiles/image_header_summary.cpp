// The parts of a tiled image header that the project files use, and the camera name of an image.
#include "projectfiles/image_header_summary.h"

#include <cstring>

#include "projectfiles/tagged_file_io.h"
#include "zelcommon/project_files.h"

namespace internal {

namespace {

bool is_image_header_id(int32_t id) { return id >= 2020 && id <= 2023; }

bool skip(TaggedFile& f, size_t bytes)
{
    unsigned char scratch[768];
    return f.read_bytes(scratch, bytes);
}

bool read_header_record(TaggedFile& f, int32_t tag, ImageHeaderSummary* h)
{
    int32_t i;
    switch (tag) {
        case 20001:
            return f.read(h->nrows), true;
        case 20000:
            return f.read(h->ncols), true;
        case 20014:
            return f.read(h->original_nrows), true;
        case 20013:
            return f.read(h->original_ncols), true;
        case 20002:
        case 20003:
        case 20004:
        case 20005:
            return skip(f, 4), true;
        case 20006:
        case 20022:
        case 20011:
        case 20020:
        case 20041:
        case 20042:
        case 20012:
            return f.read(i), true;
        case 20007:
            return skip(f, 6 * 8), true;
        case 20008:
            return f.read_name(h->camera), true;
        case 20009:
        case 20010:
            return skip(f, 8 * 4), true;
        case 20021:
            return skip(f, 3 * 256), true;
        case 20040:
            for (int k = 0; k < 4 && f.ok(); ++k) skip(f, 256);
            return true;
        default:
            return false;
    }
}

}  // namespace

int read_image_header_summary(const char* path, ImageHeaderSummary* head)
{
    *head = ImageHeaderSummary();
    FILE* stream = std::fopen(path, "rb");
    if (!stream) return ZEL_CANNOT_OPEN;
    TaggedFile f(stream, ByteOrder::little, TaggedFile::Ownership::owned);
    int32_t id = 0;
    int rc = f.read_header(2023, &id);
    if (rc == ZEL_WRONG_FILE && is_image_header_id(id)) rc = ZEL_OK;
    if (rc != ZEL_OK) {
        if (rc == ZEL_WRONG_FILE) head->version = id;
        return rc;
    }
    head->version = id;
    rc = read_records(f, {id}, [&](TaggedFile& t, int32_t tag) { return read_header_record(t, tag, head); });
    if (rc != ZEL_OK) return rc;
    if (head->original_nrows < 0) head->original_nrows = head->nrows;
    if (head->original_ncols < 0) head->original_ncols = head->ncols;
    return ZEL_OK;
}

}  // namespace internal

int pp_read_image_camera_name(const char* image_path, char* out)
{
    internal::ImageHeaderSummary head;
    if (internal::read_image_header_summary(image_path, &head) != ZEL_OK) return ZEL_IMAGE_HEADER_UNREADABLE;
    std::memset(out, 0, 16);
    std::memcpy(out, head.camera, 16);
    return ZEL_OK;
}
