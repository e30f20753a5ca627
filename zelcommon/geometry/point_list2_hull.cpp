#include <algorithm>
#include <new>
#include <vector>

#include "zelcommon/angles.h"
#include "zelcommon/point_lists.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Candidate {
    double key;   // counter-clockwise angle at the pivot from straight down
    double dist;  // from the pivot
    int index;
};

// The lowest point of smallest x (the first of exact equals): every other point then lies at an
// angle in (0, pi] from straight down.
int Pivot(int n, const Cp_dbl2* p)
{
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (p[i].x < p[best].x || (p[i].x == p[best].x && p[i].y < p[best].y)) best = i;
    return best;
}

// The farthest point of each ray from the pivot, by increasing angle. Copies of the pivot have
// no direction and are left out.
std::vector<int> RayOrder(int n, const Cp_dbl2* p, int piv)
{
    const Cp_dbl2& pivot = p[piv];
    const Cp_dbl2 below(pivot.x, -1e9);
    std::vector<Candidate> c;
    c.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (p[i].x == pivot.x && p[i].y == pivot.y) continue;
        c.push_back({get_3angle(&below, &pivot, &p[i]), pivot.distance(&p[i]), i});
    }
    std::sort(c.begin(), c.end(), [](const Candidate& a, const Candidate& b) {
        if (a.key != b.key) return a.key < b.key;
        if (a.dist != b.dist) return a.dist < b.dist;
        return a.index > b.index;  // of exact copies the first in the list stays
    });
    std::vector<int> order;
    order.reserve(c.size());
    for (std::size_t k = 0; k < c.size(); ++k)
        if (k + 1 == c.size() || c[k + 1].key != c[k].key) order.push_back(c[k].index);
    return order;
}

}  // namespace

Cp_list_dbl2 Cp_list_dbl2::convex_hul() const
{
    Cp_list_dbl2 hull;
    hull.type = 1;
    hull.count = -1;
    if (count < 3 || !points) return hull;
    try {
        const int piv = Pivot(count, points);
        std::vector<int> stack{piv};
        for (int w : RayOrder(count, points, piv)) {
            // A right turn at the top of the stack (an angle below pi) takes it off the hull.
            while (stack.size() >= 2 &&
                   get_3angle(&points[stack[stack.size() - 2]], &points[stack.back()], &points[w]) < kPi)
                stack.pop_back();
            stack.push_back(w);
        }
        hull.count = 0;
        for (int i : stack)
            if (hull.add(points[i]) != 1) {
                hull.release();
                hull.count = -1;
                return hull;
            }
    } catch (const std::bad_alloc&) {
        hull.release();
        hull.count = -1;
        return hull;
    }
    hull.minimax();
    return hull;
}
