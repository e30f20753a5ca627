#pragma once
// Whether a point set has any area at all.
#include <cstddef>

#include "tin/kernel/exact_predicates.h"

namespace zel_tin_kernel {

// True when the first n points all lie on one line (exactly); fewer than three always do. A
// coordinate that is not a number puts its point off the line (callers refuse such sets).
template <class Pts>
bool AllCollinear(const Pts& p, size_t n)
{
    if (n < 3) return true;
    size_t other = 1;
    while (other < n && p[other].x == p[0].x && p[other].y == p[0].y) ++other;
    for (size_t i = other + 1; i < n; ++i)
        if (zel_exact::orient2d(p[0].x, p[0].y, p[other].x, p[other].y, p[i].x, p[i].y) != 0) return false;
    return true;
}

}  // namespace zel_tin_kernel
