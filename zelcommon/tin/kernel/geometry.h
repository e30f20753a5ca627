#pragma once
// What the TIN algorithms of this folder ask of geometry, kept apart from the algorithms:
// how a vertex reaches its point (a point access) and how turns are decided (an arithmetic).
// An algorithm takes a Geometry<Access, Arithmetic> and asks it Side, Relation and TurnLess;
// the staged engine passes the plain double formulas it has always evaluated, the scalable
// engine the exact predicates.
#include <cstddef>
#include <cstdint>

#include "tin/kernel/exact_predicates.h"
#include "zelcommon/angles.h"

namespace zel_tin_kernel {

// The vertex is the point itself (a polygon of points).
struct ByValue {
    template <class P>
    const P& operator()(const P& p) const
    {
        return p;
    }
};

// The vertex is an index into a list of points (anything with .x and .y).
template <class List>
struct ByIndex {
    const List* list;
    const auto& operator()(int32_t i) const { return (*list)[static_cast<size_t>(i)]; }
};

// The staged engine's arithmetic: the doubled signed area and the angle function as plain
// double expressions, rounded as they have always been (the triangle files depend on it).
struct PlainArithmetic {
    template <class P>
    static int Side(const P& p, const P& q, const P& r)
    {
        const double area2 = (q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y);
        return (area2 > 0.0) - (area2 < 0.0);
    }
    // The counter-clockwise angle at q from the direction q->r to q->u is smaller than the one
    // to q->w, each angle taken by the angle function.
    template <class P>
    static bool TurnLess(const P& q, const P& r, const P& u, const P& w)
    {
        return Turn(r, q, u) < Turn(r, q, w);
    }
    // The counter-clockwise angle at q from q->p to q->r.
    template <class P>
    static double Turn(const P& p, const P& q, const P& r)
    {
        return get_anglex_diff(get_angle_atan(p.x, p.y, q.x, q.y), get_angle_atan(q.x, q.y, r.x, r.y));
    }
};

// The scalable engine's arithmetic: every decision exact.
struct ExactArithmetic {
    template <class P>
    static int Side(const P& p, const P& q, const P& r)
    {
        return zel_exact::orient2d_sign(p.x, p.y, q.x, q.y, r.x, r.y);
    }
    // As PlainArithmetic::TurnLess, decided exactly: by the half turn each direction lies in,
    // then by orientation within the same half.
    template <class P>
    static bool TurnLess(const P& q, const P& r, const P& u, const P& w)
    {
        const int hu = Half(q, r, u), hw = Half(q, r, w);
        if (hu != hw) return hu < hw;
        if (hu == 1 || hu == 3) return false;
        return Side(q, u, w) > 0;
    }
    // Where the counter-clockwise angle at q from q->r to q->w falls: 0 in (0, pi), 1 at pi,
    // 2 in (pi, 2pi), 3 at 0 (the same direction).
    template <class P>
    static int Half(const P& q, const P& r, const P& w)
    {
        const int o = Side(q, r, w);
        if (o > 0) return 0;
        if (o < 0) return 2;
        int dot = Sign(r.x - q.x) * Sign(w.x - q.x);
        if (r.x == q.x) dot = Sign(r.y - q.y) * Sign(w.y - q.y);
        return dot > 0 ? 3 : 1;
    }
    static int Sign(double v) { return (v > 0) - (v < 0); }
};

template <class Access, class Arithmetic>
struct Geometry {
    Access at;
    // +1 when c lies left of a->b, -1 right, 0 on the line.
    template <class V>
    int Side(const V& a, const V& b, const V& c) const
    {
        return Arithmetic::Side(at(a), at(b), at(c));
    }
    // The ear clipper's point relation: 1 left, 2 right, 0 collinear.
    template <class V>
    int Relation(const V& a, const V& b, const V& c) const
    {
        const int s = Side(a, b, c);
        return s > 0 ? 1 : s < 0 ? 2 : 0;
    }
    template <class V>
    bool TurnLess(const V& q, const V& r, const V& u, const V& w) const
    {
        return Arithmetic::TurnLess(at(q), at(r), at(u), at(w));
    }
    template <class V>
    double x(const V& v) const
    {
        return at(v).x;
    }
    template <class V>
    double y(const V& v) const
    {
        return at(v).y;
    }
};

template <class List>
using PlainIndexed = Geometry<ByIndex<List>, PlainArithmetic>;
template <class List>
using ExactIndexed = Geometry<ByIndex<List>, ExactArithmetic>;

template <class List>
PlainIndexed<List> Plain(const List& pts)
{
    return {{&pts}};
}
template <class List>
ExactIndexed<List> Exact(const List& pts)
{
    return {{&pts}};
}

}  // namespace zel_tin_kernel
