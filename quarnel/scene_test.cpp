#include "scene.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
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

// The drawing as the workbench compiled it before it drew from buffers: one display list of
// immediate-mode primitives, each facet vertex setting its front material.
void DrawAsDisplayList(const SceneMesh& mesh)
{
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    const GLenum mode = mesh.kind == SceneMesh::Kind::Quads   ? GL_QUADS
                        : mesh.kind == SceneMesh::Kind::Lines ? GL_LINES
                                                              : GL_TRIANGLES;
    const bool facets = !mesh.colours.empty();
    if (!facets) glColor3f(0.0f, 0.0f, 0.0f);
    glBegin(mode);
    for (size_t v = 0; v < mesh.VertexCount(); ++v) {
        if (facets) {
            glNormal3fv(&mesh.normals[3 * v]);
            glMaterialfv(GL_FRONT, GL_AMBIENT, &mesh.colours[4 * v]);
            glMaterialfv(GL_FRONT, GL_DIFFUSE, &mesh.colours[4 * v]);
        }
        glVertex3fv(&mesh.positions[3 * v]);
    }
    glEnd();
    glEndList();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glCallList(list);
    glFlush();
    glDeleteLists(list, 1);
}

struct Extent {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool border = false;  // some drawn pixel on the picture's outermost rows or columns
    double cx = 0, cy = 0;
    int n = 0;
};

Extent DrawnExtent(const std::vector<uint8_t>& img, int w, int h)
{
    Extent e;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (IsWhite(&img[(static_cast<size_t>(y) * w + x) * 4])) continue;
            e.x0 = std::min(e.x0, x);
            e.x1 = std::max(e.x1, x);
            e.y0 = std::min(e.y0, y);
            e.y1 = std::max(e.y1, y);
            e.border = e.border || x == 0 || y == 0 || x == w - 1 || y == h - 1;
            e.cx += x;
            e.cy += y;
            ++e.n;
        }
    if (e.n > 0) {
        e.cx /= e.n;
        e.cy /= e.n;
    }
    return e;
}

TEST_F(SceneTest, HeightsAreStretchedToAQuarterOfThePlanExtent)
{
    // 100 x 10 in plan, heights 10 to 20: z is multiplied by 100 * 0.25 / 10 = 2.5. The fixed
    // camera shows this box whole in a wide picture, so the drawing starts where it places it.
    std::vector<Cp_dbl3> p = {{0, 0.0, 0.0, 10.0}, {1, 100.0, 0.0, 15.0}, {2, 100.0, 10.0, 20.0}, {3, 0.0, 10.0, 12.0}};
    std::vector<Cp_dtri> t = {{0, 0, 3, 2}, {1, 0, 2, 1}};
    const int wide = 2 * kW;
    scene_.Build(p, t, STYLE_3D_LINES, wide, kH);
    EXPECT_EQ(scene_.style, STYLE_3D_LINES);
    EXPECT_DOUBLE_EQ(scene_.box_min.z, 25.0);
    EXPECT_DOUBLE_EQ(scene_.box_max.z, 50.0);
    EXPECT_DOUBLE_EQ(scene_.look_at.x, 50.0);
    EXPECT_DOUBLE_EQ(scene_.look_at.y, 5.0);
    EXPECT_DOUBLE_EQ(scene_.look_at.z, 25.0);
    EXPECT_DOUBLE_EQ(scene_.distance, 110.0);
    EXPECT_FALSE(scene_.CameraCutsBox(wide, kH));
    EXPECT_TRUE(scene_.CameraCutsBox(kW, kH)) << "a narrower picture cuts the near corners";
    EXPECT_DOUBLE_EQ(scene_.camera.azimuth, 270.0);
    EXPECT_DOUBLE_EQ(scene_.camera.elevation, 45.0);
    EXPECT_DOUBLE_EQ(scene_.camera.field_angle, 45.0);
    // 100 x 50 with the same heights: the fixed camera cuts its near corners, so it is framed.
    p[2].y = p[3].y = 50.0;
    scene_.Build(p, t, STYLE_3D_LINES, wide, kH);
    EXPECT_DOUBLE_EQ(scene_.box_max.z, 50.0);
    EXPECT_GT(scene_.distance, 110.0);
    EXPECT_FALSE(scene_.CameraCutsBox(wide, kH));
}

TEST_F(SceneTest, FlatFacetsFallBackToNodes)
{
    std::vector<Cp_dbl3> p = {{0, 0.0, 0.0, 7.0}, {1, 10.0, 0.0, 7.0}, {2, 0.0, 10.0, 7.0}};
    scene_.Build(p, {{0, 0, 2, 1}}, STYLE_3D_FACETS, kW, kH);
    EXPECT_EQ(scene_.style, STYLE_3D_NODES);
    Render();
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}

TEST_F(SceneTest, FacetsAreLitInColourMapColoursOnWhite)
{
    std::vector<Cp_dbl3> p;
    std::vector<Cp_dtri> t;
    Surface(12, &p, &t);
    scene_.Build(p, t, STYLE_3D_FACETS, kW, kH);
    ASSERT_EQ(scene_.style, STYLE_3D_FACETS);
    const std::vector<uint8_t> img = Render();
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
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
            const double rgb[3] = {static_cast<double>(GetRValue(c)), static_cast<double>(GetGValue(c)),
                                   static_cast<double>(GetBValue(c))};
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
    scene_.Build(p, t, STYLE_3D_FACETS, kW, kH);
    EXPECT_EQ(scene_.skipped_triangles, 2);
    EXPECT_EQ(scene_.mesh.VertexCount(), 8u * 3u) << "the 8 triangles in range";
    Render();
}

TEST_F(SceneTest, ANewDrawingReplacesTheOldBuffer)
{
    std::vector<Cp_dbl3> p;
    std::vector<Cp_dtri> t;
    Surface(3, &p, &t);
    scene_.Build(p, t, STYLE_2D_LINES, kW, kH);
    Render();
    const unsigned first = scene_.Buffer();
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(glIsBuffer(first));
    EXPECT_EQ(scene_.mesh.VertexCount(), 8u * 6u) << "three edges a triangle";
    scene_.Build(p, t, STYLE_3D_LINES, kW, kH);
    Render();
    EXPECT_NE(scene_.Buffer(), 0u);
    if (scene_.Buffer() != first) {
        EXPECT_FALSE(glIsBuffer(first)) << "the old buffer is deleted";
    }
}

TEST_F(SceneTest, BuffersDrawTheDisplayListsPicture)
{
    std::vector<Cp_dbl3> p;
    std::vector<Cp_dtri> t;
    Surface(12, &p, &t);
    for (int style : {STYLE_2D_NODES, STYLE_2D_LINES, STYLE_3D_NODES, STYLE_3D_LINES, STYLE_3D_FACETS}) {
        SCOPED_TRACE(style);
        scene_.Build(p, t, style, kW, kH);
        const std::vector<uint8_t> buffers = Render();
        // The same state (projection, lighting) with the old way of drawing.
        DrawAsDisplayList(scene_.mesh);
        const std::vector<uint8_t> list = gl_.ReadRgba();
        int differ = 0;
        for (size_t i = 0; i < list.size(); ++i) differ += buffers[i] != list[i];
        EXPECT_EQ(differ, 0);
        EXPECT_GT(DrawnExtent(buffers, kW, kH).n, 20);
    }
}

TEST_F(SceneTest, ACutBoxStartsFramedAndHomeFramesItAtAnyAngle)
{
    // The built-in sample's shape: a square plan whose corners the fixed camera cuts off.
    std::vector<Cp_dbl3> p;
    std::vector<Cp_dtri> t;
    Surface(12, &p, &t);
    for (const int w : {kW, kH}) {  // wide and tall viewports
        const int h = w == kW ? kH : kW;
        OffscreenGL gl;
        std::string error;
        ASSERT_TRUE(gl.Create(w, h, &error)) << error;
        QuarnelScene scene;
        scene.Build(p, t, STYLE_3D_FACETS, w, h);
        EXPECT_FALSE(scene.CameraCutsBox(w, h));
        EXPECT_DOUBLE_EQ(scene.camera.azimuth, 270.0) << "framing keeps the angles";
        const struct {
            double az, el, fa;
        } angles[] = {{270, 45, 45}, {0, 89, 45}, {123, 1, 10}, {200, 30, 150}, {315, 60, 90}};
        for (const auto& a : angles) {
            SCOPED_TRACE(testing::Message() << w << "x" << h << " az " << a.az << " el " << a.el << " fa " << a.fa);
            scene.camera.azimuth = a.az;
            scene.camera.elevation = a.el;
            scene.camera.field_angle = a.fa;
            scene.FitToView(w, h);
            EXPECT_FALSE(scene.CameraCutsBox(w, h));
            scene.Render(w, h);
            const Extent e = DrawnExtent(gl.ReadRgba(), w, h);
            EXPECT_FALSE(e.border) << "nothing on the window's border";
            // Framed, not lost in the middle: the box's picture spans most of one direction
            // (at the widest field the nearest corner, kept clear of the near plane, decides).
            const double part = a.fa > 90 ? 0.25 : 0.6;
            EXPECT_TRUE(e.x1 - e.x0 > w * part || e.y1 - e.y0 > h * part)
                << e.x0 << ".." << e.x1 << " x " << e.y0 << ".." << e.y1;
        }
        scene.Release();
    }
}

TEST_F(SceneTest, PanningMovesThePictureWithTheMouse)
{
    std::vector<Cp_dbl3> p;
    std::vector<Cp_dtri> t;
    Surface(12, &p, &t);
    for (int style : {STYLE_2D_NODES, STYLE_3D_FACETS}) {
        SCOPED_TRACE(style);
        scene_.Build(p, t, style, kW, kH);
        const Extent before = DrawnExtent(Render(), kW, kH);
        scene_.Pan(6.0, -3.0, kW, kH);  // right and up, within the margin around the data
        const Extent after = DrawnExtent(Render(), kW, kH);
        EXPECT_FALSE(after.border);
        // Exact in plan; in perspective exact at the look-at point, near it elsewhere.
        EXPECT_NEAR(after.cx - before.cx, 6.0, style == STYLE_2D_NODES ? 0.5 : 1.5);
        EXPECT_NEAR(after.cy - before.cy, -3.0, style == STYLE_2D_NODES ? 0.5 : 1.5);
        scene_.FitToView(kW, kH);
        const Extent home = DrawnExtent(Render(), kW, kH);
        EXPECT_NEAR(home.cx, style == STYLE_2D_NODES ? before.cx : kW / 2.0, 3.0) << "Home undoes the panning";
    }
}

TEST_F(SceneTest, FlatNodesShowInTwoDimensions)
{
    // All heights 0 (a node file of x,y lines): the depth range of the 2-D view must not vanish.
    std::vector<Cp_dbl3> p = {{0, 0.0, 0.0, 0.0}, {1, 10.0, 0.0, 0.0}, {2, 10.0, 5.0, 0.0}, {3, 0.0, 5.0, 0.0}};
    scene_.Build(p, {}, STYLE_2D_NODES, kW, kH);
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
    scene_.Build(p, t, STYLE_3D_FACETS, kW, kH);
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
