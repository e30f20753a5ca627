#pragma once
// Pieces of the scalable engine, shared by its files and tests.
#include <cstdint>
#include <vector>

#include "tin/kernel/extent.h"
#include "tin/kernel/frame.h"
#include "tin/scalable/scalable_delaunay.h"
#include "zelcommon/value_types.h"

namespace zel_scalable {

using zel_tin_kernel::Extent;
using zel_tin_kernel::kPseudoCount;

// The engine's numbering of the points: box cell by box cell of the processing order (see
// ProcessingOrder), along a Hilbert curve within each cell (a grid of about four curve cells
// a point; index order within a curve cell), so that successive insertions lie close together
// and so do the points of one box cell, which the listing visits in index order. A box too
// elongated for its cells to be counted is numbered along one Hilbert curve over it.
// scratch: storage for the sort (3 values a point; grown as needed, left to the caller to
// reuse).
LargeVector<int32_t> MeshOrder(const std::vector<Cp_dbl2>& pts, const Extent& box, LargeVector<int32_t>* scratch);

// The staged construction's processing order of all of pts (the box order), on several threads
// for large inputs. scratch: int32 storage, grown as needed.
void ProcessingOrder(const std::vector<Cp_dbl2>& pts, const Extent& box, LargeVector<int32_t>* scratch, int32_t* order);

// Walks the star of real point a (interior: its star is closed). For the staged
// construction the star runs clockwise from a's nearest neighbour.
class Stars {
public:
    // One triangle of a star seen from its centre a: clockwise (a, h, j), with t the
    // triangle and i the local index of a in it.
    struct Wedge {
        int32_t t;
        int32_t i;
        int32_t h;
        int32_t j;
    };

    Stars(const XyList& pts, const Mesh& mesh, const LargeVector<int32_t>& vt) : p_(pts), m_(mesh), vt_(vt) {}
    // The wedges of a clockwise, starting at the one whose h is a's nearest neighbour
    // (equal distances: the lower number). An open star (a on the mesh boundary) starts
    // where it starts.
    void Collect(int32_t a, std::vector<Wedge>* out) const;
    // a's neighbours clockwise from its nearest neighbour (the staged row order).
    void Ring(int32_t a, std::vector<int32_t>* ring) const;
    // Whether b is a neighbour of a.
    bool Adjacent(int32_t a, int32_t b) const;
    const Mesh& mesh() const { return m_; }
    const XyList* points() const { return &p_; }
    const LargeVector<int32_t>& vertex_triangles() const { return vt_; }

private:
    const XyList& p_;
    const Mesh& m_;
    const LargeVector<int32_t>& vt_;
};

// The engine numbers the real points 0 .. n-1 in its own order (MeshOrder) and the frame
// points n .. n+11 as the staged construction does; to_caller maps a mesh number to the
// point's place in the caller's list (size n).
struct Numbering {
    LargeVector<int32_t> to_caller;
    size_t size() const { return to_caller.size(); }
    int32_t caller(int32_t v) const { return static_cast<size_t>(v) < to_caller.size() ? to_caller[v] : v; }
};

// The staged listing: the stars in processing order, each triangle listed by the first of its
// real nodes in that order, clockwise from it, the listed ones of a star clockwise from its
// centre's nearest neighbour.
struct ListingPlan {
    static constexpr int32_t kNone = -1;
    // The listing runs in blocks of this many ranks, each on its own.
    static constexpr size_t kBlock = 4096;
    // The processing rank by mesh number (frame points: INT_MAX), and the mesh numbers by rank.
    LargeVector<int32_t> rank;
    LargeVector<int32_t> by_rank;
    // By mesh number: kNone when the point lists no triangle, t when it lists triangle t
    // alone, -2 - t when it lists several, t among them.
    LargeVector<int32_t> listed;
    // How many real and frame triangles the blocks before each block list (one entry more
    // than blocks: the totals last).
    struct Places {
        uint32_t real;
        uint32_t frame;
    };
    std::vector<Places> before;
    Places total() const { return before.back(); }
};

// plan->rank from the processing order (in the caller's numbering), before the mesh is built
// (scratch: n int32 values of room).
void RankPoints(const std::vector<int32_t>& order, const Numbering& num, LargeVector<int32_t>* scratch,
                ListingPlan* plan);
// The rest of the plan from the finished mesh.
void PlanListing(const Mesh& m, const Numbering& num, ListingPlan* plan);

// The triangles in the staged listing order, clockwise as (centre, h, j), nodes in the
// caller's numbering. Real triangles go to real (node indices < n), those touching a frame
// point to frame; ids count both, as the staged working list does. Returns the next free id.
int32_t EmitTriangles(const Mesh& m, const XyList& pts, const ListingPlan& plan, const Numbering& num,
                      std::vector<Cp_dtri>* real, std::vector<Cp_dtri>* frame);
// The same from the processing order (the caller's numbering), planned here.
int32_t EmitTriangles(const Mesh& m, const XyList& pts, const std::vector<int32_t>& order, const Numbering& num,
                      std::vector<Cp_dtri>* real, std::vector<Cp_dtri>* frame);

// The same hull of the first n points of a triangulation with the frame points after them.
std::vector<int32_t> HullNextToFrame(const Stars& stars, size_t n);

// Fills the pockets between the TIN and the convex hull as the staged construction does
// (hull edge by hull edge, a boundary walk, then ear clipping). Returns false when some
// pocket could not be filled that way; out then holds what was found.
bool FillPocketsStaged(const Stars& stars, const std::vector<int32_t>& hull, size_t n, int32_t* next_id,
                       std::vector<Cp_dtri>* out);

// Makes every hull edge an edge of the mesh by flips; the triangles inside the hull are
// then exactly those of real points. Appends the real triangles that the flips created,
// clockwise from their first node in processing order (rank: by mesh number), ordered by
// that node's rank, then the next node's.
void FillPocketsByFlips(const XyList& pts, Mesh* mesh, LargeVector<int32_t>* vt, const std::vector<int32_t>& hull,
                        size_t n, const int32_t* rank, int32_t* next_id, std::vector<Cp_dtri>* out);

}  // namespace zel_scalable
