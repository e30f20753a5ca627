/*
 * Turns nodes and triangles into arrays of floats for one of the drawing styles, and works out the
 * camera that shows them. Build comes first: it stores the style, the boxes and the mesh that the
 * other methods read. FitToView and Pan then change the look-at point, the distance or the plan
 * offset, and Render uploads the mesh and applies the result. In the 3-D styles the cut test, the
 * fit, the pan and the projection take their geometry from ViewFrustum, so they agree on what is
 * visible.
 */
#include "scene.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "library_deps.h"

namespace {

// Valid indices run from 0 to count - 1: with 4 nodes, 3 passes while 4 and -1 fail. With no nodes
// nothing passes.
bool NodeInRange(int32_t n, size_t count) { return n >= 0 && static_cast<size_t>(n) < count; }

bool TriangleInRange(const Cp_dtri& t, size_t count)
{
    return NodeInRange(t.node1, count) && NodeInRange(t.node2, count) && NodeInRange(t.node3, count);
}

void Put(std::vector<float>* v, double x, double y, double z)
{
    v->push_back(static_cast<float>(x));
    v->push_back(static_cast<float>(y));
    v->push_back(static_cast<float>(z));
}

// The corners go round the rectangle; in a crossed order the quad would be drawn as a bow tie.
// Four corners make 12 floats.
void EmitQuad(std::vector<float>* v, double x0, double y0, double x1, double y1, double z)
{
    Put(v, x0, y0, z);
    Put(v, x1, y0, z);
    Put(v, x1, y1, z);
    Put(v, x0, y1, z);
}

// Six faces of four corners give 72 floats, the number Build reserves for a node.
void EmitCube(std::vector<float>* v, const Cp_dbl3& p, double h)
{
    const double x0 = p.x - h, x1 = p.x + h, y0 = p.y - h, y1 = p.y + h, z0 = p.z - h, z1 = p.z + h;
    EmitQuad(v, x0, y0, x1, y1, z0);
    EmitQuad(v, x0, y0, x1, y1, z1);
    const double sides[4][4][3] = {
        {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}},
        {{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}},
        {{x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}},
        {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}},
    };
    for (const auto& side : sides)
        for (const auto& c : side) Put(v, c[0], c[1], c[2]);
}

// The whole surface is lit from above, so every facet's normal points upwards, whatever the
// node order of its triangle (the TIN's are clockwise, the pocket triangles counter-clockwise).
Cp_dbl3 UpwardNormal(Cp_dbl3* a, Cp_dbl3* b, Cp_dbl3* c)
{
    Cp_dbl3 n = ZelTriNormalVector3(a, b, c);
    if (!zel_is_present(n.x) || !zel_is_present(n.y) || !zel_is_present(n.z)) return Cp_dbl3(0.0, 0.0, 1.0);
    // A normal (0.6, 0, -0.8) becomes (-0.6, 0, 0.8). One with z equal to 0, from a vertical
    // facet, stays as it is.
    if (n.z < 0.0) n.Set(-n.x, -n.y, -n.z);
    return n;
}

void EmitFacets(std::vector<Cp_dbl3>& p, const std::vector<Cp_dtri>& tris, CDT_ColorMap& map, SceneMesh* mesh)
{
    const float k = 1.0f / 255.0f;
    for (const Cp_dtri& t : tris) {
        if (!TriangleInRange(t, p.size())) continue;
        // The corners are written out for each triangle and not shared, because neighbours have
        // different normals. The colour in contrast depends on the height alone, so it runs on
        // smoothly across an edge.
        Cp_dbl3* v[3] = {&p[t.node1], &p[t.node2], &p[t.node3]};
        const Cp_dbl3 n = UpwardNormal(v[0], v[1], v[2]);
        for (Cp_dbl3* q : v) {
            // The low byte is red, then green, then blue: 0x0000FF gives (1, 0, 0).
            const uint32_t c = static_cast<uint32_t>(map.GetColor(q->z));
            mesh->colours.insert(mesh->colours.end(),
                                 {static_cast<float>(c & 0xFF) * k, static_cast<float>((c >> 8) & 0xFF) * k,
                                  static_cast<float>((c >> 16) & 0xFF) * k, 1.0f});
            Put(&mesh->normals, n.x, n.y, n.z);
            Put(&mesh->positions, q->x, q->y, q->z);
        }
    }
}

void EmitEdges(const std::vector<Cp_dbl3>& p, const std::vector<Cp_dtri>& tris, std::vector<float>* v)
{
    for (const Cp_dtri& t : tris) {
        if (!TriangleInRange(t, p.size())) continue;
        const int32_t n[3] = {t.node1, t.node2, t.node3};
        // Three edges with two ends make 18 floats; the remainder leads the last edge back to the
        // first node. An edge shared by two triangles is written twice.
        for (int e = 0; e < 3; ++e) {
            const Cp_dbl3& a = p[n[e]];
            const Cp_dbl3& b = p[n[(e + 1) % 3]];
            Put(v, a.x, a.y, a.z);
            Put(v, b.x, b.y, b.z);
        }
    }
}

void SetLighting(bool on, const Cp_dbl3& box_max)
{
    // Lighting is state of the context, so it has to be switched off again after a facet drawing.
    if (!on) {
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        glDisable(GL_LIGHT1);
        return;
    }
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Light 0 sits above the data's box: its maximum corner raised by 500.
    const GLfloat pos0[4] = {static_cast<GLfloat>(box_max.x), static_cast<GLfloat>(box_max.y),
                             static_cast<GLfloat>(box_max.z + 500.0), 1.0f};
    const GLfloat pos1[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // GL multiplies a light's position by the modelview matrix of the moment. With the identity
    // the positions are data coordinates, and as Project puts the camera into the projection
    // matrix, the lights stay fixed to the data while the view turns.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_POSITION, pos0);
    glLightfv(GL_LIGHT1, GL_AMBIENT, black);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT1, GL_POSITION, pos1);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
}

struct Vec {
    double x, y, z;
    Vec operator-(const Vec& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec operator+(const Vec& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec operator*(double k) const { return {x * k, y * k, z * k}; }
    double Dot(const Vec& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec Cross(const Vec& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    Vec Unit() const
    {
        const double n = std::sqrt(Dot(*this));
        // A zero vector is returned unchanged, which avoids a division by zero.
        return n > 0.0 ? *this * (1.0 / n) : *this;
    }
};

Vec ToVec(const Cp_dbl3& p) { return {p.x, p.y, p.z}; }

std::array<Vec, 8> Corners(const Cp_dbl3& lo, const Cp_dbl3& hi)
{
    std::array<Vec, 8> c;
    // Bit 0 of i picks x, bit 1 y and bit 2 z: corner 5 is (hi.x, lo.y, hi.z).
    for (int i = 0; i < 8; ++i) c[i] = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    return c;
}

bool Is2D(int style) { return style == STYLE_2D_NODES || style == STYLE_2D_LINES; }

// The part of the picture that a fitted box may take: a margin of 5 % on every side.
constexpr double kFitFill = 0.9;

}  // namespace

// The camera's axes: toward the eye (back), right and up in the picture; tangents of half
// the field of view across and up.
struct QuarnelScene::Frustum {
    Vec eye, back, right, up;
    double tan_x, tan_y, znear, zfar;
};

QuarnelScene::Frustum QuarnelScene::ViewFrustum(int width, int height) const
{
    const double az = camera.azimuth * M_PI / 180.0, el = camera.elevation * M_PI / 180.0;
    Frustum f;
    f.back = {std::cos(el) * std::cos(az), std::cos(el) * std::sin(az), std::sin(el)};
    f.eye = {look_at.x + distance * std::cos(el) * std::cos(az), look_at.y + distance * std::cos(el) * std::sin(az),
             look_at.z + distance * std::sin(el)};
    // With azimuth and elevation 0, back is (1, 0, 0), right becomes (0, 1, 0) and up (0, 0, 1).
    f.right = (f.back * -1.0).Cross({0.0, 0.0, 1.0}).Unit();
    f.up = f.right.Cross(f.back * -1.0);
    // Dividing by 360 halves the angle and converts it to radians in one go: 60 degrees give tan
    // 30, about 0.577. In a picture of 800 by 400, tan_x is twice that.
    f.tan_y = std::tan(camera.field_angle * M_PI / 360.0);
    f.tan_x = f.tan_y * std::max(width, 1) / std::max(height, 1);
    // The near plane is 1 unit, closer only for data so small that it would cut it away.
    f.znear = std::min(1.0, 0.05 * distance);
    f.zfar = FarPlane();
    return f;
}

double QuarnelScene::FarPlane() const
{
    // Twice the eye distance, farther only where a moved or fitted camera would cut the box.
    double reach = 0.0;
    // No corner can be farther from the eye than distance + reach. At distance 100, a reach of 60
    // keeps the plane at 200, while a reach of 150 moves it to 250.25, a little beyond the
    // farthest possible corner.
    for (const Vec& c : Corners(box_min, box_max)) {
        const Vec p = c - ToVec(look_at);
        reach = std::max(reach, std::sqrt(p.Dot(p)));
    }
    return std::max(2.0 * distance, 1.001 * (distance + reach));
}

void QuarnelScene::Build(std::vector<Cp_dbl3> p, const std::vector<Cp_dtri>& tris, int requested_style, int width,
                         int height)
{
    camera.Reset();
    height_factor = 0.25;
    style = requested_style;
    plan_offset = Cp_dbl2(0.0, 0.0);
    skipped_triangles = 0;
    for (const Cp_dtri& t : tris)
        if (!TriangleInRange(t, p.size())) ++skipped_triangles;

    // Kept across Clear and raised by one, so a rebuilt mesh has another number than the one
    // before it.
    const uint64_t generation = mesh.generation + 1;
    mesh.Clear();
    mesh.generation = generation;

    Cp_dbl3 bmin(0.0, 0.0, 0.0), bmax(0.0, 0.0, 0.0);
    // With no nodes or no usable box the bounds stay zero and the mesh stays empty.
    const bool have_box = !p.empty() && ZelMiniMax(&p, &bmin, &bmax) == 1;
    const double s = std::max(bmax.x - bmin.x, bmax.y - bmin.y);
    look_at.Set((bmin.x + bmax.x) / 2.0, (bmin.y + bmax.y) / 2.0, bmin.z);
    // A single node has no extent, so the eye gets a distance of 1 instead of 0.
    distance = s > 0.0 ? 1.1 * s : 1.0;

    if (style >= STYLE_3D_NODES) {
        const double dz = bmax.z - bmin.z;
        // Flat data has no height to scale and the factor would divide by zero, so it is shown as
        // nodes whatever 3-D style was asked for.
        if (dz == 0.0) {
            style = STYLE_3D_NODES;
        } else {
            // Makes the height range a quarter of the larger plan side: with s = 1000 and dz = 50
            // the factor is 5 and the heights then span 250.
            const double f = s * height_factor / dz;
            for (Cp_dbl3& q : p)
                if (zel_is_present(q.z)) q.z *= f;
            // The box must follow the scaled heights, since the camera, the light and the colours
            // are taken from it.
            ZelMiniMax(&p, &bmin, &bmax);
            look_at.z = bmin.z;
        }
    } else {
        // Set for the plan styles alone; Pan and Project read these bounds in the same styles.
        data_min = bmin;
        data_max = bmax;
        ExpandCube(&data_min, &data_max, 1.1);
    }
    box_min = bmin;
    box_max = bmax;

    CDT_ColorMap map;
    map.SystemColorMap(bmin.z, bmax.z, 0);

    if (have_box) {
        switch (style) {
            case STYLE_2D_NODES: {
                // Markers grow with the data: a plan side of 1000 gives squares 10 units wide.
                const double h = 0.005 * s;
                mesh.kind = SceneMesh::Kind::Quads;
                mesh.positions.reserve(p.size() * 12);
                for (const Cp_dbl3& q : p) EmitQuad(&mesh.positions, q.x - h, q.y - h, q.x + h, q.y + h, q.z);
                break;
            }
            case STYLE_3D_NODES: {
                const double h = 0.002 * s;
                mesh.kind = SceneMesh::Kind::Quads;
                mesh.positions.reserve(p.size() * 72);
                for (const Cp_dbl3& q : p) EmitCube(&mesh.positions, q, h);
                break;
            }
            case STYLE_2D_LINES:
            case STYLE_3D_LINES:
                mesh.kind = SceneMesh::Kind::Lines;
                // An upper bound, as skipped triangles add nothing.
                mesh.positions.reserve(tris.size() * 18);
                EmitEdges(p, tris, &mesh.positions);
                break;
            case STYLE_3D_FACETS:
                mesh.kind = SceneMesh::Kind::Triangles;
                mesh.positions.reserve(tris.size() * 9);
                mesh.normals.reserve(tris.size() * 9);
                mesh.colours.reserve(tris.size() * 12);
                EmitFacets(p, tris, map, &mesh);
                break;
            default:
                break;
        }
    }
    // The standard distance is kept where it shows the whole box; tall or narrow cases are fitted.
    if (style >= STYLE_3D_NODES && have_box && CameraCutsBox(width, height)) FitToView(width, height);
}

bool QuarnelScene::CameraCutsBox(int width, int height) const
{
    if (Is2D(style) || style == STYLE_NONE) return false;
    const Frustum f = ViewFrustum(width, height);
    // The visible volume is convex, so if the eight corners lie inside it, the whole box does.
    for (const Vec& c : Corners(box_min, box_max)) {
        const Vec p = c - f.eye;
        const double depth = -p.Dot(f.back);
        // Tested before the sides, so the depth is positive there. At depth 10 and tan_x 0.5, a
        // corner more than 5 to the side is cut.
        if (depth < f.znear || depth > f.zfar) return true;
        if (std::abs(p.Dot(f.right)) > f.tan_x * depth || std::abs(p.Dot(f.up)) > f.tan_y * depth) return true;
    }
    return false;
}

void QuarnelScene::FitToView(int width, int height)
{
    plan_offset = Cp_dbl2(0.0, 0.0);
    if (Is2D(style) || style == STYLE_NONE) return;
    // Looking at the box's centre, the eye backs off until every corner lies inside the
    // picture's inner 90 %: a corner at p from the centre needs the eye at least
    // p.back + |p.right| / tan_x (and the same upwards) from it.
    look_at.Set((box_min.x + box_max.x) / 2.0, (box_min.y + box_max.y) / 2.0, (box_min.z + box_max.z) / 2.0);
    // The old distance is still in effect here, which does no harm: the loop uses the axes and
    // tangents, and these depend on the angles and the picture's shape alone.
    const Frustum f = ViewFrustum(width, height);
    const Vec centre = ToVec(look_at);
    double d = 0.0, nearest = 0.0, radius = 0.0;
    for (const Vec& c : Corners(box_min, box_max)) {
        const Vec p = c - centre;
        radius = std::max(radius, std::sqrt(p.Dot(p)));
        const double toward = p.Dot(f.back);
        nearest = std::max(nearest, toward);
        // A corner 10 toward the eye and 45 to the side, with tan_x 0.5, needs 10 + 45 / 0.45 =
        // 110.
        d = std::max({d, toward + std::abs(p.Dot(f.right)) / (kFitFill * f.tan_x),
                      toward + std::abs(p.Dot(f.up)) / (kFitFill * f.tan_y)});
    }
    // The near plane lies at most 0.05 d from the eye: the nearest corner stays beyond it.
    d = std::max(d, nearest / 0.95);
    distance = radius > 0.0 && d > 0.0 ? d : 1.0;
}

void QuarnelScene::Pan(double dx, double dy, int width, int height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (Is2D(style)) {
        // Data units a pixel of the fitted window.
        Cp_dbl2 r0(0.0, 0.0), r1(width, height);
        Cp_dbl2 d0(data_min.x, data_min.y), d1(data_max.x, data_max.y);
        Cp_dbl2 w0 = d0, w1 = d1;
        // The same call as in Project, so a step matches the window on screen. If 2000 units span
        // 1000 pixels, a drag of 10 to the right moves the window 20 units left and the picture
        // follows the mouse. The sign for y differs because mouse positions count downwards.
        DeformSrcRect_PPA(&r0, &r1, &d0, &d1, &w0, &w1);
        plan_offset.x -= dx * (w1.x - w0.x) / width;
        plan_offset.y += dy * (w1.y - w0.y) / height;
        return;
    }
    if (style == STYLE_NONE) return;
    // At the look-at point's depth, a pixel covers 2 d tan(field / 2) / height.
    const Frustum f = ViewFrustum(width, height);
    // At distance 100, tan_y 0.5 and height 500 a pixel covers 0.2 units. Moving the look-at point
    // takes the eye along, as its position is derived from it.
    const double k = 2.0 * distance * f.tan_y / height;
    const Vec moved = ToVec(look_at) + (f.right * -dx + f.up * dy) * k;
    look_at.Set(moved.x, moved.y, moved.z);
}

void QuarnelScene::Project(int width, int height) const
{
    if (Is2D(style)) {
        Cp_dbl2 r0(0.0, 0.0), r1(width, height);
        Cp_dbl2 d0(data_min.x, data_min.y), d1(data_max.x, data_max.y);
        Cp_dbl2 w0 = d0, w1 = d1;
        DeformSrcRect_PPA(&r0, &r1, &d0, &d1, &w0, &w1);
        // glOrtho looks along -z, so the highest node is nearest: heights from 10 to 30 give
        // planes at -30 and -10.
        double znear = -data_max.z, zfar = -data_min.z;
        // Flat data (all heights equal) would give an empty depth range and draw nothing.
        if (znear == zfar) {
            znear -= 1.0;
            zfar += 1.0;
        }
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // glOrtho rejects an empty range, so the matrix then stays the identity.
        if (w1.x > w0.x && w1.y > w0.y)
            glOrtho(w0.x + plan_offset.x, w1.x + plan_offset.x, w0.y + plan_offset.y, w1.y + plan_offset.y, znear,
                    zfar);
    } else if (style >= STYLE_3D_NODES) {
        const Frustum f = ViewFrustum(width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Perspective is multiplied in first, so that vertices pass through the look-at step
        // before it.
        gluPerspective(camera.field_angle, static_cast<double>(width) / height, f.znear, f.zfar);
        gluLookAt(f.eye.x, f.eye.y, f.eye.z, look_at.x, look_at.y, look_at.z, 0.0, 0.0, 1.0);
    }
}

// Buffer objects belong to a context, so the window draws with the scene's own set; RenderWith
// lets another context bring its own and leaves the scene unchanged.
void QuarnelScene::Render(int width, int height) { RenderWith(&buffers_, width, height); }

void QuarnelScene::RenderWith(SceneBuffers* buffers, int width, int height) const
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    buffers->Upload(mesh);
    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    // Dithering depends on the context's colour buffer: without it, the window and an
    // off-screen picture get the same pixels.
    glDisable(GL_DITHER);
    glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SetLighting(style == STYLE_3D_FACETS, box_max);
    // Needed again here, because SetLighting returns before it touches the matrix when lighting is
    // off.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    Project(width, height);
    buffers->Draw();
    glFlush();
}
