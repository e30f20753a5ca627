#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "zelcommon/angles.h"
#include "zelcommon/point_set.h"

namespace {

std::vector<Cp_dbl2> Points(const std::vector<std::pair<double, double>>& xy)
{
    std::vector<Cp_dbl2> pts;
    for (std::size_t i = 0; i < xy.size(); ++i)
        pts.emplace_back(static_cast<int32_t>(100 + i), xy[i].first, xy[i].second);
    return pts;
}

std::vector<int> VectorHull(const std::vector<Cp_dbl2>& pts)
{
    std::vector<int> hull;
    const int n = CreateConvexHull(&pts, &hull);
    EXPECT_EQ(n, static_cast<int>(hull.size()));
    return hull;
}

std::vector<int> ArrayHull(const std::vector<Cp_dbl2>& pts)
{
    std::vector<int> hull(pts.size(), -7);
    const int n = CreateConvexHull(static_cast<int>(pts.size()), pts.data(), hull.data());
    hull.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return hull;
}

struct HullCase {
    const char* name;
    std::vector<std::pair<double, double>> xy;
    std::vector<int> with_collinear;  // vector overloads
    std::vector<int> strict;          // array overloads
};

TEST(ConvexHull, OrderAndCollinearPoints)
{
    const HullCase cases[] = {
        {"right side midpoint", {{0, 0}, {2, 0}, {2, 1}, {2, 2}, {0, 2}}, {0, 1, 2, 3, 4}, {0, 1, 3, 4}},
        // The hull returns to the pivot along x = 0: those points must all stay, farthest first.
        {"closing edge",
         {{0, 1}, {4, 4}, {0, 3}, {0, 0}, {4, 0}, {2, 2}, {0, 4}, {0, 2}},
         {3, 4, 1, 6, 2, 7, 0},
         {3, 4, 1, 6}},
        {"all edges",
         {{1, 1}, {0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}},
         // The array form never tests the turn at the second entry, so (1, 0) stays there.
         {1, 2, 3, 4, 5, 6, 7, 8},
         {1, 2, 3, 5, 7}},
        // Everything on one ray from the pivot: nearest first.
        {"three collinear", {{0, 0}, {0, 2}, {0, 1}}, {0, 2, 1}, {0, 2, 1}},
        {"four collinear", {{3, 3}, {0, 0}, {1, 1}, {2, 2}}, {1, 2, 3, 0}, {1, 0}},
        {"interior points dropped", {{5, 5}, {1, 1}, {9, 1}, {5, 9}, {5, 4}, {6, 2}}, {1, 2, 3}, {1, 2, 3}},
        {"pivot by smallest y among smallest x", {{0, 5}, {0, 1}, {3, 0}, {4, 4}}, {1, 2, 3, 0}, {1, 2, 3, 0}},
    };
    for (const HullCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Cp_dbl2> pts = Points(c.xy);
        EXPECT_EQ(VectorHull(pts), c.with_collinear);
        EXPECT_EQ(ArrayHull(pts), c.strict);
    }
}

TEST(ConvexHull, PointOutputsCarryIds)
{
    const std::vector<Cp_dbl2> pts = Points({{0, 0}, {2, 0}, {2, 1}, {2, 2}, {0, 2}, {1, 1}});
    std::vector<Cp_dbl2> hull(3, Cp_dbl2(9, 9.0, 9.0));  // emptied first
    ASSERT_EQ(CreateConvexHull(&pts, &hull), 5);
    ASSERT_EQ(hull.size(), 5u);
    const int expect_ids[] = {100, 101, 102, 103, 104};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(hull[k].id, expect_ids[k]);
        EXPECT_EQ(hull[k].x, pts[expect_ids[k] - 100].x);
        EXPECT_EQ(hull[k].y, pts[expect_ids[k] - 100].y);
    }
    std::vector<Cp_dbl2> first4;
    EXPECT_EQ(CreateConvexHull(4, &pts, &first4), 4);  // only the first n points count
    EXPECT_EQ(first4.back().id, 103);

    Cp_dbl2 arr[6];
    ASSERT_EQ(CreateConvexHull(6, pts.data(), arr), 4);
    EXPECT_EQ(arr[0].id, 100);
    EXPECT_EQ(arr[1].id, 101);
    EXPECT_EQ(arr[2].id, 103);
    EXPECT_EQ(arr[3].id, 104);
}

TEST(ConvexHull, RefusesTooFewPointsAndNullOutput)
{
    const std::vector<Cp_dbl2> two = Points({{0, 0}, {1, 1}});
    std::vector<int> idx = {5};
    std::vector<Cp_dbl2> out = {Cp_dbl2(1, 2.0, 3.0)};
    EXPECT_EQ(CreateConvexHull(&two, &idx), -1);
    EXPECT_EQ(CreateConvexHull(&two, &out), -1);
    EXPECT_EQ(idx, std::vector<int>{5});
    ASSERT_EQ(out.size(), 1u);  // left alone on failure
    EXPECT_EQ(out[0].id, 1);

    const std::vector<Cp_dbl2> pts = Points({{0, 0}, {1, 0}, {0, 1}});
    EXPECT_EQ(CreateConvexHull(&pts, static_cast<std::vector<int>*>(nullptr)), -1);
    EXPECT_EQ(CreateConvexHull(2, &pts, &idx), -1);
    int arr[3];
    EXPECT_EQ(CreateConvexHull(3, pts.data(), static_cast<int*>(nullptr)), -1);
    EXPECT_EQ(CreateConvexHull(2, pts.data(), arr), -1);
    EXPECT_THROW(CreateConvexHull(4, &pts, &idx), std::out_of_range);
}

TEST(ConvexHull, LexicographicMinimum)
{
    const std::vector<Cp_dbl2> pts = Points({{3, 0}, {1, 5}, {1, 2}, {4, -9}, {1, 2}, {2, -10}});
    EXPECT_EQ(MinDicrionaryDbl2(&pts), 2);  // smallest x, then smallest y, first one wins
    EXPECT_EQ(MinDicrionaryDbl2(2, &pts), 1);
    EXPECT_EQ(MinDicrionaryDbl2(6, pts.data()), 2);
    EXPECT_THROW(MinDicrionaryDbl2(7, &pts), std::out_of_range);
    const std::vector<Cp_dbl2> none;
    EXPECT_THROW(MinDicrionaryDbl2(&none), std::out_of_range);
}

// Independent reference: Andrew's monotone chain in exact integer arithmetic, counter-clockwise
// from the lexicographic minimum. keep_collinear keeps the points on the hull's edges.
int64_t Cross(const Cp_dbl2& o, const Cp_dbl2& a, const Cp_dbl2& b)
{
    const auto ox = static_cast<int64_t>(o.x), oy = static_cast<int64_t>(o.y);
    return (static_cast<int64_t>(a.x) - ox) * (static_cast<int64_t>(b.y) - oy) -
           (static_cast<int64_t>(a.y) - oy) * (static_cast<int64_t>(b.x) - ox);
}

std::vector<int> ReferenceHull(const std::vector<Cp_dbl2>& pts, bool keep_collinear)
{
    std::vector<int> idx(pts.size());
    for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int>(i);
    std::sort(idx.begin(), idx.end(),
              [&](int a, int b) { return pts[a].x != pts[b].x ? pts[a].x < pts[b].x : pts[a].y < pts[b].y; });
    auto bad = [&](int64_t c) { return keep_collinear ? c < 0 : c <= 0; };
    std::vector<int> h;
    for (int i : idx) {  // lower chain
        while (h.size() >= 2 && bad(Cross(pts[h[h.size() - 2]], pts[h.back()], pts[i]))) h.pop_back();
        h.push_back(i);
    }
    const std::size_t lower = h.size();
    for (auto it = idx.rbegin() + 1; it != idx.rend(); ++it) {  // upper chain
        while (h.size() > lower && bad(Cross(pts[h[h.size() - 2]], pts[h.back()], pts[*it]))) h.pop_back();
        h.push_back(*it);
    }
    h.pop_back();  // the start again
    return h;
}

bool AllCollinear(const std::vector<Cp_dbl2>& pts)
{
    for (std::size_t i = 2; i < pts.size(); ++i)
        if (Cross(pts[0], pts[1], pts[i]) != 0) return false;
    return true;
}

TEST(ConvexHull, MatchesExactReferenceOnGridsWithManyCollinearPoints)
{
    std::mt19937 rng(20261221);
    for (int trial = 0; trial < 400; ++trial) {
        const int span = 2 + trial % 7;
        std::uniform_int_distribution<int> coord(-span, span);
        const int n = 3 + static_cast<int>(rng() % 40);
        std::set<std::pair<int, int>> seen;
        std::vector<Cp_dbl2> pts;
        for (int k = 0; k < 4 * n && static_cast<int>(pts.size()) < n; ++k) {
            const int x = coord(rng), y = coord(rng);
            if (seen.insert({x, y}).second) pts.emplace_back(static_cast<int32_t>(pts.size()), x, y);
        }
        if (pts.size() < 3 || AllCollinear(pts)) continue;
        SCOPED_TRACE(testing::Message() << "trial " << trial << ", " << pts.size() << " points");
        EXPECT_EQ(VectorHull(pts), ReferenceHull(pts, true));

        // The array form drops collinear vertices; only a point on the first edge out of the
        // pivot can remain, since the scan never tests the turn at the second entry.
        std::vector<int> strict = ArrayHull(pts);
        const std::vector<int> ref = ReferenceHull(pts, false);
        if (strict.size() == ref.size() + 1) {
            EXPECT_EQ(Cross(pts[strict[0]], pts[strict[1]], pts[strict[2]]), 0);
            strict.erase(strict.begin() + 1);
        }
        EXPECT_EQ(strict, ref);
    }
}

TEST(ConvexHull, LargeRandomSetIsConvexAndEnclosesAll)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1000.0, 1000.0);
    std::vector<Cp_dbl2> pts;
    for (int i = 0; i < 20000; ++i) pts.emplace_back(i, u(rng), u(rng));
    const std::vector<int> hull = VectorHull(pts);
    ASSERT_GE(hull.size(), 3u);
    EXPECT_EQ(hull[0], MinDicrionaryDbl2(&pts));
    const std::size_t h = hull.size();
    for (std::size_t k = 0; k < h; ++k) {
        const Cp_dbl2& a = pts[hull[k]];
        const Cp_dbl2& b = pts[hull[(k + 1) % h]];
        for (int i = 0; i < 20000; i += 37) {  // every point left of or on each edge
            const Cp_dbl2& p = pts[i];
            EXPECT_GE((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x), -1e-6);
        }
    }
}

}  // namespace

namespace {

constexpr double kPi = 3.14159265358979323846;

// The turn the scan tests at v, on the way from u to w: get_3angle(u, v, w) - pi.
double Turn(const Cp_dbl2& u, const Cp_dbl2& v, const Cp_dbl2& w) { return get_3angle(&u, &v, &w) - kPi; }

// The square (0,0) (2,0) (2,2) (0,2) with one more point near the middle of its right side,
// placed so that the hull turns there by about `turn` radians (positive: to the left, out of
// the square).
std::vector<Cp_dbl2> SquareWithTurn(double turn) { return Points({{0, 0}, {2, 0}, {2 + turn / 2, 1}, {2, 2}, {0, 2}}); }

}  // namespace

// The scan's tolerance of 1e-8 radians: the keeping form drops a point only where the hull
// turns right by more than it, the dropping form keeps one only where it turns left by at
// least it. Turns of 5e-9 and 2e-8 either way fall on both sides of that line.
TEST(ConvexHull, TurnToleranceDecidesNearlyStraightVertices)
{
    struct Case {
        double turn;
        bool kept_by_vector;
        bool kept_by_array;
    } cases[] = {{-5e-9, true, false}, {-2e-8, false, false}, {5e-9, true, false}, {2e-8, true, true}};
    for (const Case& c : cases) {
        const std::vector<Cp_dbl2> pts = SquareWithTurn(c.turn);
        ASSERT_NEAR(Turn(pts[1], pts[2], pts[3]), c.turn, 0.05 * std::fabs(c.turn));
        const std::vector<int> with = c.kept_by_vector ? std::vector<int>{0, 1, 2, 3, 4} : std::vector<int>{0, 1, 3, 4};
        const std::vector<int> without =
            c.kept_by_array ? std::vector<int>{0, 1, 2, 3, 4} : std::vector<int>{0, 1, 3, 4};
        EXPECT_EQ(VectorHull(pts), with) << c.turn;
        EXPECT_EQ(ArrayHull(pts), without) << c.turn;
        std::vector<Cp_dbl2> copies;
        ASSERT_EQ(CreateConvexHull(&pts, &copies), static_cast<int>(with.size()));
        std::vector<Cp_dbl2> array_copies(pts.size());
        ASSERT_EQ(CreateConvexHull(static_cast<int>(pts.size()), pts.data(), array_copies.data()),
                  static_cast<int>(without.size()));
        EXPECT_EQ(copies[2].id, c.kept_by_vector ? 102 : 103) << c.turn;
        EXPECT_EQ(array_copies[2].id, c.kept_by_array ? 102 : 103) << c.turn;
    }
}

namespace {

// The hull scan read literally: keys by angle from straight down at the pivot, sorted with
// the order-keeping quicksort; runs of equal keys by distance from the pivot, nearest first
// (with the ruling for the keeping form: on the last ray, which leads back to the pivot,
// farthest first, unless it is also the first ray); then the list scan that removes v and
// steps back, or steps on.
std::vector<int> LiteralHull(const std::vector<Cp_dbl2>& p, bool keep_collinear)
{
    const int n = static_cast<int>(p.size());
    const int piv = MinDicrionaryDbl2(n, p.data());
    const Cp_dbl2 below(p[piv].x, -1000000000.0);
    std::vector<double> key(static_cast<size_t>(n));
    std::vector<int> list(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) key[i] = i == piv ? 0.0 : get_3angle(&below, &p[piv], &p[i]);
    DoubleArrayQsort(key.data(), n, list.data());
    for (int s = 1; s < n;) {
        int e = s;
        while (e + 1 < n && key[e + 1] == key[s]) ++e;
        if (e > s) {
            std::vector<double> d;
            for (int k = s; k <= e; ++k) d.push_back(p[piv].distance(&p[list[k]]));
            DoubleQsx(d.data(), 0, e - s, list.data() + s);
            if (keep_collinear && e == n - 1 && s != 1) std::reverse(list.begin() + s, list.end());
        }
        s = e + 1;
    }
    for (size_t k = 1; k + 2 < list.size();) {
        const double turn = Turn(p[list[k]], p[list[k + 1]], p[list[k + 2]]);
        const bool remove = keep_collinear ? turn < -1e-8 : !(turn >= 1e-8);
        if (remove) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(k + 1));
            k = k > 0 ? k - 1 : 0;
        } else {
            ++k;
        }
    }
    return list;
}

std::string ArcName(double turn)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "arc, turns %g", turn);
    return buf;
}

}  // namespace

TEST(ConvexHull, MatchesTheLiteralListScan)
{
    std::mt19937_64 rng(20261221);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<std::pair<std::string, std::vector<Cp_dbl2>>> sets;
    for (int k = 0; k < 40; ++k) {
        std::vector<std::pair<double, double>> xy;
        for (int i = 0; i < 10 + 7 * k; ++i) xy.push_back({500 * u(rng), 300 * u(rng)});
        sets.push_back({"random " + std::to_string(k), Points(xy)});
    }
    for (int g : {3, 4, 7, 12}) {
        std::vector<std::pair<double, double>> xy;
        for (int i = 0; i < g; ++i)
            for (int j = 0; j < g + 2; ++j) xy.push_back({i * 1.5, j * 0.5});
        std::shuffle(xy.begin(), xy.end(), rng);
        sets.push_back({"grid " + std::to_string(g), Points(xy)});
    }
    for (int k = 0; k < 10; ++k) {
        // Runs of collinear points along random directions, inside and on the hull.
        std::vector<std::pair<double, double>> xy;
        for (int run = 0; run < 4; ++run) {
            const double x0 = 100 * u(rng), y0 = 100 * u(rng), dx = u(rng), dy = u(rng);
            for (int i = 0; i < 6 + k; ++i) xy.push_back({x0 + i * 8 * dx, y0 + i * 8 * dy});
        }
        for (int i = 0; i < 5; ++i) xy.push_back({100 * u(rng), 100 * u(rng)});
        sets.push_back({"collinear runs " + std::to_string(k), Points(xy)});
    }
    for (int k = 0; k < 10; ++k) {
        // Many points on a tiny circle: turns near the tolerance, for either form.
        std::vector<std::pair<double, double>> xy;
        const int m = 200 + 300 * k;
        const double r = 1e-3 * (k + 1);
        for (int i = 0; i < m; ++i) {
            const double a = 2 * kPi * i / m;
            xy.push_back({1000 + r * std::cos(a), -500 + r * std::sin(a)});
        }
        sets.push_back({"tiny circle " + std::to_string(k), Points(xy)});
    }
    for (double turn : {3e-9, 7e-9, 1.5e-8, 3e-8})
        for (int bend : {1, -1}) {
            // The bottom of the hull along an arc of a huge circle, bent out (left turns of
            // `turn` radians at each point) or in (right turns), with a point high above to
            // close it. Near the origin, so that rounding does not blur turns this small.
            std::vector<std::pair<double, double>> xy;
            const double R = 1000.0;
            for (int i = -20; i <= 20; ++i) {
                const double h = std::sin(0.5 * i * turn);
                xy.push_back({R * std::sin(i * turn), bend * 2 * R * h * h});
            }
            xy.push_back({0, 1});
            std::shuffle(xy.begin(), xy.end(), rng);
            sets.push_back({ArcName(bend * turn), Points(xy)});
        }
    for (const auto& [name, pts] : sets) {
        const std::vector<int> with = VectorHull(pts), without = ArrayHull(pts);
        EXPECT_EQ(with, LiteralHull(pts, true)) << name;
        EXPECT_EQ(without, LiteralHull(pts, false)) << name;
        // Bent out by less than the tolerance at each point, the dropping form keeps only
        // the points where the turns removed before them add up to it: some, not all.
        if (name == ArcName(3e-9) || name == ArcName(7e-9)) {
            EXPECT_EQ(with.size(), 42u) << name;
            EXPECT_GT(without.size(), 3u) << name;
            EXPECT_LT(without.size(), 42u) << name;
        }
    }
}
