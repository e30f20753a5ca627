// A window of an image resampled to another size, nearest pixel.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tiledimage/tiled_internal.h"
#include "zelcommon/language.h"
#include "zelcommon/tiled_image.h"

namespace {

// Closes the stream on each return path once it has been opened, including the early error
// returns.
struct StreamCloser {
    FILE* stream;
    ~StreamCloser() { std::fclose(stream); }
};

// The image position output index i samples: first + floor(size (2i + 1) / (2 out)), in integers.
int64_t sampled(int first, int size, int out, int i)
{
    // Takes the middle of each output cell: size 10 reduced to 5 gives offsets 1, 3, 5, 7 and 9.
    // As i stays below out, the result stays below first + size.
    return first + int64_t{size} * (2 * int64_t{i} + 1) / (2 * int64_t{out});
}

}  // namespace

// Note that the column comes before the row in the arguments. Returns 0 for sizes or shapes it
// refuses and for most failures to set up block access, and 2 when the window holds no data.
int ppt95_display_block(const char* path, unsigned char* buffer, int first_col, int first_row, int width, int height,
                        int out_width, int out_height, int /*unused*/)
{
    if (width <= 0 || height <= 0 || out_width <= 0 || out_height <= 0) return 0;
    // The two shapes agree to within one output row.
    if (std::llabs(int64_t{out_height} * width - int64_t{height} * out_width) >= width) {
        // For a 300 x 200 window and out_width 100, out_height 67 differs by 20100 - 20000 = 100
        // and passes, while 68 differs by 400, which is not below 300, and ends here.
        std::fprintf(stderr, "IN AND OUTPUT AREA MUST BE SIMILAR.\a\n");
        return 0;
    }
    FILE* stream = std::fopen(path, "rb");
    if (!stream) {
        std::fprintf(stderr, "Failed in Opening %s.\a\n", path);
        return ZEL_CANNOT_OPEN;
    }
    StreamCloser closer{stream};
    Cp_ppt_head head;
    int rc = head.read(stream);
    if (rc != ZEL_OK) {
        head.release();
        std::fprintf(stderr, "Failed in Reading %s.\a\n", path);
        return rc == ZEL_NO_MEMORY ? rc : ZEL_READ_FAILED;
    }
    if (head.version != PPT_IMAGE_1995) {
        head.release();
        std::fprintf(stderr, "Not 1995 PPT IMAGE %s.\n", path);
        return ZEL_WRONG_FILE;
    }
    Cp_blk_access a;
    rc = a.set(&head);
    // The header is released whether or not set succeeded; everything after this works from a
    // alone.
    head.release();
    if (rc != ZEL_OK) {
        std::fprintf(stderr, "error in ppt_set_block_access( ).\n");
        return rc == ZEL_NO_MEMORY ? rc : 0;
    }
    const int nb = a.nbands;
    const size_t out_bytes = static_cast<size_t>(out_width) * out_height * nb;
    const int64_t col0 = sampled(first_col, width, out_width, 0),
                  col1 = sampled(first_col, width, out_width, out_width - 1);
    const int64_t row0 = sampled(first_row, height, out_height, 0),
                  row1 = sampled(first_row, height, out_height, out_height - 1);
    // Positions grow with the index, so the first and last samples bound the rest. A window may
    // run off the right or bottom edge, but not start left of or above the picture. The refused
    // buffer is zeroed, not given PPT_FILL.
    if (col0 < 0 || row0 < 0 || col1 < 0 || row1 < 0 || col0 >= a.original_ncols || row0 >= a.original_nrows) {
        std::memset(buffer, 0, out_bytes);
        std::printf("NO DATA IN THE REGION.\n");
        return 2;
    }
    std::memset(buffer, PPT_FILL, out_bytes);
    // The sampled columns and rows inside the picture, by block (they increase with the index).
    std::vector<int> cols, rows;
    // resize reports a shortage by throwing, which is turned into a return code here.
    try {
        cols.resize(static_cast<size_t>(out_width));
        rows.resize(static_cast<size_t>(out_height));
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "Failed in memory allocation.\a\n");
        return ZEL_NO_MEMORY;
    }
    for (int i = 0; i < out_width; ++i) {
        const int64_t c = sampled(first_col, width, out_width, i);
        // Because positions only increase, the -1 marks form a tail, and the loops below can stop
        // at the first one.
        cols[i] = c < a.original_ncols ? static_cast<int>(c) : -1;
    }
    for (int j = 0; j < out_height; ++j) {
        const int64_t r = sampled(first_row, height, out_height, j);
        rows[j] = r < a.original_nrows ? static_cast<int>(r) : -1;
    }
    unsigned char* block = internal::ppt::scratch(a.block_bytes, 1);
    if (!block) {
        std::fprintf(stderr, "Failed in memory allocation.\a\n");
        return ZEL_NO_MEMORY;
    }
    const size_t stride = static_cast<size_t>(a.block_width) * nb;
    // Output rows j0 .. j1 - 1 share a block row, and columns i0 .. i1 - 1 share a block column.
    // Handling them together means that each block needed is read once, however many output pixels
    // sample it.
    for (int j0 = 0; j0 < out_height && rows[j0] >= 0;) {
        // The output rows that sample this block row.
        const int br = rows[j0] / a.block_height;
        int j1 = j0;
        while (j1 < out_height && rows[j1] >= 0 && rows[j1] / a.block_height == br) ++j1;
        for (int i0 = 0; i0 < out_width && cols[i0] >= 0;) {
            const int bc = cols[i0] / a.block_width;
            int i1 = i0;
            while (i1 < out_width && cols[i1] >= 0 && cols[i1] / a.block_width == bc) ++i1;
            // A failed read ends the call, leaving the output blocks already copied and PPT_FILL
            // in the others.
            if (ppt_read_block(stream, &a, br, bc, block, 0) != ZEL_OK) {
                std::fprintf(stderr, "Failed in Reading %s.\a\n", path);
                return ZEL_READ_FAILED;
            }
            for (int j = j0; j < j1; ++j) {
                // With block_height 128, image row 300 lies in block row 2, at row 300 - 256 = 44
                // of the block.
                const unsigned char* src = block + (rows[j] - br * a.block_height) * stride;
                unsigned char* to = buffer + (static_cast<size_t>(j) * out_width + i0) * nb;
                for (int i = i0; i < i1; ++i, to += nb)
                    std::memcpy(to, src + (cols[i] - bc * a.block_width) * nb, static_cast<size_t>(nb));
            }
            i0 = i1;
        }
        j0 = j1;
    }
    return ZEL_OK;
}
