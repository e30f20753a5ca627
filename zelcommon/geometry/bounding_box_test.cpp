/*
 * Covers the planar and spatial bounding boxes and the scaling of a box. Output points start with
 * known ids and coordinates, so the tests can tell what was written and what was left alone. The
 * two families differ on empty input: the planar vector form throws, while the spatial one returns
 * 0.
 */
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "zelcommon/point_set.h"

namespace {

TEST(BoundingBox, PlanarOverloadsLeaveIds)
{
    const std::vector<Cp_dbl2> pts = {{1, 3, -2}, {2, -1, 5}, {3, 4, 0}, {4, -9, -9}};
    Cp_dbl2 lo(70, 0, 0), hi(71, 0, 0);
    // A count of 3 leaves out the fourth point, whose -9 values appear once the whole vector is
    // used.
    EXPECT_EQ(ZelMiniMax(3, &pts, &lo, &hi), 1);
    EXPECT_EQ(lo.id, 70);
    EXPECT_EQ(hi.id, 71);
    EXPECT_EQ(lo.x, -1);
    EXPECT_EQ(lo.y, -2);
    EXPECT_EQ(hi.x, 4);
    EXPECT_EQ(hi.y, 5);
    EXPECT_EQ(ZelMiniMax(&pts, &lo, &hi), 1);
    EXPECT_EQ(lo.x, -9);
    EXPECT_EQ(lo.y, -9);
    EXPECT_EQ(ZelMiniMax(0, &pts, &lo, &hi), 1);  // n <= 1: the first point only
    EXPECT_EQ(lo.x, 3);
    EXPECT_EQ(hi.y, -2);
    EXPECT_EQ(ZelMiniMax(2, pts.data(), &lo, &hi), 1);
    EXPECT_EQ(lo.x, -1);
    EXPECT_EQ(hi.x, 3);
}

TEST(BoundingBox, PlanarRangeErrorsRaiseBeforeWriting)
{
    const std::vector<Cp_dbl2> pts = {{1, 3, -2}, {2, -1, 5}};
    Cp_dbl2 lo(0, 1.0, 1.0), hi(0, 2.0, 2.0);
    EXPECT_THROW(ZelMiniMax(3, &pts, &lo, &hi), std::out_of_range);
    const std::vector<Cp_dbl2> none;
    // An empty vector still asks for element 0, which raises the exception.
    EXPECT_THROW(ZelMiniMax(&none, &lo, &hi), std::out_of_range);
    EXPECT_EQ(lo.x, 1.0);
    EXPECT_EQ(hi.y, 2.0);
    const std::vector<Cp_dbl3> pts3 = {{0, 0, 1}};
    Cp_dbl3 lo3, hi3;
    EXPECT_THROW(ZelMiniMax(2, &pts3, &lo3, &hi3), std::out_of_range);
}

TEST(BoundingBox, SpatialSkipsUnsetElevations)
{
    // Points 1, 5 and 6 count as having no elevation, so their large x and y values must not show
    // in the box.
    const std::vector<Cp_dbl3> pts = {{1, -50, 80, ZEL_UNSET},    {2, 1, 2, 3},
                                      {3, 5, -1, -99999980.0},    {4, -2, 7, 0.5},
                                      {5, 100, 100, -99999989.0}, {6, -70, 70, -99999990.0}};
    Cp_dbl3 lo(8, 0, 0, 0), hi(9, 0, 0, 0);
    EXPECT_EQ(ZelMiniMax(&pts, &lo, &hi), 1);
    EXPECT_EQ(lo.id, 8);
    EXPECT_EQ(lo.x, -2);
    EXPECT_EQ(lo.y, -1);
    EXPECT_EQ(lo.z, -99999980.0);  // above the limit, so present
    EXPECT_EQ(hi.x, 5);
    EXPECT_EQ(hi.y, 7);
    EXPECT_EQ(hi.z, 3);
    // Of the first two points only the second has an elevation, so both corners fall on it.
    EXPECT_EQ(ZelMiniMax(2, pts.data(), &lo, &hi), 1);
    EXPECT_EQ(lo.x, 1);
    EXPECT_EQ(hi.x, 1);
}

TEST(BoundingBox, SpatialWithoutElevationsReturnsZeroAndLeavesBox)
{
    // A default-constructed point counts as unset too.
    const std::vector<Cp_dbl3> unset = {Cp_dbl3(), Cp_dbl3(4, 5, ZEL_UNSET)};
    Cp_dbl3 lo(1, 2, 3), hi(4, 5, 6);
    EXPECT_EQ(ZelMiniMax(&unset, &lo, &hi), 0);
    EXPECT_EQ(ZelMiniMax(2, unset.data(), &lo, &hi), 0);
    const std::vector<Cp_dbl3> none;
    EXPECT_EQ(ZelMiniMax(&none, &lo, &hi), 0);
    EXPECT_EQ(lo.x, 1);
    EXPECT_EQ(lo.z, 3);
    EXPECT_EQ(hi.y, 5);
}

TEST(BoundingBox, ExpandCubeScalesAboutCentre)
{
    Cp_dbl3 lo(7, 0, 0, 0), hi(8, 10, 20, 30);
    EXPECT_EQ(ExpandCube(&lo, &hi, 1.1), 1);
    // In x the centre is 5 and the half width 5 grows to 5.5, giving -0.5 and 10.5.
    EXPECT_DOUBLE_EQ(lo.x, -0.5);
    EXPECT_DOUBLE_EQ(lo.y, -1.0);
    EXPECT_DOUBLE_EQ(lo.z, -1.5);
    EXPECT_DOUBLE_EQ(hi.x, 10.5);
    EXPECT_DOUBLE_EQ(hi.y, 21.0);
    EXPECT_DOUBLE_EQ(hi.z, 31.5);
    EXPECT_EQ(lo.id, 7);
    // A factor of 0 collapses the box onto its centre.
    EXPECT_EQ(ExpandCube(&lo, &hi, 0.0), 1);
    EXPECT_DOUBLE_EQ(lo.x, 5.0);
    EXPECT_DOUBLE_EQ(hi.x, 5.0);
}

}  // namespace
