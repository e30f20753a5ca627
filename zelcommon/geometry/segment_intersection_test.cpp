/*
 * Checks segment relations, crossing points, point-to-segment distances and the angle at a vertex
 * against small cases worked out by hand. The relation table runs each pair in several orders,
 * since the answer must not depend on which segment or end comes first. The later tests pin what
 * is written to the output point, and how the stricter crossing function folds touching and
 * parallel pairs into its code 2.
 */
#include <gtest/gtest.h>

#include "zelcommon/segments_polygons.h"

namespace {

struct SegmentCase {
    const char* name;
    Cp_dbl2 p1, p2, p3, p4;
    // 1 is a strict crossing, 3 a touch at an end point, 2 apart, and 0 parallel with overlapping
    // boxes; parallel segments whose boxes are apart give 2.
    int relation;
};

TEST(SegmentsIntersect, ClassifiesCrossingTouchingParallelAndApart)
{
    const SegmentCase cases[] = {
        {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, 1},
        {"end on the other", {0, 0}, {2, 0}, {1, 0}, {1, 2}, 3},
        {"parallel, boxes apart", {0, 0}, {1, 0}, {0, 1}, {1, 1}, 2},
        {"parallel, boxes overlap", {0, 0}, {1, 1}, {1, 0}, {2, 1}, 0},
        {"collinear overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, 0},
        // An end point on the other segment's line but beyond its ends does not touch.
        {"end on the line only", {0, 0}, {1, 1}, {0, 1}, {2, 2}, 2},
        {"shared end point", {0, 0}, {1, 1}, {1, 1}, {2, 0}, 3},
        {"vertical end on horizontal", {1, 0}, {1, 5}, {0, 5}, {3, 5}, 3},
        {"end beyond a vertical", {1, 0}, {1, 2}, {1, 3}, {3, 1}, 2},
        {"T on vertical", {0, 1}, {2, 1}, {2, 0}, {2, 3}, 3},
        {"apart, boxes overlap", {0, 0}, {2, 2}, {2, 0}, {3, 2}, 2},
        {"p3 on p1-p2", {0, 0}, {4, 0}, {2, 0}, {3, 3}, 3},
        {"p4 on p1-p2", {0, 0}, {4, 0}, {3, 3}, {2, 0}, 3},
        {"p2 on p3-p4", {5, 5}, {2, 0}, {0, 0}, {4, 0}, 3},
    };
    for (const SegmentCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(segments_intersect(&c.p1, &c.p2, &c.p3, &c.p4, nullptr), c.relation);
        // Swapping the segments, or the ends of one, keeps the relation.
        EXPECT_EQ(segments_intersect(&c.p3, &c.p4, &c.p1, &c.p2, nullptr), c.relation);
        EXPECT_EQ(segments_intersect(&c.p2, &c.p1, &c.p4, &c.p3, nullptr), c.relation);
    }
}

TEST(SegmentsIntersect, CrossingPointAndItsForms)
{
    const Cp_dbl2 p1(0, 0), p2(2, 2), p3(0, 2), p4(2, 0);
    // The id 42 must survive the call, while both -1 coordinates must be replaced.
    Cp_dbl2 out(42, -1, -1);
    ASSERT_EQ(segments_intersect(&p1, &p2, &p3, &p4, &out), 1);
    EXPECT_EQ(out.id, 42);
    EXPECT_DOUBLE_EQ(out.x, 1.0);
    EXPECT_DOUBLE_EQ(out.y, 1.0);

    // The copying form always writes x and y: unset when they do not cross.
    Cp_dbl2 copy(7, 5, 5);
    // The end (1, 0) lies inside the first segment, so this is a touch, and the stale 5, 5 must
    // give way to unset values.
    EXPECT_EQ(SegmentsIntersect(Cp_dbl2(0, 0), Cp_dbl2(2, 0), Cp_dbl2(1, 0), Cp_dbl2(1, 2), &copy), 3);
    EXPECT_EQ(copy.id, 7);
    EXPECT_EQ(copy.x, ZEL_UNSET);
    EXPECT_EQ(copy.y, ZEL_UNSET);
    EXPECT_EQ(SegmentsIntersect(p1, Cp_dbl2(4, 0), Cp_dbl2(1, -1), Cp_dbl2(3, 1), &copy), 1);
    EXPECT_DOUBLE_EQ(copy.x, 2.0);
    EXPECT_DOUBLE_EQ(copy.y, 0.0);
    EXPECT_EQ(SegmentsIntersect(p1, p2, p3, p4, nullptr), 1);
}

TEST(SegmentsCrossing, OnlyStrictCrossingsCount)
{
    const Cp_dbl2 o(0, 0), a(2, 2), b(0, 2), c(2, 0);
    Cp_dbl2 out;
    EXPECT_EQ(segments_crossing(&o, &a, &b, &c, &out), 1);
    EXPECT_DOUBLE_EQ(out.x, 1.0);
    const Cp_dbl2 e(2, 0), f(1, 0), g(1, 2);
    // The same layout gives 3 from segments_intersect.
    EXPECT_EQ(segments_crossing(&o, &e, &f, &g, nullptr), 2);  // touching
    const Cp_dbl2 h(1, 1), k(1, 0), l(2, 1);
    // segments_intersect answers 0 for this pair.
    EXPECT_EQ(segments_crossing(&o, &h, &k, &l, nullptr), 2);  // parallel
}

TEST(SegmentDistance, ClampsToTheSegment)
{
    const Cp_dbl2 a(0, 0), b(4, 0);
    // The foot of (2, 3) falls on the segment; (-3, 4) and (7, 4) lie 3 past an end and 4 to the
    // side, so the nearest end is 5 away.
    const struct {
        Cp_dbl2 p;
        double d;
    } cases[] = {{{2, 3}, 3}, {{-3, 4}, 5}, {{7, 4}, 5}, {{1, 0}, 0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(zel_point_segment_distance(&c.p, &a, &b), c.d);
    const Cp_dbl2 p(3, 4);
    // A segment of no length counts as its single point.
    EXPECT_DOUBLE_EQ(zel_point_segment_distance(&p, &a, &a), 5.0);
}

TEST(PlaneAngle, CounterClockwiseFromForwardToBack)
{
    constexpr double kPi = 3.14159265358979323846;
    // q is the vertex: the angle runs from the direction of r round to that of p.
    const Cp_dbl2 q(1, 1);
    const struct {
        Cp_dbl2 p, r;
        double angle;
    } cases[] = {
        {{0, 1}, {2, 1}, kPi},          // straight on
        {{1, 2}, {2, 1}, kPi / 2},      // from +x to +y
        {{1, 0}, {2, 1}, 3 * kPi / 2},  // from +x to -y
        {{2, 2}, {2, 1}, kPi / 4},      // a spike
        {{1, 1}, {2, 1}, kPi},          // p on q: no direction
    };
    for (const auto& c : cases) EXPECT_NEAR(plane_angle(&c.p, &q, &c.r), c.angle, 1e-15);
}

}  // namespace
