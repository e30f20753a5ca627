#include "construct_job.h"

#include <cstdio>

#include "library_deps.h"

void StatusSink::Message(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
    if (text.empty() || text.back() != '\n') std::fputc('\n', stdout);
    std::fflush(stdout);
}

void ConstructObserver::Status(const char* pane0, const char* pane1)
{
    sink_->PaneText(0, pane0 ? pane0 : "");
    sink_->PaneText(1, pane1 ? pane1 : "");
    sink_->Flush(true);
}

void ConstructObserver::ProgressRange(int lo, int hi) { sink_->ProgressRange(lo, hi); }

void ConstructObserver::ProgressPos(int pos)
{
    sink_->ProgressPos(pos);
    sink_->Flush(false);
}

void ConstructObserver::Present(bool force)
{
    if (present) present(force);
}

void ConstructObserver::PrepareMonitor(const std::vector<Cp_dbl2>& points, int count)
{
    if (!canvas_) return;
    canvas_->Reset(width_, height_);
    canvas_->Prepare(points, count);
    Present(true);
}

void ConstructObserver::Star(const std::vector<Cp_dbl2>& points, int count, const int* ring, int k)
{
    if (!canvas_) return;
    canvas_->DrawStar(points, count, ring, k);
    Present(false);
}

void ConstructObserver::PocketTriangles(const std::vector<Cp_dbl2>& points, const Cp_dtri* tris, size_t n)
{
    if (!canvas_) return;
    canvas_->DrawPocketTriangles(points, tris, n);
    Present(false);
}

void ConstructObserver::Message(const char* text) { sink_->Message(text ? text : ""); }

std::string TrianglePathFor(const std::string& node_path)
{
    const size_t slash = node_path.find_last_of('/');
    const size_t dot = node_path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
        return node_path + ".tri";
    return node_path.substr(0, dot) + ".tri";
}

ConstructOutcome RunConstruct(const std::string& node_path, const std::string& tri_path, const ZelTinOptions& options,
                              ConstructObserver* observer, StatusSink* sink)
{
    ConstructOutcome out;
    std::vector<Cp_dbl3> spatial;
    out.node_file_read = bLoadNodeFile_TRI(node_path.c_str(), &spatial);
    std::vector<Cp_dbl2> planar;
    ConvertPntList(&spatial, &planar);
    out.points_read = static_cast<int>(planar.size());

    std::vector<Cp_dtri> triangles;
    out.triangulated = bConstructTin_TRI(&planar, &triangles, options, observer, &out.report);
    if (out.report.status == ZelTinStatus::Cancelled) return out;  // the old triangle file stays as it was
    out.tri_file_written = bSaveTriFile_TRI(tri_path.c_str(), &triangles);
    if (out.tri_file_written) out.triangles_written = static_cast<int>(triangles.size());
    if (!out.tri_file_written) sink->Message("三角形ファイルの書き込みに失敗....");
    if (observer && observer->present) observer->present(true);
    return out;
}

bool ParseEngine(const std::string& text, ZelTinEngine* engine)
{
    if (text == "auto")
        *engine = ZelTinEngine::Auto;
    else if (text == "staged")
        *engine = ZelTinEngine::Staged;
    else if (text == "scalable")
        *engine = ZelTinEngine::Scalable;
    else
        return false;
    return true;
}
