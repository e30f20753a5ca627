#pragma once
// The compiled half of the Python package zel (module zel._zel). It binds the core library's
// exported interface only; the package's Python files check and shape the arguments, turn the
// status codes returned here into exceptions and carry the documentation.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <thread>
#include <vector>

namespace zelpy {

namespace py = pybind11;

// Arrays as the kernels take them: C-contiguous, in the kernel's own type (pybind11 converts
// what converts safely and refuses the rest with a TypeError).
using F64 = py::array_t<double, py::array::c_style>;
using I32 = py::array_t<int32_t, py::array::c_style>;
using I64 = py::array_t<int64_t, py::array::c_style>;
using U8 = py::array_t<uint8_t, py::array::c_style>;

void bind_tin(py::module_& m);
void bind_files(py::module_& m);
void bind_geo(py::module_& m);
void bind_geometry(py::module_& m);
void bind_orient(py::module_& m);
void bind_image(py::module_& m);
void bind_jpeg(py::module_& m);
void bind_project(py::module_& m);

// A fixed-size text field of a record: up to its first NUL, or all of it when full.
inline std::string text_of(const char* field, size_t size) { return std::string(field, ::strnlen(field, size)); }
// The library's text of a result code (zel_error_msg), or "code N" where it has none.
std::string code_text(int code);

// Runs body(begin, end) over [0, n) on a few threads when n is large (ZEL_GEO_THREADS=n, as for
// zel geo; default the cores, at most 8). Called with the GIL released; body must not touch Python.
template <typename Body>
void parallel_rows(size_t n, Body body);
size_t row_threads(size_t n);

}  // namespace zelpy

template <typename Body>
void zelpy::parallel_rows(size_t n, Body body)
{
    const size_t threads = row_threads(n);
    const size_t step = threads > 1 ? (n + threads - 1) / threads : n;
    std::vector<std::thread> pool;
    size_t unstarted = std::min(n, step);  // rows from here on have no thread yet
    try {
        pool.reserve(threads);
        for (; unstarted < n; unstarted = std::min(n, unstarted + step)) {
            const size_t b = unstarted, e = std::min(n, b + step);
            pool.emplace_back([=] { body(b, e); });
        }
    } catch (const std::exception&) {
        // No more threads to be had: the rest runs here.
    }
    body(size_t{0}, std::min(n, step));
    if (unstarted < n) body(unstarted, n);
    for (std::thread& th : pool) th.join();
}
