// The pyramid's level headers, its file names, and what lies at a level path.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "tiledimage/pyramid_internal.h"
#include "tiledimage/tiled_internal.h"
#include "zelcommon/language.h"
#include "zelcommon/project_files.h"

namespace internal::ppt {

int make_level_head(const Cp_ppt_head& image, int k, Cp_ppt_head* level)
{
    if (level->from_head(&image) != ZEL_OK) return ZEL_NO_MEMORY;
    const int64_t size = PPT_BLOCK_SIZE_1995;
    level->version = PPT_IMAGE_1995;
    level->nbits = 8;
    // Rounded down, but not to 0: at k = 8, 1003 columns give 125 and 5 give 1. The stored size is
    // then rounded up to whole blocks.
    level->original_ncols = std::max(1, image.original_ncols / k);
    level->original_nrows = std::max(1, image.original_nrows / k);
    level->ncols = static_cast<int32_t>(ceil_div(level->original_ncols, size) * size);
    level->nrows = static_cast<int32_t>(ceil_div(level->original_nrows, size) * size);
    level->dim_x = image.dim_x * static_cast<float>(k);
    level->dim_y = image.dim_y * static_cast<float>(k);
    // The centre of the image's first k x k cell.
    const double shift = k / 2.0 - 0.5;
    // With k = 4, pixels of 30 and ulmap_x 1015, shift is 1.5 and the level gets 1060; its left
    // edge, 1060 - 60 = 1000, is that of the image, 1015 - 15. Map y falls as rows go down, hence
    // the minus below.
    level->ulmap_x = static_cast<float>(double{image.ulmap_x} + shift * image.dim_x);
    level->ulmap_y = static_cast<float>(double{image.ulmap_y} - shift * image.dim_y);
    level->byte_order = 16;
    return ZEL_OK;
}

namespace {

bool same_colours(const PPT_IMAGE_Head& a, const PPT_IMAGE_Head& b)
{
    if (a.color_table != b.color_table) return false;
    // The tables count only when color_table says that they are in use.
    if (a.color_table != PPT_COLOR_TABLE) return true;
    return std::memcmp(a.red, b.red, 256) == 0 && std::memcmp(a.green, b.green, 256) == 0 &&
           std::memcmp(a.blue, b.blue, 256) == 0;
}

bool older(const struct stat& a, const struct stat& b)
{
    return a.st_mtim.tv_sec < b.st_mtim.tv_sec ||
           (a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec < b.st_mtim.tv_nsec);
}

}  // namespace

// Tests in two stages: size, pixel size and position say whether a file is this image's level,
// then wholeness, age and format say whether it can be used as it is. The state starts as foreign,
// so a header that cannot be read or made leaves the file untouched. Exact float comparison works
// because want comes from the same make_level_head that build_pyramid uses for the files it
// writes.
LevelFile classify_level(const char* level_path, const Cp_ppt_head& image, const char* image_path, int k)
{
    struct stat st;
    // lstat does not follow a link, so a symbolic link at a level path counts as foreign.
    if (::lstat(level_path, &st) != 0) return LevelFile::missing;
    if (!S_ISREG(st.st_mode)) return LevelFile::foreign;
    Cp_ppt_head want, found;
    LevelFile state = LevelFile::foreign;
    if (make_level_head(image, k, &want) == ZEL_OK && found.read(level_path) == ZEL_OK &&
        found.version == PPT_IMAGE_1995 && found.original_ncols == want.original_ncols &&
        found.original_nrows == want.original_nrows && found.dim_x == want.dim_x && found.dim_y == want.dim_y &&
        found.ulmap_x == want.ulmap_x && found.ulmap_y == want.ulmap_y) {
        struct stat image_st;
        const bool whole = st.st_size >= found.index_loc + stored_blocks_bytes(found);
        // Equal times count as new enough.
        const bool newer = ::stat(image_path, &image_st) == 0 && !older(st, image_st);
        const bool alike = found.nbands == want.nbands && found.nbits == 8 && found.ncols == want.ncols &&
                           found.nrows == want.nrows && same_colours(found, want);
        state = whole && newer && alike ? LevelFile::current : LevelFile::stale;
    }
    want.release();
    found.release();
    return state;
}

bool pyramid_paths(const char* image_path, PyramidPaths* paths)
{
    Cpp_img_files files;
    if (files.set_image_file_names(image_path) != ZEL_OK) return false;
    paths->level[0] = files.pps_file;
    paths->level[1] = files.ppt_file;
    paths->level[2] = files.ppu_file;
    char index[PPT_NAME_SIZE];
    if (!pp_index_image_name(image_path, index)) return false;
    paths->index = index;
    return true;
}

}  // namespace internal::ppt
