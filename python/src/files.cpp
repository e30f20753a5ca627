// Node and triangle files through the library's readers and writers: the same text, the same
// replacement of an existing file, the same failures. The kernels return (ok, errno, reason, ...)
// and leave the exception (OSError with the path) to the Python side.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "bindings.h"
#include "zelcommon/node_files.h"

namespace zelpy {

namespace {

// Copies the bytes into a C++ string while the GIL is still held, so the kernels can use the path
// after releasing it.
std::string path_of(const py::bytes& path) { return std::string(path); }

// errno as the failed call left it; when it left none, EISDIR for a folder (the readers refuse
// one without an errno) and EIO otherwise.
int failure_errno(const std::string& path, int e)
{
    // The caller must pass a saved errno, not the live one, since the stat below may overwrite it.
    if (e != 0) return e;
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? EISDIR : EIO;
}

// Returns (ok, errno, reason, nodes, report). On failure the nodes are None and the report is an
// empty dict, so the tuple has five items either way.
py::tuple read_nodes(const py::bytes& path)
{
    const std::string p = path_of(path);
    std::vector<Cp_dbl3> nodes;
    ZelNodeFileReport report;
    bool ok;
    int err;
    {
        py::gil_scoped_release release;
        // Cleared first because library calls do not reset errno on success: a stale value would
        // otherwise be reported as the cause of this failure. It is saved before the scope ends,
        // as taking the GIL back may change it.
        errno = 0;
        ok = bReadNodeFile_TRI(p.c_str(), &nodes, &report);
        err = errno;
    }
    if (!ok) {
        const int e = failure_errno(p, err);
        // The reader's own reason wins; the system's text for the errno stands in only when the
        // reader gave none.
        return py::make_tuple(false, e, report.error.empty() ? std::strerror(e) : report.error, py::none(), py::dict());
    }
    // Created only now, as allocating a numpy array needs the GIL. An empty node list gives a (0,
    // 3) array; the node ids are not passed on, only the row order.
    F64 out({static_cast<py::ssize_t>(nodes.size()), py::ssize_t{3}});
    double* d = out.mutable_data();
    for (const Cp_dbl3& n : nodes) {
        *d++ = n.x;
        *d++ = n.y;
        *d++ = n.z;
    }
    py::dict rep;
    rep["lines"] = report.lines;
    rep["skipped"] = report.skipped;
    rep["first_skipped"] = report.first_skipped;
    rep["unclean"] = report.unclean;
    rep["first_unclean"] = report.first_unclean;
    rep["not_finite"] = report.not_finite;
    rep["first_not_finite"] = report.first_not_finite;
    rep["carriage_returns_inside"] = report.carriage_returns_inside;
    rep["byte_order_mark"] = report.byte_order_mark;
    rep["utf16"] = report.utf16;
    return py::make_tuple(true, 0, "", out, rep);
}

// xyz: (N, 2) or (N, 3); a planar list is written with z = 0 by the planar writer.
py::tuple write_nodes(const py::bytes& path, const F64& xyz)
{
    // ndim is tested first because shape(1) itself throws on an array with fewer than two
    // dimensions.
    if (xyz.ndim() != 2 || (xyz.shape(1) != 2 && xyz.shape(1) != 3))
        throw py::value_error("the nodes must be an (N, 2) or (N, 3) array");
    const std::string p = path_of(path);
    const size_t n = static_cast<size_t>(xyz.shape(0));
    const double* d = xyz.data();
    bool ok;
    int err;
    {
        py::gil_scoped_release release;
        // The column count picks the overload through the vector's element type. F64 is
        // C-contiguous, so row i starts at d[3 * i] here and at d[2 * i] in the planar branch: row
        // 2 begins at d[6] or d[4]. Ids are the row numbers from 0.
        if (xyz.shape(1) == 3) {
            std::vector<Cp_dbl3> nodes;
            nodes.reserve(n);
            for (size_t i = 0; i < n; ++i)
                nodes.emplace_back(static_cast<int32_t>(i), d[3 * i], d[3 * i + 1], d[3 * i + 2]);
            // Reset after the vector is built, so that nothing from its allocation is taken for a
            // file error.
            errno = 0;
            ok = bSaveNodeFile_TRI(p.c_str(), std::move(nodes));
        } else {
            std::vector<Cp_dbl2> nodes;
            nodes.reserve(n);
            for (size_t i = 0; i < n; ++i) nodes.emplace_back(static_cast<int32_t>(i), d[2 * i], d[2 * i + 1]);
            errno = 0;
            ok = bSaveNodeFile_TRI(p.c_str(), std::move(nodes));
        }
        err = errno;
    }
    // errno counts only on failure; a successful write may leave it nonzero, and Python gets 0
    // then.
    const int e = ok ? 0 : failure_errno(p, err);
    return py::make_tuple(ok, e, ok ? "" : std::strerror(e));
}

py::tuple read_triangles(const py::bytes& path)
{
    const std::string p = path_of(path);
    std::vector<Cp_dtri> tris;
    bool ok;
    int err;
    {
        py::gil_scoped_release release;
        errno = 0;
        ok = bLoadTriFile_TRI(p.c_str(), &tris);
        err = errno;
    }
    if (!ok) {
        const int e = failure_errno(p, err);
        // This reader fills no report, so the reason comes from the errno alone.
        return py::make_tuple(false, e, std::strerror(e), py::none());
    }
    I32 out({static_cast<py::ssize_t>(tris.size()), py::ssize_t{3}});
    int32_t* t = out.mutable_data();
    // Only the three node numbers go out, unchanged; the triangle's own id is dropped.
    for (const Cp_dtri& tri : tris) {
        *t++ = tri.node1;
        *t++ = tri.node2;
        *t++ = tri.node3;
    }
    return py::make_tuple(true, 0, "", out);
}

py::tuple write_triangles(const py::bytes& path, const I32& tri)
{
    if (tri.ndim() != 2 || tri.shape(1) != 3) throw py::value_error("the triangles must be an (M, 3) array");
    const std::string p = path_of(path);
    const size_t n = static_cast<size_t>(tri.shape(0));
    // Points into the caller's array, or pybind11's converted copy, which the argument keeps alive
    // for the whole call, so it can be read with the GIL released.
    const int32_t* t = tri.data();
    bool ok;
    int err;
    {
        py::gil_scoped_release release;
        std::vector<Cp_dtri> tris;
        tris.reserve(n);
        for (size_t i = 0; i < n; ++i) tris.emplace_back(static_cast<int32_t>(i), t[3 * i], t[3 * i + 1], t[3 * i + 2]);
        errno = 0;
        ok = bSaveTriFile_TRI(p.c_str(), &tris);
        err = errno;
    }
    const int e = ok ? 0 : failure_errno(p, err);
    return py::make_tuple(ok, e, ok ? "" : std::strerror(e));
}

}  // namespace

void bind_files(py::module_& m)
{
    // The py::arg names are the keywords Python callers may use, so renaming one breaks such
    // calls.
    m.def("read_nodes", &read_nodes, py::arg("path"), "Kernel of zel.tin.read_nodes.");
    m.def("write_nodes", &write_nodes, py::arg("path"), py::arg("xyz"), "Kernel of zel.tin.write_nodes.");
    m.def("read_triangles", &read_triangles, py::arg("path"), "Kernel of zel.tin.read_triangles.");
    m.def("write_triangles", &write_triangles, py::arg("path"), py::arg("triangles"),
          "Kernel of zel.tin.write_triangles.");
}

}  // namespace zelpy
