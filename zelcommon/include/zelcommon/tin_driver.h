#pragma once
// The whole TIN construction as the workbench, the batch mode and the tests run it:
// duplicate removal, engine choice, construction, convex closure, final renumbering.
#include <cstdint>
#include <string>
#include <vector>

#include "zelcommon/export.h"
#include "zelcommon/value_types.h"

enum class ZelTinEngine { Auto, Staged, Scalable };

struct ZelTinOptions {
    bool convex_hull = false;
    ZelTinEngine engine = ZelTinEngine::Auto;
    // Auto: the staged engine while its two N x N tables take at most this many bytes.
    uint64_t staged_table_limit = 64ull << 20;
    // The staged engine never allocates tables beyond this, whatever was asked.
    uint64_t memory_budget = 1ull << 30;
};

// Everything the construction shows while it runs. All calls are optional.
class ZelTinObserver {
public:
    virtual ~ZelTinObserver() = default;
    virtual void Status(const char* /*pane0*/, const char* /*pane1*/) {}
    virtual void ProgressRange(int /*lo*/, int /*hi*/) {}
    virtual void ProgressPos(int /*pos*/) {}
    // Read at each step: whether stars and pocket triangles are shown as they are found.
    virtual bool MonitorOn() { return false; }
    // Whether Star and PocketTriangles are wanted at all. A run that draws nothing says no,
    // which spares the scalable engine the listing of every star of a large TIN.
    virtual bool WantsStars() { return true; }
    // After duplicate removal: points[0 .. count-1] are the real points to frame and draw.
    virtual void PrepareMonitor(const std::vector<Cp_dbl2>& /*points*/, int /*count*/) {}
    // The star of ring[0]: ring[1 .. k] its neighbours clockwise; an index >= count is a pseudo point.
    virtual void Star(const std::vector<Cp_dbl2>& /*points*/, int /*count*/, const int* /*ring*/, int /*k*/) {}
    // Triangles that closing a pocket along the convex hull appended (working numbering).
    virtual void PocketTriangles(const std::vector<Cp_dbl2>& /*points*/, const Cp_dtri* /*tris*/, size_t /*n*/) {}
    // A message the user must see at once ("Memory allocation Failed!", a refusal of the
    // input); the workbench shows it on standard output and in a message box. The driver
    // says everything else through the report. Without an observer nothing is shown.
    virtual void Message(const char* /*text*/) {}
    // Polled at every star and every progress step: true stops the construction there, with
    // the status Cancelled and no triangles.
    virtual bool Cancelled() { return false; }
};

// How a construction ended.
enum class ZelTinStatus {
    Built,          // a triangle list was produced
    TooFewPoints,   // fewer than three distinct points
    NotFinite,      // a coordinate is not a finite number
    OnOneLine,      // all points lie on one line
    OverBudget,     // the staged tables would exceed the memory budget
    NoMemory,       // memory could not be had
    EngineFailed,   // the scalable engine could not run on the points
    Invalid,        // the construction's result failed the validity check
    AllTouchFrame,  // plain mode built an empty list: every triangle has a pseudo point (thin data)
    Cancelled,      // the observer asked to stop
};
// A short text for each status ("all points on one line"); the report's note adds the figures.
ZELCOMMON_API const char* ZelTinStatusText(ZelTinStatus status);

struct ZelTinReport {
    int points_read = 0;
    int duplicates_removed = 0;
    int triangles = 0;
    // Output triangles from this index on closed pockets along the convex hull
    // (counter-clockwise when ear-clipped); equal to triangles in plain mode.
    int pocket_start = 0;
    std::string engine;  // "staged" or "scalable"; empty when nothing was built
    ZelTinStatus status = ZelTinStatus::TooFewPoints;
    // One line for the user: why this engine, why the staged result was refused, or why no
    // TIN was built, with the figures ("the staged tables need 7.6 GB, over the 1 GiB budget").
    std::string note;
};

// points: in/out, duplicates removed in place (first occurrence kept, ids unchanged).
// triangles: out, node indices in the numbering of the input list.
// Returns true when a triangle list was produced (it may be empty: see ZelTinStatus::AllTouchFrame).
ZELCOMMON_API bool bConstructTin_TRI(std::vector<Cp_dbl2>* points, std::vector<Cp_dtri>* triangles,
                                     const ZelTinOptions& options, ZelTinObserver* observer, ZelTinReport* report);
