// libFuzzer target: any bytes as a patch image file. When the header reads, its pixels must lie in the
// file, and the buffer, plane and row readers must read them alike.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "zelcommon/tiled_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The readers take a FILE, so the input goes into an anonymous memory file. fstat reports it
    // as a regular file, which keeps the header's size test in force.
    int fd = memfd_create("patch", 0);
    if (fd < 0) return 0;
    if (size && ::write(fd, data, size) != static_cast<ssize_t>(size)) {
        ::close(fd);
        return 0;
    }
    // From here the stream owns the descriptor, and fclose closes both.
    FILE* stream = fdopen(fd, "rb");
    if (!stream) {
        ::close(fd);
        return 0;
    }
    PPT_PATCH_Head h;
    if (PptReadPatchHead(stream, &h) == 1) {
        const int64_t samples = int64_t{h.nrows} * h.ncols * h.nbands;
        if (h.nrows < 1 || h.ncols < 1 || (h.nbands != 1 && h.nbands != 3) || h.data_offset + samples > int64_t(size))
            std::abort();
        std::vector<unsigned char> pixels(static_cast<size_t>(samples));
        PPT_PATCH_Head again;
        if (ppt_read_patch_buff(stream, pixels.data(), pixels.size(), &again) != 1) std::abort();
        // One byte too little room must be refused. samples is at least 1 here, so the subtraction
        // cannot wrap.
        if (ppt_read_patch_buff(stream, pixels.data(), pixels.size() - 1, &again) != 48) std::abort();
        std::vector<unsigned char> planes(static_cast<size_t>(samples));
        // Three bands of row pointers in one array; those of absent bands stay null, and the plane
        // reader must not use them.
        std::vector<unsigned char*> rows(static_cast<size_t>(h.nrows) * 3, nullptr);
        for (int b = 0; b < h.nbands; ++b)
            for (int r = 0; r < h.nrows; ++r)
                rows[size_t(b) * h.nrows + r] = planes.data() + (size_t(b) * h.nrows + r) * h.ncols;
        PPT_PATCH_Head room = h;
        if (ppt_read_patch_buff2(stream, &room, rows.data(), rows.data() + h.nrows, rows.data() + 2 * h.nrows) != 1)
            std::abort();
        const size_t plane = size_t(h.nrows) * h.ncols;
        // The buffer reader interleaves and the plane reader, which goes through the row reader,
        // does not, so the same sample sits at i * nbands + b in one and b * plane + i in the
        // other.
        for (size_t i = 0; i < plane; ++i)
            for (int b = 0; b < h.nbands; ++b)
                if (pixels[i * h.nbands + b] != planes[size_t(b) * plane + i]) std::abort();
    }
    std::fclose(stream);
    return 0;
}
