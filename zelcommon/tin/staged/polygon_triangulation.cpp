// Ear clipping of a simple counter-clockwise polygon and the predicates it is built from:
// the kernel's, with the plain double arithmetic of the staged construction.
#include <cstdio>

#include "tin/kernel/ear_clipping.h"
#include "tin/kernel/geometry.h"
#include "zelcommon/language.h"
#include "zelcommon/tin_construction.h"

namespace {

using PolygonGeometry = zel_tin_kernel::Geometry<zel_tin_kernel::ByValue, zel_tin_kernel::PlainArithmetic>;
constexpr PolygonGeometry kPlain{};

// The sign is tested before the cast, which would turn -1 into a huge unsigned position.
bool valid_position(const std::vector<Cp_dbl2>* polygon, int i)
{
    return i >= 0 && static_cast<size_t>(i) < polygon->size();
}

const Cp_dbl2* vertex(const std::vector<Cp_dbl2>* polygon, int i) { return &(*polygon)[static_cast<size_t>(i)]; }

}  // namespace

int iPointsRelation_TRI(const Cp_dbl2* p, const Cp_dbl2* q, const Cp_dbl2* r) { return kPlain.Relation(*p, *q, *r); }

bool bCheckPropIntersection_TRI(const Cp_dbl2* p, const Cp_dbl2* q, const Cp_dbl2* r, const Cp_dbl2* s)
{
    return zel_tin_kernel::ProperCrossing(kPlain, *p, *q, *r, *s);
}

bool bBetweenSegments_TRI(const Cp_dbl2* p, const Cp_dbl2* q, const Cp_dbl2* r)
{
    // Only a point collinear with p and q can lie on the segment; after this test one coordinate
    // is enough to place r.
    if (iPointsRelation_TRI(p, q, r) != 0) return false;
    // Both directions are tried because p may lie to the right of q. On a vertical segment x tells
    // nothing, so that case falls through to y. The ends count as inside.
    if (p->x != q->x) return (p->x <= r->x && r->x <= q->x) || (q->x <= r->x && r->x <= p->x);
    return (p->y <= r->y && r->y <= q->y) || (q->y <= r->y && r->y <= p->y);
}

bool bCheckIntersection_TRI(const Cp_dbl2* p, const Cp_dbl2* q, const Cp_dbl2* r, const Cp_dbl2* s)
{
    // A proper crossing leaves out mere contact, so each of the four end points is also tested
    // against the other segment.
    return bCheckPropIntersection_TRI(p, q, r, s) || bBetweenSegments_TRI(p, q, r) || bBetweenSegments_TRI(p, q, s) ||
           bBetweenSegments_TRI(r, s, p) || bBetweenSegments_TRI(r, s, q);
}

int iPointsRelation_TRI(const std::vector<Cp_dbl2>* polygon, int i, int j, int k)
{
    // A position outside the polygon gives -1, which is not one of the relation values, so callers
    // must not read it as a side.
    if (!valid_position(polygon, i) || !valid_position(polygon, j) || !valid_position(polygon, k)) return -1;
    return iPointsRelation_TRI(vertex(polygon, i), vertex(polygon, j), vertex(polygon, k));
}

bool bCheckIntersection_TRI(const std::vector<Cp_dbl2>* polygon, int i, int j, int k, int l)
{
    if (!valid_position(polygon, i) || !valid_position(polygon, j) || !valid_position(polygon, k) ||
        !valid_position(polygon, l))
        return false;
    // Unlike the pointer form of the same name, this one counts proper crossings only: edges 0-1
    // and 1-2, which share vertex 1, do not intersect here.
    return bCheckPropIntersection_TRI(vertex(polygon, i), vertex(polygon, j), vertex(polygon, k), vertex(polygon, l));
}

bool bCheckDiagonalie_TRI(const std::vector<Cp_dbl2>* polygon, int i, int j)
{
    if (!valid_position(polygon, i) || !valid_position(polygon, j)) return false;
    return zel_tin_kernel::Diagonalie(kPlain, *polygon, static_cast<size_t>(i), static_cast<size_t>(j));
}

bool bCheckCone_TRI(const std::vector<Cp_dbl2>* polygon, int i, int j)
{
    if (!valid_position(polygon, i) || !valid_position(polygon, j)) return false;
    return zel_tin_kernel::Cone(kPlain, *polygon, static_cast<size_t>(i), static_cast<size_t>(j));
}

bool bCheckDiagonal_TRI(const std::vector<Cp_dbl2>* polygon, int i, int j)
{
    // Both tests are needed: the cone test refuses a diagonal that leaves the polygon at i, the
    // other one a diagonal that crosses an edge farther away.
    return bCheckCone_TRI(polygon, i, j) && bCheckDiagonalie_TRI(polygon, i, j);
}

int iTriangulatePolygon_TRI(std::vector<Cp_dbl2>* polygon, std::vector<Cp_dtri>* triangles)
{
    // Taken before clipping, which works on the caller's polygon. The result is this vertex count
    // and not the number of triangles: 18 vertices return 18 while 16 triangles are added.
    const int entry = static_cast<int>(polygon->size());
    // The ear progress line is a diagnostic: shown only in debug mode, so that a large
    // construction does not flood standard output.
    const bool show = ppt_debug_mode() != 0;
    zel_tin_kernel::ClipEars(kPlain, polygon, [&](const Cp_dbl2& a, const Cp_dbl2& b, const Cp_dbl2& c, bool cut) {
        if (cut && show) std::printf("===> %3d %3d\r", a.id, c.id);
        // The id is the current list length, so a list that is not empty is continued and not
        // restarted at 0. The nodes are vertex ids, not positions.
        triangles->push_back(Cp_dtri(static_cast<int>(triangles->size()), a.id, b.id, c.id));
    });
    return entry;
}

int StartPolygonTri_TRI(const std::vector<Cp_dbl2>* polygon, std::vector<Cp_dtri>* triangles)
{
    triangles->clear();
    std::vector<Cp_dbl2> copy(*polygon);
    return iTriangulatePolygon_TRI(&copy, triangles);
}
