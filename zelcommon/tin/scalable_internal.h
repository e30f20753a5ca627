#pragma once
// Pieces of the scalable engine, shared by its files and tests.
#include <cstdint>
#include <vector>

#include "tin/scalable_delaunay.h"
#include "zelcommon/value_types.h"

namespace zel_scalable {

constexpr int kPseudoCount = 12;

// The twelve frame points around the first n points, in the staged construction's
// order (lower-left corner, up the left side, along the top, down the right side,
// back along the bottom).
std::vector<Xy> FramePoints(const std::vector<Xy>& pts, size_t n);

// The staged construction's processing order of the first n points: cells of a tenth
// of the smaller extent, row by row from the bottom, left to right, by index in a cell.
std::vector<int32_t> BoxOrder(const std::vector<Xy>& pts, size_t n);

// Walks the star of real point a (interior: its star is closed). For the staged
// construction the star runs clockwise from a's nearest neighbour.
class Stars {
public:
    Stars(const std::vector<Xy>& pts, const Mesh& mesh, const std::vector<int32_t>& vt)
        : p_(pts), m_(mesh), vt_(vt)
    {
    }
    // Nearest neighbour of a; equal distances go to the lower index.
    int32_t FirstNeighbour(int32_t a) const;
    // Triangle t and local index i of a such that the clockwise triangle (a, h, j) has
    // h = the given neighbour (h = v[t][i+2], j = v[t][i+1]); t = -1 if h is no neighbour.
    void FindWedge(int32_t a, int32_t h, int32_t* t, int* i) const;
    // Neighbours of a clockwise from its nearest neighbour (the staged row order).
    void Ring(int32_t a, std::vector<int32_t>* ring) const;
    // Advances (t, i) to the next triangle clockwise about the same vertex.
    void Next(int32_t* t, int* i) const
    {
        const int32_t u = m_.nb[3 * static_cast<size_t>(*t) + (*i + 2) % 3];
        const int32_t a = m_.v[3 * static_cast<size_t>(*t) + *i];
        *t = u;
        *i = u < 0 ? -1 : LocalIndex(m_, u, a);
    }
    const Mesh& mesh() const { return m_; }
    const std::vector<Xy>* points() const { return &p_; }

private:
    const std::vector<Xy>& p_;
    const Mesh& m_;
    const std::vector<int32_t>& vt_;
};

// Triangles in the staged listing order, clockwise as (centre, h, j). Real triangles go to
// real (node indices < n), those touching a frame point to frame; ids count both, as the
// staged working list does. Returns the next free id.
int32_t EmitTriangles(const Stars& stars, const std::vector<int32_t>& order, size_t n,
                      std::vector<Cp_dtri>* real, std::vector<Cp_dtri>* frame);

// Convex hull of the first n points: counter-clockwise from the lowest of the leftmost
// points, every point on the hull's boundary included. Exact.
std::vector<int32_t> HullWithCollinear(const std::vector<Xy>& pts, size_t n);

// Ear clipping of a counter-clockwise polygon (vertex point indices); triangles are
// appended counter-clockwise, ids from *next_id on. Returns how many were cut.
size_t ClipEars(const std::vector<Xy>& pts, std::vector<int32_t> poly, int32_t* next_id,
                std::vector<Cp_dtri>* out);

// Fills the pockets between the TIN and the convex hull as the staged construction does
// (hull edge by hull edge, a boundary walk, then ear clipping). Returns false when some
// pocket could not be filled that way; out then holds what was found.
bool FillPocketsStaged(const Stars& stars, const std::vector<int32_t>& hull, size_t n,
                       int32_t* next_id, std::vector<Cp_dtri>* out);

// Makes every hull edge an edge of the mesh by flips; the triangles inside the hull are
// then exactly those of real points. Appends (clockwise) the real triangles that the
// flips created.
void FillPocketsByFlips(const std::vector<Xy>& pts, Mesh* mesh, std::vector<int32_t>* vt,
                        const std::vector<int32_t>& hull, size_t n, int32_t* next_id,
                        std::vector<Cp_dtri>* out);

}  // namespace zel_scalable
