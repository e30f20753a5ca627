#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zelcommon/segments_polygons.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<Cp_dbl2> Smoothed(const std::vector<Cp_dbl2>& in, double angle)
{
    std::vector<Cp_dbl2> out(in.size());
    const int n = zel_smooth_polyline(static_cast<int>(in.size()), in.data(), out.data(), angle);
    out.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return out;
}

std::vector<int> Ids(const std::vector<Cp_dbl2>& v)
{
    std::vector<int> ids;
    for (const Cp_dbl2& p : v) ids.push_back(p.id);
    return ids;
}

// A square outline with a needle pointing out of its top edge at vertex 3.
const std::vector<Cp_dbl2> kNeedle = {{0, 0, 0}, {1, 10, 0}, {2, 10, 10}, {3, 5.1, 30}, {4, 5, 10}, {5, 0, 10}};

TEST(SmoothPolyline, RemovesSpikesWhileFourVerticesRemain)
{
    // The needle's tip has an angle of 0.25; after it goes, vertex 4 is straight (pi) and stays.
    EXPECT_EQ(Ids(Smoothed(kNeedle, 0.3)), (std::vector<int>{0, 1, 2, 4, 5}));
    EXPECT_EQ(Smoothed(kNeedle, 0.2).size(), 6u);
    // Past pi / 2 the square's corners count as spikes too: fewer than four would remain, so none go.
    EXPECT_EQ(Smoothed(kNeedle, kPi / 2 + 0.01).size(), 6u);
    // A quadrilateral's spike cannot go either.
    const std::vector<Cp_dbl2> kite = {{0, 0, 0}, {1, 10, 0}, {2, 10, 10}, {3, 5, 60}};
    EXPECT_EQ(Smoothed(kite, 0.3).size(), 4u);
}

TEST(SmoothPolyline, AnglesOutsideZeroToPiChangeNothing)
{
    for (const double a : {kPi + 0.1, -0.1}) {
        const std::vector<Cp_dbl2> out = Smoothed(kNeedle, a);
        EXPECT_EQ(Ids(out), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    }
    EXPECT_EQ(Smoothed(kNeedle, 0.0).size(), 6u);  // nothing is below 0
    Cp_dbl2 p[1];
    EXPECT_EQ(zel_smooth_polyline(0, p, p, 0.1), -1);
}

TEST(SmoothPolyline3, KeepsHeightsAndReports)
{
    std::vector<Cp_dbl3> in;
    for (const Cp_dbl2& p : kNeedle) in.emplace_back(p.id, p.x, p.y, 100.0 + p.id);
    std::vector<Cp_dbl3> out(in.size());
    testing::internal::CaptureStdout();
    const int n = zel_smooth_polyline3(6, in.data(), out.data(), 0.3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Vtx 6 -> 5 : Epsi 0.300000.\n");
    ASSERT_EQ(n, 5);
    EXPECT_EQ(out[3].id, 4);
    EXPECT_EQ(out[3].z, 104.0);
}

}  // namespace
