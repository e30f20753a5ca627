/*
 * Checks that the fitted window has the display's proportions and the data box's centre, and that
 * bad input is refused. Each table row goes through the planar overload first, and its result then
 * serves as the reference for the rectangle and spatial overloads. The second test relies on
 * preset output values to show that a refusal writes nothing.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "zelcommon/platform_types.h"
#include "zelcommon/point_set.h"

namespace {

// In the second row the ratio is 100 / 400 = 0.25 and the box is 10 times as high as wide. The
// height 100 stays, the width becomes 400, and around the centre x = 5 that gives -195 to 205.
struct FitCase {
    double dx0, dy0, dx1, dy1;  // data box
    double rw, rh;              // display rectangle
    double ex0, ey0, ex1, ey1;  // expected window
};

TEST(BoxFitting, WindowTakesRectangleAspectAroundDataCentre)
{
    const FitCase cases[] = {
        {0, 0, 100, 50, 200, 200, 0, -25, 100, 75},    // wide box, square display: grows in y
        {0, 0, 10, 100, 400, 100, -195, 0, 205, 100},  // tall box, wide display: grows in x
        {-5, -5, 5, 5, 300, 150, -10, -5, 10, 5},
        {10, 20, 30, 30, 640, 320, 10, 20, 30, 30},  // same aspect already
        {0, 0, 1, 1, 100, 300, 0, -1, 1, 2},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "box " << c.dx1 - c.dx0 << "x" << c.dy1 - c.dy0 << " in " << c.rw << "x"
                                        << c.rh);
        const Cp_dbl2 r0(0, 0), r1(c.rw, c.rh), d0(c.dx0, c.dy0), d1(c.dx1, c.dy1);
        Cp_dbl2 o0(11, 0, 0), o1(12, 0, 0);
        EXPECT_EQ(DeformSrcRect_PPA(&r0, &r1, &d0, &d1, &o0, &o1), 1);
        EXPECT_DOUBLE_EQ(o0.x, c.ex0);
        EXPECT_DOUBLE_EQ(o0.y, c.ey0);
        EXPECT_DOUBLE_EQ(o1.x, c.ex1);
        EXPECT_DOUBLE_EQ(o1.y, c.ey1);
        EXPECT_EQ(o0.id, 11);  // only x and y are written
        EXPECT_EQ(o1.id, 12);
        EXPECT_NEAR((o1.y - o0.y) / (o1.x - o0.x), c.rh / c.rw, 1e-12);

        // A window rectangle placed anywhere, and spatial corners, give the same window.
        const CRect rect(50, 20, 50 + static_cast<int32_t>(c.rw), 20 + static_cast<int32_t>(c.rh));
        // The elevations differ from each other and must not matter.
        const Cp_dbl3 s0(c.dx0, c.dy0, -3), s1(c.dx1, c.dy1, 8);
        Cp_dbl2 q0, q1, t0, t1;
        EXPECT_EQ(DeformSrcRect_PPA(&rect, &d0, &d1, &q0, &q1), 1);
        EXPECT_EQ(DeformSrcRect_PPA(&rect, &s0, &s1, &t0, &t1), 1);
        EXPECT_EQ(q0.x, o0.x);
        EXPECT_EQ(q1.y, o1.y);
        EXPECT_EQ(t0.y, o0.y);
        EXPECT_EQ(t1.x, o1.x);
        CRect writable = rect;  // callers hold plain, non-const rectangles
        Cp_dbl3 w0 = s0, w1 = s1;
        EXPECT_EQ(DeformSrcRect_PPA(&writable, &w0, &w1, &t0, &t1), 1);
        EXPECT_EQ(t1.y, o1.y);
    }
}

TEST(BoxFitting, DegenerateBoxOrRectangleLeavesOutputAlone)
{
    // flat0 and flat1 share y = 5, so that box has no height.
    const Cp_dbl2 r0(0, 0), r1(100, 100), flat0(0, 5), flat1(10, 5), d0(0, 0), d1(10, 10);
    Cp_dbl2 o0(1, 7.0, 7.0), o1(2, 8.0, 8.0);
    EXPECT_EQ(DeformSrcRect_PPA(&r0, &r1, &flat0, &flat1, &o0, &o1), 0);
    EXPECT_EQ(DeformSrcRect_PPA(&r0, &r1, &d1, &d0, &o0, &o1), 0);  // inverted box
    // Left equals right, so here it is the display rectangle that has no width.
    const CRect empty(10, 10, 10, 50);
    EXPECT_EQ(DeformSrcRect_PPA(&empty, &d0, &d1, &o0, &o1), 0);
    EXPECT_EQ(o0.x, 7.0);
    EXPECT_EQ(o0.y, 7.0);
    EXPECT_EQ(o1.x, 8.0);
    EXPECT_EQ(o1.y, 8.0);
}

}  // namespace
