/*
 * Checks the drawing layer by painting on small in-memory canvases and comparing the pixels, read
 * back as symbols, with expected rows, counts or bounding boxes. The cases run from lines, shapes
 * and pens through blits, bitmap storage and device state to text, saved pictures and extreme
 * coordinates. Most build their own canvases, so they do not depend on each other. The screen
 * depth is shared by the whole process, so one test restores it and another examines it in child
 * processes.
 */
#include "zelwincommon/gdi.h"

#include <gtest/gtest.h>

#include "test_files.h"

#include "platform/qt_test_environment.h"
#include "platform/test_canvas.h"
#include "run_command.h"

#include <QGuiApplication>

#include <sys/wait.h>
#include <unistd.h>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Initialised with the other statics, before the tests run. Text output returns 0 without a
// QGuiApplication.
const testing::Environment* const kQt = internal::add_qt_test_environment(false);

const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

// A white bitmap with a device on it. The tests read '.' as white, '#' as black, 'r' as red, 'b'
// as blue and '?' as another colour. InkBox gives left, top, right and bottom of the non-white
// pixels, with right and bottom included.
struct Canvas : internal::TestCanvas {
    explicit Canvas(int w = 16, int h = 12, int bpp = 32) : TestCanvas(w, h, bpp) {}
    char At(int x, int y) const { return Symbol(x, y); }
    int Count(char c) const { return CountSymbol(c); }
};

// Turns the rows into one string, so that a failed comparison prints the picture line by line.
std::string Join(const std::vector<std::string>& rows)
{
    std::string s;
    for (const auto& r : rows) s += r + "\n";
    return s;
}

}  // namespace

TEST(GdiLines, LineToLeavesOutItsEndPoint)
{
    struct Case {
        int x0, y0, x1, y1;
        int count;  // pixels drawn: the longer extent
    } cases[] = {{2, 3, 9, 3, 7}, {9, 3, 2, 3, 7}, {4, 1, 4, 10, 9},  {4, 10, 4, 1, 9},
                 {1, 1, 9, 9, 8}, {9, 9, 1, 1, 8}, {1, 2, 13, 6, 12}, {5, 5, 5, 5, 0}};
    for (const Case& c : cases) {
        Canvas cv;
        cv.dc.MoveTo(c.x0, c.y0);
        cv.dc.LineTo(c.x1, c.y1);
        EXPECT_EQ(cv.Count('#'), c.count) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
        EXPECT_EQ(cv.At(c.x1, c.y1), '.');
        // A line of zero length does not draw its start either.
        if (c.count) {
            EXPECT_EQ(cv.At(c.x0, c.y0), '#');
        }
        // The position moves to the end point although that pixel is left undrawn; the next LineTo
        // then starts on it.
        EXPECT_EQ(cv.dc.GetCurrentPosition(), CPoint(c.x1, c.y1));
    }
}

TEST(GdiLines, ConsecutiveLinesJoinAndPolylineKeepsPosition)
{
    Canvas a;
    a.dc.MoveTo(2, 2);
    a.dc.LineTo(10, 2);
    a.dc.LineTo(10, 8);
    a.dc.LineTo(2, 8);
    a.dc.LineTo(2, 2);  // a closed outline: every corner exactly once
    // Each side leaves its last corner to the next side: 8 + 6 + 8 + 6 = 28 pixels.
    EXPECT_EQ(a.Count('#'), 2 * 8 + 2 * 6);
    Canvas b;
    const POINT pts[3] = {{1, 1}, {6, 1}, {6, 5}};
    b.dc.MoveTo(0, 11);
    b.dc.Polyline(pts, 3);
    // The shared corner (6,1) is drawn once and the last point (6,5) not at all, which leaves 5 +
    // 4 = 9 pixels.
    EXPECT_EQ(b.Count('#'), 5 + 4);
    EXPECT_EQ(b.At(6, 5), '.');
    // Unlike LineTo, Polyline neither uses nor moves the current position.
    EXPECT_EQ(b.dc.GetCurrentPosition(), CPoint(0, 11));
}

TEST(GdiRectangles, CoverLeftToRightMinusOne)
{
    Canvas cv;
    CBrush red(kRed);
    cv.dc.SelectObject(&red);
    cv.dc.Rectangle(2, 1, 8, 6);
    // Right 8 and bottom 6 are exclusive, so the outline runs over columns 2 to 7 and rows 1 to 5,
    // with the brush inside it.
    EXPECT_EQ(Join(cv.Art()), Join({"................", "..######........", "..#rrrr#........", "..#rrrr#........",
                                    "..#rrrr#........", "..######........", "................", "................",
                                    "................", "................", "................", "................"}));
    // Corners given the other way round draw the same rectangle.
    Canvas swapped;
    swapped.dc.SelectObject(&red);
    swapped.dc.Rectangle(8, 6, 2, 1);
    EXPECT_EQ(swapped.Art(), cv.Art());
}

TEST(GdiRectangles, NullPenShrinksAndNullBrushKeepsInside)
{
    Canvas nopen;
    CBrush red(kRed);
    nopen.dc.SelectObject(&red);
    nopen.dc.SelectStockObject(NULL_PEN);
    nopen.dc.Rectangle(2, 1, 8, 6);
    // Without an outline the fill loses one more column and row: columns 2 to 6 and rows 1 to 4.
    EXPECT_EQ(nopen.InkBox(), (std::vector<int>{2, 1, 6, 4}));
    EXPECT_EQ(nopen.Count('r'), 5 * 4);
    Canvas nobrush;
    // A black 2 x 2 patch strictly inside the later outline shows whether the null brush touches
    // the interior.
    nobrush.dc.PatBlt(3, 2, 2, 2, BLACKNESS);
    nobrush.dc.SelectStockObject(NULL_BRUSH);
    CPen blue(PS_SOLID, 1, kBlue);
    nobrush.dc.SelectObject(&blue);
    nobrush.dc.Rectangle(2, 1, 8, 6);
    EXPECT_EQ(nobrush.Count('#'), 4);  // the inside is left as it was
    // The outline is 6 wide and 5 high; the side columns add 3 pixels each between the two full
    // rows, 18 in all.
    EXPECT_EQ(nobrush.Count('b'), 2 * 6 + 2 * 3);
}

TEST(GdiPens, StylesFollowTheirDashPatterns)
{
    struct Case {
        int style;
        const char* pattern;  // one period: '#' dash, '-' gap
    } cases[] = {
        {PS_DASH, "##################------"},
        {PS_DOT, "###---"},
        {PS_DASHDOT, "#########------###------"},
        {PS_DASHDOTDOT, "#########---###---###---"},
    };
    for (const Case& c : cases) {
        Canvas cv(60, 3);
        CPen pen(c.style, 1, kBlack);
        cv.dc.SelectObject(&pen);
        // In the default opaque mode the gaps are painted in the background colour; red tells them
        // from untouched white.
        cv.dc.SetBkColor(kRed);
        cv.dc.MoveTo(0, 1);
        cv.dc.LineTo(50, 1);
        std::string expected;
        // Pixel i takes entry i modulo the period: for PS_DOT, with a period of 6, pixel 7 falls
        // on entry 1, a dash. The line covers columns 0 to 49, so the last ten stay white.
        for (int i = 0; i < 50; ++i) expected += c.pattern[i % std::strlen(c.pattern)] == '#' ? '#' : 'r';
        expected += std::string(10, '.');
        EXPECT_EQ(cv.Row(1), expected) << c.style;
        // Transparent background: the gaps keep what was there.
        Canvas tr(60, 3);
        tr.dc.SelectObject(&pen);
        tr.dc.SetBkMode(TRANSPARENT);
        tr.dc.MoveTo(0, 1);
        tr.dc.LineTo(50, 1);
        for (char& ch : expected)
            if (ch == 'r') ch = '.';
        EXPECT_EQ(tr.Row(1), expected) << c.style;
    }
}

TEST(GdiPens, PatternRunsOnAcrossLineToAndRestartsAtMoveTo)
{
    Canvas cv(20, 4);
    CPen pen(PS_DOT, 1, kBlack);
    cv.dc.SelectObject(&pen);
    cv.dc.SetBkMode(TRANSPARENT);
    cv.dc.MoveTo(0, 1);
    cv.dc.LineTo(4, 1);
    cv.dc.LineTo(8, 1);
    // The second line continues at step 4 of the pattern: two more gap pixels, then a dash.
    EXPECT_EQ(cv.Row(1), "###...##............");
    cv.dc.MoveTo(0, 2);
    cv.dc.LineTo(2, 2);
    // A MoveTo to the position already reached still restarts the pattern, so two pixels of the
    // first dash are followed by a full dash of three.
    cv.dc.MoveTo(2, 2);
    cv.dc.LineTo(8, 2);
    EXPECT_EQ(cv.Row(2), "#####...............");
}

TEST(GdiPens, WideStyledPensAreSolidAndNullPenDrawsNothing)
{
    CPen wide(PS_DASH, 3, kBlack);
    LOGPEN lp;
    ASSERT_EQ(wide.GetLogPen(&lp), 1);
    // CreatePen has already replaced the style, so the record reports a solid pen.
    EXPECT_EQ(lp.lopnStyle, (uint32_t)PS_SOLID);
    EXPECT_EQ(lp.lopnWidth.x, 3);
    Canvas cv(40, 9);
    cv.dc.SelectObject(&wide);
    cv.dc.MoveTo(5, 4);
    cv.dc.LineTo(35, 4);
    // The check covers columns 5 to 34 alone, which leaves open how far the ends of a wide line
    // reach.
    EXPECT_EQ(cv.Row(4).substr(5, 30), std::string(30, '#'));
    for (int y : {3, 4, 5}) EXPECT_EQ(cv.At(20, y), '#');
    EXPECT_EQ(cv.At(20, 1), '.');
    EXPECT_EQ(cv.At(20, 7), '.');
    Canvas none;
    none.dc.SelectStockObject(NULL_PEN);
    none.dc.MoveTo(0, 0);
    none.dc.LineTo(15, 11);
    EXPECT_EQ(none.Count('#'), 0);
    // Style 9 lies above PS_INSIDEFRAME and is refused.
    EXPECT_EQ(CPen().CreatePen(9, 1, 0), 0);
}

TEST(GdiCurves, EllipseCoversItsBoxMinusOne)
{
    Canvas cv(24, 20);
    CBrush red(kRed);
    cv.dc.SelectObject(&red);
    cv.dc.Ellipse(3, 2, 19, 14);
    // The right and bottom edges, 19 and 14, are exclusive, so the ink ends at 18 and 13.
    EXPECT_EQ(cv.InkBox(), (std::vector<int>{3, 2, 18, 13}));
    EXPECT_EQ(cv.At(11, 8), 'r');  // filled
    EXPECT_EQ(cv.At(3, 2), '.');   // corners of the box stay free
    EXPECT_EQ(cv.At(18, 13), '.');
    EXPECT_EQ(cv.At(3, 8), '#');  // outline on the left and right extremes
    EXPECT_EQ(cv.At(18, 8), '#');
}

TEST(GdiCurves, ArcRunsCounterclockwiseFromStartToEndRadial)
{
    // From the right (3 o'clock) to the left: the upper half only.
    Canvas upper(24, 24);
    // After the box come the start point (22,12) and the end point (2,12), seen from the centre
    // (12,12). They set directions, not the exact ends of the curve.
    upper.dc.Arc(2, 2, 22, 22, 22, 12, 2, 12);
    std::vector<int> box = upper.InkBox();
    EXPECT_EQ(box[0], 2);
    EXPECT_EQ(box[1], 2);
    EXPECT_EQ(box[2], 21);
    // The bound allows a row of rounding around the centre line at y = 12.
    EXPECT_LE(box[3], 13);
    EXPECT_GT(upper.Count('#'), 20);
    // Clockwise the same radials give the lower half.
    Canvas lower(24, 24);
    lower.dc.SetArcDirection(AD_CLOCKWISE);
    lower.dc.Arc(2, 2, 22, 22, 22, 12, 2, 12);
    box = lower.InkBox();
    EXPECT_GE(box[1], 11);
    EXPECT_EQ(box[3], 21);
    // Coinciding radials give the whole ellipse.
    Canvas full(24, 24);
    // Equal start and end radials mean a full turn, not an empty arc.
    full.dc.Arc(2, 2, 22, 22, 22, 12, 22, 12);
    EXPECT_EQ(full.InkBox(), (std::vector<int>{2, 2, 21, 21}));
    // The first quadrant: from 3 o'clock to 12 o'clock.
    Canvas quarter(24, 24);
    quarter.dc.Arc(2, 2, 22, 22, 22, 12, 12, 2);
    box = quarter.InkBox();
    EXPECT_GE(box[0], 11);
    EXPECT_LE(box[3], 13);
}

TEST(GdiCurves, ChordFillsTheCutOffPartAndDrawsTheChord)
{
    Canvas cv(24, 24);
    CBrush red(kRed);
    cv.dc.SelectObject(&red);
    cv.dc.Chord(2, 2, 22, 22, 22, 12, 2, 12);  // upper half
    std::vector<int> box = cv.InkBox();
    EXPECT_EQ(box[0], 2);
    EXPECT_EQ(box[1], 2);
    EXPECT_EQ(box[2], 21);
    EXPECT_LE(box[3], 13);
    EXPECT_EQ(cv.At(12, 7), 'r');
    EXPECT_EQ(cv.At(12, 17), '.');
    // The chord line closes the half: a row of outline across the middle.
    int row = box[3];
    int ink = 0;
    for (int x = 4; x < 20; ++x) ink += cv.At(x, row) == '#';
    // At least 14 of the 16 columns examined must be black, which the curve's two ends alone could
    // not supply.
    EXPECT_GE(ink, 14);
    // Pie: the same wedge bounded by two radii.
    Canvas pie(24, 24);
    pie.dc.SelectObject(&red);
    pie.dc.Pie(2, 2, 22, 22, 22, 12, 12, 2);
    // The samples lie in the upper right, upper left and lower right quarters; the wedge from 3 to
    // 12 o'clock holds just the first.
    EXPECT_EQ(pie.At(16, 8), 'r');
    EXPECT_EQ(pie.At(7, 8), '.');
    EXPECT_EQ(pie.At(16, 16), '.');
}

TEST(GdiPolygons, FillRulesAndEdges)
{
    // A pentagram: alternate leaves the centre open, winding fills it.
    const POINT star[5] = {{10, 1}, {16, 18}, {1, 7}, {19, 7}, {4, 18}};
    Canvas alt(20, 20), wind(20, 20);
    CBrush red(kRed);
    for (Canvas* c : {&alt, &wind}) {
        c->dc.SelectObject(&red);
        c->dc.SelectStockObject(NULL_PEN);
    }
    wind.dc.SetPolyFillMode(WINDING);
    alt.dc.Polygon(star, 5);
    wind.dc.Polygon(star, 5);
    EXPECT_EQ(alt.At(10, 10), '.');
    EXPECT_EQ(wind.At(10, 10), 'r');
    EXPECT_EQ(alt.At(10, 4), 'r');
    // A square polygon fills without its right and bottom edges.
    Canvas sq;
    sq.dc.SelectObject(&red);
    sq.dc.SelectStockObject(NULL_PEN);
    const POINT box[4] = {{2, 2}, {9, 2}, {9, 7}, {2, 7}};
    sq.dc.Polygon(box, 4);
    EXPECT_EQ(sq.InkBox(), (std::vector<int>{2, 2, 8, 6}));
    // Columns 2 to 8 and rows 2 to 6 are filled, 7 x 5 = 35 pixels.
    EXPECT_EQ(sq.Count('r'), 7 * 5);
    // With the pen the outline runs through every vertex.
    Canvas outlined;
    outlined.dc.SelectObject(&red);
    outlined.dc.Polygon(box, 4);
    // The default black pen runs over the vertices themselves, so column 9 and row 7 are inked as
    // well.
    EXPECT_EQ(outlined.InkBox(), (std::vector<int>{2, 2, 9, 7}));
    EXPECT_EQ(outlined.At(9, 7), '#');
}

TEST(GdiRaster, RasterOperationsAndClipping)
{
    Canvas cv;
    cv.dc.SetROP2(R2_XORPEN);
    CPen red(PS_SOLID, 1, kRed);
    cv.dc.SelectObject(&red);
    cv.dc.MoveTo(0, 5);
    cv.dc.LineTo(16, 5);
    // Each channel is combined by itself: 255 xor 255 is 0 for red, and 255 xor 0 is 255 for green
    // and blue.
    EXPECT_EQ(cv.Row(5), std::string(16, '?'));  // white xor red is cyan
    EXPECT_EQ(cv.bm.GetPixelColor(3, 5), RGB(0, 255, 255));
    cv.dc.MoveTo(0, 5);
    cv.dc.LineTo(16, 5);
    EXPECT_EQ(cv.Row(5), std::string(16, '.'));  // twice restores
    cv.dc.SetROP2(R2_COPYPEN);
    CRgn clip;
    clip.CreateRectRgn(4, 0, 8, 12);
    EXPECT_EQ(cv.dc.SelectClipRgn(&clip), SIMPLEREGION);
    cv.dc.MoveTo(0, 2);
    cv.dc.LineTo(16, 2);
    cv.dc.PatBlt(0, 8, 16, 2, BLACKNESS);
    // The region spans columns 4 to 7, as its right edge 8 is exclusive. Lines and PatBlt are both
    // cut to it.
    EXPECT_EQ(cv.Row(2), "....rrrr........");
    EXPECT_EQ(cv.Row(8), "....####........");
    // A pixel outside the clip region is reported as CLR_INVALID; after the null region removes
    // the clip, the same call succeeds.
    EXPECT_EQ(cv.dc.SetPixel(1, 1, kBlack), CLR_INVALID);
    cv.dc.SelectClipRgn(nullptr);
    EXPECT_EQ(cv.dc.SetPixel(1, 1, kBlack), kBlack);
}

TEST(GdiBlits, PatBltOperations)
{
    Canvas cv;
    CBrush blue(kBlue);
    cv.dc.SelectObject(&blue);
    cv.dc.PatBlt(6, 4, -4, -2, PATCOPY);  // negative extents count from the other side
    // From x = 6 with width -4 the block covers columns 2 to 5, and from y = 4 with height -2 rows
    // 2 and 3: 8 pixels.
    EXPECT_EQ(cv.InkBox(), (std::vector<int>{2, 2, 5, 3}));
    EXPECT_EQ(cv.Count('b'), 8);
    cv.dc.PatBlt(0, 0, 16, 12, DSTINVERT);
    // Inverting blue gives yellow, while the 16 x 12 - 8 white pixels turn black.
    EXPECT_EQ(cv.bm.GetPixelColor(3, 3), RGB(255, 255, 0));
    EXPECT_EQ(cv.Count('#'), 16 * 12 - 8);
    cv.dc.PatBlt(0, 0, 16, 12, WHITENESS);
    EXPECT_EQ(cv.Count('.'), 16 * 12);
    cv.dc.SelectStockObject(NULL_BRUSH);
    cv.dc.PatBlt(0, 0, 16, 12, PATCOPY);
    // PATCOPY with a null brush leaves the canvas as it was.
    EXPECT_EQ(cv.Count('.'), 16 * 12);
    EXPECT_EQ(cv.dc.PatBlt(0, 0, 4, 4, SRCCOPY), 0);  // needs a source
}

// Source and destination are the same bitmap, so a copy in the wrong order would read pixels it
// has already overwritten. Shifts right, left, down and up each demand a different order, and the
// colours vary with position so that a repeated pixel shows up.
TEST(GdiBlits, OverlappingSelfBlitsCopyTheOldPixels)
{
    for (int bpp : {16, 24, 32}) {
        for (int dir = 0; dir < 4; ++dir) {
            const int w = 40, h = 30;
            Canvas cv(w, h, bpp);
            std::vector<COLORREF> before(w * h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    COLORREF c = RGB(x * 6, y * 8, (x * y) & 0xF8);
                    cv.dc.SetPixel(x, y, c);
                    // Read back instead of keeping c, because 16-bit storage reduces each channel
                    // to five bits.
                    before[y * w + x] = cv.bm.GetPixelColor(x, y);
                }
            const int dx[4] = {7, -7, 0, 0}, dy[4] = {0, 0, 5, -5};
            // The whole bitmap shifted by (dx, dy): what leaves is dropped, what enters is old.
            cv.dc.BitBlt(dx[dir], dy[dir], w, h, &cv.dc, 0, 0, SRCCOPY);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    int sx = x - dx[dir], sy = y - dy[dir];
                    // Where no source pixel exists, the destination keeps its own: with a shift of
                    // 7 to the right, columns 0 to 6 stay as they were.
                    COLORREF want = (sx >= 0 && sx < w && sy >= 0 && sy < h) ? before[sy * w + sx] : before[y * w + x];
                    ASSERT_EQ(cv.bm.GetPixelColor(x, y), want) << bpp << " dir " << dir << " at " << x << "," << y;
                }
        }
    }
}

TEST(GdiBlits, BlitsClipAndConvertBetweenDepths)
{
    Canvas src(8, 8, 24), dst(16, 12, 16);
    src.dc.PatBlt(0, 0, 8, 8, BLACKNESS);
    src.dc.SetPixel(0, 0, RGB(200, 100, 50));
    // Partly outside the source: only the part that exists lands.
    dst.dc.BitBlt(10, 6, 8, 8, &src.dc, 2, 2, SRCCOPY);
    // From (2,2) an 8 x 8 source has 6 x 6 pixels left, which land on columns 10 to 15 and rows 6
    // to 11.
    EXPECT_EQ(dst.InkBox(), (std::vector<int>{10, 6, 15, 11}));
    dst.dc.BitBlt(-3, -3, 8, 8, &src.dc, -3, -3, SRCCOPY);
    // The 16-bit destination cannot hold the exact colour, so the expected value goes through the
    // same packing.
    EXPECT_EQ(dst.bm.GetPixelColor(0, 0), zel_unpack_555(zel_pack_555(RGB(200, 100, 50))));
    // A block of 8 starting at -3 ends at 4, so (4,4) is copied and (5,5) is not.
    EXPECT_EQ(dst.At(4, 4), '#');
    EXPECT_EQ(dst.At(5, 5), '.');
    // Source operations combine bitwise.
    Canvas a(4, 1), b(4, 1);
    a.dc.SetPixel(0, 0, RGB(0x0F, 0xF0, 0x33));
    b.dc.PatBlt(0, 0, 4, 1, BLACKNESS);
    b.dc.SetPixel(0, 0, RGB(0x01, 0x10, 0x30));
    b.dc.BitBlt(0, 0, 4, 1, &a.dc, 0, 0, SRCINVERT);
    // By channel: 0F xor 01 = 0E, F0 xor 10 = E0, 33 xor 30 = 03.
    EXPECT_EQ(b.bm.GetPixelColor(0, 0), RGB(0x0E, 0xE0, 0x03));
    EXPECT_EQ(b.bm.GetPixelColor(1, 0), kWhite);
    b.dc.BitBlt(0, 0, 4, 1, &a.dc, 0, 0, SRCAND);
    // The value is the same as before, because the destination's bits are all set in the source
    // too.
    EXPECT_EQ(b.bm.GetPixelColor(0, 0), RGB(0x0E, 0xE0, 0x03));
    b.dc.BitBlt(0, 0, 4, 1, &a.dc, 0, 0, NOTSRCCOPY);
    EXPECT_EQ(b.bm.GetPixelColor(0, 0), RGB(0xF0, 0x0F, 0xCC));
}

TEST(GdiBlits, StretchBltScalesAndMirrors)
{
    Canvas src(2, 2), dst(4, 4);
    src.dc.SetPixel(0, 0, kRed);
    src.dc.SetPixel(1, 0, kBlue);
    src.dc.SetPixel(0, 1, kBlack);
    dst.dc.StretchBlt(0, 0, 4, 4, &src.dc, 0, 0, 2, 2, SRCCOPY);
    // Each source pixel becomes a 2 x 2 block; the source pixel (1,1) was never set and stays
    // white.
    EXPECT_EQ(Join(dst.Art()), "rrbb\nrrbb\n##..\n##..\n");
    // A source width of -2 starting at x = 2 reads columns 1 and 0 in reverse, so blue comes
    // before red.
    dst.dc.StretchBlt(0, 0, 4, 2, &src.dc, 2, 0, -2, 1, SRCCOPY);
    EXPECT_EQ(dst.Row(0), "bbrr");
}

TEST(GdiBitmaps, BitsRoundTripExactlyAtEveryDepth)
{
    // A fixed seed makes the random bytes the same on every run.
    std::mt19937 rng(7);
    for (int bpp : {16, 24, 32}) {
        const int w = 13, h = 7;  // an odd width: rows have no padding
        CBitmap bm;
        ASSERT_EQ(bm.CreateBitmap(w, h, 1, (unsigned)bpp, nullptr), 1);
        BITMAP info;
        ASSERT_EQ(bm.GetObject(sizeof info, &info), (int)sizeof info);
        EXPECT_EQ(info.bmWidth, w);
        EXPECT_EQ(info.bmHeight, h);
        EXPECT_EQ(info.bmBitsPixel, bpp);
        // Rows are packed tightly: 13 pixels take 26, 39 or 52 bytes at 16, 24 or 32 bits.
        EXPECT_EQ(info.bmWidthBytes, w * bpp / 8);
        // The output buffer is five bytes longer and filled with 0xEE, so a write past the
        // bitmap's bits becomes visible.
        std::vector<uint8_t> in(static_cast<size_t>(w) * h * bpp / 8), out(in.size() + 5, 0xEE);
        for (auto& v : in) v = static_cast<uint8_t>(rng());
        EXPECT_EQ(bm.SetBitmapBits((uint32_t)in.size(), in.data()), in.size());
        EXPECT_EQ(bm.GetBitmapBits((uint32_t)out.size(), out.data()), in.size());
        EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin())) << bpp;
        EXPECT_EQ(out[in.size()], 0xEE);  // nothing written past the bits
        // The same bits survive being selected, drawn around and blitted.
        CDC dc, other;
        dc.CreateCompatibleDC(nullptr);
        other.CreateCompatibleDC(nullptr);
        CBitmap copy;
        copy.CreateCompatibleBitmap(&dc, w, h);
        dc.SelectObject(&bm);
        EXPECT_EQ(dc.CompatibleBitsPerPixel(), bpp);
        // Created again now that bm is selected: the first copy followed the screen depth, this
        // one takes the depth of the selected bitmap.
        ASSERT_EQ(copy.CreateCompatibleBitmap(&dc, w, h), 1);
        other.SelectObject(&copy);
        other.BitBlt(0, 0, w, h, &dc, 0, 0, SRCCOPY);
        std::vector<uint8_t> copied(in.size());
        copy.GetBitmapBits(static_cast<uint32_t>(copied.size()), copied.data());
        // The comparison is by byte, including bits that carry no colour at 16 and 32 bits, so a
        // blit between equal depths must copy them unchanged.
        EXPECT_EQ(copied, in) << bpp;
    }
    CBitmap bad;
    // Refused in turn: a depth of 8 bits, a width of zero, and two colour planes.
    EXPECT_EQ(bad.CreateBitmap(4, 4, 1, 8, nullptr), 0);
    EXPECT_EQ(bad.CreateBitmap(0, 4, 1, 32, nullptr), 0);
    EXPECT_EQ(bad.CreateBitmap(4, 4, 2, 32, nullptr), 0);
}

TEST(GdiBitmaps, PixelEncodingsOfEachDepth)
{
    Canvas c16(2, 1, 16), c24(2, 1, 24), c32(2, 1, 32);
    // SetPixel returns the colour as stored: 200 / 8 = 25 of 31 levels, which expands to 206.
    EXPECT_EQ(c16.dc.SetPixel(0, 0, RGB(200, 200, 200)), RGB(206, 206, 206));
    // The 16-bit value lies low byte first; 1057 = 1 + 32 + 1024 puts the same 25 in all three
    // fields.
    EXPECT_EQ(c16.bm.Bits()[0] | (c16.bm.Bits()[1] << 8), 26425);  // (200 / 8) x 1057
    c24.dc.SetPixel(0, 0, RGB(255, 128, 0));
    // Bytes are stored in the order blue, green, red.
    EXPECT_EQ(c24.bm.Bits()[0], 0);
    EXPECT_EQ(c24.bm.Bits()[1], 128);
    EXPECT_EQ(c24.bm.Bits()[2], 255);
    c32.dc.SetPixel(1, 0, RGB(1, 2, 3));
    // The second pixel of a 32-bit row starts at byte 4, and its fourth byte is written as 0.
    EXPECT_EQ(c32.bm.Bits()[4], 3);
    EXPECT_EQ(c32.bm.Bits()[5], 2);
    EXPECT_EQ(c32.bm.Bits()[6], 1);
    EXPECT_EQ(c32.bm.Bits()[7], 0);
    // 16 bits keep five bits a channel; full and empty channels stay exact.
    for (COLORREF c : {kWhite, kBlack, kRed, kBlue, RGB(8, 16, 255)}) EXPECT_EQ(zel_unpack_555(zel_pack_555(c)), c);
}

TEST(GdiDevice, CompatibleDepthFollowsTheScreenSetting)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // The depth belongs to the whole process, so it is put back at the end for the tests that
    // follow.
    const int saved = ZelGetScreenBitsPerPixel();
    for (int bpp : {16, 24, 32}) {
        ZelSetScreenBitsPerPixel(bpp);
        CBitmap bm;
        ASSERT_EQ(bm.CreateCompatibleBitmap(&dc, 5, 5), 1);
        EXPECT_EQ(bm.BitsPerPixel(), bpp);
        EXPECT_EQ(dc.GetDeviceCaps(BITSPIXEL), bpp);
    }
    ZelSetScreenBitsPerPixel(12);  // ignored
    // An unsupported depth is dropped without an error, so the 32 from the last round of the loop
    // remains.
    EXPECT_EQ(ZelGetScreenBitsPerPixel(), 32);
    ZelSetScreenBitsPerPixel(saved);
}

TEST(GdiDevice, SelectionSaveAndRestore)
{
    Canvas cv;
    CPen red(PS_SOLID, 1, kRed), empty;
    // SelectObject returns the object it replaces, here the stock black pen a new device starts
    // with.
    CPen* stock = cv.dc.SelectObject(&red);
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(stock, ZelStockObject(BLACK_PEN));
    EXPECT_EQ(cv.dc.SelectObject(&empty), nullptr);  // a pen without a pen record is refused
    // The refused selection has left the red pen in place.
    EXPECT_EQ(cv.dc.GetCurrentPen(), &red);
    int level = cv.dc.SaveDC();
    cv.dc.SelectObject(stock);
    cv.dc.SetBkColor(kBlue);
    cv.dc.SetROP2(R2_NOT);
    EXPECT_EQ(cv.dc.RestoreDC(level), 1);
    EXPECT_EQ(cv.dc.GetCurrentPen(), &red);
    EXPECT_EQ(cv.dc.GetBkColor(), kWhite);
    EXPECT_EQ(cv.dc.GetROP2(), R2_COPYPEN);
    // The one saved level has been used up, so there is nothing left to restore.
    EXPECT_EQ(cv.dc.RestoreDC(-1), 0);
    // A bitmap sits in one device at a time.
    CDC other;
    other.CreateCompatibleDC(nullptr);
    // The bitmap is still selected in cv.dc; the second device refuses it and stays without one.
    EXPECT_EQ(other.SelectObject(&cv.bm), nullptr);
    EXPECT_EQ(other.GetCurrentBitmap(), nullptr);
    // Deleting a selected bitmap leaves the device without one (and drawing does nothing).
    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        // Held by pointer so that the bitmap can be destroyed while the device that selected it is
        // still alive.
        auto bm = std::make_unique<CBitmap>();
        bm->CreateBitmap(4, 4, 1, 32, nullptr);
        dc.SelectObject(bm.get());
        bm.reset();
        EXPECT_EQ(dc.GetCurrentBitmap(), nullptr);
        EXPECT_EQ(dc.LineTo(3, 3), 0);
        EXPECT_EQ(dc.GetPixel(0, 0), CLR_INVALID);
    }
}

TEST(GdiDevice, ImageSharesThePixels)
{
    Canvas cv(6, 4, 24);
    QImage img = cv.dc.Image();
    ASSERT_FALSE(img.isNull());
    // The image points at the bitmap's own memory, which is why the pixel set afterwards shows up
    // in it.
    EXPECT_EQ(img.constBits(), cv.bm.Bits());
    cv.dc.SetPixel(2, 1, RGB(10, 20, 30));
    // The mask removes alpha; 10, 20, 30 are 0A, 14 and 1E in hexadecimal.
    EXPECT_EQ(img.pixel(2, 1) & 0xFFFFFF, 0x0A141Eu);
    QImage copy = ZelBitmapToImage(&cv.bm);
    EXPECT_EQ(copy.pixel(2, 1) & 0xFFFFFF, 0x0A141Eu);
    EXPECT_EQ(copy.width(), 6);
}

TEST(GdiText, TextOutDrawsInTextColourAndAlignsToTheReferencePoint)
{
    ASSERT_NE(qobject_cast<QGuiApplication*>(QCoreApplication::instance()), nullptr);
    Canvas cv(60, 30);
    CFont font;
    font.CreateFont(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
    cv.dc.SelectObject(&font);
    cv.dc.SetTextColor(kRed);
    cv.dc.SetBkMode(TRANSPARENT);
    cv.dc.TextOut(5, 4, "HH");
    std::vector<int> box = cv.InkBox();
    EXPECT_GE(box[0], 5);
    EXPECT_GE(box[1], 4);
    EXPECT_GT(cv.Count('r'), 20);
    // Every pixel is either red or white: text is drawn without smoothing, so no mixed shades
    // appear.
    EXPECT_EQ(cv.Count('r'), 60 * 30 - cv.Count('.'));
    CSize ext = cv.dc.GetTextExtent("HH", 2);
    // Ink must fit the measured extent, which ties GetTextExtent to what TextOut draws.
    EXPECT_LE(box[2], 5 + ext.cx);
    EXPECT_LE(box[3], 4 + ext.cy);
    // Bottom alignment puts the text above the reference point; opaque fills the cell.
    Canvas bottom(60, 30);
    bottom.dc.SelectObject(&font);
    bottom.dc.SetTextAlign(TA_BOTTOM | TA_LEFT);
    bottom.dc.SetBkColor(kBlue);
    bottom.dc.TextOut(5, 25, "HH");
    box = bottom.InkBox();
    // The cell ends above the reference row 25, so the lowest ink may be on row 24.
    EXPECT_LE(box[3], 24);
    // Opaque mode fills the cell with the background colour, and the glyphs are drawn in the
    // default black.
    EXPECT_GT(bottom.Count('b'), 20);
    EXPECT_GT(bottom.Count('#'), 20);
}

TEST(GdiBitmaps, SavedPicturesAreReadByImageMagick)
{
    Canvas cv(9, 5, 16);
    cv.dc.SetPixel(2, 3, kRed);
    for (const char* fmt : {"BMP", "PNG", "JPEG"}) {
        std::string path = zel_test::temp_path(std::string("save.") + fmt);
        ASSERT_EQ(ZelSaveBitmapImage(&cv.bm, path.c_str(), fmt, 100), 1) << fmt;
        // An independent program reads the file, so an error shared by Qt's writer and reader
        // would not go unnoticed.
        std::string got = run_command("identify -format '%m %w %h' '" + path + "'");
        // ImageMagick reports this kind of BMP file as BMP3.
        std::string want = std::string(fmt == std::string("BMP") ? "BMP3" : fmt) + " 9 5";
        EXPECT_EQ(got, want);
        // JPEG is lossy, so exact colours are compared for the other two formats alone.
        if (std::string(fmt) != "JPEG") {
            QImage back(QString::fromStdString(path));
            EXPECT_EQ(back.pixel(2, 3) & 0xFFFFFF, 0xFF0000u);
            EXPECT_EQ(back.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
        }
        std::remove(path.c_str());
    }
    // Both an unwritable path and a bitmap without pixels must return 0.
    EXPECT_EQ(ZelSaveBitmapImage(&cv.bm, "/nonexistent-dir/x.png", "PNG"), 0);
    CBitmap empty;
    EXPECT_EQ(ZelSaveBitmapImage(&empty, "/tmp/never.png", "PNG"), 0);
}

// The variable is read once per process, so each depth needs a fresh one. The test forks, starts
// its own executable again with a filter for this test, and sets ZEL_DEPTH_CHILD to make the new
// process take the short branch.
TEST(GdiDevice, ScreenDepthFromTheEnvironment)
{
    if (const char* want = std::getenv("ZEL_DEPTH_CHILD")) {
        // The exit status carries the verdict to the parent: 0 for a match, 3 for a mismatch.
        std::exit(ZelGetScreenBitsPerPixel() == std::atoi(want) ? 0 : 3);
    }
    for (const char* depth : {"16", "24"}) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            setenv("ZEL_DEPTH_CHILD", depth, 1);
            setenv("ZEL_SCREEN_DEPTH", depth, 1);
            execl("/proc/self/exe", "child", "--gtest_filter=GdiDevice.ScreenDepthFromTheEnvironment", nullptr);
            // Reached when execl fails. _exit ends the forked copy without running the parent's
            // exit handlers or the remaining tests.
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << depth;
    }
}

TEST(GdiLines, FarAwayEndPointsAreClippedQuickly)
{
    // A line from far outside to far outside crosses the bitmap on the same pixels as the
    // part of it that a short line through the same points draws.
    Canvas far(40, 30), near(40, 30);
    // The horizontal distance is 4,000,000,000, more than a 32-bit int holds, and walking it pixel
    // by pixel would take far too long.
    far.dc.MoveTo(-2000000000, 15);
    far.dc.LineTo(2000000000, 15);
    EXPECT_EQ(far.Row(15), std::string(40, '#'));
    far.dc.MoveTo(-1000000, -1000000 + 10);
    far.dc.LineTo(1000000, 1000000 + 10);
    // Both diagonals follow y = x + 10, so they must cross the canvas on the same pixels.
    near.dc.MoveTo(-100, -90);
    near.dc.LineTo(100, 110);
    for (int y = 0; y < 30; ++y)
        if (y != 15) {
            EXPECT_EQ(far.Row(y), near.Row(y)) << y;
        }
    // A dotted line keeps its pattern phase across the part outside the bitmap.
    Canvas dots(30, 3), ref(60, 3);
    CPen dot(PS_DOT, 1, kBlack);
    dots.dc.SelectObject(&dot);
    ref.dc.SelectObject(&dot);
    dots.dc.SetBkMode(TRANSPARENT);
    ref.dc.SetBkMode(TRANSPARENT);
    // Starts 31 pixels left of the canvas, so column 0 must show step 31 of the pattern, the same
    // as column 31 of the reference line.
    dots.dc.MoveTo(-31, 1);
    dots.dc.LineTo(29, 1);
    ref.dc.MoveTo(0, 1);
    ref.dc.LineTo(60, 1);
    // The line stops before column 29, which accounts for the white pixel added at the end.
    EXPECT_EQ(dots.Row(1), ref.Row(1).substr(31, 29) + ".");
}

TEST(GdiPolygons, VastPolygonsFillQuicklyAndStillCoverTheBitmap)
{
    Canvas cv;
    CBrush red(kRed);
    cv.dc.SelectObject(&red);
    cv.dc.SelectStockObject(NULL_PEN);
    // Near y = 0 the triangle is about 1,000,000,000 wide, so it covers the whole canvas; products
    // of such extents do not fit in 32 bits.
    const POINT tri[3] = {{-1000000000, -1000000000}, {1000000000, -1000000000}, {0, 1000000000}};
    cv.dc.Polygon(tri, 3);
    EXPECT_EQ(cv.Count('r'), 16 * 12);
}

TEST(GdiDevice, BitmapMadeAnewWhileSelectedStaysSelected)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bm;
    bm.CreateBitmap(4, 4, 1, 32, nullptr);
    dc.SelectObject(&bm);
    // Size and depth both change while the device holds the bitmap, so the device must pick up the
    // new storage.
    ASSERT_EQ(bm.CreateBitmap(30, 20, 1, 16, nullptr), 1);
    EXPECT_EQ(dc.GetCurrentBitmap(), &bm);
    EXPECT_EQ(dc.GetDeviceCaps(BITSPIXEL), 16);
    dc.PatBlt(0, 0, 30, 20, WHITENESS);
    // The last pixel of the new size lies far outside the old 4 x 4 bitmap.
    EXPECT_EQ(dc.GetPixel(29, 19), kWhite);
    EXPECT_EQ(bm.DeleteObject(), 1);
    // Deleting the bitmap also takes it out of the device, unlike making it anew.
    EXPECT_EQ(dc.GetCurrentBitmap(), nullptr);
}
