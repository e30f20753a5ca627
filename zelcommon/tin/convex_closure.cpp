// Closing the TIN to the convex hull: the pocket between each hull edge and the TIN's
// boundary is walked along boundary points and triangulated; then the final list.
#include <algorithm>

#include "zelcommon/angles.h"
#include "zelcommon/point_set.h"
#include "zelcommon/tin_construction.h"

namespace {

struct Star {
    const int* row;
    int count;  // used entries; entry 0 is the point itself
};

Star star_of(int p, const int* counts, const CDT_Matrix<int>& nbr) { return {nbr.data[p], counts[p]}; }

bool in_star(const Star& s, int q)
{
    for (int i = 1; i < s.count; ++i)
        if (s.row[i] == q) return true;
    return false;
}

// A real point with a pseudo point among its neighbours.
bool is_boundary(int p, int n, const int* counts, const CDT_Matrix<int>& nbr)
{
    if (p < 0 || p >= n) return false;
    const Star s = star_of(p, counts, nbr);
    for (int i = 1; i < s.count; ++i)
        if (s.row[i] >= n) return true;
    return false;
}

// Among q's neighbours other than skip that are boundary points, the one with the smallest
// counter-clockwise angle at q from the direction q->ref; the first in the row on ties.
int smallest_turn(int q, int ref, int skip, int n, std::vector<Cp_dbl2>& pts, const int* counts,
                  const CDT_Matrix<int>& nbr)
{
    const Star s = star_of(q, counts, nbr);
    const Cp_dbl2& pq = pts.at(static_cast<size_t>(q));
    int best = -1;
    double best_angle = 0.0;
    for (int i = 1; i < s.count; ++i) {
        const int c = s.row[i];
        if (c == skip || !is_boundary(c, n, counts, nbr)) continue;
        const double ang = pq.get_3angle(&pts.at(static_cast<size_t>(ref)), &pts.at(static_cast<size_t>(c)));
        if (best < 0 || ang < best_angle) {
            best = c;
            best_angle = ang;
        }
    }
    return best;
}

// The pocket's chain A, ..., B; empty when the walk cannot be continued or would come back
// to a point it already took (that pocket is left open rather than walked for ever).
std::vector<int> pocket_chain(int A, int B, int n, std::vector<Cp_dbl2>& pts, const int* counts,
                              const CDT_Matrix<int>& nbr)
{
    std::vector<int> chain{A};
    const int first = smallest_turn(A, B, -1, n, pts, counts, nbr);
    if (first < 0) return {};
    chain.push_back(first);
    for (;;) {
        const int P = chain[chain.size() - 2];
        const int Q = chain.back();
        if (B != P && in_star(star_of(Q, counts, nbr), B)) {  // B ends the walk at once
            chain.push_back(B);
            return chain;
        }
        const int next = smallest_turn(Q, P, P, n, pts, counts, nbr);
        if (next < 0) return {};
        if (std::find(chain.begin(), chain.end(), next) != chain.end()) return {};
        chain.push_back(next);
    }
}

}  // namespace

int iListConvex_TRI(int e, int n, std::vector<Cp_dbl2>* points, std::vector<int>* hull, int* neighbour_counts,
                    CDT_Matrix<int>* neighbours, int* /*belong_counts*/, CDT_Matrix<int>* /*belongs*/,
                    std::vector<Cp_dtri>* triangles)
{
    const int h = static_cast<int>(hull->size());
    const int A = hull->at(static_cast<size_t>(e));
    const int B = hull->at(static_cast<size_t>(e + 1 < h ? e + 1 : 0));
    if (in_star(star_of(A, neighbour_counts, *neighbours), B)) return 0;

    const std::vector<int> chain = pocket_chain(A, B, n, *points, neighbour_counts, *neighbours);
    if (chain.size() < 3) return 0;
    if (chain.size() == 3) {
        triangles->push_back(Cp_dtri(static_cast<int>(triangles->size()), chain[0], chain[1], chain[2]));
        return 0;
    }
    std::vector<Cp_dbl2> polygon;
    polygon.reserve(chain.size());
    for (int p : chain) {
        Cp_dbl2 v = points->at(static_cast<size_t>(p));
        v.id = p;
        polygon.push_back(v);
    }
    bPolygonSwapRotation(&polygon, true);  // walk order -> counter-clockwise
    std::vector<Cp_dtri> pocket;
    StartPolygonTri_TRI(&polygon, &pocket);
    for (Cp_dtri t : pocket) {
        t.id = static_cast<int>(triangles->size());
        triangles->push_back(t);
    }
    return 0;
}

bool bResetTriangleList_TRI(int m, std::vector<int>* index_map, std::vector<Cp_dtri>* triangles,
                            std::vector<Cp_dtri>* final_list)
{
    final_list->clear();
    final_list->reserve(triangles->size());
    for (const Cp_dtri& t : *triangles) {
        const int n1 = index_map->at(static_cast<size_t>(t.node1));
        const int n2 = index_map->at(static_cast<size_t>(t.node2));
        const int n3 = index_map->at(static_cast<size_t>(t.node3));
        if (n1 >= m || n2 >= m || n3 >= m) continue;
        final_list->push_back(Cp_dtri(t.id, n1, n2, n3));
    }
    return true;
}

bool bCreateTriangleVector_TRI(int k, std::vector<Cp_dtri>* src, std::vector<Cp_dtri>* dst)
{
    dst->clear();
    for (int i = 0; i < k; ++i) dst->push_back(src->at(static_cast<size_t>(i)));
    return true;
}
