#pragma once
// Ear clipping of a simple counter-clockwise polygon and the predicates it is built from, over
// any geometry (see geometry.h): a polygon is a list of vertices, which the geometry turns
// into points.
#include <cstddef>
#include <vector>

namespace zel_tin_kernel {

// Segments a-b and c-d cross properly: no three of their ends collinear, c and d on
// different sides of a->b, a and b on different sides of c->d.
template <class Geo, class V>
bool ProperCrossing(const Geo& g, const V& a, const V& b, const V& c, const V& d)
{
    const int r1 = g.Relation(a, b, c), r2 = g.Relation(a, b, d);
    const int r3 = g.Relation(c, d, a), r4 = g.Relation(c, d, b);
    if (r1 == 0 || r2 == 0 || r3 == 0 || r4 == 0) return false;
    return r1 != r2 && r3 != r4;
}

// The segment between vertices i and j crosses no polygon edge that has neither as an end.
template <class Geo, class V>
bool Diagonalie(const Geo& g, const std::vector<V>& poly, size_t i, size_t j)
{
    const size_t n = poly.size();
    for (size_t e = 0; e < n; ++e) {
        const size_t f = (e + 1) % n;
        if (e == i || e == j || f == i || f == j) continue;
        if (ProperCrossing(g, poly[i], poly[j], poly[e], poly[f])) return false;
    }
    return true;
}

// Vertex j lies in the open cone of the interior angle at vertex i.
template <class Geo, class V>
bool Cone(const Geo& g, const std::vector<V>& poly, size_t i, size_t j)
{
    const size_t n = poly.size();
    const V& prev = poly[(i + n - 1) % n];
    const V& vi = poly[i];
    const V& next = poly[(i + 1) % n];
    const V& vj = poly[j];
    if (g.Relation(prev, vi, next) == 1) return g.Relation(vi, vj, prev) == 1 && g.Relation(vj, vi, next) == 1;
    return !(g.Relation(vi, vj, next) == 1 && g.Relation(vj, vi, prev) == 1);
}

template <class Geo, class V>
bool IsDiagonal(const Geo& g, const std::vector<V>& poly, size_t i, size_t j)
{
    return Cone(g, poly, i, j) && Diagonalie(g, poly, i, j);
}

// Cuts ears off *poly (consumed), each time the earliest vertex whose neighbours form a
// diagonal, then starting again at vertex 0. emit(a, b, c, cut) gets each triangle in the
// polygon's order; cut is true for an ear cut along the diagonal a-c, false for the last
// three vertices. Stops where no diagonal is left (not simple or degenerate). Returns the
// number of triangles.
template <class Geo, class V, class Emit>
size_t ClipEars(const Geo& g, std::vector<V>* poly, Emit&& emit)
{
    size_t made = 0;
    for (;;) {
        const size_t n = poly->size();
        if (n < 3) return made;
        if (n == 3) {
            emit((*poly)[0], (*poly)[1], (*poly)[2], false);
            return made + 1;
        }
        size_t i = 0;
        while (i < n && !IsDiagonal(g, *poly, i, (i + 2) % n)) ++i;
        if (i == n) return made;
        const size_t ear = (i + 1) % n;
        emit((*poly)[i], (*poly)[ear], (*poly)[(i + 2) % n], true);
        ++made;
        poly->erase(poly->begin() + static_cast<std::ptrdiff_t>(ear));
    }
}

}  // namespace zel_tin_kernel
