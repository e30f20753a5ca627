// zel.jpeg: a picture saved as the toolkit's screen bitmaps are: a 24-bit bitmap made from the
// caller's pixels, saved by the library's JPEG export (baseline, 4:4:4, quality 100).
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "bindings.h"
#include "zelcommon/jpeg.h"

namespace zelpy {

namespace {

inline constexpr py::ssize_t kJpegMaxSide = 65500;

// rgb: (rows, cols, 3) uint8, red first. (ok, errno)
py::tuple save(const py::bytes& path, const U8& rgb)
{
    if (rgb.ndim() != 3 || rgb.shape(2) != 3) throw py::value_error("the pixels must be (rows, cols, 3)");
    const py::ssize_t rows = rgb.shape(0), cols = rgb.shape(1);
    if (rows < 1 || cols < 1) throw py::value_error("a JPEG needs one pixel or more");
    if (rows > kJpegMaxSide || cols > kJpegMaxSide)
        throw py::value_error("a JPEG holds at most 65500 pixels a side, not " + std::to_string(cols) + " x " +
                              std::to_string(rows));
    const std::string p(path);
    const uint8_t* src = rgb.data();
    bool ok;
    int err;
    {
        py::gil_scoped_release release;
        // The bitmap's 24-bit layout: blue, green, red, rows top-down without padding.
        std::vector<uint8_t> bgr(static_cast<size_t>(rows) * cols * 3);
        for (size_t i = 0; i < bgr.size(); i += 3) {
            bgr[i] = src[i + 2];
            bgr[i + 1] = src[i + 1];
            bgr[i + 2] = src[i];
        }
        CBitmap bitmap;
        ok = bitmap.CreateBitmap(static_cast<int>(cols), static_cast<int>(rows), 1, 24, bgr.data()) != 0;
        bgr = {};
        errno = 0;
        if (ok) {
            CJpegImage image(bitmap);
            ok = image.m_pBuffer != nullptr;
            if (!ok) errno = ENOMEM;
            ok = ok && image.sSaveAsJpg(p.c_str()) == 1;
        } else {
            errno = ENOMEM;
        }
        err = errno;
    }
    return py::make_tuple(ok, err);
}

}  // namespace

void bind_jpeg(py::module_& m) { m.def("jpeg_save", &save, py::arg("path"), py::arg("rgb")); }

}  // namespace zelpy
