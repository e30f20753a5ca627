// The compressed pyramid: making its levels, opening it, reading display blocks from it, and its
// geometry.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "tiledimage/pyramid_internal.h"
#include "tiledimage/tiled_internal.h"
#include "tiledimage/zoom_internal.h"
#include "zelcommon/language.h"
#include "zelcommon/project_files.h"
#include "zelcommon/tiled_image.h"

using internal::ppt::enlargement;
using internal::ppt::LevelFile;
using internal::ppt::reduction;

namespace {

// Index l here is pyramid level l + 1, as level 0 is the image itself: kFactors[1] = 4 belongs to
// level_files[2].
constexpr int kFactors[3] = {2, 4, 8};

void print_1994_refusal()
{
    std::printf("Doesn't Work for 94 Version of PPT.\n");
    std::printf("Please Convert the Image Format First.\n");
    std::printf("\aExiting........\n");
}

// An image opened for the pyramid, with its header as read.
struct OpenImage {
    FILE* stream = nullptr;
    Cp_ppt_head head;
    ~OpenImage()
    {
        if (stream) std::fclose(stream);
        head.release();
    }
};

// Which levels are there, whether any must be made, and the first foreign file, if any.
struct LevelSurvey {
    LevelFile state[3];
    bool must_make = false;
    int foreign = -1;
};

// A foreign level also sets must_make, so callers must test foreign before they build. The states
// current, foreign, foreign give must_make true and foreign 1, the first of the two.
LevelSurvey survey_levels(const OpenImage& img, const char* image_path, const internal::ppt::PyramidPaths& paths)
{
    LevelSurvey s;
    for (int l = 0; l < 3; ++l) {
        s.state[l] = internal::ppt::classify_level(paths.level[l].c_str(), img.head, image_path, kFactors[l]);
        if (s.state[l] == LevelFile::foreign && s.foreign < 0) s.foreign = l;
        if (s.state[l] != LevelFile::current) s.must_make = true;
    }
    return s;
}

void print_foreign(const std::string& path, const char* image_path)
{
    std::fprintf(stderr, "%s is no pyramid level of %s: it is left as it is.\n", path.c_str(), image_path);
    std::fprintf(stderr, "\aFile Creation Failed %s.\n", path.c_str());
}

// The level of a code: 0 for 0 and the enlarging codes, 1 ... 3 for the reducing ones, -1 else.
int level_of_code(int code)
{
    // Enlarged views are cut from the full-resolution image, so they share level 0 with code 0.
    if (code == 0 || enlargement(code)) return 0;
    if (const int k = reduction(code)) return internal::ppt::level_of(k);
    return -1;
}

}  // namespace

// Makes all three levels anew even when they are current; the survey serves here only to refuse a
// foreign file before anything is written. The index file is not made on this path.
int ppt_create_compressed(const char* image_path, ZelProgress* progress)
{
    OpenImage img;
    img.stream = std::fopen(image_path, "rb");
    if (!img.stream) {
        std::fprintf(stderr, "file open error %s.\n", image_path);
        return ZEL_CANNOT_OPEN;
    }
    int rc = img.head.read(img.stream);
    if (rc != ZEL_OK) {
        if (rc == ZEL_NO_MEMORY) {
            std::fprintf(stderr, "\aerror in memory allocation.\n");
            return rc;
        }
        std::fprintf(stderr, "\afile read error %s.\n", image_path);
        return ZEL_READ_FAILED;
    }
    if (img.head.version == PPT_IMAGE_1994) {
        print_1994_refusal();
        return PPT_WRONG_VERSION;
    }
    if (img.head.version != PPT_IMAGE_1995) {
        std::fprintf(stderr, "\aUNKNOWN IMAGE TYPE %d %s.\n", img.head.version, image_path);
        return PPT_WRONG_VERSION;
    }
    internal::ppt::PyramidPaths paths;
    if (!internal::ppt::pyramid_paths(image_path, &paths)) {
        std::fprintf(stderr, "\aFile Creation Failed %s.\n", image_path);
        return 0;
    }
    std::printf("ORIGINAL --- %5d, %5d: FILE %s.\n", img.head.original_nrows, img.head.original_ncols, image_path);
    const LevelSurvey survey = survey_levels(img, image_path, paths);
    if (survey.foreign >= 0) {
        print_foreign(paths.level[survey.foreign], image_path);
        return 0;
    }
    return internal::ppt::build_pyramid(img.stream, img.head, image_path, paths, false, progress);
}

C_img_pyramid::C_img_pyramid()
{
    std::memset(level_paths, 0, sizeof level_paths);
    for (FILE*& f : level_files) f = nullptr;
}

C_img_pyramid::~C_img_pyramid() { release(); }

// Works on unset and half-set pyramids alike: a null file is skipped, and each pointer is nulled
// after closing, so a second call, such as the destructor's after a failed set_compressed, closes
// nothing twice. level_paths keeps its text.
int C_img_pyramid::release()
{
    for (int i = 0; i < 4; ++i) {
        if (level_files[i]) std::fclose(level_files[i]);
        level_files[i] = nullptr;
        ppt_relse_img_head(&level_heads[i]);
        level_heads[i] = PPT_IMAGE_Head{};
        level_access[i].release();
    }
    return ZEL_OK;
}

// Drops the former pyramid first, so a failure at a later step leaves no files of the old image
// open. Then it checks the version, names the levels, builds them if one is missing or stale or
// rebuild is set, opens the image and its levels as entries 0 to 3, and last sees to the index
// file. Only ZEL_OK means that the pyramid can be read; 0 is a failure.
int C_img_pyramid::set_compressed(const char* image_path, ZelProgress* progress, int rebuild)
{
    release();
    std::memset(level_paths, 0, sizeof level_paths);
    const int version = ppt_image_version(image_path);
    struct stat st;
    if (version < 0) {
        if (::stat(image_path, &st) != 0) {
            std::fprintf(stderr, "file open error %s.\n", image_path);
            return ZEL_CANNOT_OPEN;
        }
        std::fprintf(stderr, "\aFailed To Open / Read %s.\n", image_path);
        return PPT_WRONG_VERSION;
    }
    if (version == PPT_IMAGE_1994) {
        print_1994_refusal();
        return 0;
    }
    if (version != PPT_IMAGE_1995) {
        std::fprintf(stderr, "\aUNKNOWN IMAGE TYPE %s.\n", image_path);
        return PPT_WRONG_VERSION;
    }
    Cpp_img_files files;
    int rc = files.set_image_file_names(image_path);
    if (rc != ZEL_OK) return rc;
    internal::ppt::PyramidPaths paths;
    // The copy below would cut a longer path short, and a different name would then be opened, so
    // it is refused here.
    if (!internal::ppt::pyramid_paths(image_path, &paths) || std::strlen(image_path) >= sizeof level_paths[0]) {
        std::fprintf(stderr, "\aFailed To OPEN %s.\n", image_path);
        return 0;
    }
    std::snprintf(level_paths[0], sizeof level_paths[0], "%s", image_path);
    for (int l = 0; l < 3; ++l) std::snprintf(level_paths[l + 1], sizeof level_paths[0], "%s", paths.level[l].c_str());
    // Positions 1 to 3 stand for levels found current, 4 to 7 for the four files opened; opening
    // level 2 gives 4 + 2 = 6.
    if (progress) progress->SetRange(0, 7);

    {
        OpenImage img;
        img.stream = std::fopen(image_path, "rb");
        if (!img.stream || img.head.read(img.stream) != ZEL_OK) {
            std::fprintf(stderr, "\aFailed To Open / Read %s.\n", image_path);
            return img.stream ? PPT_WRONG_VERSION : ZEL_CANNOT_OPEN;
        }
        const LevelSurvey survey = survey_levels(img, image_path, paths);
        if (survey.foreign >= 0) {
            print_foreign(paths.level[survey.foreign], image_path);
            return 0;
        }
        for (int l = 0; l < 3 && !rebuild; ++l)
            if (survey.state[l] == LevelFile::current && progress) progress->SetPos(l + 1);
        if (rebuild || survey.must_make) {
            // When a build is due anyway, a missing index is gathered in the same pass, which
            // spares the separate ppt_create_index call below.
            const bool make_index = rebuild || ::stat(paths.index.c_str(), &st) != 0;
            std::printf("ORIGINAL --- %5d, %5d: FILE %s.\n", img.head.original_nrows, img.head.original_ncols,
                        image_path);
            // No progress is passed on, because build_pyramid would replace the range of 0 to 7
            // with its own count of groups.
            rc = internal::ppt::build_pyramid(img.stream, img.head, image_path, paths, make_index, nullptr);
            if (rc != ZEL_OK) {
                std::fprintf(stderr, "\aピラミッド画像の作成に失敗.\n");
                return 0;
            }
        }
    }

    for (int i = 0; i < 4; ++i) {
        level_files[i] = std::fopen(level_paths[i], "rb");
        if (!level_files[i]) {
            std::fprintf(stderr, "\aFailed To OPEN %s.\n", level_paths[i]);
            release();
            return 0;
        }
        if (ppt_alloc_img_head(&level_heads[i]) != ZEL_OK) {
            std::fprintf(stderr, "\aFailed in memory allocation.\n");
            release();
            return 0;
        }
        if (ppt_read_image_head(level_files[i], &level_heads[i]) != ZEL_OK) {
            std::fprintf(stderr, "\aFailed To Read Image Header %s.\n", level_paths[i]);
            release();
            return 0;
        }
        if (level_access[i].set(&level_heads[i]) != ZEL_OK) {
            std::fprintf(stderr, "error in ppt_set_block_access( ).\n");
            release();
            return 0;
        }
        if (progress) progress->SetPos(4 + i);
    }
    // The index can still be missing when all levels were current and nothing was built. A pyramid
    // whose index cannot be made counts as a failure and is released.
    if (::stat(paths.index.c_str(), &st) != 0 && ppt_create_index(image_path, nullptr) != ZEL_OK) {
        release();
        return 0;
    }
    return ZEL_OK;
}

int ppt_set_compressed_pyramid(const char* image_path, C_img_pyramid* pyramid, ZelProgress* progress, int rebuild)
{
    return pyramid->set_compressed(image_path, progress, rebuild);
}

int ppt_release_compressed_pyramid(C_img_pyramid* pyramid) { return pyramid->release(); }

// Sends a display block to the level that holds it: code 0 and enlargements read the image, a
// reduction reads a stored block of its own level. sub_row, sub_col and kind matter to
// enlargements alone. A view reduced by 8 thus costs one block read instead of the 64 image blocks
// it covers.
int ppt_read_zoom_cmpd_block(C_img_pyramid* p, int block_row, int block_col, int sub_row, int sub_col, int code,
                             int kind, unsigned char* buffer)
{
    const Cp_blk_access& image = p->level_access[0];
    // Filling comes before the checks, so the buffer holds PPT_FILL even on a refusal; it must
    // have room for a full block with nbands bytes per pixel.
    std::memset(buffer, PPT_FILL, static_cast<size_t>(PPT_BLOCK_SIZE_1995) * PPT_BLOCK_SIZE_1995 * image.nbands);
    if (!p->is_set() || image.version != PPT_IMAGE_1995) return ZEL_WRONG_FILE;
    if (code == 0) return ppt_read_block(p->level_files[0], &image, block_row, block_col, buffer, 0);
    if (enlargement(code))
        return ppt_read_expand_block(p->level_files[0], &image, block_row, block_col, sub_row, sub_col, code, kind,
                                     buffer);
    if (const int k = reduction(code)) {
        const int l = internal::ppt::level_of(k);
        return ppt_read_block(p->level_files[l], &p->level_access[l], block_row, block_col, buffer, 0);
    }
    return 0;
}

int ppt_pyramid_image_coo_zoomed_block(int code, const Cp_dbl2* point, Cp_int2* block, Cp_int2* sub_block,
                                       Cp_int2* pixel, C_img_pyramid* p)
{
    const int l = level_of_code(code);
    if (l < 0) return 0;
    // A level's blocks already are display blocks at its own pixel size, so the general routine
    // gets code 0 with the level's access; only enlargements keep their code.
    return ppt_image_coo_zoomed_block(l == 0 ? code : 0, point, block, sub_block, pixel, &p->level_access[l]);
}

int ppt_pyramid_zoomed_block_image_coo(int code, Cp_dbl2* point, const Cp_int2* block, const Cp_int2* sub_block,
                                       const Cp_int2* pixel, C_img_pyramid* p)
{
    const int l = level_of_code(code);
    if (l < 0) return 0;
    return ppt_zoomed_block_image_coo(l == 0 ? code : 0, point, block, sub_block, pixel, &p->level_access[l]);
}

// For code 0 and reductions the location counts pixels of the level, not of the image, and the
// sub-block plays no part. With blocks 256 wide, block 3 and pixel 10 give x = 3 * 256 + 10 = 778.
int ppt_pyramid_zoomed_block_image_loc(int code, Cp_dbl2* location, const Cp_int2* block, const Cp_int2* sub_block,
                                       const Cp_int2* pixel, const Cp_blk_access* a)
{
    if (enlargement(code)) return ppt_zoomed_block_image_loc(code, location, block, sub_block, pixel, a);
    if (code != 0 && !reduction(code)) return 0;
    location->x = static_cast<double>(block->x) * a->block_width + pixel->x;
    location->y = static_cast<double>(block->y) * a->block_height + pixel->y;
    return ZEL_OK;
}

int ppt_pyramid_zoomed_block_img_extent(int code, const Cp_int2* block, const Cp_int2* sub_block, Cp_dbl2* lower_left,
                                        Cp_dbl2* upper_right, C_img_pyramid* p)
{
    const int l = level_of_code(code);
    if (l < 0) return 0;
    if (l == 0 && code != 0)
        return ppt_zoomed_block_img_extent(code, block, sub_block, lower_left, upper_right, &p->level_access[0]);
    return ppt_block_image_area(&p->level_access[l], block, lower_left, upper_right);
}

int ppt_pyramid_zoomed_block_idx_rectangle(int code, const Cp_int2* block, const Cp_int2* sub_block, Cp_int2* first,
                                           Cp_int2* last, C_img_pyramid* p)
{
    Cp_dbl2 ll, ur;
    if (level_of_code(code) < 0) return 0;
    ppt_pyramid_zoomed_block_img_extent(code, block, sub_block, &ll, &ur, p);
    // The centres of the extent's corner pixels of the image.
    const Cp_blk_access& a = p->level_access[0];
    // An extent ends on pixel edges, where the next pixel begins, so half a pixel is taken off at
    // each side. With pixels of 30 and x from 0 to 120 on an image whose left edge is 0, the
    // centres 15 and 105 fall in columns 0 and 3, while 120 itself would border on column 4. The
    // extent may come from a reduced level, but the rectangle is in pixels of the image.
    const Cp_dbl2 upper_left(ll.x + a.dim_x / 2, ur.y - a.dim_y / 2),
        lower_right(ur.x - a.dim_x / 2, ll.y + a.dim_y / 2);
    *first = pp_image_coo_index_loc(&upper_left, &a);
    *last = pp_image_coo_index_loc(&lower_right, &a);
    return ZEL_OK;
}

Cp_int2 ppt_pyramid_image_loc(int code, const Cp_int2* location)
{
    const int k = reduction(code);
    if (k == 0) return *location;
    // Whole-number division puts the pixels of a k x k cell on one level pixel: with k = 4, (1003,
    // 517) becomes (250, 129), as does (1000, 516).
    return Cp_int2(location->id, location->x / k, location->y / k);
}

Cp_dbl2 pp_pyramid_image_loc_image_coo(const Cp_int2* location, int code, C_img_pyramid* p)
{
    // An unknown code gives -1, which max turns into 0, the image itself, so the index stays
    // within the array.
    return pp_ac_image_loc_image_coo(location, &p->level_access[std::max(level_of_code(code), 0)]);
}

unsigned char ppt_pyramid_good_block(int code, int block_row, int block_col, int sub_row, int sub_col, C_img_pyramid* p)
{
    if (code == 0) return p->level_access[0].good_block(block_row, block_col);
    // With k = 4, sub-blocks run from 0 to 3 each way; code 0 and reductions ignore them.
    if (const int k = enlargement(code))
        return p->level_access[0].good_block(block_row, block_col) && sub_row >= 0 && sub_row < k && sub_col >= 0 &&
               sub_col < k;
    if (const int k = reduction(code))
        return p->level_access[internal::ppt::level_of(k)].good_block(block_row, block_col);
    return 1;
}

int ppt_pyramid_nbr_block(int code, int row_step, int col_step, int* block_row, int* block_col, int* sub_row,
                          int* sub_col)
{
    if (row_step == 0 && col_step == 0) return 0;
    // A reduced level's blocks are its own display blocks.
    return ppt_nbr_block(reduction(code) ? 0 : code, row_step, col_step, block_row, block_col, sub_row, sub_col);
}

int ppt_pyramid_distant_blkloc(int code, int steps_x, int steps_y, int* block_row, int* block_col, int* sub_row,
                               int* sub_col)
{
    int rc = 0;
    // Single steps let ppt_nbr_block work out the block and sub-block at each move. Columns go
    // first, then rows: steps_x = -2 and steps_y = 1 make two moves of -1 in the column and one of
    // +1 in the row. The result is that of the last move, or 0 when there is none.
    for (int i = 0; i < std::abs(steps_x); ++i)
        rc = ppt_pyramid_nbr_block(code, 0, steps_x > 0 ? 1 : -1, block_row, block_col, sub_row, sub_col);
    for (int i = 0; i < std::abs(steps_y); ++i)
        rc = ppt_pyramid_nbr_block(code, steps_y > 0 ? 1 : -1, 0, block_row, block_col, sub_row, sub_col);
    return rc;
}

int ppt_pyramid_distant_block(int code, int steps_x, int steps_y, Cp_int2* block, Cp_int2* sub_block)
{
    // y is the row and x the column, hence the crossed order.
    return ppt_pyramid_distant_blkloc(code, steps_x, steps_y, &block->y, &block->x, &sub_block->y, &sub_block->x);
}
