// Closing the TIN to the convex hull: the pocket between each hull edge and the TIN's
// boundary is walked along boundary points and triangulated; then the final list.
#include <cstdint>

#include "tin/kernel/geometry.h"
#include "tin/kernel/pocket_walk.h"
#include "zelcommon/point_set.h"
#include "zelcommon/tin_construction.h"

namespace {

// The neighbour table as the pocket walk reads it.
struct TableStars {
    int n;
    const int* counts;
    const CDT_Matrix<int>& nbr;

    const int* Row(int p) const { return nbr.data[p]; }
    bool IsReal(int v) const { return v >= 0 && v < n; }
    bool IsBoundary(int v) const
    {
        if (!IsReal(v)) return false;
        // Entry 0 of a row is the point itself, so neighbours start at 1 and counts[v] is one past
        // the last. One neighbour numbered n or higher, a pseudo point, is enough to put v on the
        // boundary.
        for (int i = 1; i < counts[v]; ++i)
            if (Row(v)[i] >= n) return true;
        return false;
    }
    template <class F>
    void Neighbours(int v, F&& f) const
    {
        for (int i = 1; i < counts[v]; ++i)
            if (!f(Row(v)[i])) return;
    }
    bool Adjacent(int a, int b) const
    {
        bool found = false;
        // The callback returns false on a match to stop the scan; going on would let the next
        // neighbour overwrite found.
        Neighbours(a, [&](int c) {
            found = c == b;
            return !found;
        });
        return found;
    }
};

}  // namespace

// Closes the pocket behind hull edge e by appending to triangles. The result is 0 whether or not
// anything was added, so a caller has to compare list sizes to find out.
int iListConvex_TRI(int e, int n, std::vector<Cp_dbl2>* points, std::vector<int>* hull, int* neighbour_counts,
                    CDT_Matrix<int>* neighbours, int* /*belong_counts*/, CDT_Matrix<int>* /*belongs*/,
                    std::vector<Cp_dtri>* triangles)
{
    const int h = static_cast<int>(hull->size());
    const int A = hull->at(static_cast<size_t>(e));
    // The last edge wraps round: with h = 4, e = 3 joins hull[3] to hull[0].
    const int B = hull->at(static_cast<size_t>(e + 1 < h ? e + 1 : 0));
    TableStars stars{n, neighbour_counts, *neighbours};
    if (stars.Adjacent(A, B)) return 0;

    std::vector<int32_t> chain;
    std::vector<uint8_t> taken(static_cast<size_t>(n));
    if (!zel_tin_kernel::WalkPocket(stars, zel_tin_kernel::Plain(*points), A, B, &chain, &taken)) return 0;
    // Three chain points already form the triangle, which is stored in walk order without the turn
    // to counter-clockwise that a longer chain's polygon gets.
    if (chain.size() == 3) {
        triangles->push_back(Cp_dtri(static_cast<int>(triangles->size()), chain[0], chain[1], chain[2]));
        return 0;
    }
    std::vector<Cp_dbl2> polygon;
    polygon.reserve(chain.size());
    for (int p : chain) {
        Cp_dbl2 v = points->at(static_cast<size_t>(p));
        // The copied vertex carries its index in points, so it can still be identified once the
        // polygon is reordered.
        v.id = p;
        polygon.push_back(v);
    }
    bPolygonSwapRotation(&polygon, true);  // walk order -> counter-clockwise
    std::vector<Cp_dtri> pocket;
    StartPolygonTri_TRI(&polygon, &pocket);
    for (Cp_dtri t : pocket) {
        // Pocket triangles are renumbered to their position in the full list, keeping id equal to
        // index for what is appended.
        t.id = static_cast<int>(triangles->size());
        triangles->push_back(t);
    }
    return 0;
}

// Translates nodes through index_map and drops a triangle when any mapped node reaches m. Ids are
// kept, so they may have gaps afterwards. final_list is cleared first and must not be the same
// vector as triangles.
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

// Replaces dst with the first k triangles of src; k of zero or less leaves it empty, and k beyond
// the size of src throws from at().
bool bCreateTriangleVector_TRI(int k, std::vector<Cp_dtri>* src, std::vector<Cp_dtri>* dst)
{
    dst->clear();
    for (int i = 0; i < k; ++i) dst->push_back(src->at(static_cast<size_t>(i)));
    return true;
}
