// libFuzzer target: any bytes as a tiled image file. The header is read (through the file's
// descriptor and through a memory stream, which must agree), and when it holds, the block access
// record is built and a block, a row, pixels, a rectangle and the index raster are read from the
// same bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "zelcommon/tiled_image.h"

namespace {

// The reads that follow a good header. Blocks beyond the bytes read short and must say so.
void read_pixels(FILE* stream, Cp_ppt_head& head)
{
    Cp_blk_access a;
    // The reader accepts up to 2^24 blocks; their tables would take the fuzzer's memory.
    if (int64_t{head.ncols} * head.nrows > (int64_t{1} << 26)) return;
    if (a.set(&head) != 1) return;
    std::vector<unsigned char> block(static_cast<size_t>(a.stored_block_bytes));
    std::vector<uint16_t> wide(a.block_bytes);
    ppt_read_block(stream, &a, 0, 0, block.data(), 1);
    ppt_read_block(stream, &a, a.block_rows - 1, a.block_cols - 1, wide.data(), 0);
    std::vector<unsigned char> row(static_cast<size_t>(a.block_row_bytes) * a.block_cols);
    ppt_read_image_row(stream, &a, a.nrows - 1, row.data());
    unsigned char v[3];
    uint16_t w[3];
    ppt_read_single_pixel(stream, a.ncols - 1, a.nrows - 1, &a, &v[0], &v[1], &v[2]);
    ppt_read_single_pixel(stream, 0, 0, &a, &w[0], &w[1], &w[2]);
    std::vector<unsigned char> planes(3 * 16 * 16);
    unsigned char* rows[3][16];
    for (int b = 0; b < 3; ++b)
        for (int r = 0; r < 16; ++r) rows[b][r] = planes.data() + (b * 16 + r) * 16;
    ppt_read_clip_buffer(stream, &a, a.nrows - 8, a.ncols - 8, 16, 16, rows[0], rows[1], rows[2], 0, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int fd = memfd_create("tiled", 0);
    if (fd < 0) return 0;
    if (size && ::write(fd, data, size) != static_cast<ssize_t>(size)) {
        ::close(fd);
        return 0;
    }
    FILE* stream = fdopen(fd, "rb");
    if (!stream) {
        ::close(fd);
        return 0;
    }
    Cp_ppt_head head;
    int rc = head.read(stream);

    std::vector<uint8_t> copy(data, data + size);
    FILE* memory = fmemopen(copy.data(), copy.size(), "rb");
    if (memory) {
        Cp_ppt_head again;
        int rc2 = size ? again.read(memory) : rc;
        if (size && (rc2 != rc || (rc == 1 && again.index_loc != head.index_loc))) std::abort();
        again.release();
        std::fclose(memory);
    }

    if (rc == 1) {
        std::vector<unsigned char> raster(320 * 320 * 3);
        ppt_read_index(stream, raster.data(), static_cast<int64_t>(raster.size()));
        if (head.version == PPT_IMAGE_1994 || head.version == PPT_IMAGE_1995) read_pixels(stream, head);
    }
    head.release();
    std::fclose(stream);
    return 0;
}
