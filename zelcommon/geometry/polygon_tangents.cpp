#include <cmath>

#include "polygon_internal.h"
#include "zelcommon/lines_planes.h"
#include "zelcommon/point_lists.h"
#include "zelcommon/point_set.h"
#include "zelcommon/segments_polygons.h"

// The in-centre of a vertex's triangle with its neighbours lies inside that triangle; it is taken
// when it also lies inside the polygon and off its boundary (a straight vertex, whose triangle is
// flat, puts it on an edge).
int pp_get_polygon_inside_point(const Cp_list_dbl2* polygon, Cp_dbl2* out)
{
    const int n = polygon->count;
    const Cp_dbl2* v = polygon->points;
    if (n < 3 || !v) return 0;
    Cp_dbl2 min, max;
    ZelMiniMax(n, v, &min, &max);
    for (int i = 0; i < n; ++i) {
        const Cp_dbl2& prev = v[(i + n - 1) % n];
        const Cp_dbl2& next = v[(i + 1) % n];
        const Cp_dbl2 c = TriInnerCenter2(&prev, &v[i], &next);
        if (ZelPointInPolygon2(n, v, &c, &min, &max) && !zel_internal::OnPolygonBoundary(n, v, c.x, c.y)) {
            *out = c;
            return 1;
        }
    }
    return 0;
}

// A vertex whose two neighbours lie strictly on one side of the line through it in the given
// direction is a tangent vertex; the first two give the lines, ordered by the side the polygon
// (an inside point) lies on.
int pp_get_two_polygon_sessen(const Cp_list_dbl2* polygon, double angle, _orvane_two_d_line_* line1,
                              _orvane_two_d_line_* line2)
{
    const int n = polygon->count;
    const Cp_dbl2* v = polygon->points;
    if (n < 3 || !v) return 0;
    _orvane_two_d_line_ tangent[2];
    int found = 0;
    for (int i = 0; i < n && found < 2; ++i) {
        const _orvane_two_d_line_ l = one_point_angle_line(&v[i], angle);
        if (pp_line_segment_intersect(&l, &v[(i + n - 1) % n], &v[(i + 1) % n]) == 2) tangent[found++] = l;
    }
    Cp_dbl2 q;
    if (found < 2 || !pp_get_polygon_inside_point(polygon, &q)) return 0;
    const int s1 = pp_which_side_of_line(&tangent[0], &q), s2 = pp_which_side_of_line(&tangent[1], &q);
    if (s1 == 0 && s2 == 1) {
        *line1 = tangent[0];
        *line2 = tangent[1];
        return 1;
    }
    if (s1 == 1 && s2 == 0) {
        *line1 = tangent[1];
        *line2 = tangent[0];
        return 1;
    }
    return 0;
}
