/*
 * Checks how a geographic point is filled, compared and converted to geocentric coordinates. The
 * first two tests work on the class alone, while the last feeds the same points to PROJ's cct
 * program and compares the results to a millimetre. That test therefore depends on the program
 * being available to the peer helper.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "geodesy/proj_peer_testing.h"
#include "zelcommon/geodesy.h"

namespace {

TEST(Blcoo, ConstructorsFillCodeNameAndHeight)
{
    Cp_blcoo cleared;
    EXPECT_EQ(cleared.code, -1);
    EXPECT_STREQ(cleared.name, "");
    EXPECT_EQ(cleared.latitude.status, -1);
    EXPECT_EQ(cleared.height, 0.0);

    Cp_blcoo six(35, 41, 0.0, 139, 46, 0.0);
    EXPECT_EQ(six.code, 0);
    EXPECT_STREQ(six.name, "NIL");
    EXPECT_EQ(six.height, 0.0);

    // Halves and quarters of a degree are exact in binary, so the round trip through degrees and
    // minutes can be compared without a tolerance.
    Cp_blcoo two(35.5, 139.25);
    EXPECT_EQ(two.height, ZEL_UNSET);
    EXPECT_EQ(two.latitude.minutes, 30);
    EXPECT_EQ(two.longitude.minutes, 15);
    Cp_dbl2 deg = two.to_degree();
    EXPECT_EQ(deg.x, 139.25);
    EXPECT_EQ(deg.y, 35.5);

    // The name field holds 32 bytes, one of them for the terminator.
    Cp_blcoo named(3, "a name far longer than the thirty-one characters", Cp_dms(1, 0, 0.0), Cp_dms(2, 0, 0.0), 4.0);
    EXPECT_EQ(std::strlen(named.name), 31u);

    Cp_blcoo p;
    p.from_degree(Cp_dbl2(0, 140.5, 36.25));
    EXPECT_EQ(p.latitude.to_degree(), 36.25);
    EXPECT_EQ(p.longitude.to_degree(), 140.5);
}

TEST(Blcoo, EqualityComparesTheAnglesOnly)
{
    Cp_blcoo a(1, "A", 35, 0, 0.0, 139, 0, 0.0, 10.0), b(2, "B", 35, 0, 0.0, 139, 0, 0.0, 20.0);
    EXPECT_TRUE(a == b);
    b.longitude.seconds = 0.001;
    EXPECT_TRUE(a != b);
}

// Geocentric coordinates on Bessel 1841 against PROJ's +proj=cart.
TEST(Blcoo, BesselGeocentricAgreesWithProj)
{
    // On the equator at longitude 0 the x coordinate is the semi-major axis itself, which checks
    // the squared constant in to_bessel.
    Cp_dbl3 origin = Cp_blcoo(0, "", 0, 0, 0.0, 0, 0, 0.0, 0.0).to_bessel();
    EXPECT_DOUBLE_EQ(origin.x, 6377397.155);
    EXPECT_NEAR(origin.y, 0.0, 1e-9);
    EXPECT_NEAR(origin.z, 0.0, 1e-9);

    const double pts[][3] = {{35.6, 139.7, 0.0}, {-33.9, 18.4, 1500.0}, {89.0, -120.0, -40.0}, {43.0, 141.3, 3000.0}};
    std::vector<std::string> in;
    // Each row of pts is latitude, longitude, height, but cct reads longitude first.
    for (auto& p : pts) in.push_back(proj_peer::fmt(p[1], p[0], p[2]));
    auto ref = proj_peer::run("cct -d 6 +proj=cart +ellps=bessel", in);
    // Stops the test here if the peer gave no full answer, because the loop below indexes ref.
    ASSERT_EQ(ref.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        Cp_blcoo p(pts[i][0], pts[i][1], pts[i][2]);
        Cp_dbl3 g = p.to_bessel();
        EXPECT_EQ(g.id, 0);
        EXPECT_NEAR(g.x, ref[i][0], 0.001);
        EXPECT_NEAR(g.y, ref[i][1], 0.001);
        EXPECT_NEAR(g.z, ref[i][2], 0.001);
    }
}

}  // namespace
