/*
 * Checks symbol drawing, scaling, profile storage and the drawing helpers, mostly by painting and
 * reading pixels back. A shape whose ink box or colour count matters gets a fresh canvas, so the
 * numbers belong to that drawing alone. Expected positions follow from integer halving and from
 * lines leaving out their end pixel. The profile tests run in a fixture that directs reads and
 * writes to a temporary file.
 */
#include "zelwincommon/symbols.h"

#include <gtest/gtest.h>

#include "test_files.h"

#include "platform/qt_test_environment.h"
#include "platform/test_canvas.h"

#include <QApplication>
#include <QWidget>

#include <unistd.h>
#include <cstdio>
#include <string>

#include "zelwincommon/profile.h"

namespace {

// A constant at namespace scope, so the call runs during static initialisation, ahead of the test
// bodies.
const testing::Environment* const kQt = internal::add_qt_test_environment(true);

const COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

// InkBox, used throughout the tests, lists left, top, right and bottom, with the last two
// included: a single pixel at (30, 40) gives {30, 40, 30, 40}.
struct Canvas : internal::TestCanvas {
    explicit Canvas(int w = 200, int h = 200) : TestCanvas(w, h, 24) {}
    COLORREF At(int x, int y) const { return Colour(x, y); }
    int Count(COLORREF c) const { return CountColour(c); }
};

}  // namespace

TEST(PlotSymbol, OpenTriangleDownRunsThroughItsThreeCorners)
{
    Canvas cv;
    CPen red(PS_SOLID, 1, kRed);
    CBrush blue(kBlue);
    pw_plot_symbol(100, 100, 10, 10, 5, &red, &blue, &cv.dc);
    // r = 5, a = 4, b = 2: (96, 98) -> (104, 98) -> (100, 105) -> (96, 98).
    EXPECT_EQ(cv.InkBox(), (std::vector<int>{96, 98, 104, 105}));
    // Both ends of the top edge are inked, because the following line starts at (104, 98).
    for (int x = 96; x <= 104; ++x) EXPECT_EQ(cv.At(x, 98), kRed) << x;
    EXPECT_EQ(cv.At(100, 105), kRed);
    EXPECT_EQ(cv.At(100, 101), kWhite);  // open
    // The blue brush is passed in only to show that an open shape ignores it.
    EXPECT_EQ(cv.Count(kBlue), 0);
}

TEST(PlotSymbol, PlusAndCrossUseIntegerHalves)
{
    Canvas plus;
    CPen red(PS_SOLID, 1, kRed);
    pw_plot_symbol(CPoint(100, 50), 7, 7, 8, &red, nullptr, &plus.dc);
    EXPECT_EQ(plus.InkBox(), (std::vector<int>{97, 47, 102, 52}));  // 7 / 2 = 3; end points left out
    EXPECT_EQ(plus.Count(kRed), 6 + 6 - 1);                         // the two lines share the centre
    Canvas cross;
    pw_plot_symbol(Cp_int2(50, 50), 8, 8, 9, &red, nullptr, &cross.dc);
    // Half of 8 is 4, so the lines run from (46, 46) to (54, 54) and from (46, 54) to (54, 46).
    // The starting corners are inked and the end points are not.
    EXPECT_EQ(cross.At(46, 46), kRed);
    EXPECT_EQ(cross.At(54, 54), kWhite);
    EXPECT_EQ(cross.At(46, 54), kRed);
    EXPECT_EQ(cross.At(54, 46), kWhite);
}

TEST(PlotSymbol, FilledShapesUseTheirBrushes)
{
    CPen red(PS_SOLID, 1, kRed);
    CBrush blue(kBlue);
    Canvas square;  // the monitor's hull vertex: a filled 16 x 16 square, no outline
    pw_plot_symbol(50, 60, 16, 16, 2, &red, &blue, &square.dc);
    // 50 - 8 = 42 is the first column and 50 + 8 = 58 is left out, so 57 is the last; rows run
    // from 52 to 67 in the same way.
    EXPECT_EQ(square.InkBox(), (std::vector<int>{42, 52, 57, 67}));
    EXPECT_EQ(square.Count(kBlue), 16 * 16);
    Canvas down;  // shape 4 fills with the pen's colour, not the brush
    pw_plot_symbol(50, 50, 20, 20, 4, &red, &blue, &down.dc);
    EXPECT_EQ(down.Count(kBlue), 0);
    // The corners are (42, 45), (58, 45) and (50, 60), an area of 120. The low limit leaves room
    // for how the edge pixels are counted.
    EXPECT_GT(down.Count(kRed), 50);
    EXPECT_EQ(down.At(50, 55), kRed);
    Canvas up;
    pw_plot_symbol(50, 50, 20, 20, 6, &red, &blue, &up.dc);
    EXPECT_GT(up.Count(kBlue), 50);
    // The tip is at (50, 40) and the base on row 55, so this point lies inside.
    EXPECT_EQ(up.At(50, 45), kBlue);
    Canvas disc;
    pw_plot_symbol(50, 50, 20, 20, 0, &red, &blue, &disc.dc);
    // One point on either side of row 50 shows that both chords are filled. Row 50 itself carries
    // their straight edges in the pen's colour.
    EXPECT_EQ(disc.At(50, 45), kBlue);
    EXPECT_EQ(disc.At(50, 55), kBlue);
    EXPECT_EQ(disc.At(40, 50), kRed);  // outline at the left extreme
    std::vector<int> box = disc.InkBox();
    EXPECT_EQ(box[0], 40);
    // The bounding box of the ellipse ends at 60, which is left out.
    EXPECT_EQ(box[2], 59);
    Canvas ring;
    pw_plot_symbol(50, 50, 20, 20, 1, &red, &blue, &ring.dc);
    EXPECT_EQ(ring.Count(kBlue), 0);
    // A white centre shows that the ring is made of arcs; chords would draw their straight edges
    // through it.
    EXPECT_EQ(ring.At(50, 50), kWhite);
    EXPECT_EQ(ring.At(40, 50), kRed);
}

TEST(PlotSymbol, PixelShapeAndUnknownShapeRestoreThePen)
{
    Canvas cv;
    CPen red(PS_SOLID, 1, kRed);
    CBrush blue(kBlue);
    CPen* before = cv.dc.GetCurrentPen();
    CBrush* brush_before = cv.dc.GetCurrentBrush();
    // The range takes in the unknown shape 11. Centres run from 20 to 185 in steps of 15, so
    // symbols 10 wide do not touch and stay on the canvas.
    for (int shape = 0; shape <= 11; ++shape) {
        pw_plot_symbol(20 + 15 * shape, 100, 10, 10, shape, &red, &blue, &cv.dc);
        EXPECT_EQ(cv.dc.GetCurrentPen(), before) << shape;
        EXPECT_EQ(cv.dc.GetCurrentBrush(), brush_before) << shape;
    }
    Canvas px;
    pw_plot_symbol(30, 40, 10, 10, 10, &red, &blue, &px.dc);
    // Shape 10 ignores width and height and sets just the centre pixel.
    EXPECT_EQ(px.InkBox(), (std::vector<int>{30, 40, 30, 40}));
    Canvas none;
    pw_plot_symbol(30, 40, 10, 10, 11, &red, &blue, &none.dc);
    EXPECT_EQ(none.Count(kWhite), 200 * 200);
}

TEST(PlotSymbol, PointSymbolDrawsWithItsOwnPenAndBrush)
{
    Canvas cv;
    Cpp_pnt_symbol sym;
    sym.func_init_pnt(kBlue, 4, 1, 2);
    Cp_int2 loc(10, 20);
    sym.plot(&loc, &cv.dc);
    // Half of 4 is 2, so the square covers columns 8 to 11 and rows 18 to 21, 16 pixels in all.
    EXPECT_EQ(cv.InkBox(), (std::vector<int>{8, 18, 11, 21}));
    EXPECT_EQ(cv.Count(kBlue), 16);
    Cpp_pnt_symbol copy = sym;  // a copy makes its own pen and brush
    // Deleting the source's objects first proves that the copy does not lean on them; the last
    // check confirms that the source's pen is really gone.
    sym.func_delete_pnt();
    uint32_t colour = 0;
    EXPECT_EQ(pw_get_pen_color(&copy.m_pen, &colour), 1);
    EXPECT_EQ(colour, kBlue);
    EXPECT_EQ(pw_get_pen_color(&sym.m_pen, &colour), 0);
}

TEST(Symbols, ScalingRoundsHalfUp)
{
    Cpp_pnt_symbol a, b;
    a.func_init_pnt(kRed, 5, 1, 3);
    b.func_scale_pnt(&a, 1.5);
    // 5 * 1.5 = 7.5 becomes 8, and the thickness 1 * 1.5 = 1.5 becomes 2.
    EXPECT_EQ(b.m_size, 8);
    EXPECT_EQ(b.m_thick, 2);
    EXPECT_EQ(b.m_symbol, 3);
    EXPECT_EQ(b.m_color, kRed);
    LOGPEN lp;
    ASSERT_EQ(b.m_pen.GetLogPen(&lp), 1);
    // The pen must be rebuilt with the scaled thickness, not just the field changed.
    EXPECT_EQ(lp.lopnWidth.x, 2);
    Cpp_lin_symbol l, m;
    l.func_init_lin(kBlue, 3, PS_DOT);
    m.func_scale_lin(&l, 0.5);
    // 3 * 0.5 = 1.5 becomes 2, which is too wide for a dotted pen.
    EXPECT_EQ(m.m_thick, 2);
    ASSERT_EQ(m.m_pen.GetLogPen(&lp), 1);
    EXPECT_EQ(lp.lopnStyle, (uint32_t)PS_SOLID);  // a wide dotted pen is solid
    // 3 * 0.3 = 0.9 becomes 1, and at that width the pen keeps its dots.
    m.func_scale_lin(&l, 0.3);
    ASSERT_EQ(m.m_pen.GetLogPen(&lp), 1);
    EXPECT_EQ(lp.lopnStyle, (uint32_t)PS_DOT);
}

class SymbolProfile : public testing::Test {
protected:
    void SetUp() override
    {
        path_ = zel_test::temp_path("profile.ini");
        // A file left behind by an earlier run would otherwise supply values to this test.
        std::remove(path_.c_str());
        setenv("ZEL_PROFILE_FILE", path_.c_str(), 1);
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so the setting must not reach the tests
        // that follow.
        unsetenv("ZEL_PROFILE_FILE");
        std::remove(path_.c_str());
    }
    std::string path_;
};

TEST_F(SymbolProfile, EmptySectionKeepsEveryValue)
{
    Cpp_pnt_symbol p;
    // All the values differ from each other, so a mix-up between fields would show.
    p.func_init_pnt(RGB(1, 2, 3), 9, 2, 7);
    p.func_load_profile("Nothing Here");
    EXPECT_EQ(p.m_color, RGB(1, 2, 3));
    EXPECT_EQ(p.m_size, 9);
    EXPECT_EQ(p.m_thick, 2);
    EXPECT_EQ(p.m_symbol, 7);
    Cpp_lin_symbol l;
    l.func_init_lin(RGB(4, 5, 6), 3, PS_DASH);
    l.func_load_profile("Nothing Here");
    EXPECT_EQ(l.m_color, RGB(4, 5, 6));
    EXPECT_EQ(l.m_type, PS_DASH);
}

TEST_F(SymbolProfile, SaveAndLoadRoundTripWithColourBytesModulo256)
{
    Cpp_pnt_symbol p, q;
    p.func_init_pnt(RGB(10, 20, 30), 6, 2, 4);
    p.func_save_profile("Node Symbol");
    // q was never given these values, so they can only come from the profile.
    q.func_load_profile("Node Symbol");
    EXPECT_EQ(q.m_color, RGB(10, 20, 30));
    EXPECT_EQ(q.m_size, 6);
    EXPECT_EQ(q.m_thick, 2);
    EXPECT_EQ(q.m_symbol, 4);
    uint32_t colour;
    // Loading has to rebuild the pen as well as set the fields.
    ASSERT_EQ(pw_get_pen_color(&q.m_pen, &colour), 1);
    EXPECT_EQ(colour, RGB(10, 20, 30));
    ZelWriteProfileInt("Node Symbol", "Point Red", 300);
    ZelWriteProfileInt("Node Symbol", "Point Blue", -1);
    q.func_load_profile("Node Symbol");
    // Each channel keeps its low eight bits: 300 - 256 = 44 and -1 becomes 255. Green was not
    // rewritten and stays 20.
    EXPECT_EQ(q.m_color, RGB(44, 20, 255));
    Cpp_lin_symbol l, m;
    l.func_init_lin(RGB(7, 8, 9), 1, PS_DASHDOT);
    l.func_save_profile("Edge");
    m.func_load_profile("Edge");
    EXPECT_EQ(m.m_color, RGB(7, 8, 9));
    EXPECT_EQ(m.m_thick, 1);
    EXPECT_EQ(m.m_type, PS_DASHDOT);
    // The profile is an INI file others can read.
    FILE* fp = std::fopen(path_.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    char buf[4096] = {0};
    size_t n = std::fread(buf, 1, sizeof buf - 1, fp);
    std::fclose(fp);
    std::string text(buf, n);
    EXPECT_NE(text.find("[Edge]"), std::string::npos) << text;
    // The space in the key is stored as %20, and PS_DASHDOT has the value 3.
    EXPECT_NE(text.find("Line%20Type=3"), std::string::npos) << text;
}

TEST(DrawingHelpers, RectangleOutlinesAndPenColour)
{
    Canvas cv(30, 30);
    CPen red(PS_SOLID, 1, kRed);
    cv.dc.SelectObject(&red);
    CRect r(5, 6, 15, 12);
    pw_plot_rectangle(&r, &cv.dc);
    EXPECT_EQ(cv.InkBox(), (std::vector<int>{5, 6, 15, 12}));  // through the corners themselves
    // Each side leaves out its end pixel, which the next side draws, so the corners count once: 10
    // + 6 + 10 + 6 = 32.
    EXPECT_EQ(cv.Count(kRed), 2 * 10 + 2 * 6);
    EXPECT_EQ(cv.dc.GetCurrentPosition(), CPoint(5, 6));
    Canvas cv2(30, 30);
    cv2.dc.SelectObject(&red);
    // The corners come in reverse order, which gives the same box but ends the drawing at (15,
    // 12), the first argument.
    CPoint a(15, 12), b(5, 6);
    pw_plot_rectangle2(&a, &b, &cv2.dc);
    EXPECT_EQ(cv2.InkBox(), (std::vector<int>{5, 6, 15, 12}));
    EXPECT_EQ(cv2.dc.GetCurrentPosition(), CPoint(15, 12));
    uint32_t colour = 1;
    CPen empty;
    EXPECT_EQ(pw_get_pen_color(&empty, &colour), 0);
    EXPECT_EQ(pw_get_pen_color(nullptr, &colour), 0);
}

TEST(DrawingHelpers, BitmapFillsAndSize)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap a, b;
    a.CreateBitmap(7, 5, 1, 16, nullptr);
    b.CreateBitmap(3, 3, 1, 32, nullptr);
    dc.SelectObject(&b);
    pw_white_out_bitmap(&dc, &a);  // not selected: selected for the fill only
    EXPECT_EQ(dc.GetCurrentBitmap(), &b);
    EXPECT_EQ(a.GetPixelColor(6, 4), kWhite);
    // The fill must not land in the bitmap that was selected before the call.
    EXPECT_EQ(b.GetPixelColor(0, 0), RGB(0, 0, 0));
    // b is the current bitmap here, so this takes the path without a swap.
    pw_white_out_bitmap(&dc, &b);
    pw_black_out_bitmap(&dc, &a);
    EXPECT_EQ(a.GetPixelColor(3, 3), RGB(0, 0, 0));
    EXPECT_EQ(b.GetPixelColor(2, 2), kWhite);
    int w = -1, h = -1;
    EXPECT_EQ(pw_get_bitmap_size(&a, &w, &h), 1);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 5);
    CBitmap none;
    EXPECT_EQ(pw_get_bitmap_size(&none, &w, &h), 0);
    // The failed query overwrites the 7 from the previous call with 0.
    EXPECT_EQ(w, 0);
}

TEST(DrawingHelpers, PointInRectIncludesBothBorders)
{
    CRect r(10, 20, 30, 40);
    struct Case {
        // The first three cases are two opposite corners and the middle; the other four lie one
        // pixel outside the left, right, top and bottom.
        int x, y, in;
    } cases[] = {{10, 20, 1}, {30, 40, 1}, {20, 30, 1}, {9, 30, 0}, {31, 30, 0}, {20, 19, 0}, {20, 41, 0}};
    for (const Case& c : cases) {
        CPoint p(c.x, c.y);
        Cp_int2 loc(c.x, c.y);
        EXPECT_EQ(pw_cpoint_in_rect(&r, &p), c.in);
        EXPECT_EQ(pw_loc_in_rect(&r, &loc), c.in);
        EXPECT_EQ(pw_point_in_rect(&r, POINT{c.x, c.y}), c.in);
    }
}

TEST(DrawingHelpers, WindowFillsPaintTheClientSurface)
{
    QWidget widget;
    widget.resize(40, 30);
    CWnd wnd(&widget);
    pw_single_color_window(&wnd, RGB(10, 200, 30));
    const CBitmap& s = wnd.Surface();
    ASSERT_EQ(s.Width(), 40);
    EXPECT_EQ(s.GetPixelColor(0, 0), RGB(0, 0, 0));  // the rectangle's outline in the black pen
    EXPECT_EQ(s.GetPixelColor(20, 15), RGB(10, 200, 30));
    white_out_window(&wnd);
    EXPECT_EQ(s.GetPixelColor(20, 15), kWhite);
    QImage shot = widget.grab().toImage();
    // The mask drops the alpha byte, so only red, green and blue are compared.
    EXPECT_EQ(shot.pixel(20, 15) & 0xFFFFFF, 0xFFFFFFu);
    CWnd nowhere;
    white_out_window(&nowhere);  // no widget: nothing to do, no crash
    EXPECT_FALSE(nowhere.Surface().GetSafeHandle());
}
