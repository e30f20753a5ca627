#pragma once
// The working set of the staged construction, set up as the driver does it, for tests that
// call the listing and closure routines one by one.
#include <vector>

#include "zelcommon/tin_construction.h"

namespace zel_test {

struct StagedTables {
    std::vector<Cp_dbl2> points;  // real points, then the pseudo frame after Setup()
    int n = 0;
    int N = 0;
    std::vector<int> neighbour_counts, belong_counts, order;
    CDT_Matrix<int> neighbours, belongs;
    std::vector<Cp_dtri> triangles;

    explicit StagedTables(std::vector<Cp_dbl2> real) : points(std::move(real))
    {
        n = static_cast<int>(points.size());
        N = n + 12;
        neighbour_counts.assign(static_cast<size_t>(N), 0);
        belong_counts.assign(static_cast<size_t>(N), 0);
        order.assign(static_cast<size_t>(N), 0);
        neighbours.Alloc(N, N);
        belongs.Alloc(N, N);
        bInitNeighbourList(N, &neighbours);
        bInitBelongList_TRI(N, &belongs);
        bSetPseudoPoints_TRI(n, &points);
        bBoxSortPoint_TRI(n, &points, order.data());
    }
    ~StagedTables()
    {
        neighbours.Release();
        belongs.Release();
    }
    StagedTables(const StagedTables&) = delete;
    StagedTables& operator=(const StagedTables&) = delete;

    int List(int p)
    {
        const int r = iListNeighbour_TRI(p, n, &points, belong_counts.data(), &neighbours, &belongs, &triangles);
        neighbour_counts[static_cast<size_t>(p)] = r;
        return r;
    }
    // Every real point in box-sort order; false when a star failed.
    bool ListAll()
    {
        for (int i = 0; i < n; ++i)
            if (List(order[static_cast<size_t>(i)]) < 0) return false;
        return true;
    }
    std::vector<int> Row(int p) const
    {
        const int c = neighbour_counts[static_cast<size_t>(p)];
        return std::vector<int>(neighbours.data[p], neighbours.data[p] + (c > 0 ? c : 0));
    }
    size_t Close(int e, std::vector<int>* hull)
    {
        const size_t before = triangles.size();
        iListConvex_TRI(e, n, &points, hull, neighbour_counts.data(), &neighbours, belong_counts.data(), &belongs,
                        &triangles);
        return triangles.size() - before;
    }
};

}  // namespace zel_test
