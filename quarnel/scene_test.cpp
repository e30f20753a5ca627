#include "scene.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "offscreen_gl.h"
#include "zelwincommon/color_map.h"

namespace {

// A surface of n x n nodes far from the origin, heights rising to the north-east, with two
// clockwise triangles per cell as the TIN builder writes them.
void Surface(int n, std::vector<Cp_dbl3>* p, std::vector<Cp_dtri>* t)
{
    p->clear();
    t->clear();
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            p->emplace_back(j * n + i, 1000.0 + 10.0 * i, 1000.0 + 10.0 * j, 100.0 + 3.0 * i + 2.0 * j);
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            const int a = j * n + i, b = a + 1, c = a + n, d = c + 1;
            t->emplace_back(static_cast<int>(t->size()), a, c, b);  // clockwise seen from above
            t->emplace_back(static_cast<int>(t->size()), b, c, d);
        }
}

class SceneTest : public ::testing::Test {
protected:
    static constexpr int kW = 160, kH = 120;
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(gl_.Create(kW, kH, &error)) << error;
    }
    void TearDown() override { scene_.Release(); }

    std::vector<uint8_t> Render()
    {
        scene_.Render(kW, kH);
        return gl_.ReadRgba();
    }

    OffscreenGL gl_;
    QuarnelScene scene_;
};

bool IsWhite(const uint8_t* px) { return px[0] == 255 && px[1] == 255 && px[2] == 255; }

TEST_F(SceneTest, HeightsAreStretchedToAQuarterOfThePlanExtent)
{
    // 100 x 50 in plan, heights 10 to 20: z is multiplied by 100 * 0.25 / 10 = 2.5.
    std::vector<Cp_dbl3> p = {{0, 0.0, 0.0, 10.0}, {1, 100.0, 0.0, 15.0}, {2, 100.0, 50.0, 20.0}, {3, 0.0, 50.0, 12.0}};
    std::vector<Cp_dtri> t = {{0, 0, 3, 2}, {1, 0, 2, 1}};
    scene_.Build(p, t, STYLE_3D_LINES);
    EXPECT_EQ(scene_.style, STYLE_3D_LINES);
    EXPECT_DOUBLE_EQ(scene_.look_at.x, 50.0);
    EXPECT_DOUBLE_EQ(scene_.look_at.y, 25.0);
    EXPECT_DOUBLE_EQ(scene_.look_at.z, 25.0);
    EXPECT_DOUBLE_EQ(scene_.distance, 110.0);
    EXPECT_DOUBLE_EQ(scene_.camera.azimuth, 270.0);
    EXPECT_DOUBLE_EQ(scene_.camera.elevation, 45.0);
    EXPECT_DOUBLE_EQ(scene_.camera.field_angle, 45.0);
}

TEST_F(SceneTest, FlatFacetsFallBackToNodes)
{
    std::vector<Cp_dbl3> p = {{0, 0.0, 0.0, 7.0}, {1, 10.0, 0.0, 7.0}, {2, 0.0, 10.0, 7.0}};
    scene_.Build(p, {{0, 0, 2, 1}}, STYLE_3D_FACETS);
    EXPECT_EQ(scene_.style, STYLE_3D_NODES);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}

TEST_F(SceneTest, FacetsAreLitInColourMapColoursOnWhite)
{
    std::vector<Cp_dbl3> p;
    std::vector<Cp_dtri> t;
    Surface(12, &p, &t);
    scene_.Build(p, t, STYLE_3D_FACETS);
    ASSERT_EQ(scene_.style, STYLE_3D_FACETS);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    const std::vector<uint8_t> img = Render();
    EXPECT_TRUE(IsWhite(&img[0])) << "top-left corner is background";

    CDT_ColorMap map;
    map.SystemColorMap(0.0, 1.0, 0);
    int coloured = 0, matching = 0;
    double brightness = 0.0;
    for (size_t i = 0; i < img.size(); i += 4 * 3) {
        const uint8_t* px = &img[i];
        if (IsWhite(px)) continue;
        ++coloured;
        brightness += std::max({px[0], px[1], px[2]});
        // A lit palette colour: k times one of the zone colours, each channel clamped at 255.
        bool found = false;
        for (int z = 0; z < map.iGetSize() && !found; ++z) {
            const COLORREF c = map.GetColor(z);
            const double rgb[3] = {double(GetRValue(c)), double(GetGValue(c)), double(GetBValue(c))};
            for (double k = 0.1; k <= 2.5 && !found; k += 0.02) {
                bool near = true;
                for (int ch = 0; ch < 3 && near; ++ch) near = std::abs(std::min(255.0, k * rgb[ch]) - px[ch]) <= 10.0;
                found = near;
            }
        }
        matching += found;
    }
    ASSERT_GT(coloured, kW * kH / 30) << "the surface covers a good part of the picture";
    EXPECT_GT(matching, coloured * 9 / 10) << "pixels are shaded colours of the colour map";
    // Facing the light above the box (normals turned upwards), not only the weak ambient term.
    EXPECT_GT(brightness / coloured, 150.0);
}

TEST_F(SceneTest, TrianglesOutsideTheNodeListAreSkipped)
{
    std::vector<Cp_dbl3> p;
    std::vector<Cp_dtri> t;
    Surface(3, &p, &t);
    t.emplace_back(99, 0, 1, 9);    // one past the end
    t.emplace_back(100, -1, 1, 2);  // negative
    scene_.Build(p, t, STYLE_3D_FACETS);
    EXPECT_EQ(scene_.skipped_triangles, 2);
    Render();
}

TEST_F(SceneTest, ANewDisplayListReplacesTheOld)
{
    std::vector<Cp_dbl3> p;
    std::vector<Cp_dtri> t;
    Surface(3, &p, &t);
    scene_.Build(p, t, STYLE_2D_LINES);
    const unsigned first = scene_.list;
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(glIsList(first));
    scene_.Build(p, t, STYLE_3D_LINES);
    EXPECT_NE(scene_.list, 0u);
    if (scene_.list != first) {
        EXPECT_FALSE(glIsList(first));
    }
}

TEST_F(SceneTest, FlatNodesShowInTwoDimensions)
{
    // All heights 0 (a node file of x,y lines): the depth range of the 2-D view must not vanish.
    std::vector<Cp_dbl3> p = {{0, 0.0, 0.0, 0.0}, {1, 10.0, 0.0, 0.0}, {2, 10.0, 5.0, 0.0}, {3, 0.0, 5.0, 0.0}};
    scene_.Build(p, {}, STYLE_2D_NODES);
    EXPECT_DOUBLE_EQ(scene_.data_min.x, -0.5);
    EXPECT_DOUBLE_EQ(scene_.data_max.x, 10.5);
    const std::vector<uint8_t> img = Render();
    int black = 0;
    for (size_t i = 0; i < img.size(); i += 4) black += img[i] < 60 && img[i + 1] < 60 && img[i + 2] < 60;
    EXPECT_GE(black, 4) << "one black square per node";
}

TEST_F(SceneTest, TheCameraLooksFromTheSouth)
{
    // Heights rise to the north, so the north is coloured brown (red above green) and the
    // south green. Seen from the south, the brown part lies above the green part.
    std::vector<Cp_dbl3> p;
    std::vector<Cp_dtri> t;
    Surface(12, &p, &t);
    for (Cp_dbl3& q : p) q.z = 100.0 + 5.0 * (q.y - 1000.0) / 10.0;
    scene_.Build(p, t, STYLE_3D_FACETS);
    const std::vector<uint8_t> img = Render();
    double brown_rows = 0, green_rows = 0;
    int brown = 0, green = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint8_t* px = &img[(static_cast<size_t>(y) * kW + x) * 4];
            if (IsWhite(px)) continue;
            if (px[0] > px[1] + 10) {
                brown_rows += y;
                ++brown;
            } else if (px[1] > px[0] + 10) {
                green_rows += y;
                ++green;
            }
        }
    ASSERT_GT(brown, 0);
    ASSERT_GT(green, 0);
    EXPECT_LT(brown_rows / brown, green_rows / green);
}

}  // namespace
