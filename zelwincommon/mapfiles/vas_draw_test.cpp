// Drawing annotations into a bitmap: outline, line figures, labels and leaders, culling, layers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/qt_test_environment.h"
#include "platform/test_canvas.h"
#include "test_files.h"
#include "vas_test_files.h"
#include "zelcommon/layer_definitions.h"
#include "zelcommon/project_files.h"
#include "zelcommon/strings_matrix.h"
#include "zelwincommon/vector_annotations.h"

namespace {

// Registered while statics are set up, before the tests run, so that Qt is ready when the first
// canvas is made.
const testing::Environment* const kQt = internal::add_qt_test_environment(false);

using Layer = _orvane_vector_II_layer_symbol_;
using Layers = _orvane_vector_II_layer_symbols_;

const COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

// Vector y grows upward, image rows downward: image = (x, 100 - y). The geometry shows image
// locations (0, 0) ... (200, 100) on a 200 x 100 bitmap, one pixel each.
struct Scene {
    zel_test::TempDir dir{"vasdraw"};
    internal::TestCanvas canvas{200, 100, 24};
    Cpp_image_bm_geometry geometry;
    CFont font;
    zel_test::VasFiles files;
    std::vector<Layer> layers;
    std::string vec, dat, vld, aff;

    Scene()
    {
        files.width = 15, files.height = 8;  // an outline of 150 x 80
        geometry.bitmap_size = Cp_int2(200, 100);
        const Cp_int2 a(0, 0), b(200, 100);
        geometry.pp_get_scale(&a, &b);
        LOGFONT log{};
        std::strcpy(log.lfFaceName, "DejaVu Sans");
        font.CreateFontIndirect(&log);
        double** m = dmatrix(0, 2, 0, 3);
        const double rows[2][3] = {{1, 0, 0}, {0, -1, 100}};
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) m[r][c] = rows[r][c];
        aff = dir.file("a.aff");
        // pw_plot_vas_entities takes the matrix from a file, so it goes to disk here and the
        // memory can be freed at once.
        pp_write_affin_params(aff.c_str(), 1, m);
        free_dmatrix(m, 0, 2, 0, 3);
    }
    // The defaults are set before the colour and visibility, which replace them. The returned
    // reference points into layers and is no longer valid once a later call makes the vector grow.
    Layer& layer(int number, COLORREF colour, int visible = 1)
    {
        Layer l{};
        l.layer = number;
        zel_vas_set_default_layer(&l);
        l.red = GetRValue(colour), l.green = GetGValue(colour), l.blue = GetBValue(colour);
        l.visible = visible;
        layers.push_back(l);
        return layers.back();
    }
    zel_test::VasEntity& line(int layer, std::vector<std::pair<float, float>> points)
    {
        zel_test::VasEntity e;
        e.layer = static_cast<int16_t>(layer);
        e.points = std::move(points);
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (auto [x, y] : e.points)
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        e.box[0] = static_cast<int16_t>(x0), e.box[1] = static_cast<int16_t>(y0);
        // The casts cut fractions, so one is added on the high side to keep the points inside. For
        // (10, 90) to (60, 90) the box is 10, 90, 61, 91.
        e.box[2] = static_cast<int16_t>(x1 + 1), e.box[3] = static_cast<int16_t>(y1 + 1);
        files.entities.push_back(e);
        return files.entities.back();
    }
    zel_test::VasEntity& label(int layer, std::vector<std::pair<float, float>> points, const std::string& text)
    {
        zel_test::VasEntity& e = line(layer, std::move(points));
        e.type = ZEL_VAS_TEXT;
        e.text = text;
        // Text reaches beyond its points, so the box is set to the whole outline instead; a box
        // from the points alone could get a visible label culled.
        e.box[0] = 0, e.box[1] = 0, e.box[2] = 150, e.box[3] = 80;
        return e;
    }
    int draw(bool with_layers = true)
    {
        vec = dir.write("a.vec", files.vector_file());
        dat = dir.write("a.dat", files.data_file());
        vld = dir.file("a.vld");
        // Without layers the path in vld names a file that does not exist, which is the failed
        // read the drawing must put up with.
        if (with_layers) {
            Layers list{static_cast<int32_t>(layers.size()), layers.data()};
            EXPECT_EQ(pp_write_vas_layers(vld.c_str(), &list), 1);
        }
        return pw_plot_vas_entities(vec.c_str(), dat.c_str(), vld.c_str(), aff.c_str(), &canvas.dc, &font, &geometry,
                                    nullptr);
    }
    int count(COLORREF c) const { return canvas.CountColour(c); }
    COLORREF at(int x, int y) const { return canvas.Colour(x, y); }
    // Mean row of the ink of one colour in columns [x0, x1).
    double mean_row(COLORREF c, int x0, int x1) const
    {
        double sum = 0;
        int n = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = x0; x < x1; ++x)
                if (at(x, y) == c) sum += y, ++n;
        // -1 stands for no ink, as 0 is a real row.
        return n ? sum / n : -1;
    }
};

}  // namespace

TEST(VasDraw, OutlineAndPolylineThroughTheAffineAndTheGeometry)
{
    Scene s;
    s.layer(3, kRed);
    s.line(3, {{10, 90}, {60, 90}, {60, 40}});
    ASSERT_EQ(s.draw(), 1);
    // The outline: (0, 0) ... (150, 80) in vector units, image rows 100 - y.
    EXPECT_EQ(s.at(75, 100 - 80), RGB(0, 0, 0));
    EXPECT_EQ(s.at(150, 50), RGB(0, 0, 0));
    EXPECT_EQ(s.at(75, 99), kWhite);  // y = 0 lies on row 100, below the bitmap
    // The polyline: image (10, 10) -> (60, 10) -> (60, 60).
    for (int x = 10; x < 60; ++x) EXPECT_EQ(s.at(x, 10), kRed) << x;
    // Polyline leaves its last point unpainted, so (60, 60) is not asked for. The corner (60, 10)
    // belongs to this loop.
    for (int y = 10; y < 60; ++y) EXPECT_EQ(s.at(60, y), kRed) << y;
    EXPECT_EQ(s.at(30, 30), kWhite);
}

TEST(VasDraw, LayersDecideWhatIsDrawn)
{
    struct Case {
        const char* name;
        bool with_layers;
        int visible;
        int unit_layer;
        bool drawn;
    };
    const Case cases[] = {
        {"visible layer", true, 1, 3, true},
        {"invisible layer", true, 0, 3, false},
        {"layer not listed", true, 1, 4, false},
        {"negative layer never draws", true, 1, -1, false},
        {"no layer file: only the outline", false, 1, 3, false},
    };
    // A fresh scene per case, as colours are counted over the whole canvas and ink of an earlier
    // case would count too.
    for (const Case& c : cases) {
        Scene s;
        s.layer(3, kRed, c.visible);
        // Layer -1 is listed here as visible and has a pen, so the search would find it; the test
        // for negative numbers is what keeps the unit from being drawn.
        if (c.unit_layer == -1) s.layer(-1, kBlue, 1);  // a number that invisible layers are listed as
        s.line(c.unit_layer, {{10, 90}, {60, 90}});
        EXPECT_EQ(s.draw(c.with_layers), 1) << c.name;
        EXPECT_EQ(s.count(kRed) + s.count(kBlue) > 0, c.drawn) << c.name;
        EXPECT_GT(s.count(RGB(0, 0, 0)), 0) << c.name;  // the outline always
    }
}

TEST(VasDraw, OnlyTheFirstHundredLayersGetPens)
{
    Scene s;
    // Numbers 1 to 100 fill the hundred places; 101 is cut off although the file lists it as
    // visible.
    for (int k = 1; k <= 101; ++k) s.layer(k, kRed);
    s.line(100, {{10, 90}, {60, 90}});
    s.line(101, {{10, 50}, {60, 50}});
    ASSERT_EQ(s.draw(), 1);
    EXPECT_EQ(s.at(30, 10), kRed);
    EXPECT_EQ(s.at(30, 50), kWhite);
}

TEST(VasDraw, LabelsRiseWithTheirBaselineAndLeadersNeedSixPoints)
{
    const std::string text = "WWWWWW";
    // A baseline along +x, and one rising at 45 degrees.
    Scene flat;
    flat.layer(2, kBlue);
    // Point 0 is a cell of 8 by 12, and the baseline runs level from image (20, 60) to (40, 60).
    // The left and right parts of level text have about the same mean row.
    flat.label(2, {{8, 12}, {0, 0}, {20, 40}, {40, 40}}, text);
    ASSERT_EQ(flat.draw(), 1);
    ASSERT_GT(flat.count(kBlue), 20);
    EXPECT_NEAR(flat.mean_row(kBlue, 0, 60), flat.mean_row(kBlue, 60, 200), 2.0);
    Scene rising;
    rising.layer(2, kBlue);
    // The baseline now goes from image (20, 80) to (40, 60), so the text climbs one row per
    // column.
    rising.label(2, {{8, 12}, {0, 0}, {20, 20}, {40, 40}}, text);
    ASSERT_EQ(rising.draw(), 1);
    ASSERT_GT(rising.count(kBlue), 20);
    // The text goes up to the right on the bitmap: its right part lies on higher rows.
    EXPECT_LT(rising.mean_row(kBlue, 40, 200) + 10, rising.mean_row(kBlue, 0, 40));

    // A leader from point 4 on only with more than 5 points: (150, 90) ... (190, 90) in image.
    for (const int points : {5, 6}) {
        Scene s;
        s.layer(2, kBlue);
        // Point 4 is image (150, 90) and point 5 will be (190, 90); the pixel at column 170 lies
        // between them, far to the right of the one letter that starts at column 20.
        std::vector<std::pair<float, float>> p = {{8, 12}, {0, 0}, {20, 40}, {40, 40}, {150, 10}};
        if (points == 6) p.emplace_back(190, 10);
        s.label(2, p, "A");
        ASSERT_EQ(s.draw(), 1);
        EXPECT_EQ(s.at(170, 90), points == 6 ? kBlue : kWhite) << points;
    }
}

TEST(VasDraw, LabelsTooSmallOrShortDrawNothing)
{
    Scene s;
    CPen pen(PS_SOLID, 1, kBlue);
    double** m = dmatrix(0, 2, 0, 3);
    m[0][0] = 1, m[0][1] = 0, m[0][2] = 0, m[1][0] = 0, m[1][1] = -1, m[1][2] = 100;
    _orvane_VECTOR_II_POINT_ points[4] = {{8, 12}, {0, 0}, {20, 70}, {40, 70}};
    char text[] = "AB";
    _orvane_VECTOR_II_DATA_ data{0, 4, 2, points, text};
    _orvane_VECTOR_II_UNIT_ unit{};
    unit.type = ZEL_VAS_TEXT;
    // A cell 0.6 pixels wide: the geometry shows 1 bitmap pixel for 10 image pixels.
    Cpp_image_bm_geometry coarse = s.geometry;
    // The width is 8 * 0.075 = 0.6 and is cut to 0, while the height, 12 * 0.1 = 1.2, would pass:
    // the width alone makes the result 2.
    coarse.scale = Cp_dbl2(0.1 / 8 * 6, 0.1);
    EXPECT_EQ(pw_plot_vas_entity_ank(&unit, &data, m, &s.canvas.dc, &coarse, &pen, &s.font), 2);
    data.point_count = 3;
    EXPECT_EQ(pw_plot_vas_entity_ank(&unit, &data, m, &s.canvas.dc, &s.geometry, &pen, &s.font), 2);
    // Checked before the first real drawing on this canvas, which puts blue on it.
    EXPECT_EQ(s.count(kBlue), 0);
    // Zooming in makes texts larger: the cell is the image size times the geometry's scale.
    data.point_count = 4;
    ASSERT_EQ(pw_plot_vas_entity_ank(&unit, &data, m, &s.canvas.dc, &s.geometry, &pen, &s.font), 1);
    const std::vector<int> small = s.canvas.InkBox();
    // A canvas of its own, so that the ink box is not widened by the smaller label.
    internal::TestCanvas big(200, 100, 24);
    Cpp_image_bm_geometry zoomed = s.geometry;
    zoomed.scale = Cp_dbl2(2, 2);
    ASSERT_EQ(pw_plot_vas_entity_ank(&unit, &data, m, &big.dc, &zoomed, &pen, &s.font), 1);
    const std::vector<int> large = big.InkBox();
    // Twice the scale doubles the cell to 16 by 24; a span more than one and a half times as long
    // is enough to pass.
    EXPECT_GT(large[3] - large[1], 3 * (small[3] - small[1]) / 2);
    free_dmatrix(m, 0, 2, 0, 3);
}

TEST(VasDraw, CulledUnitsAreNotRead)
{
    // A unit whose data lies outside the data file: 40 when it is in view, 1 (its data unread)
    // when its box lies wholly left of the shown part.
    Scene s;
    s.layer(3, kRed);
    s.line(3, {{10, 90}, {60, 90}});
    s.vec = s.dir.write("a.vec", s.files.vector_file());
    s.dat = s.dir.write("a.dat", std::string(8, '\0'));
    FILE* v = std::fopen(s.vec.c_str(), "rb");
    FILE* d = std::fopen(s.dat.c_str(), "rb");
    double** m = dmatrix(0, 2, 0, 3);
    m[0][0] = 1, m[0][1] = 0, m[0][2] = 0, m[1][0] = 0, m[1][1] = -1, m[1][2] = 100;
    int numbers[1] = {3};
    CPen pens[1];
    pens[0].CreatePen(PS_SOLID, 1, kRed);
    // The unit is in view and its layer has a pen, so the call gets as far as the data file and
    // fails there.
    EXPECT_EQ(pw_read_plot_vas_entity(v, d, 0, m, &s.canvas.dc, &s.geometry, 1, numbers, pens, &s.font), 40);
    Cpp_image_bm_geometry right = s.geometry;
    // The box ends at 61 and the shown part begins there, which counts as outside. With 60 it
    // would overlap and give 40. The span stays 200 by 100, so the scale does too.
    const Cp_int2 a(61, 0), b(261, 100);
    right.pp_get_scale(&a, &b);
    EXPECT_EQ(pw_read_plot_vas_entity(v, d, 0, m, &s.canvas.dc, &right, 1, numbers, pens, &s.font), 1);
    std::fclose(v);
    std::fclose(d);
    free_dmatrix(m, 0, 2, 0, 3);
}

TEST(VasDraw, FilesThatCannotBeRead)
{
    Scene s;
    s.layer(3, kRed);
    s.line(3, {{10, 90}, {60, 90}});
    // This first drawing writes the vector, data and layer files; the calls below then replace one
    // good path at a time.
    ASSERT_EQ(s.draw(), 1);
    const std::string none = s.dir.file("missing");
    auto plot = [&](const std::string& vec, const std::string& dat, const std::string& aff) {
        return pw_plot_vas_entities(vec.c_str(), dat.c_str(), s.vld.c_str(), aff.c_str(), &s.canvas.dc, &s.font,
                                    &s.geometry, nullptr);
    };
    EXPECT_EQ(plot(none, s.dat, s.aff), 42);
    EXPECT_EQ(plot(s.vec, none, s.aff), 42);
    EXPECT_EQ(plot(s.vec, s.dat, none), 2);
    EXPECT_EQ(plot(s.dir.write("short.vec", s.files.vector_file().substr(0, 100)), s.dat, s.aff), 40);
    // More units announced than the file holds: those there are drawn, then 40.
    std::string more = s.files.vector_file();
    const uint32_t units = 5;
    // The unit count stands at byte 26. Raised from 1 to 5, it makes the loop draw unit 0 and fail
    // on reading unit 1.
    std::memcpy(&more[4 + 10 + 4 + 4 + 4], &units, 4);
    // The first canvas already has the red line from the drawing above, so it could not show that
    // this call drew one.
    internal::TestCanvas fresh(200, 100, 24);
    EXPECT_EQ(pw_plot_vas_entities(s.dir.write("more.vec", more).c_str(), s.dat.c_str(), s.vld.c_str(), s.aff.c_str(),
                                   &fresh.dc, &s.font, &s.geometry, nullptr),
              40);
    EXPECT_EQ(fresh.Colour(30, 10), kRed);
}
