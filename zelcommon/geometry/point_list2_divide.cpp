#include <climits>
#include <cmath>

#include "zelcommon/point_lists.h"

namespace {

Cp_list_dbl2 Failed(Cp_list_dbl2* out)
{
    out->release();
    out->count = -1;
    return *out;
}

}  // namespace

// The distance to the next point is carried from segment to segment, so the spacing runs on
// along the whole line; a point that falls exactly on a segment's end is that end.
Cp_list_dbl2 Cp_list_dbl2::divide(double step, int keep) const
{
    Cp_list_dbl2 out;
    out.type = type;
    if (count < 2 || !(step > 0.0)) return Failed(&out);
    // More points than a list can hold would never finish; that is a memory failure too.
    const int segments = type != 0 ? count : count - 1;
    if (!(perimeter() / step + 2.0 * segments < static_cast<double>(INT32_MAX))) return Failed(&out);

    double offset = 0.0;
    for (int i = 1; i <= segments; ++i) {
        const Cp_dbl2& s = points[i - 1];
        const Cp_dbl2& e = points[i % count];
        const double len = std::hypot(e.x - s.x, e.y - s.y);
        if (len == 0.0) continue;
        bool on_end = false;
        int k = 0;
        for (;; ++k) {
            const double d = offset + k * step;
            if (d > len) break;
            if (d == len) {
                on_end = true;
                if (out.add(0, e.x, e.y) != 1) return Failed(&out);
                ++k;
                break;
            }
            const double r = d / len;
            if (out.add(0, s.x + r * (e.x - s.x), s.y + r * (e.y - s.y)) != 1) return Failed(&out);
        }
        if (keep && !on_end && out.add(e) != 1) return Failed(&out);
        offset = offset + k * step - len;
    }
    out.minimax();
    return out;
}
