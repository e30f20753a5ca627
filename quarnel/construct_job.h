#pragma once
// One Construct run as the window, the batch mode and the soak test do it: read the node
// file, triangulate, write the triangle file beside it, showing progress and the monitor.
#include <functional>
#include <string>
#include <vector>

#include "monitor.h"
#include "zelcommon/node_files.h"
#include "zelcommon/tin_driver.h"

// Where status texts, progress and messages go: the window's status bar or the terminal.
class StatusSink {
public:
    virtual ~StatusSink() = default;
    virtual void PaneText(int /*pane*/, const std::string& /*text*/) {}
    virtual void ProgressRange(int /*lo*/, int /*hi*/) {}
    virtual void ProgressPos(int /*pos*/) {}
    // Show what was set; force = at once, otherwise at most about 30 times a second.
    virtual void Flush(bool /*force*/) {}
    // A message the user must see (standard output, and a message box in the window).
    virtual void Message(const std::string& text);
};

// Feeds the driver's reports to a status sink and a monitor canvas (none: nothing is drawn).
class ConstructObserver : public ZelTinObserver {
public:
    ConstructObserver(StatusSink* sink, MonitorCanvas* canvas, int width, int height)
        : sink_(sink), canvas_(canvas), width_(width), height_(height)
    {
    }

    // Read at each step: whether stars appear as they are found.
    std::function<bool()> monitor_on;
    // Copies the monitor picture to the window; force = at once, else throttled.
    std::function<void(bool force)> present;

    void Status(const char* pane0, const char* pane1) override;
    void ProgressRange(int lo, int hi) override;
    void ProgressPos(int pos) override;
    bool MonitorOn() override { return monitor_on && monitor_on(); }
    // Stars are only drawn: without a canvas (batch mode without a picture) none are made.
    bool WantsStars() override { return canvas_ != nullptr; }
    void PrepareMonitor(const std::vector<Cp_dbl2>& points, int count) override;
    void Star(const std::vector<Cp_dbl2>& points, int count, const int* ring, int k) override;
    void PocketTriangles(const std::vector<Cp_dbl2>& points, const Cp_dtri* tris, size_t n) override;
    void Message(const char* text) override;

private:
    void Present(bool force);
    StatusSink* sink_;
    MonitorCanvas* canvas_;
    int width_;
    int height_;
};

struct ConstructOutcome {
    bool node_file_read = false;  // the node file was read to its end
    bool triangulated = false;    // the driver produced a triangle list
    bool tri_file_written = false;
    int tri_write_error = 0;  // errno of a failed write
    int points_read = 0;
    int triangles_written = 0;
    ZelNodeFileReport input;
    ZelTinReport report;
    // Why the job failed, for the user (empty when it did not): the node file, a line of it that is
    // not x,y,z, the construction, or the write. The old triangle file is then as it was.
    std::string failure;
};

// The triangle file's path: the node file's with its extension replaced by ".tri".
std::string TrianglePathFor(const std::string& node_path);

// Reads node_path, runs the driver, writes tri_path. A node file that cannot be read whole, a line
// that is not x,y,z, or a construction that builds no TIN fail the job with their cause, and the
// triangle file is not touched.
ConstructOutcome RunConstruct(const std::string& node_path, const std::string& tri_path, const ZelTinOptions& options,
                              ConstructObserver* observer, StatusSink* sink);

// "staged" / "scalable" / "auto" to the engine; false for anything else.
bool ParseEngine(const std::string& text, ZelTinEngine* engine);
