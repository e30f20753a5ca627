// zel.tin.construct: the whole construction through the library's TIN driver, exactly as
// quarnel construct runs it, so that both give the same triangles for the same points.
#include <cstdint>
#include <string>
#include <vector>

#include "bindings.h"
#include "zelcommon/tin_driver.h"

namespace zelpy {

namespace {

const char* status_name(ZelTinStatus s)
{
    switch (s) {
        case ZelTinStatus::Built:
            return "built";
        case ZelTinStatus::TooFewPoints:
            return "too_few_points";
        case ZelTinStatus::NotFinite:
            return "not_finite";
        case ZelTinStatus::OnOneLine:
            return "on_one_line";
        case ZelTinStatus::OverBudget:
            return "over_budget";
        case ZelTinStatus::NoMemory:
            return "no_memory";
        case ZelTinStatus::EngineFailed:
            return "engine_failed";
        case ZelTinStatus::Invalid:
            return "invalid";
        case ZelTinStatus::AllTouchFrame:
            return "all_touch_frame";
        case ZelTinStatus::Cancelled:
            return "cancelled";
    }
    return "unknown";
}

// xy: (N, 2) or (N, 3); only x and y are used. Returns (triangles (M, 3) int32, report dict);
// the report's status says whether anything was built (the caller raises when not).
py::tuple construct(const F64& xy, bool convex_hull, const std::string& engine)
{
    if (xy.ndim() != 2 || (xy.shape(1) != 2 && xy.shape(1) != 3))
        throw py::value_error("the points must be an (N, 2) or (N, 3) array");
    ZelTinOptions options;
    options.convex_hull = convex_hull;
    if (engine == "auto")
        options.engine = ZelTinEngine::Auto;
    else if (engine == "staged")
        options.engine = ZelTinEngine::Staged;
    else if (engine == "scalable")
        options.engine = ZelTinEngine::Scalable;
    else
        throw py::value_error("engine must be 'auto', 'staged' or 'scalable', not '" + engine + "'");
    const py::ssize_t n = xy.shape(0);
    // The driver numbers points with 32-bit ids and adds its pseudo points after them.
    if (n > INT32_MAX - 64) throw py::value_error("too many points for a TIN (" + std::to_string(n) + ")");

    const double* d = xy.data();
    const size_t cols = static_cast<size_t>(xy.shape(1));
    std::vector<Cp_dtri> triangles;
    ZelTinReport report;
    {
        py::gil_scoped_release release;
        std::vector<Cp_dbl2> points;
        points.reserve(static_cast<size_t>(n));
        for (size_t i = 0; i < static_cast<size_t>(n); ++i)
            points.emplace_back(static_cast<int32_t>(i), d[i * cols], d[i * cols + 1]);
        bConstructTin_TRI(&points, &triangles, options, nullptr, &report);
    }

    I32 out({static_cast<py::ssize_t>(triangles.size()), py::ssize_t{3}});
    int32_t* t = out.mutable_data();
    for (const Cp_dtri& tri : triangles) {
        *t++ = tri.node1;
        *t++ = tri.node2;
        *t++ = tri.node3;
    }
    py::dict rep;
    rep["status"] = status_name(report.status);
    rep["status_text"] = ZelTinStatusText(report.status);
    rep["engine"] = report.engine;
    rep["points"] = report.points_read;
    rep["duplicates"] = report.duplicates_removed;
    rep["triangles"] = report.triangles;
    rep["pocket_start"] = report.pocket_start;
    rep["note"] = report.note;
    return py::make_tuple(out, rep);
}

}  // namespace

void bind_tin(py::module_& m)
{
    m.def("tin_construct", &construct, py::arg("xy"), py::arg("convex_hull"), py::arg("engine"),
          "Kernel of zel.tin.construct (see there).");
}

}  // namespace zelpy
