// zel._zel: the compiled kernels of the Python package zel.
#include <cstdlib>
#include <string>

#include "bindings.h"
#include "zelcommon/language.h"

namespace zelpy {

// Chooses how many threads to use for n rows, from 1 to 8.
size_t row_threads(size_t n)
{
    // Below this many rows a thread costs more than it saves.
    constexpr size_t kRowsPerThread = 32768;
    // Below 65536 rows the environment variable is not even looked at.
    if (n < 2 * kRowsPerThread) return 1;
    size_t threads = std::thread::hardware_concurrency();
    if (const char* env = std::getenv("ZEL_GEO_THREADS"); env && *env) {
        char* end = nullptr;
        const long v = std::strtol(env, &end, 10);
        // The whole text must be a number of at least 1: "4" counts, while "4x" and "0" leave the
        // hardware's figure.
        if (end && *end == '\0' && v >= 1) threads = static_cast<size_t>(v);
    }
    // hardware_concurrency may return 0 when the count is unknown, so the lower bound matters.
    threads = std::clamp<size_t>(threads, 1, 8);
    // Keeps at least 32768 rows per thread: 100000 rows give at most 3.
    return std::min(threads, n / kRowsPerThread);
}

std::string code_text(int code)
{
    // Starts empty, so a code that gets no text from the library comes out as "code" and its
    // number.
    char text[ZEL_ERROR_MSG_SIZE] = "";
    zel_error_msg(code, text);
    return text[0] ? std::string(text) : "code " + std::to_string(code);
}

}  // namespace zelpy

PYBIND11_MODULE(_zel, m)
{
    m.doc() = "Compiled kernels of the zel package; use its modules (zel.tin, zel.geo, ...).";
    m.attr("__version__") = ZEL_VERSION;
    zelpy::bind_tin(m);
    zelpy::bind_files(m);
    zelpy::bind_geo(m);
    zelpy::bind_geometry(m);
    zelpy::bind_orient(m);
    zelpy::bind_image(m);
    zelpy::bind_jpeg(m);
    zelpy::bind_project(m);
    m.def("code_text", &zelpy::code_text, pybind11::arg("code"), "The library's text of a result code.");
}
