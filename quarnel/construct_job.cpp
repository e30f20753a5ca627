/*
 * Turns a node file into a triangle file and reports on the way. RunConstruct reads, checks,
 * triangulates and saves in that order, and returns at the first step that fails with the reason
 * in the outcome. The observer passes the library's progress to a status sink and, if there is a
 * canvas, draws the growing net on it. The file steps use the same observer for the progress bar
 * and for cancelling.
 */
#include "construct_job.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "library_deps.h"
#include "zelsupport/replacing_file.h"

void StatusSink::Message(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
    // Adds a line end only where the text has none. The flush shows the message at once even when
    // stdout is a file or pipe, which would otherwise hold it back.
    if (text.empty() || text.back() != '\n') std::fputc('\n', stdout);
    std::fflush(stdout);
}

void ConstructObserver::Status(const char* pane0, const char* pane1)
{
    // A null pane clears its text; both are set before the one flush.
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
    // The callback is optional, so a caller without a view leaves it unset.
    if (present) present(force);
}

void ConstructObserver::PrepareMonitor(const std::vector<Cp_dbl2>& points, int count)
{
    // No canvas means no picture was asked for, and the construction runs without drawing.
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
    // A dot counts as the start of an ending only inside the file name and not at its front:
    // "a.b/site" gives "a.b/site.tri" and "a/.nod" gives "a/.nod.tri". With no slash, npos + 1
    // wraps to 0, so ".nod" is treated alike.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
        return node_path + ".tri";
    return node_path.substr(0, dot) + ".tri";
}

namespace {

// The first line of the node file that is not x,y,z, as the job's failure; empty when every line is.
std::string UnusableLines(const std::string& node_path, const ZelNodeFileReport& r)
{
    const std::string file = "node file '" + node_path + "'";
    if (r.utf16) return file + " is UTF-16 text; node files are plain text (ASCII or UTF-8)";
    const int64_t bad = r.skipped + r.unclean;
    if (bad == 0) return "";
    // A line number of 0 means no such line, so the smaller non-zero one is wanted: skipped 7 and
    // unclean 0 give 7, skipped 7 and unclean 4 give 4.
    const int64_t first =
        r.first_skipped && (!r.first_unclean || r.first_skipped < r.first_unclean) ? r.first_skipped : r.first_unclean;
    std::string why = file + ", line " + std::to_string(first) + ": not x,y,z";
    if (r.carriage_returns_inside) why += " (carriage returns inside its lines: line ends of another system?)";
    if (bad > 1) why += " (" + std::to_string(bad) + " such lines)";
    return why;
}

// Reading and writing the files move the bar too, and Escape stops them there as it stops the
// construction (a file being written then stays as it was).
ZelFileProgress FileProgress(ConstructObserver* observer)
{
    if (!observer) return {};
    observer->ProgressRange(0, 100);
    // The closure remembers the last percentage in shown and reports only changes; -1 lets the
    // first 0 through. It keeps the bare observer pointer, so the observer must outlive the file
    // operation.
    return [observer, shown = -1](uint64_t done, uint64_t total) mutable {
        // done is capped at total, so the bar cannot pass 100, and a total of 0 avoids the
        // division.
        const int pos = total > 0 ? static_cast<int>(100 * std::min(done, total) / total) : 0;
        if (pos != shown) observer->ProgressPos(shown = pos);
        return !observer->Cancelled();
    };
}

}  // namespace

ConstructOutcome RunConstruct(const std::string& node_path, const std::string& tri_path, const ZelTinOptions& options,
                              ConstructObserver* observer, StatusSink* sink)
{
    ConstructOutcome out;
    std::vector<Cp_dbl3> spatial;
    out.node_file_read = bReadNodeFile_TRI(node_path.c_str(), &spatial, &out.input, FileProgress(observer));
    // Asked before the read result, so that a cancel is not reported as an unreadable file.
    if (out.input.cancelled) {
        out.report.status = ZelTinStatus::Cancelled;
        out.failure = "cancelled";
        return out;
    }
    if (!out.node_file_read) {
        out.failure = "cannot read node file '" + node_path + "': " + out.input.error;
        return out;
    }
    out.points_read = static_cast<int>(spatial.size());
    // One unusable line stops the job before anything is built or written, though the point count
    // is already in the outcome.
    out.failure = UnusableLines(node_path, out.input);
    if (!out.failure.empty()) return out;
    std::vector<Cp_dbl2> planar;
    ConvertPntList(&spatial, &planar);

    std::vector<Cp_dtri> triangles;
    out.triangulated = bConstructTin_TRI(&planar, &triangles, options, observer, &out.report);
    // Forces the last state of the picture out, also after a failed construction.
    if (observer && observer->present) observer->present(true);
    if (!out.triangulated || triangles.empty()) {
        std::string why = out.report.note.empty() ? ZelTinStatusText(out.report.status) : out.report.note;
        if (out.triangulated) why = "the construction gave no triangles";
        out.failure = "no TIN built from '" + node_path + "': " + why;
        // The construction knows points, not lines, so the line number comes from the reader's
        // report.
        if (out.report.status == ZelTinStatus::NotFinite && out.input.first_not_finite > 0)
            out.failure += " (the first on line " + std::to_string(out.input.first_not_finite) + ")";
        return out;
    }
    out.tri_file_written = bSaveTriFile_TRI(tri_path.c_str(), &triangles, FileProgress(observer));
    if (!out.tri_file_written) {
        // errno is taken straight after the save, before another call can change it. ECANCELED is
        // the sign that the progress callback stopped the write.
        out.tri_write_error = errno;
        if (out.tri_write_error == ECANCELED) {
            out.report.status = ZelTinStatus::Cancelled;
            out.failure = "cancelled";
            return out;
        }
        // The sink is used without a null test and so must be given, while the observer may be
        // null.
        sink->Message("三角形ファイルの書き込みに失敗....");
        out.failure = "cannot write triangle file '" + tri_path +
                      "': " + zelsupport::describe_write_failure(tri_path, out.tri_write_error);
        return out;
    }
    out.triangles_written = static_cast<int>(triangles.size());
    return out;
}

// The names must match exactly, in lower case; for another text *engine keeps its value.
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
