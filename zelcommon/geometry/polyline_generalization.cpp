#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The squared distance of (px, py) (relative to the segment's start) from the segment
// (dx, dy), times the segment's squared length len2 > 0: exact for small integer coordinates, and
// ordered as the distances are. Beyond an end the nearest point of the segment is that end.
inline double ScaledDistance(double px, double py, double dx, double dy, double len2)
{
    const double dot = px * dx + py * dy;
    const double cross = px * dy - py * dx;
    const double qx = px - dx, qy = py - dy;
    const double to_a = (px * px + py * py) * len2;
    const double to_b = (qx * qx + qy * qy) * len2;
    return dot <= 0.0 ? to_a : dot >= len2 ? to_b : cross * cross;
}

// The scaled distances of m (at most kBlock) vertices from k0 on into d; returns their maximum.
// With SSE2 two vertices go through the same arithmetic at a time, branch-free, so that the
// values are those of ScaledDistance bit for bit.
double BlockDistances(const double* xs, const double* ys, int k0, int m, double ax, double ay, double dx, double dy,
                      double len2, double* d)
{
    int j = 0;
    double block_max = 0.0;
#if defined(__SSE2__)
    const __m128d vax = _mm_set1_pd(ax), vay = _mm_set1_pd(ay), vdx = _mm_set1_pd(dx), vdy = _mm_set1_pd(dy);
    const __m128d vlen2 = _mm_set1_pd(len2), zero = _mm_setzero_pd();
    const auto pair = [&](int i) {
        const __m128d px = _mm_sub_pd(_mm_loadu_pd(xs + k0 + i), vax);
        const __m128d py = _mm_sub_pd(_mm_loadu_pd(ys + k0 + i), vay);
        const __m128d dot = _mm_add_pd(_mm_mul_pd(px, vdx), _mm_mul_pd(py, vdy));
        const __m128d cross = _mm_sub_pd(_mm_mul_pd(px, vdy), _mm_mul_pd(py, vdx));
        const __m128d qx = _mm_sub_pd(px, vdx), qy = _mm_sub_pd(py, vdy);
        const __m128d to_a = _mm_mul_pd(_mm_add_pd(_mm_mul_pd(px, px), _mm_mul_pd(py, py)), vlen2);
        const __m128d to_b = _mm_mul_pd(_mm_add_pd(_mm_mul_pd(qx, qx), _mm_mul_pd(qy, qy)), vlen2);
        const __m128d before = _mm_cmple_pd(dot, zero), after = _mm_cmpge_pd(dot, vlen2);
        __m128d v = _mm_or_pd(_mm_and_pd(after, to_b), _mm_andnot_pd(after, _mm_mul_pd(cross, cross)));
        v = _mm_or_pd(_mm_and_pd(before, to_a), _mm_andnot_pd(before, v));
        _mm_storeu_pd(d + i, v);
        return v;
    };
    // Two running maxima, so that the comparisons do not wait on each other.
    __m128d max0 = zero, max1 = zero;
    for (; j + 4 <= m; j += 4) {
        max0 = _mm_max_pd(max0, pair(j));
        max1 = _mm_max_pd(max1, pair(j + 2));
    }
    for (; j + 2 <= m; j += 2) max0 = _mm_max_pd(max0, pair(j));
    const __m128d vmax = _mm_max_pd(max0, max1);
    block_max = std::max(_mm_cvtsd_f64(vmax), _mm_cvtsd_f64(_mm_unpackhi_pd(vmax, vmax)));
#endif
    for (; j < m; ++j) {
        d[j] = ScaledDistance(xs[k0 + j] - ax, ys[k0 + j] - ay, dx, dy, len2);
        block_max = std::max(block_max, d[j]);
    }
    return block_max;
}

// The vertex strictly between a and b farthest from the segment a-b, the first of equals, with
// its scaled distance (the plain squared distance when a and b coincide); -1 when every distance
// is 0. Blocks whose maximum does not beat the best so far are passed over whole.
std::pair<int, double> Farthest(const Coordinates& c, int a, int b)
{
    const double ax = c.x[a], ay = c.y[a];
    const double dx = c.x[b] - ax, dy = c.y[b] - ay;
    const double len2 = dx * dx + dy * dy;
    const double* xs = c.x.data();
    const double* ys = c.y.data();
    double best = 0.0;
    int best_k = -1;
    if (len2 == 0.0) {  // a closed line: distances from the point a
        for (int k = a + 1; k < b; ++k) {
            const double px = xs[k] - ax, py = ys[k] - ay, v = px * px + py * py;
            if (v > best) best = v, best_k = k;
        }
        return {best_k, best};
    }
    double d[kBlock];
    for (int k0 = a + 1; k0 < b; k0 += kBlock) {
        const int m = std::min(kBlock, b - k0);
        const double block_max = BlockDistances(xs, ys, k0, m, ax, ay, dx, dy, len2, d);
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
