#include <gtest/gtest.h>

#include <cmath>

#include "zelcommon/geodesy.h"

namespace {

TEST(MeshSeikika, CornersOfTheMeshAreZeroAndOne)
{
    Cp_blcoo sw, ne;
    ASSERT_TRUE(sw.NijiMeshOrigin(533946));
    ASSERT_TRUE(ne.NijiMeshNECorner(533946));
    Cp_dbl2 a = sw.bl_to_seikika(533946);
    EXPECT_EQ(a.id, 1);
    EXPECT_EQ(a.x, 0.0);
    EXPECT_EQ(a.y, 0.0);
    Cp_dbl2 b = ne.bl_to_seikika(533946);
    EXPECT_EQ(b.id, 1);
    EXPECT_EQ(b.x, 1.0);
    EXPECT_EQ(b.y, 1.0);
    Cp_dbl2 mid = Cp_dbl2(0, 139.75 + 3.75 / 60.0, 35.0 + 42.5 / 60.0).bl_to_seikika(533946);
    EXPECT_NEAR(mid.x, 0.5, 1e-12);
    EXPECT_NEAR(mid.y, 0.5, 1e-12);
}

// On a trapezoid (mesh corners in a projection) the two directions are inverse.
TEST(MeshSeikika, RoundTripInAQuadrilateral)
{
    Cp_dbl2 k[4] = {Cp_dbl2(0, 0.0, 0.0), Cp_dbl2(0, 0.5, 10.0), Cp_dbl2(0, 12.0, 10.0), Cp_dbl2(0, 10.0, 0.0)};
    for (double u : {0.0, 0.25, 0.7, 1.0})
        for (double v : {0.0, 0.4, 1.0}) {
            Cp_dbl2 p = Cp_dbl2(0, u, v).seikika_to_bl(k);
            ASSERT_EQ(p.id, 1);
            Cp_dbl2 q = p.bl_to_seikika(k);
            EXPECT_EQ(q.id, 1);
            EXPECT_NEAR(q.x, u, 1e-12);
            EXPECT_NEAR(q.y, v, 1e-12);
        }
    Cp_dbl2 p = Cp_dbl2(0, 0.5, 0.5).seikika_to_bl(k);
    EXPECT_NEAR(p.x, (0.25 + 11.0) / 2.0, 1e-12);
    EXPECT_NEAR(p.y, 5.0, 1e-12);
}

TEST(MeshSeikika, InvalidInputGivesTheUnsetPoint)
{
    Cp_dbl2 k[4] = {Cp_dbl2(0, 0.0, 0.0), Cp_dbl2(0, 0.0, 1.0), Cp_dbl2(0, 1.0, 1.0), Cp_dbl2(0, 1.0, 0.0)};
    Cp_dbl2 skew[4] = {k[0], k[1], k[2], Cp_dbl2(0, 1.0, 0.1)};
    Cp_dbl2 flat[4] = {k[0], Cp_dbl2(0, 0.0, 0.0), Cp_dbl2(0, 1.0, 0.0), k[3]};
    for (Cp_dbl2 r : {Cp_dbl2(0, 1.2, 0.5).seikika_to_bl(k), Cp_dbl2(0, 0.5, -0.1).seikika_to_bl(k),
                      Cp_dbl2(0, 0.5, 0.5).seikika_to_bl(skew), Cp_dbl2(0, 0.5, 0.5).bl_to_seikika(skew),
                      Cp_dbl2(0, 0.5, 0.5).bl_to_seikika(flat), Cp_dbl2(0, 139.0, 35.0).bl_to_seikika(533948),
                      Cp_dbl2(0, 0.5, 0.5).seikika_to_bl(533980)}) {
        EXPECT_EQ(r.id, 0);
        EXPECT_EQ(r.x, ZEL_UNSET);
        EXPECT_EQ(r.y, ZEL_UNSET);
    }
}

// Where the left and right sides of a crossed quadrilateral meet at the point's height, u would
// divide by zero: the point is refused rather than given a non-finite u with id 1.
TEST(MeshSeikika, CrossedQuadrilateralWhereTheSidesMeetIsInvalid)
{
    Cp_dbl2 crossed[4] = {Cp_dbl2(0, 0.0, 0.0), Cp_dbl2(0, 1.0, 1.0), Cp_dbl2(0, 0.0, 1.0), Cp_dbl2(0, 1.0, 0.0)};
    const Cp_dbl2 r = Cp_dbl2(0, 0.25, 0.5).bl_to_seikika(crossed);
    EXPECT_EQ(r.id, 0);
    EXPECT_EQ(r.x, ZEL_UNSET);
    // At another height the sides are apart and the point has its place.
    const Cp_dbl2 q = Cp_dbl2(0, 0.5, 0.25).bl_to_seikika(crossed);
    EXPECT_EQ(q.id, 1);
    EXPECT_TRUE(std::isfinite(q.x));
}

}  // namespace
