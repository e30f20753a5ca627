// Where the blocks and the pixels of an image lie, the disk space it needs, and its source record.
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tiledimage/tiled_internal.h"
#include "zelcommon/files.h"
#include "zelcommon/language.h"
#include "zelcommon/tiled_image.h"
#include "zelsupport/paths.h"

namespace {

// Kilobytes an image needs on disk: its stored blocks and an allowance for the header.
int64_t needed_kilobytes(const PPT_IMAGE_Head& h, int64_t allowance)
{
    // The division rounds down: 102400 bytes of blocks with an allowance of 368 give 100.
    return (internal::ppt::stored_blocks_bytes(h) + allowance) / 1024;
}

// Returns 0 when the space suffices, the missing kilobytes when it does not, and -1 when the free
// space cannot be found out. With 90 free and 100 needed the result is 10.
int64_t check_disk_space(const PPT_IMAGE_Head& h, const char* path, int64_t allowance)
{
    int64_t free_bytes = pp_get_disk_space(path);
    if (free_bytes < 0) return -1;
    int64_t free_kb = free_bytes / 1024;
    int64_t need_kb = needed_kilobytes(h, allowance);
    if (free_kb >= need_kb) return 0;
    std::fprintf(stderr, "\aYOU ONLY HAVE %lld DISK SPACE.\n", static_cast<long long>(free_kb));
    std::fprintf(stderr, "WHILE YOU NEED %lld for %s.\n", static_cast<long long>(need_kb), path);
    return need_kb - free_kb;
}

// Folds only the ASCII letters, whatever the locale; the bytes of other characters must match
// exactly.
bool same_text_ignoring_case(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
        // Reached only when both bytes are equal, so a zero here means both texts end together.
        if (!x) return true;
    }
}

// The full path, modification time and size of a source file, the numbers cut to their low 32 bits
// as the header stores them.
bool source_facts(const char* path, std::string* full, int32_t* mtime, int32_t* size)
{
    struct stat st;
    if (!path || ::stat(path, &st) != 0) return false;
    char resolved[PATH_MAX];
    // The outputs are filled only after both system calls succeed, so a failure leaves the
    // caller's variables as they were.
    if (!::realpath(path, resolved)) return false;
    *full = resolved;
    *mtime = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(st.st_mtime)));
    *size = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(st.st_size)));
    return true;
}

}  // namespace

void Cp_ppt_head::image_size_to_block_size(int* block_cols, int* block_rows) const
{
    PptImageSizeToBlockSize(this, block_cols, block_rows);
}

void PptImageSizeToBlockSize(const PPT_IMAGE_Head* h, int* block_cols, int* block_rows)
{
    // Counts blocks from the picture size, not the stored size: 641 columns at width 320 give 3. A
    // version without a block width gives 0 by 0, so loops over the blocks do nothing.
    int size = ppt_block_width(h->version);
    if (size <= 0) {
        *block_cols = *block_rows = 0;
        return;
    }
    *block_cols = static_cast<int>(internal::ppt::ceil_div(h->original_ncols, size));
    *block_rows = static_cast<int>(internal::ppt::ceil_div(h->original_nrows, size));
}

void Cp_ppt_head::block_head_matrix(int block_cols, int block_rows, int64_t** matrix) const
{
    if (index_loc <= 0) {
        // This only warns; the matrix is still filled, with offsets counted from the bad
        // index_loc. A header that was read or written has it set.
        std::fprintf(stderr, "MEMBER index_loc of PPT_HEAD is %lld.\a\n", static_cast<long long>(index_loc));
        std::fputs("DID YOU SET THIS IMPLICITLY?\n", stderr);
    }
    // Blocks lie row by row without gaps. With index_loc 297, 3 block columns and 102400 bytes a
    // block, row 1 column 2 starts at 297 + 5 * 102400 = 512297.
    const int64_t bytes = internal::ppt::stored_block_bytes(*this);
    for (int r = 0; r < block_rows; ++r)
        for (int c = 0; c < block_cols; ++c) matrix[r][c] = index_loc + (int64_t{r} * block_cols + c) * bytes;
}

void Cp_ppt_head::block_pixel_matrix(int block_width, int block_height, int32_t** matrix) const
{
    // Entries count samples from the start of the block to the first band of a pixel. The row
    // stride is the full tile, including its margin in the 1994 layout, so a smaller width or
    // height addresses just a part of the block. For other versions the matrix is left untouched.
    if (internal::ppt::is_1994(version)) {
        for (int i = 0; i < block_height; ++i)
            for (int j = 0; j < block_width; ++j)
                matrix[i][j] = nbands * ((PPT_MARGIN_1994 + i) * PPT_TILE_SIZE_1994 + PPT_MARGIN_1994 + j);
    } else if (internal::ppt::is_1995(version)) {
        for (int i = 0; i < block_height; ++i)
            for (int j = 0; j < block_width; ++j) matrix[i][j] = (i * PPT_BLOCK_SIZE_1995 + j) * nbands;
    }
}

int64_t Cp_ppt_head::chk_disk_space(const char* path) const { return check_disk_space(*this, path, 368); }

int64_t ppt_chk_disk_space(const PPT_IMAGE_Head* head, const char* path) { return check_disk_space(*head, path, 4); }

short Cp_ppt_head::sSetInputInfo(const char* source_path)
{
    std::string full;
    int32_t mtime, size;
    if (!source_facts(source_path, &full, &mtime, &size)) return 0;
    // The path goes first: if it is refused, the recorded time and size keep their old values.
    if (!zelsupport::compose_field(input_path, sizeof input_path, {full})) return 0;
    input_mtime = mtime;
    input_size = size;
    return 1;
}

short Cp_ppt_head::sCheckInputInfo(const char* image_path, const char* source_path)
{
    Cp_ppt_head h;
    int rc = h.read(image_path);
    // The path, time and size are used after this call, so release must leave the members held in
    // the record itself as they were read.
    h.release();
    std::string full;
    int32_t mtime, size;
    if (rc != ZEL_OK || !h.input_path[0] || !source_facts(source_path, &full, &mtime, &size)) return 0;
    if (h.input_mtime == -1 || h.input_size == -1) return 0;
    // Both sides carry numbers cut in the same way, so large files still compare: 5368709120 bytes
    // is 1073741824 on either side.
    return same_text_ignoring_case(h.input_path, full.c_str()) && h.input_mtime == mtime && h.input_size == size;
}
