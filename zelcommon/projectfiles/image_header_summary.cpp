// The parts of a tiled image header that the project files use, and the camera name of an image,
// read by the tiled images' own header reader.
#include "projectfiles/image_header_summary.h"

#include <cstring>

#include "zelcommon/project_files.h"
#include "zelcommon/tagged_file.h"
#include "zelcommon/tiled_image.h"

namespace internal {

int read_image_header_summary(const char* path, ImageHeaderSummary* head)
{
    *head = ImageHeaderSummary();
    Cp_ppt_head ppt;
    int rc = ppt.read(path);
    if (rc == 0) {  // no tiled image header: its id, if it has one
        const int id = pp_get_fileid(path);
        head->version = id > 0 ? id : 0;
        rc = ZEL_WRONG_FILE;
    }
    if (rc == ZEL_OK) {
        head->version = ppt.version;
        head->nrows = ppt.nrows;
        head->ncols = ppt.ncols;
        head->original_nrows = ppt.original_nrows;
        head->original_ncols = ppt.original_ncols;
        std::memcpy(head->camera, ppt.camera, sizeof head->camera);
    }
    ppt.release();
    return rc;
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
