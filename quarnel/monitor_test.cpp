#include "monitor.h"

#include <gtest/gtest.h>

namespace {

int Count(const QImage& img, QRgb c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF);
    return n;
}

TEST(ClipSegment, KeepsCutsAndDrops)
{
    struct Case {
        double ax, ay, bx, by;
        bool kept;
        double cax, cay, cbx, cby;
    } cases[] = {
        {1, 1, 5, 5, true, 1, 1, 5, 5},       // inside
        {-10, 5, 20, 5, true, 0, 5, 10, 5},   // through both sides
        {5, 5, 5, 1e12, true, 5, 5, 5, 10},   // to a point far away
        {-5, -5, -1, -1, false, 0, 0, 0, 0},  // outside
        {20, 0, 20, 10, false, 0, 0, 0, 0},   // parallel, outside
    };
    for (const Case& c : cases) {
        double ax = c.ax, ay = c.ay, bx = c.bx, by = c.by;
        ASSERT_EQ(ClipSegment(ax, ay, bx, by, 0, 0, 10, 10), c.kept) << c.ax << "," << c.ay;
        if (!c.kept) continue;
        EXPECT_NEAR(ax, c.cax, 1e-9);
        EXPECT_NEAR(ay, c.cay, 1e-9);
        EXPECT_NEAR(bx, c.cbx, 1e-9);
        EXPECT_NEAR(by, c.cby, 1e-9);
    }
}

class MonitorTest : public ::testing::Test {
protected:
    // Three real points and one pseudo point far below them.
    std::vector<Cp_dbl2> points{{0, 0.0, 0.0}, {1, 10.0, 0.0}, {2, 5.0, 10.0}, {3, 5.0, -1000.0}};
    MonitorCanvas canvas;
    void SetUp() override
    {
        canvas.Reset(120, 120);
        canvas.Prepare(points, 3);
    }
};

TEST_F(MonitorTest, FramesTheDataWithATenthAround)
{
    EXPECT_DOUBLE_EQ(canvas.window_min.x, -1.0);
    EXPECT_DOUBLE_EQ(canvas.window_min.y, -1.0);
    EXPECT_DOUBLE_EQ(canvas.window_max.x, 11.0);
    EXPECT_DOUBLE_EQ(canvas.window_max.y, 11.0);
    EXPECT_DOUBLE_EQ(canvas.scale, 10.0);
    const QImage img = canvas.Image();
    // Point (0, 0) sits at column 10, row 110: a red 4 x 4 square on the hull's 16 x 16 square.
    EXPECT_EQ(img.pixel(10, 110) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFFu);
    EXPECT_EQ(img.pixel(9, 109) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFFu);
    EXPECT_EQ(img.pixel(16, 104) & 0xFFFFFF, qRgb(155, 155, 0) & 0xFFFFFFu);
    EXPECT_EQ(img.pixel(60, 60) & 0xFFFFFF, 0xFFFFFFu) << "white inside the hull";
    EXPECT_EQ(Count(img, qRgb(0, 255, 0)), 0);
}

TEST(MonitorCanvas, DrawingManyPointsReportsItsProgress)
{
    std::vector<Cp_dbl2> many;
    for (int i = 0; i < 50000; ++i) many.emplace_back(i, i % 250, i / 250);
    MonitorCanvas canvas;
    canvas.Reset(100, 100);
    std::vector<int> reports;
    canvas.progress = [&reports](int done) { reports.push_back(done); };
    canvas.Prepare(many, 50000);
    ASSERT_EQ(reports.size(), 3u);  // every 16,384 points
    EXPECT_EQ(reports.front(), 16384);
    EXPECT_EQ(reports.back(), 49152);
    // The image is a copy for a file: 96 dots an inch, whatever screen the process has.
    EXPECT_EQ(canvas.Image().dotsPerMeterX(), 3780);
}

TEST_F(MonitorTest, StarsUseTheirPens)
{
    // Star of point 2: neighbours 0 (real), 3 (pseudo), 1 (real).
    const int ring[] = {2, 0, 3, 1};
    canvas.DrawStar(points, 3, ring, 3);
    const QImage img = canvas.Image();
    EXPECT_GT(Count(img, qRgb(0, 255, 0)), 5) << "dotted green to the pseudo point";
    EXPECT_GT(Count(img, qRgb(255, 0, 255)), 5) << "dotted magenta along the star next to it";
    // The red edge 2 -> 0 passes through the middle of the left side.
    EXPECT_EQ(img.pixel(35, 60) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFFu);

    const int nothing[] = {-1, 0, 1};
    const QImage before = canvas.Image();
    canvas.DrawStar(points, 3, nothing, 2);
    EXPECT_EQ(canvas.Image(), before) << "a star with a negative centre draws nothing";
}

TEST_F(MonitorTest, PocketTrianglesAreBlueAndIndicesAreChecked)
{
    const Cp_dtri tris[] = {{0, 0, 1, 2}, {1, 0, 1, 99}};
    canvas.DrawPocketTriangles(points, tris, 2);
    EXPECT_GT(Count(canvas.Image(), qRgb(0, 0, 255)), 50);
}

}  // namespace
