// INTERIM stand-ins until the library versions land; deleted then.
#include <algorithm>
#include <cmath>
#include "library_deps.h"

// Points whose z fails zel_is_present are skipped. The first present point seeds both corners, so
// mn and mx need no starting values; with no present point they stay untouched and 0 is returned,
// so test the result before using them.
int ZelMiniMax(std::vector<Cp_dbl3>* p, Cp_dbl3* mn, Cp_dbl3* mx)
{
    bool any = false;
    for (auto& q : *p) {
        if (!zel_is_present(q.z)) continue;
        if (!any) { mn->Set(q.x, q.y, q.z); mx->Set(q.x, q.y, q.z); any = true; continue; }
        mn->x = std::min(mn->x, q.x); mn->y = std::min(mn->y, q.y); mn->z = std::min(mn->z, q.z);
        mx->x = std::max(mx->x, q.x); mx->y = std::max(mx->y, q.y); mx->z = std::max(mx->z, q.z);
    }
    return any ? 1 : 0;
}
int ZelMiniMax(int n, std::vector<Cp_dbl2>* p, Cp_dbl2* mn, Cp_dbl2* mx)
{
    // Seeds the box from point 0, so the vector must hold at least one point and n may not exceed
    // its size; at() throws otherwise.
    mn->x = mx->x = p->at(0).x; mn->y = mx->y = p->at(0).y;
    for (int i = 1; i < n; ++i) {
        auto& q = p->at(i);
        mn->x = std::min(mn->x, q.x); mn->y = std::min(mn->y, q.y);
        mx->x = std::max(mx->x, q.x); mx->y = std::max(mx->y, q.y);
    }
    return 1;
}
int ExpandCube(Cp_dbl3* a, Cp_dbl3* b, double f)
{
    // Centre and half-sizes are taken before a and b are overwritten in place. With f = 1.2, an
    // extent of 0 to 10 has centre 5 and half-size 6, and becomes -1 to 11.
    Cp_dbl3 c((a->x + b->x) / 2, (a->y + b->y) / 2, (a->z + b->z) / 2);
    double hx = f * (b->x - a->x) / 2, hy = f * (b->y - a->y) / 2, hz = f * (b->z - a->z) / 2;
    a->Set(c.x - hx, c.y - hy, c.z - hz); b->Set(c.x + hx, c.y + hy, c.z + hz);
    return 1;
}
// Writes to o0 and o1 the smallest rectangle centred on d that has r's proportions and still
// covers d. An empty or inverted input rectangle leaves the outputs unchanged.
void DeformSrcRect_PPA(Cp_dbl2* r0, Cp_dbl2* r1, Cp_dbl2* d0, Cp_dbl2* d1, Cp_dbl2* o0, Cp_dbl2* o1)
{
    double w = d1->x - d0->x, h = d1->y - d0->y;
    if (w <= 0 || h <= 0) return;
    double rw = r1->x - r0->x, rh = r1->y - r0->y;
    if (rw <= 0 || rh <= 0) return;
    double a = rh / rw, mx = (d0->x + d1->x) / 2, my = (d0->y + d1->y) / 2, ww, hh;
    // For r of 4 by 3 (a = 0.75) and d of 100 by 100, h / w is 1, so the height stays 100 and the
    // width grows to 133.3.
    if (h / w > a) { hh = h; ww = h / a; } else { ww = w; hh = w * a; }
    o0->x = mx - ww / 2; o0->y = my - hh / 2; o1->x = mx + ww / 2; o1->y = my + hh / 2;
}
Cp_dbl3 ZelTriNormalVector3(Cp_dbl3* p0, Cp_dbl3* p1, Cp_dbl3* p2)
{
    // Both edges run backwards, which cancels in the cross product: (0,0,0), (1,0,0), (1,1,0),
    // counterclockwise from above, gives (0,0,1). Coincident or collinear points give ZEL_UNSET.
    double ax = p0->x - p1->x, ay = p0->y - p1->y, az = p0->z - p1->z;
    double bx = p1->x - p2->x, by = p1->y - p2->y, bz = p1->z - p2->z;
    double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    double l = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (l == 0) return Cp_dbl3(ZEL_UNSET, ZEL_UNSET, ZEL_UNSET);
    return Cp_dbl3(nx / l, ny / l, nz / l);
}
int CreateConvexHull(int n, std::vector<Cp_dbl2>* p, std::vector<int>* hull)
{
    // monotone chain, interim only
    std::vector<int> idx(n);
    for (int i = 0; i < n; ++i) idx[i] = i;
    // Sorts indices, not points, so the hull refers to positions in p. Ties in x are broken by y,
    // which the chain needs.
    std::sort(idx.begin(), idx.end(), [&](int a, int b) { auto& A = (*p)[a]; auto& B = (*p)[b]; return A.x < B.x || (A.x == B.x && A.y < B.y); });
    auto cr = [&](int o, int a, int b) { auto& O = (*p)[o]; auto& A = (*p)[a]; auto& B = (*p)[b]; return (A.x - O.x) * (B.y - O.y) - (A.y - O.y) * (B.x - O.x); };
    std::vector<int> h(2 * n);
    int k = 0;
    // Builds the lower chain; a cross product of 0 or less drops right turns and collinear points.
    for (int i = 0; i < n; ++i) { while (k >= 2 && cr(h[k - 2], h[k - 1], idx[i]) <= 0) k--; h[k++] = idx[i]; }
    // Walks back for the upper chain; t stops the pops from eating into the lower one. The last
    // push repeats the starting point, which the resize removes.
    for (int i = n - 2, t = k + 1; i >= 0; --i) { while (k >= t && cr(h[k - 2], h[k - 1], idx[i]) <= 0) k--; h[k++] = idx[i]; }
    h.resize(k > 0 ? k - 1 : 0);
    *hull = h;
    return static_cast<int>(h.size());
}
static const unsigned kPal[18][3] = {{89,157,86},{105,166,96},{120,175,106},{136,185,117},{152,194,127},{167,203,137},{183,212,147},{199,222,158},{214,231,168},{230,240,178},{244,223,158},{255,211,143},{242,195,124},{236,188,116},{231,180,109},{216,165,97},{201,151,84},{187,136,72}};
int CDT_ColorMap::SystemColorMap(double a, double b, int) { lo_ = a; hi_ = b; return 1; }
unsigned long CDT_ColorMap::GetColor(double z)
{
    // Splits lo_ to hi_ into 18 equal bands, upper bound included. For 0 to 18, z = 1 falls in
    // band 0 and 1.5 in band 1; values outside the range take the end bands.
    double st = (hi_ - lo_) / 18; int i = 0;
    while (i < 17 && !(z <= lo_ + (i + 1) * st)) ++i;
    return kPal[i][0] | (kPal[i][1] << 8) | (kPal[i][2] << 16);
}
#include <cstdio>
#include <cstdlib>
#include <cstring>
bool bLoadNodeFile_TRI(const char* path, std::vector<Cp_dbl3>* nodes)
{
    FILE* f = std::fopen(path, "r");
    if (!f) return false;
    nodes->clear();
    char line[256];
    int id = 0;
    while (std::fgets(line, sizeof line, f)) {
        double x, y, z = 0;
        int n = std::sscanf(line, "%lf ,%lf ,%lf", &x, &y, &z);
        // Lines without two leading numbers, such as headings, are skipped without using up an id,
        // so ids match vector positions. A missing z becomes 0.
        if (n < 2) continue;
        nodes->emplace_back(id++, x, y, n >= 3 ? z : 0.0);
    }
    std::fclose(f);
    return true;
}
bool bSaveNodeFile_TRI(const char* path, std::vector<Cp_dbl3> nodes)
{
    FILE* f = std::fopen(path, "w");
    if (!f) return false;
    // Ids are not written; loading numbers the nodes again by position.
    for (auto& p : nodes) std::fprintf(f, "%f,%f,%f\n", p.x, p.y, p.z);
    std::fclose(f);
    return true;
}
bool bLoadTriFile_TRI(const char* path, std::vector<Cp_dtri>* t)
{
    FILE* f = std::fopen(path, "r");
    if (!f) return false;
    t->clear();
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        int a, b, c;
        if (std::sscanf(line, "%d ,%d ,%d", &a, &b, &c) == 3) t->emplace_back(static_cast<int>(t->size()), a, b, c);
    }
    std::fclose(f);
    return true;
}
bool bSaveTriFile_TRI(const char* path, std::vector<Cp_dtri>* t)
{
    FILE* f = std::fopen(path, "w");
    if (!f) return false;
    for (auto& x : *t) std::fprintf(f, "%d,%d,%d\n", x.node1, x.node2, x.node3);
    std::fclose(f);
    return true;
}
void GenerateRandomSample_TRI(const char* path)
{
    // Lays out 45 by 30 nodes 100 apart, each shifted by up to 75 in x and y, with z rising from
    // 10 to 83.
    std::vector<Cp_dbl3> v;
    for (int f = 0; f < 30; ++f)
        for (int i = 0; i < 45; ++i)
            v.emplace_back(0, 50000 + 100 * i + 150 * (std::rand() / (double)RAND_MAX - 0.5),
                           10000 + 100 * f + 150 * (std::rand() / (double)RAND_MAX - 0.5), 10 + f + i);
    bSaveNodeFile_TRI(path, v);
}
int iTriangulatePolygon_TRI(std::vector<Cp_dbl2>* p, std::vector<Cp_dtri>* t)
{
    int n = static_cast<int>(p->size());
    // Fans out from the first point: five points give (0,1,2), (0,2,3), (0,3,4), written as point
    // ids. This suits convex outlines. Triangles are appended to t, and the return value is the
    // point count.
    for (int i = 1; i + 1 < n; ++i) t->emplace_back(static_cast<int>(t->size()), (*p)[0].id, (*p)[i].id, (*p)[i + 1].id);
    return n;
}
int iJapaneseWindows()
{
    const char* v = std::getenv("LC_ALL");
    // An empty variable counts as unset, following the usual locale precedence.
    if (!v || !*v) v = std::getenv("LC_MESSAGES");
    if (!v || !*v) v = std::getenv("LANG");
    return v && std::strncmp(v, "ja", 2) == 0;
}
