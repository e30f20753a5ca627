/*
 * Checks RemoveDuplicatePoints against a plain loop over all pairs and against a small
 * hand-written list. Each random trial runs both on copies of one point list and map, then
 * compares the survivors, their order and ids, and the map.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "tin/driver/duplicate_removal.h"

namespace {

using zel_tin_internal::RemoveDuplicatePoints;

// The pairwise loop as the workbench always ran it.
void pairwise(std::vector<Cp_dbl2>* pts, std::vector<int>* map)
{
    int count = static_cast<int>(pts->size());
    for (int d = 0; d < count - 1; ++d)
        for (int b = d + 1; b < count;) {
            if ((*pts)[b].x == (*pts)[d].x && (*pts)[b].y == (*pts)[d].y) {
                // Index b stays put after an erase, because the next point has just moved into it.
                pts->erase(pts->begin() + b);
                map->erase(map->begin() + b);
                --count;
            } else {
                ++b;
            }
        }
}

}  // namespace

TEST(DuplicateRemoval, SameResultAsComparingAllPairs)
{
    std::mt19937 rng(3);
    for (int trial = 0; trial < 20; ++trial) {
        // Trial 0 has 7 x 7 = 49 possible locations for 300 points, so at least 251 must go; trial
        // 19 has 26 x 26 = 676, so far fewer repeat.
        std::uniform_int_distribution<int> coord(0, 6 + trial);
        std::vector<Cp_dbl2> pts;
        for (int i = 0; i < 300; ++i) pts.push_back(Cp_dbl2(i, coord(rng) * 0.5, coord(rng) * 0.25));
        std::vector<int> map(pts.size() + 12);
        std::iota(map.begin(), map.end(), 0);
        std::vector<Cp_dbl2> want = pts;
        std::vector<int> want_map = map;
        pairwise(&want, &want_map);
        const int removed = RemoveDuplicatePoints(&pts, &map, nullptr);
        EXPECT_EQ(removed, 300 - static_cast<int>(want.size()));
        ASSERT_EQ(pts.size(), want.size());
        for (size_t i = 0; i < pts.size(); ++i) {
            EXPECT_EQ(pts[i].id, want[i].id);
            EXPECT_EQ(pts[i].x, want[i].x);
            EXPECT_EQ(pts[i].y, want[i].y);
        }
        EXPECT_EQ(map, want_map);
    }
}

TEST(DuplicateRemoval, ExactCoordinatesOnly)
{
    // -0 equals +0; a difference in the last bit is another location.
    std::vector<Cp_dbl2> pts{
        {0, 0.0, 1.0}, {1, -0.0, 1.0}, {2, 0.1, 0.2}, {3, 0.1, std::nextafter(0.2, 1.0)}, {4, 0.1, 0.2}};
    std::vector<int> map{0, 1, 2, 3, 4, 5};
    int calls = 0;
    EXPECT_EQ(RemoveDuplicatePoints(&pts, &map, [&](int) { return ++calls > 0; }), 2);
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[0].id, 0);
    EXPECT_EQ(pts[1].id, 2);
    EXPECT_EQ(pts[2].id, 3);
    // Points 1 and 4 went with their entries; the 5 belongs to no point and must survive at the
    // end.
    EXPECT_EQ(map, (std::vector<int>{0, 2, 3, 5}));
    EXPECT_GT(calls, 0);
}
