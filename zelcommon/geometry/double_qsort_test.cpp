/*
 * Checks the double sorts for their values and also for the exact order in which equal keys come
 * out, since that order is part of the contract. A plain recursive partition serves as reference
 * and is run beside the library on random data full of ties. Fixed cases cover sub-ranges, empty
 * and single arrays, and large inputs that stress the recursion depth.
 */
#include <algorithm>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "zelcommon/point_set.h"

namespace {

// The partition exactly as the contract states it, recursing on both sides: the reference for
// the order in which equal keys come out.
void TextbookQsx(double* v, int lo, int hi, int* order)
{
    // The pivot is copied because the swaps below may move the middle element while the scans
    // still compare with it.
    const double pivot = v[(lo + hi) / 2];
    int i = lo, j = hi;
    do {
        while (v[i] < pivot && i < hi) ++i;
        while (v[j] > pivot && j > lo) --j;
        // Equality counts too: when both scans stop on one element, it is swapped with itself and
        // both indices pass it, which ends the loop.
        if (i <= j) {
            std::swap(v[i], v[j]);
            std::swap(order[i], order[j]);
            ++i;
            --j;
        }
    } while (i <= j);
    if (lo < j) TextbookQsx(v, lo, j, order);
    if (i < hi) TextbookQsx(v, i, hi, order);
}

TEST(DoubleQsort, TiesComeOutInTheHoareOrder)
{
    // Traced by hand: pivot 2 swaps entries 0<->4 and 2<->3, then [0,2] swaps 0<->2 and
    // [3,4] swaps 3<->4. A stable sort would give 1 3 0 2 4.
    double v[] = {2, 1, 2, 1, 2};
    int order[5];
    DoubleArrayQsort(v, 5, order);
    EXPECT_EQ(std::vector<double>(v, v + 5), (std::vector<double>{1, 1, 2, 2, 2}));
    EXPECT_EQ(std::vector<int>(order, order + 5), (std::vector<int>{3, 1, 4, 0, 2}));
}

TEST(DoubleQsort, MatchesTheTextbookPartitionOnManyTies)
{
    std::mt19937 rng(12);
    for (int trial = 0; trial < 300; ++trial) {
        const int n = 1 + static_cast<int>(rng() % 300);
        // Between two and ten distinct keys, so that up to 300 entries hold many ties and any
        // change in the partition steps shows in order.
        std::uniform_int_distribution<int> key(0, 1 + trial % 9);  // few distinct keys
        std::vector<double> v(n);
        for (double& x : v) x = key(rng) * 0.5;
        std::vector<double> ref = v;
        std::vector<int> ref_order(n);
        std::iota(ref_order.begin(), ref_order.end(), 0);
        TextbookQsx(ref.data(), 0, n - 1, ref_order.data());

        std::vector<double> ours = v;
        std::vector<int> order(n, -1);
        DoubleArrayQsort(ours.data(), n, order.data());
        ASSERT_EQ(ours, ref) << "trial " << trial;
        ASSERT_EQ(order, ref_order) << "trial " << trial;
        // order maps a sorted position back to the index in the unsorted input.
        for (int k = 0; k < n; ++k) ASSERT_EQ(ours[k], v[order[k]]);

        std::vector<double> plain = v;
        QsortDoubleStart(plain.data(), n);
        EXPECT_EQ(plain, ref);
    }
}

TEST(DoubleQsort, SubRangeLeavesTheRestAlone)
{
    double v[] = {9, 5, 3, 4, 1, 0};
    int order[] = {10, 11, 12, 13, 14, 15};
    // The bounds are inclusive. The pivot is v[2] = 3; 5 and 1 change places along with their
    // entries 11 and 14, and 9 and 0 outside the range stay where they are.
    DoubleQsx(v, 1, 4, order);
    EXPECT_EQ(std::vector<double>(v, v + 6), (std::vector<double>{9, 1, 3, 4, 5, 0}));
    EXPECT_EQ(std::vector<int>(order, order + 6), (std::vector<int>{10, 14, 12, 13, 11, 15}));
    double w[] = {3, 2, 1, 0};
    QsortDouble(w, 0, 2);
    EXPECT_EQ(std::vector<double>(w, w + 4), (std::vector<double>{1, 2, 3, 0}));
}

TEST(DoubleQsort, EmptyAndSingle)
{
    double v[1] = {4};
    int order[1] = {-1};
    DoubleArrayQsort(v, 0, order);
    // With n = 0 not even the identity is written, so the -1 survives.
    EXPECT_EQ(order[0], -1);
    DoubleArrayQsort(v, 1, order);
    EXPECT_EQ(order[0], 0);
    QsortDoubleStart(v, 0);
    EXPECT_EQ(v[0], 4);
}

TEST(DoubleQsort, LargeAdverseInputsStaySortedWithoutDeepStack)
{
    const int n = 1 << 20;
    std::vector<double> v(n);
    std::vector<int> order(n);
    for (int pattern = 0; pattern < 3; ++pattern) {
        // All keys equal, then descending, then rising odd entries interleaved with falling even
        // ones. Recursing into the smaller part only keeps the depth to about 20 calls for these
        // 2^20 entries.
        for (int i = 0; i < n; ++i) v[i] = pattern == 0 ? 1.0 : pattern == 1 ? -i : (i % 2 ? i : n - i);
        DoubleArrayQsort(v.data(), n, order.data());
        EXPECT_TRUE(std::is_sorted(v.begin(), v.end())) << pattern;
    }
}

}  // namespace
