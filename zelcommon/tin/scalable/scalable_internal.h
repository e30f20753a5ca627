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

// The points' indices along a Hilbert curve over their bounding box (a grid of about four
// cells a point, at most 2^16 a side; index order within a cell). The engine numbers its
// points this way for locality.
// scratch: storage for the sort (3 values a point; grown as needed, left to the caller to
// reuse).
LargeVector<int32_t> HilbertOrder(const std::vector<Cp_dbl2>& pts, const Extent& box, LargeVector<int32_t>* scratch);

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

// The engine numbers the real points 0 .. n-1 in its own (Hilbert) order and the frame
// points n .. n+11 as the staged construction does; to_mesh maps a point of the caller's
// list to its mesh number, to_caller back (both of size n).
struct Numbering {
    LargeVector<int32_t> to_mesh;
    LargeVector<int32_t> to_caller;
    int32_t caller(int32_t v) const { return static_cast<size_t>(v) < to_caller.size() ? to_caller[v] : v; }
};

// The staged listing in two steps. PlanListing: every point's processing rank (by mesh
// number; frame points after all), which triangles it lists (none, the one, or several),
// and its first places among the real and the frame triangles; and in *vt a triangle at
// each point, as VertexTriangles gives (which one may depend on the number of threads).
struct ListingPlan {
    static constexpr int32_t kNone = -1;
    static constexpr int32_t kSeveral = -2;
    LargeVector<int32_t> rank;
    LargeVector<int32_t> listed;  // by mesh number: kNone, kSeveral or the one triangle
    // By mesh number: the point's first places among the real and the frame triangles, side
    // by side, for they are read together.
    struct Places {
        uint32_t real;
        uint32_t frame;
    };
    LargeVector<Places> first;
    uint32_t real_total = 0;
    uint32_t frame_total = 0;
};
ListingPlan PlanListing(const Mesh& m, const std::vector<int32_t>& order, const Numbering& num,
                        LargeVector<int32_t>* vt);
// EmitTriangles then lists them.
int32_t EmitTriangles(const Stars& stars, const ListingPlan& plan, const Numbering& num, std::vector<Cp_dtri>* real,
                      std::vector<Cp_dtri>* frame);

// Triangles in the staged listing order (order: the caller's numbering), clockwise as
// (centre, h, j), nodes in the caller's numbering. Real triangles go to real (node indices
// < n), those touching a frame point to frame; ids count both, as the staged working
// list does. Returns the next free id.
int32_t EmitTriangles(const Stars& stars, const std::vector<int32_t>& order, const Numbering& num,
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
