#include "jpeg/jpeg_writer.h"

#include <csetjmp>

#include <jpeglib.h>

namespace internal {

namespace {

// libjpeg reports an error by calling error_exit, which must not return to it: we jump back to
// the call that began the compression. Only plain C data lives between the two points.
struct ErrorTrap {
    jpeg_error_mgr manager;  // first: libjpeg hands us a pointer to it
    std::jmp_buf back;
};

[[noreturn]] void jump_back(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorTrap*>(cinfo->err)->back, 1); }

// Warnings (a corrupt-data note, say) are not the caller's business: the result code says it all.
void no_message(j_common_ptr, int) {}
void no_output(j_common_ptr) {}

// Row pointers handed to libjpeg per call: enough to keep its per-call cost out of the profile.
constexpr JDIMENSION kRowsPerCall = 64;

}  // namespace

bool write_bgr_jpeg(std::FILE* out, const uint8_t* top, ptrdiff_t stride, int width, int height,
                    const std::function<void()>& after_rows)
{
    jpeg_compress_struct cinfo{};
    ErrorTrap trap{};
    cinfo.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = jump_back;
    trap.manager.emit_message = no_message;
    trap.manager.output_message = no_output;
    if (setjmp(trap.back)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    for (int c = 0; c < cinfo.num_components; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    JSAMPROW rows[kRowsPerCall];
    while (cinfo.next_scanline < cinfo.image_height) {
        JDIMENSION n = 0;
        for (; n < kRowsPerCall && cinfo.next_scanline + n < cinfo.image_height; ++n)
            // libjpeg reads its input rows and never writes them.
            rows[n] = const_cast<JSAMPROW>(top + static_cast<ptrdiff_t>(cinfo.next_scanline + n) * stride);
        jpeg_write_scanlines(&cinfo, rows, n);
        if (after_rows) after_rows();
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

}  // namespace internal
