// Ear clipping of a simple counter-clockwise polygon and the predicates it is built from.
#include <cstdio>

#include "zelcommon/language.h"
#include "zelcommon/tin_construction.h"

namespace {

bool valid_position(const std::vector<Cp_dbl2>* polygon, int i)
{
    return i >= 0 && static_cast<size_t>(i) < polygon->size();
}

const Cp_dbl2* vertex(const std::vector<Cp_dbl2>* polygon, int i) { return &(*polygon)[static_cast<size_t>(i)]; }

}  // namespace

// The sign of twice the triangle's area: 1 when r lies left of p to q, 2 when right, 0 when in
// line. For (0,0), (1,0), (0,1) the area term is 1, so the result is 1. There is no tolerance, so
// rounding can decide a nearly straight triple.
int iPointsRelation_TRI(const Cp_dbl2* p, const Cp_dbl2* q, const Cp_dbl2* r)
{
    const double area2 = (q->x - p->x) * (r->y - p->y) - (r->x - p->x) * (q->y - p->y);
    if (area2 > 0.0) return 1;
    if (area2 < 0.0) return 2;
    return 0;
}

bool bCheckPropIntersection_TRI(const Cp_dbl2* p, const Cp_dbl2* q, const Cp_dbl2* r, const Cp_dbl2* s)
{
    const int pqr = iPointsRelation_TRI(p, q, r), pqs = iPointsRelation_TRI(p, q, s);
    const int rsp = iPointsRelation_TRI(r, s, p), rsq = iPointsRelation_TRI(r, s, q);
    // A 0 means an end lies on the other line. Without this test 0 and 1 would pass below as
    // opposite sides.
    if (pqr == 0 || pqs == 0 || rsp == 0 || rsq == 0) return false;
    return pqr != pqs && rsp != rsq;
}

// True when r lies on the closed segment, in either direction: for (0,0) to (4,4), (2,2) is on it
// and (5,5) is not.
bool bBetweenSegments_TRI(const Cp_dbl2* p, const Cp_dbl2* q, const Cp_dbl2* r)
{
    if (iPointsRelation_TRI(p, q, r) != 0) return false;
    if (p->x != q->x) return (p->x <= r->x && r->x <= q->x) || (q->x <= r->x && r->x <= p->x);
    // On a vertical segment x says nothing, so y decides.
    return (p->y <= r->y && r->y <= q->y) || (q->y <= r->y && r->y <= p->y);
}

bool bCheckIntersection_TRI(const Cp_dbl2* p, const Cp_dbl2* q, const Cp_dbl2* r, const Cp_dbl2* s)
{
    return bCheckPropIntersection_TRI(p, q, r, s) || bBetweenSegments_TRI(p, q, r) || bBetweenSegments_TRI(p, q, s) ||
           bBetweenSegments_TRI(r, s, p) || bBetweenSegments_TRI(r, s, q);
}

// The -1 for a position outside the polygon equals none of the three orientations, so tests for ==
// 1 fail on it.
int iPointsRelation_TRI(const std::vector<Cp_dbl2>* polygon, int i, int j, int k)
{
    if (!valid_position(polygon, i) || !valid_position(polygon, j) || !valid_position(polygon, k)) return -1;
    return iPointsRelation_TRI(vertex(polygon, i), vertex(polygon, j), vertex(polygon, k));
}

// Uses the proper test only, so unlike the form taking four points it does not count touching or
// overlapping segments.
bool bCheckIntersection_TRI(const std::vector<Cp_dbl2>* polygon, int i, int j, int k, int l)
{
    if (!valid_position(polygon, i) || !valid_position(polygon, j) || !valid_position(polygon, k) ||
        !valid_position(polygon, l))
        return false;
    return bCheckPropIntersection_TRI(vertex(polygon, i), vertex(polygon, j), vertex(polygon, k), vertex(polygon, l));
}

bool bCheckDiagonalie_TRI(const std::vector<Cp_dbl2>* polygon, int i, int j)
{
    if (!valid_position(polygon, i) || !valid_position(polygon, j)) return false;
    const int n = static_cast<int>(polygon->size());
    for (int e = 0; e < n; ++e) {
        const int e1 = (e + 1) % n;
        // Edges that end at i or j meet the diagonal there anyway. In a quadrilateral with i = 0
        // and j = 2 this skips all four edges, and bCheckCone_TRI alone decides.
        if (e == i || e == j || e1 == i || e1 == j) continue;
        if (bCheckIntersection_TRI(polygon, i, j, e, e1)) return false;
    }
    return true;
}

// Tells whether the line from i to j sets out into the inside of the polygon at i. This relies on
// counter-clockwise order.
bool bCheckCone_TRI(const std::vector<Cp_dbl2>* polygon, int i, int j)
{
    if (!valid_position(polygon, i) || !valid_position(polygon, j)) return false;
    const int n = static_cast<int>(polygon->size());
    const int prev = (i + n - 1) % n, next = (i + 1) % n;
    // At a convex corner prev must lie left and next right of the line i to j. In the square
    // (0,0), (1,0), (1,1), (0,1) the line from 0 to 2 passes.
    if (iPointsRelation_TRI(polygon, prev, i, next) == 1)
        return iPointsRelation_TRI(polygon, i, j, prev) == 1 && iPointsRelation_TRI(polygon, j, i, next) == 1;
    // At a reflex or straight corner it is easier to rule out the outside wedge: j is refused only
    // when next lies left and prev right.
    return !(iPointsRelation_TRI(polygon, i, j, next) == 1 && iPointsRelation_TRI(polygon, j, i, prev) == 1);
}

bool bCheckDiagonal_TRI(const std::vector<Cp_dbl2>* polygon, int i, int j)
{
    return bCheckCone_TRI(polygon, i, j) && bCheckDiagonalie_TRI(polygon, i, j);
}

// Appends to triangles and uses up *polygon as it cuts. The result is the vertex count on entry,
// not the number of triangles; success shows in *polygon, which ends with three vertices, while
// more are left when no ear was found.
int iTriangulatePolygon_TRI(std::vector<Cp_dbl2>* polygon, std::vector<Cp_dtri>* triangles)
{
    const int entry = static_cast<int>(polygon->size());
    // The ear progress line is a diagnostic: shown only in debug mode, so that a large
    // construction does not flood standard output.
    const bool show = ppt_debug_mode() != 0;
    // Each cut starts the search again at vertex 0 of what is left.
    for (;;) {
        const int n = static_cast<int>(polygon->size());
        if (n < 3) return entry;
        if (n == 3) {
            triangles->push_back(
                Cp_dtri(static_cast<int>(triangles->size()), (*polygon)[0].id, (*polygon)[1].id, (*polygon)[2].id));
            return entry;
        }
        int ear = -1;
        for (int i = 0; i < n; ++i) {
            const int j = (i + 2) % n;
            if (!bCheckDiagonal_TRI(polygon, i, j)) continue;
            ear = i;
            break;
        }
        if (ear < 0) return entry;  // no diagonal: not simple or degenerate; the rest stays open
        const int i = ear, mid = (i + 1) % n, j = (i + 2) % n;
        if (show)
            std::printf("===> %3d %3d\r", (*polygon)[static_cast<size_t>(i)].id, (*polygon)[static_cast<size_t>(j)].id);
        // The order i, mid, j keeps the polygon's direction. A convex polygon with ids 0 to 4
        // gives 0-1-2, 0-2-3 and 0-3-4.
        triangles->push_back(Cp_dtri(static_cast<int>(triangles->size()), (*polygon)[static_cast<size_t>(i)].id,
                                     (*polygon)[static_cast<size_t>(mid)].id, (*polygon)[static_cast<size_t>(j)].id));
        // Positions behind mid shift down, so n and the indices are worked out anew on each pass.
        polygon->erase(polygon->begin() + mid);
    }
}

// Works on a copy, so the caller's polygon keeps its vertices.
int StartPolygonTri_TRI(const std::vector<Cp_dbl2>* polygon, std::vector<Cp_dtri>* triangles)
{
    triangles->clear();
    std::vector<Cp_dbl2> copy(*polygon);
    return iTriangulatePolygon_TRI(&copy, triangles);
}
