// The triangulation core: the Delaunay star of one real point, walked clockwise, reusing
// the triangles that earlier centres produced and searching the rest by growing circles.
#include <cmath>
#include <memory>
#include <new>

#include "zelcommon/angles.h"
#include "zelcommon/tin_construction.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Circles grown in steps of 2.5 |ah| contain a candidate long before this for any sane
// input; beyond it rounding can keep a point just right of the edge outside every circle,
// so the walk takes the limit of the growing circles: the whole half plane.
constexpr int kMaxCircles = 64;

struct Work {
    int* order;
    int* visited;
    int* mark;  // candidate list of the search step; taken marks of the refinement
};

// The first neighbour: the nearest point, moved on while its diametral circle with a holds
// another point. A point taken once is never taken again (coinciding pseudo points of data
// on one line would otherwise swap for ever).
int first_neighbour(int a, const std::vector<Cp_dbl2>& pts, const Work& w, int N)
{
    int g = w.order[1];
    w.mark[g] = 1;
    Cp_Circle2 circle;
    Cp_dbl2 pa = pts[static_cast<size_t>(a)];
    Cp_dbl2 pg = pts[static_cast<size_t>(g)];
    circle.GetCircleEnd(&pa, &pg);
    for (int s = 0; s < N; ++s) {
        const int t = w.order[s];
        if (t == a || t == g) continue;
        Cp_dbl2 pt = pts[static_cast<size_t>(t)];
        if (!circle.bPointInCircle(&pt)) continue;
        if (w.mark[t]) break;
        g = t;
        w.mark[g] = 1;
        pg = pt;
        circle.GetCircleEnd(&pa, &pg);
        s = -1;  // scan again from the start
    }
    for (int i = 0; i < N; ++i) w.mark[i] = 0;
    return g;
}

// Among the points strictly right of a->h, the one that sees a-h under the largest angle
// (higher index on ties), found in circles through a and h grown to the right. -1: none.
int search_next(int a, int h, const std::vector<Cp_dbl2>& pts, const Work& w, int N)
{
    Cp_dbl2 pa = pts[static_cast<size_t>(a)];
    Cp_dbl2 ph = pts[static_cast<size_t>(h)];
    Cp_lin2 edge;
    edge.PlaneLine(&pa, &ph, 1);
    int* cand = w.mark;
    int ncand = 0;
    for (int i = 0; i < N; ++i) {
        if (i == a || i == h) continue;
        Cp_dbl2 p = pts[static_cast<size_t>(i)];
        if (edge.iWhichSideOfLine(&p) == 1) cand[ncand++] = i;
    }
    if (ncand == 0) return -1;

    Cp_dbl2 ref(pa.x + 10000000.0, pa.y);
    const double theta = pa.get_3angle(&ref, &ph);
    Cp_dbl2 mid;
    mid.Center(&pa, &ph);
    Cp_lin2 bisector;
    bisector.OnePointAngleLine(&mid, GoodRadian(theta - kPi / 2.0));
    const double step = 2.5 * pa.distance(&ph);

    auto angle_of = [&](int i) {
        Cp_dbl2 p = pts[static_cast<size_t>(i)];
        return p.get_3angle(&ph, &pa);
    };
    for (int k = 1; k <= kMaxCircles; ++k) {
        Cp_dbl2 o = bisector.PointFromLineStart(k * step);
        Cp_Circle2 circle;
        circle.Set(o, pa.distance(&o));
        int best = -1;
        double best_angle = 0.0;
        for (int c = 0; c < ncand; ++c) {
            Cp_dbl2 p = pts[static_cast<size_t>(cand[c])];
            if (!circle.bPointInCircle(&p)) continue;
            const double ang = angle_of(cand[c]);
            if (best < 0 || ang >= best_angle) {
                best = cand[c];
                best_angle = ang;
            }
        }
        if (best >= 0) return best;
    }
    int best = cand[0];
    double best_angle = angle_of(best);
    for (int c = 1; c < ncand; ++c) {
        const double ang = angle_of(cand[c]);
        if (ang >= best_angle) {
            best = cand[c];
            best_angle = ang;
        }
    }
    return best;
}

// The next neighbour from a triangle on a-h that an earlier centre listed; -1: none.
int reuse_next(int a, int h, const int* row, int free_entry, const std::vector<Cp_dbl2>& pts, const int* belong_counts,
               const CDT_Matrix<int>& belongs, const std::vector<Cp_dtri>& tris, const Work& w)
{
    Cp_dbl2 pa = pts[static_cast<size_t>(a)];
    Cp_dbl2 ph = pts[static_cast<size_t>(h)];
    const int* mine = belongs.data[h];
    for (int q = 0; q < belong_counts[h]; ++q) {
        const Cp_dtri& t = tris.at(static_cast<size_t>(mine[q]));
        const int n1 = t.node1, n2 = t.node2, n3 = t.node3;
        const bool has_a = n1 == a || n2 == a || n3 == a;
        const bool has_h = n1 == h || n2 == h || n3 == h;
        if (!has_a || !has_h) continue;
        const int j = (n1 != a && n1 != h) ? n1 : (n2 != a && n2 != h) ? n2 : n3;
        const bool h_is_second = free_entry >= 3 && row[2] == h;
        if (j == row[1] && !h_is_second) return j;
        if (w.visited[j]) continue;
        Cp_dbl2 pj = pts.at(static_cast<size_t>(j));
        if (ph.get_3angle(&pa, &pj) < kPi) return j;
    }
    return -1;
}

bool register_triangle(int a, int h, int j, int* belong_counts, CDT_Matrix<int>* belongs, std::vector<Cp_dtri>* tris)
{
    // A membership row holds N entries; a full one means the tables are no TIN any more.
    if (belong_counts[a] >= belongs->cols || belong_counts[h] >= belongs->cols || belong_counts[j] >= belongs->cols)
        return false;
    const int id = static_cast<int>(tris->size());
    tris->push_back(Cp_dtri(id, a, h, j));
    belongs->data[a][belong_counts[a]++] = id;
    belongs->data[h][belong_counts[h]++] = id;
    belongs->data[j][belong_counts[j]++] = id;
    return true;
}

}  // namespace

int iListNeighbour_TRI(int a, int /*n*/, std::vector<Cp_dbl2>* points, int* belong_counts, CDT_Matrix<int>* neighbours,
                       CDT_Matrix<int>* belongs, std::vector<Cp_dtri>* triangles)
{
    const int N = static_cast<int>(points->size());
    if (a < 0 || a >= N) return -1;
    std::unique_ptr<int[]> store(new (std::nothrow) int[3 * static_cast<size_t>(N)]);
    if (!store) return -1;
    Work w{store.get(), store.get() + N, store.get() + 2 * static_cast<size_t>(N)};
    for (int i = 0; i < 2 * N; ++i) w.visited[i] = 0;  // visited and mark
    if (!bSortByDistance(a, points, w.order)) return -1;

    const std::vector<Cp_dbl2>& pts = *points;
    int* row = neighbours->data[a];
    row[0] = a;
    w.visited[a] = 1;
    if (N < 2) return 1;

    const int g = first_neighbour(a, pts, w, N);
    row[1] = g;
    w.visited[g] = 1;
    int free_entry = 2;
    int h = g;
    for (;;) {
        int j = reuse_next(a, h, row, free_entry, pts, belong_counts, *belongs, *triangles, w);
        const bool reused = j >= 0;
        if (!reused) {
            j = search_next(a, h, pts, w, N);
            if (j < 0) return free_entry;  // the star stays open
        }
        if (j == row[1]) {
            if (!reused && !register_triangle(a, h, j, belong_counts, belongs, triangles)) return -1;
            return free_entry;
        }
        if (free_entry >= N) return -1;  // no closing within the row: never write past it
        if (!reused && !register_triangle(a, h, j, belong_counts, belongs, triangles)) return -1;
        row[free_entry++] = j;
        w.visited[j] = 1;
        h = j;
    }
}
