/*
 * Checks the spatial point list, its spline resampling, the spline table and the line set. Most
 * expected values are worked out by hand from small inputs. The spline cases instead write a
 * Python script, run it and compare its natural cubic spline with the list's result, so they need
 * python3 with scipy on the machine. Lists used here release their points through a small owning
 * subclass.
 */
#include <cmath>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_command.h"
#include "test_files.h"
#include "zelcommon/point_lists.h"

namespace {

// Releases the points when the scope ends, also when a failed ASSERT leaves the test early.
struct Owned3 : Cp_list_dbl3 {
    ~Owned3() { release(); }
};

TEST(PointList3, NewListNameAndAppending)
{
    Owned3 l;
    EXPECT_EQ(l.count, 0);
    EXPECT_EQ(l.points, nullptr);
    // A new list's extent starts unset, not at zero, so it can't be mistaken for a box at the
    // origin.
    EXPECT_EQ(l.min.z, ZEL_UNSET);
    const char zeros[32] = {};
    EXPECT_EQ(std::memcmp(l.name, zeros, sizeof zeros), 0);
    EXPECT_EQ(l.add(Cp_dbl3(4, 1, 2, 3)), 1);
    EXPECT_EQ(l.add(5, 4, 5, 6), 1);
    EXPECT_EQ(l.add(7.0, 8.0, 9.0), 1);
    ASSERT_EQ(l.count, 3);
    EXPECT_EQ(l.points[1].id, 5);
    // The overload without an id stores 0, whatever the position in the list.
    EXPECT_EQ(l.points[2].id, 0);
    EXPECT_EQ(l.points[2].z, 9.0);
    EXPECT_EQ(l.alloc(0), 1);  // an empty spatial list is allowed
    EXPECT_EQ(l.count, 0);
    // A negative size is refused, while zero above is a valid request.
    EXPECT_EQ(l.alloc(-1), 0);
    ASSERT_EQ(l.alloc(2), 1);
    EXPECT_EQ(l.points[1].z, ZEL_UNSET);
    const double x[] = {1, 5, 3}, y[] = {2, -1, 0}, z[] = {1, 2, 6};
    ASSERT_EQ(l.set(3, x, y, z, 0), 1);
    EXPECT_EQ(l.points[2].id, 2);
    EXPECT_EQ(l.min.x, 1.0);
    EXPECT_EQ(l.min.y, -1.0);
    EXPECT_EQ(l.max.z, 6.0);
    // The heights 1, 2 and 6 average to 3.
    EXPECT_DOUBLE_EQ(l.plane_zstat(), 3.0);
    const Cp_dbl3 pts[] = {{0, 0, 0, 0}, {1, 3, 0, 4}};
    ASSERT_EQ(l.set(2, pts, 1), 1);
    EXPECT_EQ(l.type, 1);
    Cp_dbl3 lo, hi;
    EXPECT_EQ(l.minimax(&lo, &hi), 1);
    EXPECT_EQ(hi.x, 3.0);
    EXPECT_EQ(l.func_get_extent(), 1);
    // An empty list has no extent and no mean height.
    EXPECT_EQ(Owned3().minimax(), 0);
    EXPECT_EQ(Owned3().plane_zstat(), ZEL_UNSET);
}

TEST(PointList3, LengthAreaAndPolygonTest)
{
    Owned3 l;
    for (const Cp_dbl3& p : {Cp_dbl3(0, 0, 0), Cp_dbl3(4, 0, 3), Cp_dbl3(4, 3, 3), Cp_dbl3(0, 3, 0)}) l.add(p);
    // The open path leaves out the edge from the last point to the first; a nonzero type adds that
    // edge of length 3, giving 16.
    EXPECT_DOUBLE_EQ(l.length(), 5 + 3 + 5);
    l.type = 1;
    EXPECT_DOUBLE_EQ(l.length(), 16.0);
    // The x-y projection is 4 by 3, and the function returns twice its area of 12.
    EXPECT_DOUBLE_EQ(l.plane_area(), 24.0);
    // The z of -50 is far from the list's heights, so a hit shows that only x and y count.
    const Cp_dbl3 in(2, 1, -50), out(5, 1, 0);
    EXPECT_EQ(l.plane_point_in_polygon3(&in), 0);  // extent not computed yet
    l.minimax();
    EXPECT_EQ(l.plane_point_in_polygon3(&in), 1);
    EXPECT_EQ(l.plane_point_in_polygon3(&out), 0);
}

TEST(PointList3, InverseDistanceHeight)
{
    Owned3 l;
    l.add(0, 0, 10);
    l.add(2, 0, 20);
    l.add(0, 5, 99);  // outside the radius
    // The query lies exactly on the second point, so its height comes back unblended although the
    // first point is also within the radius.
    EXPECT_EQ(l.interpolate(2, 0, 3), 20.0);
    // Weights 1/1 and 1/1: the mean; the far point is past the radius.
    EXPECT_DOUBLE_EQ(l.interpolate(1, 0, 3), 15.0);
    // Weights 1/0.25 and 1/2.25.
    EXPECT_DOUBLE_EQ(l.interpolate(Cp_dbl2(0.5, 0), 3), (10 / 0.25 + 20 / 2.25) / (1 / 0.25 + 1 / 2.25));
    // Inside the square around the point but beyond the circle: no contribution.
    EXPECT_EQ(l.interpolate(4.9, 2.9, 3), ZEL_UNSET);
    // A radius of zero covers nothing, not even a nearby point.
    EXPECT_EQ(l.interpolate(1, 0, 0), ZEL_UNSET);
    EXPECT_EQ(Owned3().interpolate(1, 0, 5), ZEL_UNSET);
}

// The spline through the distinct points at chord-length parameters, judged by scipy's natural
// cubic spline on the same knots.
std::vector<Cp_dbl3> ScipySpline(const std::vector<Cp_dbl3>& knots, const std::vector<double>& at)
{
    // Cumulative chord lengths, computed here independently of the list's own code; the script
    // receives them divided by the total, as parameters from 0 to 1.
    std::vector<double> t(knots.size(), 0.0);
    for (std::size_t k = 1; k < knots.size(); ++k)
        t[k] =
            t[k - 1] + std::sqrt(std::pow(knots[k].x - knots[k - 1].x, 2) + std::pow(knots[k].y - knots[k - 1].y, 2) +
                                 std::pow(knots[k].z - knots[k - 1].z, 2));
    std::ostringstream py;
    // Seventeen significant digits carry a double through text without loss, so rounding in the
    // script's input can't blur the comparison.
    py << std::setprecision(17) << "from scipy.interpolate import CubicSpline\nt=[";
    for (double v : t) py << v / t.back() << ",";
    py << "]\np=[";
    for (const Cp_dbl3& k : knots) py << "[" << k.x << "," << k.y << "," << k.z << "],";
    py << "]\ns=CubicSpline(t,p,bc_type='natural')\nfor d in [";
    for (double d : at) py << d / t.back() << ",";
    py << "]:\n    print('%.17g %.17g %.17g' % tuple(s(d)))\n";
    const zel_test::TempDir dir("zelspline");
    const std::string script = dir.write("spline.py", py.str());
    // If the script fails, no numbers can be read and the result comes out short, which the
    // caller's count check reports.
    std::istringstream out(run_command("/usr/bin/python3 " + script));
    std::vector<Cp_dbl3> v;
    double x, y, z;
    while (out >> x >> y >> z) v.emplace_back(x, y, z);
    return v;
}

// Compares the list's spline with the reference. The knots are given separately from the input
// because repeated points drop out and a closed list gains its first point again.
void ExpectSplineAsScipy(const std::vector<Cp_dbl3>& input, int type, const std::vector<Cp_dbl3>& knots, double step)
{
    Owned3 l, out;
    for (const Cp_dbl3& p : input) l.add(p);
    l.type = type;
    out.add(-1, 7, 7, 7);  // not emptied first
    ASSERT_EQ(l.spline(step, &out), 1);
    double total = 0;
    for (std::size_t k = 1; k < knots.size(); ++k)
        total += std::sqrt(std::pow(knots[k].x - knots[k - 1].x, 2) + std::pow(knots[k].y - knots[k - 1].y, 2) +
                           std::pow(knots[k].z - knots[k - 1].z, 2));
    std::vector<double> at;
    // Samples lie at multiples of the step up to the total length. The end point itself is
    // included only when the length is a multiple of the step.
    for (int k = 0; k * step <= total; ++k) at.push_back(k * step);
    const std::vector<Cp_dbl3> expected = ScipySpline(knots, at);
    // The extra one is the point put in beforehand, which must still be first; the samples follow
    // from index 1.
    ASSERT_EQ(out.count, 1 + static_cast<int>(expected.size()));
    EXPECT_EQ(out.points[0].id, -1);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Cp_dbl3& p = out.points[i + 1];
        EXPECT_NEAR(p.x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(p.y, expected[i].y, 1e-9) << i;
        EXPECT_NEAR(p.z, expected[i].z, 1e-9) << i;
    }
}

TEST(PointList3Spline, AgreesWithScipysNaturalSpline)
{
    const std::vector<Cp_dbl3> wiggle = {{0, 0, 10}, {3, 1, 12}, {5, 4, 11}, {5.5, 8, 15}, {9, 9, 14}, {12, 6, 13}};
    ExpectSplineAsScipy(wiggle, 0, wiggle, 0.7);
    // A repeated point is one knot; a closed list comes back to its start.
    std::vector<Cp_dbl3> repeated = wiggle;
    // Puts a copy of the second point right after it. Left in as a knot, it would give two equal
    // parameters.
    repeated.insert(repeated.begin() + 2, wiggle[1]);
    ExpectSplineAsScipy(repeated, 0, wiggle, 1.3);
    std::vector<Cp_dbl3> closed_knots = wiggle;
    closed_knots.push_back(wiggle[0]);
    ExpectSplineAsScipy(wiggle, 1, closed_knots, 1.1);
}

TEST(PointList3Spline, RefusesTooLittleToFit)
{
    Owned3 l, out;
    l.add(0, 0, 0);
    l.add(1, 1, 1);
    EXPECT_EQ(l.spline(0.5, &out), 0);  // two points
    l.add(2, 0, 0);
    EXPECT_EQ(l.spline(0.0, &out), 0);
    EXPECT_EQ(l.spline(-1.0, &out), 0);
    // Three points pass the count check, but their path has zero length and can't be parametrised.
    Owned3 still;
    for (int i = 0; i < 3; ++i) still.add(5, 5, 5);
    EXPECT_EQ(still.spline(0.5, &out), 0);
    // None of the refused calls may have appended anything.
    EXPECT_EQ(out.count, 0);
}

TEST(SplineTable, NaturalEndsAndAscendingKnots)
{
    const double t[] = {0, 1, 3};
    const Cp_dbl3 y[] = {{0, 0, 0}, {1, 2, 3}, {0, 0, 0}};
    Cp_dbl3 sigma[3];
    ASSERT_EQ(ZelMakeSplineTableDouble3(3, t, y, sigma), 1);
    // A natural spline has zero second derivatives at both ends.
    EXPECT_EQ(sigma[0].x, 0.0);
    EXPECT_EQ(sigma[2].z, 0.0);
    // 2 (1 + 2) s1 = (0 - 1) / 2 - (1 - 0) / 1
    EXPECT_DOUBLE_EQ(sigma[1].x, -1.5 / 6.0);
    // Two equal parameters make an interval of zero width, so the table is refused; a single knot
    // is refused as well.
    const double flat[] = {0, 1, 1};
    EXPECT_EQ(ZelMakeSplineTableDouble3(3, flat, y, sigma), 0);
    EXPECT_EQ(ZelMakeSplineTableDouble3(1, t, y, sigma), 0);
}

TEST(LineSet3, RangeOverAllLinesAndRelease)
{
    Cpp_3d_plines set;
    // The id of 9 serves as a marker: the range is written by coordinate, so it must survive until
    // the end.
    Cp_dbl3 untouched(9, 1, 1, 1);
    set.min = untouched;
    EXPECT_EQ(set.func_get_range(), 0);  // no lines: nothing read or written
    EXPECT_EQ(set.min.x, 1.0);
    ASSERT_EQ(set.alloc(3), 1);
    ASSERT_EQ(set.count, 3);
    EXPECT_EQ(set.func_get_range(), 0);  // lines without points
    set.lines[1].add(5, -2, 7);
    set.lines[1].add(6, 3, 8);
    set.lines[2].add(-1, 4, 9);
    EXPECT_EQ(set.func_get_range(), 1);
    // The corners mix lines: the least x comes from the last line, the least y from the middle
    // one, and the empty first line adds nothing.
    EXPECT_EQ(set.min.x, -1.0);
    EXPECT_EQ(set.min.y, -2.0);
    EXPECT_EQ(set.min.z, 7.0);
    EXPECT_EQ(set.max.x, 6.0);
    EXPECT_EQ(set.max.y, 4.0);
    EXPECT_EQ(set.max.z, 9.0);
    EXPECT_EQ(set.min.id, 9);
    EXPECT_EQ(set.lines[1].min.x, ZEL_UNSET);  // the lines' own extents are left alone
    set.release();
    EXPECT_EQ(set.lines, nullptr);
    EXPECT_EQ(set.count, 0);
    // A second release finds a null pointer and a zero count, and has nothing to free.
    set.release();
}

}  // namespace
