// The correlation search of zel match ncc.
//
// For one grid point the sums of the right picture's windows come from a small integral image of
// the searched region, and the template-times-window products from a kernel that runs over eight
// placements at once: each region row is stored as pairs of neighbouring pixels in 32-bit lanes,
// so one 16-bit multiply-add takes two template columns for eight placements.
#include "match_ncc.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>

namespace zelmatch_cli {

namespace {

using Wide = __int128;

// Placements are computed in groups of this many.
constexpr int kLanes = 8;
// 32-bit sums of products stay exact while N^2 * 255^2 < 2^31.
constexpr int kMaxExactWindow = 181;

struct Workspace {
    int n = 0, reach = 0;                                     // window N, search R
    int span = 0;                                             // 2R + 1 placements a side
    int placements = 0;                                       // span rounded up to whole groups
    int region = 0;                                           // 2R + N: the searched region's side
    int pair_width = 0;                                       // lanes of a row of pairs
    int npairs = 0;                                           // template column pairs, ceil(N / 2)
    std::vector<int32_t> pairs;                               // region rows as pairs: value(x) | value(x + 1) << 16
    std::vector<int32_t> tpairs;                              // template rows as pairs of columns
    std::vector<int64_t> integral;                            // (region + 1)^2 sums of values
    std::vector<int64_t> integral2;                           // ... of squares
    std::vector<int32_t> cross;                               // span rows of `placements` sums of products
    std::vector<double> row_sot, row_so, row_soo, row_value;  // one row of placements

    Workspace(int window, int search)
        : n(window),
          reach(search),
          span(2 * search + 1),
          placements((span + kLanes - 1) / kLanes * kLanes),
          region(2 * search + window),
          pair_width(placements + window + 1),
          npairs((window + 1) / 2),
          pairs(static_cast<size_t>(region) * pair_width),
          tpairs(static_cast<size_t>(window) * npairs),
          integral(static_cast<size_t>(region + 1) * (region + 1)),
          integral2(static_cast<size_t>(region + 1) * (region + 1)),
          cross(static_cast<size_t>(span) * placements),
          row_sot(span),
          row_so(span),
          row_soo(span),
          row_value(span)
    {
    }
};

// Sums of products for every placement, all rows of the template.
__attribute__((target("default"))) void cross_sums(Workspace& w)
{
    std::fill(w.cross.begin(), w.cross.end(), 0);
    for (int dy = 0; dy < w.span; ++dy) {
        int32_t* acc = w.cross.data() + static_cast<size_t>(dy) * w.placements;
        for (int tr = 0; tr < w.n; ++tr) {
            const int32_t* row = w.pairs.data() + static_cast<size_t>(dy + tr) * w.pair_width;
            const int32_t* t = w.tpairs.data() + static_cast<size_t>(tr) * w.npairs;
            for (int p = 0; p < w.npairs; ++p) {
                const int32_t t0 = t[p] & 0xffff, t1 = t[p] >> 16;
                const int32_t* r = row + 2 * p;
                for (int dx = 0; dx < w.placements; ++dx) acc[dx] += t0 * (r[dx] & 0xffff) + t1 * (r[dx] >> 16);
            }
        }
    }
}

// One placement's sum of products.
int32_t cross_sum_at(const Workspace& w, int dy, int dx)
{
    int32_t sum = 0;
    for (int tr = 0; tr < w.n; ++tr) {
        const int32_t* r = w.pairs.data() + static_cast<size_t>(dy + tr) * w.pair_width + dx;
        const int32_t* t = w.tpairs.data() + static_cast<size_t>(tr) * w.npairs;
        for (int p = 0; p < w.npairs; ++p)
            sum += (t[p] & 0xffff) * (r[2 * p] & 0xffff) + (t[p] >> 16) * (r[2 * p] >> 16);
    }
    return sum;
}

__attribute__((target("avx2"))) void cross_sums(Workspace& w)
{
    // Whole groups of eight placements, one more for a remainder of three or more; the last one
    // or two placements cost less one by one than a group that is mostly waste.
    const int groups = w.span / kLanes + (w.span % kLanes > 2 ? 1 : 0);
    constexpr int kBlock = 4;
    for (int dy = 0; dy < w.span; ++dy) {
        int32_t* out = w.cross.data() + static_cast<size_t>(dy) * w.placements;
        for (int g0 = 0; g0 < groups; g0 += kBlock) {
            const int gn = std::min(kBlock, groups - g0);
            __m256i acc[kBlock] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(),
                                   _mm256_setzero_si256()};
            for (int tr = 0; tr < w.n; ++tr) {
                const int32_t* row = w.pairs.data() + static_cast<size_t>(dy + tr) * w.pair_width + g0 * kLanes;
                const int32_t* t = w.tpairs.data() + static_cast<size_t>(tr) * w.npairs;
                for (int p = 0; p < w.npairs; ++p) {
                    const __m256i tp = _mm256_set1_epi32(t[p]);
                    const int32_t* r = row + 2 * p;
                    for (int g = 0; g < gn; ++g) {
                        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r + g * kLanes));
                        acc[g] = _mm256_add_epi32(acc[g], _mm256_madd_epi16(v, tp));
                    }
                }
            }
            for (int g = 0; g < gn; ++g)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + (g0 + g) * kLanes), acc[g]);
        }
        for (int dx = groups * kLanes; dx < w.span; ++dx) out[dx] = cross_sum_at(w, dy, dx);
    }
}

// The coefficients of a row of placements from exact sums held in doubles (each below 2^53, so
// every product and difference below is exact and the result is the library's to the last bit).
__attribute__((target("default"))) void coefficient_row(const double* sot, const double* so, const double* soo,
                                                        int count, double nn, double st, double spread_t, double* out)
{
    for (int i = 0; i < count; ++i) {
        const double num = (nn * sot[i] - so[i] * st) / nn, dev = (nn * soo[i] - so[i] * so[i]) / nn;
        double root = std::sqrt(spread_t * dev);
        if (!(root > 0)) root = 1e-6;
        out[i] = num / root;
    }
}

__attribute__((target("avx2"))) void coefficient_row(const double* sot, const double* so, const double* soo, int count,
                                                     double nn, double st, double spread_t, double* out)
{
    const __m256d vn = _mm256_set1_pd(nn), vst = _mm256_set1_pd(st), vsp = _mm256_set1_pd(spread_t);
    const __m256d guard = _mm256_set1_pd(1e-6), zero = _mm256_setzero_pd();
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256d o = _mm256_loadu_pd(so + i), oo = _mm256_loadu_pd(soo + i), ot = _mm256_loadu_pd(sot + i);
        const __m256d num = _mm256_div_pd(_mm256_sub_pd(_mm256_mul_pd(vn, ot), _mm256_mul_pd(o, vst)), vn);
        const __m256d dev = _mm256_div_pd(_mm256_sub_pd(_mm256_mul_pd(vn, oo), _mm256_mul_pd(o, o)), vn);
        __m256d root = _mm256_sqrt_pd(_mm256_mul_pd(vsp, dev));
        // Roots that are not positive (NaN included) give way to the guard.
        root = _mm256_blendv_pd(guard, root, _mm256_cmp_pd(root, zero, _CMP_GT_OQ));
        _mm256_storeu_pd(out + i, _mm256_div_pd(num, root));
    }
    for (; i < count; ++i) {
        const double num = (nn * sot[i] - so[i] * st) / nn, dev = (nn * soo[i] - so[i] * so[i]) / nn;
        double root = std::sqrt(spread_t * dev);
        if (!(root > 0)) root = 1e-6;
        out[i] = num / root;
    }
}

// The exact sums of products for windows too large for 32-bit lanes.
void cross_sums_wide(Workspace& w, const GrayImage& right, const uint8_t* templ, int x0, int y0,
                     std::vector<int64_t>* out)
{
    out->assign(static_cast<size_t>(w.span) * w.span, 0);
    for (int dy = 0; dy < w.span; ++dy)
        for (int dx = 0; dx < w.span; ++dx) {
            int64_t s = 0;
            for (int tr = 0; tr < w.n; ++tr) {
                const uint8_t* rrow = right.row(y0 + dy + tr) + x0 + dx;
                const uint8_t* trow = templ + static_cast<size_t>(tr) * w.n;
                for (int i = 0; i < w.n; ++i) s += static_cast<int64_t>(trow[i]) * rrow[i];
            }
            (*out)[static_cast<size_t>(dy) * w.span + dx] = s;
        }
}

// (N * xy - x * y) / N, as the library forms it: exact in 128 bits, then one conversion and one
// division.
double deviation(int64_t n, int64_t xy, int64_t x, int64_t y)
{
    return static_cast<double>(static_cast<Wide>(n) * xy - static_cast<Wide>(x) * y) / static_cast<double>(n);
}

double coefficient(int64_t n, int64_t sot, int64_t so, int64_t soo, int64_t st, double spread_t)
{
    double root = std::sqrt(spread_t * deviation(n, soo, so, so));
    if (!(root > 0)) root = 1e-6;
    return deviation(n, sot, so, st) / root;
}

NccMatch match_point(Workspace& w, const GrayImage& left, const GrayImage& right, int c, int r)
{
    const int n = w.n, half = n / 2, x0 = c - half - w.reach, y0 = r - half - w.reach;
    // The template and its sums.
    std::vector<uint8_t> templ(static_cast<size_t>(n) * n);
    int64_t st = 0, stt = 0;
    for (int tr = 0; tr < n; ++tr) {
        const uint8_t* src = left.row(r - half + tr) + (c - half);
        std::copy(src, src + n, templ.begin() + static_cast<std::ptrdiff_t>(tr) * n);
        int32_t* tp = w.tpairs.data() + static_cast<size_t>(tr) * w.npairs;
        for (int p = 0; p < w.npairs; ++p) {
            const int32_t a = src[2 * p], b = 2 * p + 1 < n ? src[2 * p + 1] : 0;
            tp[p] = a | (b << 16);
        }
        for (int i = 0; i < n; ++i) st += src[i], stt += static_cast<int64_t>(src[i]) * src[i];
    }
    const int64_t nn = static_cast<int64_t>(n) * n;
    const double spread_t = deviation(nn, stt, st, st);
    // The searched region: its pairs and its integral images.
    const int side = w.region, iw = side + 1;
    std::fill(w.integral.begin(), w.integral.begin() + iw, 0);
    std::fill(w.integral2.begin(), w.integral2.begin() + iw, 0);
    for (int y = 0; y < side; ++y) {
        const uint8_t* src = right.row(y0 + y) + x0;
        int32_t* pr = w.pairs.data() + static_cast<size_t>(y) * w.pair_width;
        for (int x = 0; x < w.pair_width; ++x) {
            const int32_t a = x < side ? src[x] : 0, b = x + 1 < side ? src[x + 1] : 0;
            pr[x] = a | (b << 16);
        }
        int64_t run = 0, run2 = 0;
        int64_t* irow = w.integral.data() + static_cast<size_t>(y + 1) * iw;
        int64_t* irow2 = w.integral2.data() + static_cast<size_t>(y + 1) * iw;
        const int64_t* above = irow - iw;
        const int64_t* above2 = irow2 - iw;
        irow[0] = irow2[0] = 0;
        for (int x = 0; x < side; ++x) {
            run += src[x];
            run2 += static_cast<int64_t>(src[x]) * src[x];
            irow[x + 1] = above[x + 1] + run;
            irow2[x + 1] = above2[x + 1] + run2;
        }
    }
    std::vector<int64_t> wide;
    if (n <= kMaxExactWindow)
        cross_sums(w);
    else
        cross_sums_wide(w, right, templ.data(), x0, y0, &wide);
    auto box = [&](const std::vector<int64_t>& ii, int x, int y) {
        const int64_t* top = ii.data() + static_cast<size_t>(y) * iw;
        const int64_t* bottom = top + static_cast<size_t>(n) * iw;
        return bottom[x + n] - bottom[x] - top[x + n] + top[x];
    };
    NccMatch best;
    best.c = c, best.r = r;
    double best_r = -HUGE_VAL;
    const bool narrow = n <= kMaxExactWindow;
    std::vector<double>& sot = w.row_sot;
    std::vector<double>& so = w.row_so;
    std::vector<double>& soo = w.row_soo;
    std::vector<double>& value = w.row_value;
    for (int dy = 0; dy < w.span; ++dy) {
        for (int dx = 0; dx < w.span; ++dx) {
            so[dx] = static_cast<double>(box(w.integral, dx, dy));
            soo[dx] = static_cast<double>(box(w.integral2, dx, dy));
            if (narrow) sot[dx] = w.cross[static_cast<size_t>(dy) * w.placements + dx];
        }
        if (narrow) {
            coefficient_row(sot.data(), so.data(), soo.data(), w.span, static_cast<double>(nn), static_cast<double>(st),
                            spread_t, value.data());
        } else {
            for (int dx = 0; dx < w.span; ++dx)
                value[dx] = coefficient(nn, wide[static_cast<size_t>(dy) * w.span + dx], box(w.integral, dx, dy),
                                        box(w.integral2, dx, dy), st, spread_t);
        }
        for (int dx = 0; dx < w.span; ++dx)
            if (value[dx] > best_r) best_r = value[dx], best.dx = dx - w.reach, best.dy = dy - w.reach;
    }
    best.coefficient = best_r;
    return best;
}

}  // namespace

int ncc_grid_count(int size, const NccSettings& s)
{
    const long long first = s.window / 2 + s.search;
    // The last centre whose farthest placement still ends inside: c - N/2 + R + N <= size.
    const long long last = static_cast<long long>(size) - s.window + s.window / 2 - s.search;
    if (last < first) return 0;
    return static_cast<int>((last - first) / s.step + 1);
}

std::vector<NccMatch> ncc_grid(const GrayImage& left, const GrayImage& right, const NccSettings& s)
{
    const int cols = ncc_grid_count(left.width, s), rows = ncc_grid_count(left.height, s);
    std::vector<NccMatch> out(static_cast<size_t>(cols) * rows);
    if (out.empty()) return out;
    const int first = s.window / 2 + s.search;
    unsigned threads =
        s.threads > 0 ? static_cast<unsigned>(s.threads) : std::max(1u, std::thread::hardware_concurrency());
    threads = std::min<unsigned>(threads, static_cast<unsigned>(rows));
    std::atomic<int> next_row{0};
    auto work = [&] {
        Workspace w(s.window, s.search);
        for (int gr; (gr = next_row.fetch_add(1)) < rows;)
            for (int gc = 0; gc < cols; ++gc)
                out[static_cast<size_t>(gr) * cols + gc] =
                    match_point(w, left, right, first + gc * s.step, first + gr * s.step);
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    return out;
}

}  // namespace zelmatch_cli
