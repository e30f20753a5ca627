#pragma once
// The scalable construction engine: O(N log N) Delaunay with exact predicates, emitting the
// triangle list in the same form and order as the staged construction. Internal: the driver
// runs it (bConstructTin_TRI).
#include <cstddef>
#include <functional>
#include <vector>

#include "tin/scalable/scalable_steps.h"
#include "zelcommon/value_types.h"

namespace zel_scalable {

struct Tin {
    // Node indices are positions in the point list given; clockwise; in the order the
    // staged construction lists them; pocket triangles (convex-hull mode) from pocket_start on.
    std::vector<Cp_dtri> triangles;
    size_t pocket_start = 0;
    // The processing order of the points (the staged construction's box-sort order).
    std::vector<int> order;
    // The twelve frame (pseudo) points, working indices n .. n+11 (n = number of points),
    // and the triangles that touch them, in listing order: dropped from the TIN, kept
    // for the stars of the points next to the frame.
    std::vector<Cp_dbl2> pseudo_points;
    std::vector<Cp_dtri> frame_triangles;
};

enum class Outcome {
    Built,           // a TIN, or an empty list for fewer than three points or all on one line
    TooManyPoints,   // more than the engine's 32-bit numbering holds
    FrameTooSmall,   // the frame cannot enclose the data (see FrameEncloses)
    RepeatedPoints,  // two points at one location (the caller removes duplicates)
    Cancelled,       // progress asked to stop; *out is then incomplete
};
const char* OutcomeText(Outcome outcome);

// How convex-hull mode fills the pockets: as the staged construction does (the boundary walk
// and ear clipping) wherever that closes them, else by flipping the hull's edges into the
// mesh; or by flips alone, which always covers the hull (for a caller whose check refused
// the walk's result).
enum class PocketFill { AsStaged, ByFlips };

// points: distinct locations. Large inputs use several threads for the linear passes
// (ZEL_TIN_THREADS=n sets how many, 1 = none); the result is the same whatever the count.
// progress(done, total), when given, is called on the calling thread at the start, after each
// pass and every few milliseconds within the insertion; false from it stops the construction.
Outcome Triangulate(const std::vector<Cp_dbl2>& points, bool convex_hull, Tin* out, const StepReport& progress,
                    PocketFill fill = PocketFill::AsStaged);

// Calls star(ring, k) for every point in processing order: ring[0] the point, ring[1 .. k]
// its neighbours clockwise, taken from the finished triangulation.
void ListStars(const std::vector<Cp_dbl2>& points, const Tin& tin,
               const std::function<void(const int* ring, int k)>& star);

}  // namespace zel_scalable
