#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>
#include <vector>

#include "zelcommon/segments_polygons.h"

namespace {

// The coordinates apart, so the distance loop streams over two plain arrays.
struct Coordinates {
    std::vector<double> x, y;
    template <typename P>
    Coordinates(int n, const P* in) : x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n))
    {
        for (int i = 0; i < n; ++i) x[i] = in[i].x, y[i] = in[i].y;
    }
};

constexpr int kBlock = 16;

// The vertex strictly between a and b farthest from the segment a-b, the first of equals, with
// its squared distance times the segment's squared length (exact for small integer coordinates,
// and ordered as the distances are); -1 when every distance is 0. Each block's distances are
// written first and searched afterwards, so the arithmetic runs without branches.
std::pair<int, double> Farthest(const Coordinates& c, int a, int b)
{
    const double ax = c.x[a], ay = c.y[a];
    const double dx = c.x[b] - ax, dy = c.y[b] - ay;
    const double len2 = dx * dx + dy * dy;
    const double* xs = c.x.data();
    const double* ys = c.y.data();
    double best = 0.0;
    int best_k = -1;
    double d[kBlock];
    for (int k0 = a + 1; k0 < b; k0 += kBlock) {
        const int m = std::min(kBlock, b - k0);
        for (int j = 0; j < m; ++j) {
            const double px = xs[k0 + j] - ax, py = ys[k0 + j] - ay;
            const double dot = px * dx + py * dy;
            const double cross = px * dy - py * dx;
            const double qx = px - dx, qy = py - dy;
            const double to_a = (px * px + py * py) * len2;
            const double to_b = (qx * qx + qy * qy) * len2;
            // Beyond an end the nearest point of the segment is that end.
            d[j] = len2 == 0.0 ? px * px + py * py : dot <= 0.0 ? to_a : dot >= len2 ? to_b : cross * cross;
        }
        double block_max = d[0];
        for (int j = 1; j < m; ++j) block_max = d[j] > block_max ? d[j] : block_max;
        if (block_max > best) {
            int j = 0;
            while (d[j] != block_max) ++j;
            best = block_max;
            best_k = k0 + j;
        }
    }
    return {best_k, best};
}

// Marks the kept vertices. Each section between two kept vertices is split at its farthest
// vertex while that lies beyond the tolerance; the sections wait on a stack, so a long polyline
// needs no deep recursion and no cap on the work.
std::vector<char> KeptVertices(const Coordinates& c, int n, double tolerance)
{
    std::vector<char> keep(static_cast<std::size_t>(n), 0);
    keep[0] = keep[n - 1] = 1;
    const double tol2 = tolerance > 0.0 ? tolerance * tolerance : 0.0;
    std::vector<std::pair<int, int>> sections;
    sections.emplace_back(0, n - 1);
    while (!sections.empty()) {
        const auto [a, b] = sections.back();
        sections.pop_back();
        if (b - a < 2) continue;
        const auto [k, scaled] = Farthest(c, a, b);
        if (k < 0) continue;
        const double dx = c.x[b] - c.x[a], dy = c.y[b] - c.y[a];
        const double len2 = dx * dx + dy * dy;
        if (!(scaled > tol2 * (len2 == 0.0 ? 1.0 : len2))) continue;
        keep[k] = 1;
        sections.emplace_back(k, b);
        sections.emplace_back(a, k);
    }
    return keep;
}

template <typename P>
int Generalize(int n, const P* in, P* out, double tolerance)
{
    if (n <= 0 || !in || !out) return -1;
    try {
        const Coordinates c(n, in);
        const std::vector<char> keep = KeptVertices(c, n, tolerance);
        int kept = 0;
        for (int i = 0; i < n; ++i)
            if (keep[i]) out[kept++] = in[i];
        return kept;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

}  // namespace

int zel_generalize_polyline(int n, const Cp_dbl2* in, Cp_dbl2* out, double tolerance)
{
    return Generalize(n, in, out, tolerance);
}

int zel_generalize_polyline3(int n, const Cp_dbl3* in, Cp_dbl3* out, double tolerance)
{
    const int kept = Generalize(n, in, out, tolerance);
    if (kept < 0) return kept;
    std::printf("Vtx %d -> %d : Grain %f.\n", n, kept, tolerance);
    for (int i = 0; i < kept; ++i) std::printf("%4d : %9.2f, %9.2f, %6.2f\n", i, out[i].x, out[i].y, out[i].z);
    return kept;
}
