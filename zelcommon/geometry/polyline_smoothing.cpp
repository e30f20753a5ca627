/*
 * Removes spikes from a closed outline, the vertices where the angle between both neighbours is
 * narrower than the given one. Smooth copies the input to the output and thins that copy in
 * passes; in each, MarkSpikes judges the outline as it stands before the marked vertices go
 * together.
 */
#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "zelcommon/segments_polygons.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

const Cp_dbl2& Planar(const Cp_dbl2& p) { return p; }
Cp_dbl2 Planar(const Cp_dbl3& p) { return Cp_dbl2(p.id, p.x, p.y); }

// Marks the spikes of the closed polyline v[0..n-1]; returns how many there are.
template <typename P>
int MarkSpikes(int n, const P* v, double angle, std::vector<char>* spike)
{
    int marked = 0;
    for (int k = 0; k < n; ++k) {
        const auto prev = Planar(v[(k + n - 1) % n]);
        const auto next = Planar(v[(k + 1) % n]);
        const auto here = Planar(v[k]);
        // A narrow spike reads near 0 or near 2 pi, depending on the side it is measured from, so
        // both ends of the range are tested.
        const double a = plane_angle(&prev, &here, &next);
        (*spike)[k] = a < angle || a > 2.0 * kPi - angle;
        marked += (*spike)[k];
    }
    return marked;
}

template <typename P>
int Smooth(int n, const P* in, P* out, double angle)
{
    if (n <= 0 || !in || !out) return -1;
    std::copy(in, in + n, out);
    if (angle > kPi || angle < 0.0) return n;
    try {
        std::vector<char> spike(static_cast<std::size_t>(n));
        for (;;) {
            const int marked = MarkSpikes(n, out, angle, &spike);
            // A pass that would leave fewer than four vertices is dropped whole: six vertices with
            // three spikes stay six.
            if (marked == 0 || n - marked < 4) break;
            int left = 0;
            for (int k = 0; k < n; ++k)
                if (!spike[k]) out[left++] = out[k];
            // Removal gives the remaining vertices new neighbours, so they are judged again.
            n = left;
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return n;
}

}  // namespace

int zel_smooth_polyline(int n, const Cp_dbl2* in, Cp_dbl2* out, double angle) { return Smooth(n, in, out, angle); }

int zel_smooth_polyline3(int n, const Cp_dbl3* in, Cp_dbl3* out, double angle)
{
    const int left = Smooth(n, in, out, angle);
    if (left >= 0) std::printf("Vtx %d -> %d : Epsi %f.\n", n, left, angle);
    return left;
}
