#pragma once
// The orientation and in-circle signs in integer arithmetic, for inputs anywhere in the finite
// double range. Every double is an integer times a power of two; scaled by the smallest power
// among the inputs, the coordinates become integers (of up to 2,100 bits), and the determinants
// are evaluated exactly on them. Slow, and only taken where the floating-point expansions
// could overflow or underflow.

namespace zel_exact::detail {

// -1, 0 or +1 as orient2d / incircle define them; NaN when an input is not finite.
double orient2d_bigint(double ax, double ay, double bx, double by, double cx, double cy);
double incircle_bigint(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);

}  // namespace zel_exact::detail
