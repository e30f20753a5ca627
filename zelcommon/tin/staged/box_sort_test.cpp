#include <gtest/gtest.h>

#include <vector>

#include "zelcommon/tin_construction.h"

namespace {

std::vector<int> box_order(std::vector<Cp_dbl2> pts)
{
    std::vector<int> order(pts.size(), -1);
    EXPECT_TRUE(bBoxSortPoint_TRI(&pts, order.data()));
    return order;
}

}  // namespace

TEST(BoxSort, RowsFromTheBottomThenColumnsThenIndex)
{
    struct Case {
        std::vector<Cp_dbl2> pts;
        std::vector<int> order;
    };
    const Case cases[] = {
        {{{0, 0}, {10, 0}, {0, 10}, {10, 10}}, {0, 1, 2, 3}},
        // cell size 1: p1 and p3 share cell (0, 0), p2 is further right in row 0, p0 on top
        {{{9, 9}, {0, 0}, {5, 0.5}, {0.2, 0.3}, {10, 10}}, {1, 3, 2, 0, 4}},
        // a lower row comes first even far to the right
        {{{0, 5}, {10, 0}, {0, 0}, {10, 10}}, {2, 1, 0, 3}},
        // one vertical line: the smaller extent is zero, index order
        {{{3, 9}, {3, 1}, {3, 5}}, {0, 1, 2}},
        {{{9, 2}, {1, 2}, {5, 2}}, {0, 1, 2}},
    };
    for (const Case& c : cases) EXPECT_EQ(box_order(c.pts), c.order);
}

TEST(BoxSort, FirstNPointsOnly)
{
    std::vector<Cp_dbl2> pts{{5, 5}, {0, 0}, {10, 10}, {-100, -100}};
    std::vector<int> order(3, -1);
    ASSERT_TRUE(bBoxSortPoint_TRI(3, &pts, order.data()));
    EXPECT_EQ(order, (std::vector<int>{1, 0, 2}));
}

TEST(DistanceOrder, EqualDistancesInTheQuicksortsOrder)
{
    // Distances 0, 1, 1, 1, 1, 2: Hoare partitioning about the middle element leaves the
    // four equal ones as 3, 4, 1, 2.
    std::vector<Cp_dbl2> pts{{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}, {2, 0}};
    std::vector<int> order(pts.size(), -1);
    ASSERT_TRUE(bSortByDistance(0, &pts, order.data()));
    EXPECT_EQ(order, (std::vector<int>{0, 3, 4, 1, 2, 5}));

    ASSERT_TRUE(bSortByDistance(5, &pts, order.data()));
    EXPECT_EQ(order[0], 5);
    EXPECT_EQ(order[1], 1);
    EXPECT_EQ(order.back(), 3);
}

TEST(DistanceOrder, CentreOutsideTheListLeavesTheOrderAlone)
{
    std::vector<Cp_dbl2> pts{{0, 0}, {1, 0}};
    std::vector<int> order{7, 7};
    EXPECT_FALSE(bSortByDistance(2, &pts, order.data()));
    EXPECT_FALSE(bSortByDistance(-1, &pts, order.data()));
    EXPECT_EQ(order, (std::vector<int>{7, 7}));
}

TEST(WorkingTables, ClearedAndCompared)
{
    CDT_Matrix<int> t;
    ASSERT_EQ(t.Alloc(4, 4), 1);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t.data[r][c] = 9;
    EXPECT_TRUE(bInitNeighbourList(4, &t));
    EXPECT_TRUE(bCmpNbrList(3, 3, 0, &t));
    t.data[2][1] = 5;
    EXPECT_TRUE(bCmpNbrList(2, 1, 5, &t));
    EXPECT_FALSE(bCmpNbrList(2, 1, 0, &t));
    EXPECT_FALSE(bCmpNbrList(4, 0, 0, &t));  // outside the table: no match, no read
    EXPECT_TRUE(bInitBelongList_TRI(4, &t));
    EXPECT_TRUE(bCmpNbrList(2, 1, 0, &t));
    t.Release();
}
