#pragma once
// The walk along the TIN's boundary that finds a pocket between two consecutive hull vertices.
//
// Stars: the neighbours of each point as the engine keeps them, with
//   bool IsReal(int32_t v)        a data point, not a frame point
//   bool IsBoundary(int32_t v)    a real point with a frame point among its neighbours
//   void Neighbours(int32_t v, f) f(c) for each neighbour c in row order, until f returns false
// Geo: the engine's geometry (geometry.h), which decides the turns.
#include <cstdint>
#include <vector>

namespace zel_tin_kernel {

// The chain a, ..., b along boundary points: from a the boundary neighbour with the smallest
// counter-clockwise turn from a->b, then from each point the one with the smallest turn from
// the direction back to the previous point (the first in the row on equal turns), until b is
// a neighbour. False when the walk cannot go on or would come back to a point it took (that
// pocket stays open). taken: one mark per point, all clear; left clear.
template <class Stars, class Geo>
bool WalkPocket(Stars& s, const Geo& g, int32_t a, int32_t b, std::vector<int32_t>* chain, std::vector<uint8_t>* taken)
{
    chain->assign(1, a);
    int32_t first = -1;
    s.Neighbours(a, [&](int32_t c) {
        if (s.IsBoundary(c) && (first < 0 || g.TurnLess(a, b, c, first))) first = c;
        return true;
    });
    if (first < 0) return false;
    chain->push_back(first);
    auto mark = [&](int32_t v, uint8_t on) { (*taken)[static_cast<size_t>(v)] = on; };
    mark(a, 1);
    mark(first, 1);
    bool closed = false;
    for (int32_t prev = a, cur = first;;) {
        int32_t best = -1;
        bool reached = false;
        s.Neighbours(cur, [&](int32_t c) {
            if (!s.IsReal(c) || c == prev) return true;
            if (c == b) {
                reached = true;
                return false;
            }
            if (s.IsBoundary(c) && (best < 0 || g.TurnLess(cur, prev, c, best))) best = c;
            return true;
        });
        if (reached) {
            chain->push_back(b);
            closed = true;
            break;
        }
        if (best < 0 || (*taken)[static_cast<size_t>(best)]) break;
        chain->push_back(best);
        mark(best, 1);
        prev = cur;
        cur = best;
    }
    for (int32_t v : *chain)
        if (v != b) mark(v, 0);
    return closed;
}

}  // namespace zel_tin_kernel
