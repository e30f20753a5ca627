#include "scene.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "library_deps.h"

namespace {

bool NodeInRange(int32_t n, size_t count) { return n >= 0 && static_cast<size_t>(n) < count; }

bool TriangleInRange(const Cp_dtri& t, size_t count)
{
    return NodeInRange(t.node1, count) && NodeInRange(t.node2, count) && NodeInRange(t.node3, count);
}

void EmitQuad(double x0, double y0, double x1, double y1, double z)
{
    glVertex3d(x0, y0, z);
    glVertex3d(x1, y0, z);
    glVertex3d(x1, y1, z);
    glVertex3d(x0, y1, z);
}

void EmitCube(const Cp_dbl3& p, double h)
{
    const double x0 = p.x - h, x1 = p.x + h, y0 = p.y - h, y1 = p.y + h, z0 = p.z - h, z1 = p.z + h;
    EmitQuad(x0, y0, x1, y1, z0);
    EmitQuad(x0, y0, x1, y1, z1);
    glVertex3d(x0, y0, z0);
    glVertex3d(x1, y0, z0);
    glVertex3d(x1, y0, z1);
    glVertex3d(x0, y0, z1);
    glVertex3d(x0, y1, z0);
    glVertex3d(x1, y1, z0);
    glVertex3d(x1, y1, z1);
    glVertex3d(x0, y1, z1);
    glVertex3d(x0, y0, z0);
    glVertex3d(x0, y1, z0);
    glVertex3d(x0, y1, z1);
    glVertex3d(x0, y0, z1);
    glVertex3d(x1, y0, z0);
    glVertex3d(x1, y1, z0);
    glVertex3d(x1, y1, z1);
    glVertex3d(x1, y0, z1);
}

// The whole surface is lit from above, so every facet's normal points upwards, whatever the
// node order of its triangle (the TIN's are clockwise, the pocket triangles counter-clockwise).
Cp_dbl3 UpwardNormal(Cp_dbl3* a, Cp_dbl3* b, Cp_dbl3* c)
{
    Cp_dbl3 n = ZelTriNormalVector3(a, b, c);
    if (!zel_is_present(n.x) || !zel_is_present(n.y) || !zel_is_present(n.z)) return Cp_dbl3(0.0, 0.0, 1.0);
    if (n.z < 0.0) n.Set(-n.x, -n.y, -n.z);
    return n;
}

void EmitFacets(std::vector<Cp_dbl3>& p, const std::vector<Cp_dtri>& tris, CDT_ColorMap& map)
{
    glBegin(GL_TRIANGLES);
    for (const Cp_dtri& t : tris) {
        if (!TriangleInRange(t, p.size())) continue;
        Cp_dbl3* v[3] = {&p[t.node1], &p[t.node2], &p[t.node3]};
        const Cp_dbl3 n = UpwardNormal(v[0], v[1], v[2]);
        glNormal3d(n.x, n.y, n.z);
        for (Cp_dbl3* q : v) {
            const uint32_t c = static_cast<uint32_t>(map.GetColor(q->z));
            const float k = 1.0f / 255.0f;
            const float rgba[4] = {static_cast<float>(c & 0xFF) * k, static_cast<float>((c >> 8) & 0xFF) * k,
                                   static_cast<float>((c >> 16) & 0xFF) * k, 1.0f};
            glMaterialfv(GL_FRONT, GL_AMBIENT, rgba);
            glMaterialfv(GL_FRONT, GL_DIFFUSE, rgba);
            glVertex3d(q->x, q->y, q->z);
        }
    }
    glEnd();
}

void EmitLineLoops(const std::vector<Cp_dbl3>& p, const std::vector<Cp_dtri>& tris)
{
    glColor3f(0.0f, 0.0f, 0.0f);
    for (const Cp_dtri& t : tris) {
        if (!TriangleInRange(t, p.size())) continue;
        glBegin(GL_LINE_LOOP);
        for (int32_t n : {t.node1, t.node2, t.node3}) glVertex3d(p[n].x, p[n].y, p[n].z);
        glEnd();
    }
}

void SetLighting(bool on, const Cp_dbl3& box_max)
{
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

}  // namespace

void QuarnelScene::Release()
{
    if (list != 0) glDeleteLists(list, 1);
    list = 0;
}

void QuarnelScene::Build(std::vector<Cp_dbl3> p, const std::vector<Cp_dtri>& tris, int requested_style)
{
    camera.Reset();
    height_factor = 0.25;
    style = requested_style;
    skipped_triangles = 0;
    for (const Cp_dtri& t : tris)
        if (!TriangleInRange(t, p.size())) ++skipped_triangles;

    Release();
    list = glGenLists(1);
    glNewList(list, GL_COMPILE);

    Cp_dbl3 bmin(0.0, 0.0, 0.0), bmax(0.0, 0.0, 0.0);
    const bool have_box = !p.empty() && ZelMiniMax(&p, &bmin, &bmax) == 1;
    const double s = std::max(bmax.x - bmin.x, bmax.y - bmin.y);
    look_at.Set((bmin.x + bmax.x) / 2.0, (bmin.y + bmax.y) / 2.0, bmin.z);
    distance = s > 0.0 ? 1.1 * s : 1.0;

    if (style >= STYLE_3D_NODES) {
        const double dz = bmax.z - bmin.z;
        if (dz == 0.0) {
            style = STYLE_3D_NODES;
        } else {
            const double f = s * height_factor / dz;
            for (Cp_dbl3& q : p)
                if (zel_is_present(q.z)) q.z *= f;
            ZelMiniMax(&p, &bmin, &bmax);
            look_at.z = bmin.z;
        }
    } else {
        data_min = bmin;
        data_max = bmax;
        ExpandCube(&data_min, &data_max, 1.1);
    }

    CDT_ColorMap map;
    map.SystemColorMap(bmin.z, bmax.z, 0);

    if (have_box) {
        switch (style) {
            case STYLE_2D_NODES: {
                const double h = 0.005 * s;
                glColor3f(0.0f, 0.0f, 0.0f);
                glBegin(GL_QUADS);
                for (const Cp_dbl3& q : p) EmitQuad(q.x - h, q.y - h, q.x + h, q.y + h, q.z);
                glEnd();
                break;
            }
            case STYLE_3D_NODES: {
                const double h = 0.002 * s;
                glColor3f(0.0f, 0.0f, 0.0f);
                glBegin(GL_QUADS);
                for (const Cp_dbl3& q : p) EmitCube(q, h);
                glEnd();
                break;
            }
            case STYLE_2D_LINES:
            case STYLE_3D_LINES:
                EmitLineLoops(p, tris);
                break;
            case STYLE_3D_FACETS:
                EmitFacets(p, tris, map);
                break;
            default:
                break;
        }
    }
    glEndList();
    SetLighting(style == STYLE_3D_FACETS, bmax);
}

void QuarnelScene::Render(int width, int height) const
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    if (style == STYLE_2D_NODES || style == STYLE_2D_LINES) {
        Cp_dbl2 r0(0.0, 0.0), r1(width, height);
        Cp_dbl2 d0(data_min.x, data_min.y), d1(data_max.x, data_max.y);
        Cp_dbl2 w0 = d0, w1 = d1;
        DeformSrcRect_PPA(&r0, &r1, &d0, &d1, &w0, &w1);
        double znear = -data_max.z, zfar = -data_min.z;
        // Flat data (all heights equal) would give an empty depth range and draw nothing.
        if (znear == zfar) {
            znear -= 1.0;
            zfar += 1.0;
        }
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        if (w1.x > w0.x && w1.y > w0.y) glOrtho(w0.x, w1.x, w0.y, w1.y, znear, zfar);
    } else if (style >= STYLE_3D_NODES) {
        const double az = camera.azimuth * M_PI / 180.0, el = camera.elevation * M_PI / 180.0;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The near plane is 1 unit, closer only for data so small that it would cut it away.
        const double znear = std::min(1.0, 0.05 * distance);
        gluPerspective(camera.field_angle, static_cast<double>(width) / height, znear, 2.0 * distance);
        gluLookAt(look_at.x + distance * std::cos(el) * std::cos(az),
                  look_at.y + distance * std::cos(el) * std::sin(az), look_at.z + distance * std::sin(el), look_at.x,
                  look_at.y, look_at.z, 0.0, 0.0, 1.0);
    }
    if (list != 0) glCallList(list);
    glFlush();
}
