// The grid's triangles, plane coordinates back to latitude and longitude, and the DXF header.
#include <algorithm>
#include <cstdlib>

#include "mapfiles/terrain_internal.h"
#include "zelcommon/dxf.h"

// Splits the height grid into triangles, converts ground coordinates back to degrees and writes
// the DXF header from the stored extents. AllocSetTri works on points already in memory and cuts
// the grid into cells of step intervals, two triangles each, stored as row and column indices of
// their corners. It replaces any earlier triangles and returns 1, 0 for a bad step or absent
// points, or 51 when memory runs out. The extents have to be set before WriteHeaderDxf is called.
int CDT_TerrainHead::AllocSetTri(int step)
{
    if (step < 1 || !points.data) return 0;
    ReleaseTri();
    // Rounded up, so a remainder gets a smaller cell: 10 rows with step 4 give 3 cells, the last
    // from row 8 to row 10.
    const int cells_down = (rows + step - 1) / step, cells_across = (columns + step - 1) / step;
    const size_t cells = static_cast<size_t>(cells_down) * static_cast<size_t>(cells_across);
    // Room for at least one cell, because malloc(0) may return null and would look like a lack of
    // memory.
    triangles = static_cast<ZelMeshTriangle*>(std::malloc(2 * sizeof(ZelMeshTriangle) * (cells ? cells : 1)));
    if (!triangles) return 51;
    int32_t n = 0;
    for (int k = 0; k < cells_down; ++k) {
        const int t = k * step, u = std::min((k + 1) * step, rows);
        for (int m = 0; m < cells_across; ++m) {
            const int l = m * step, r = std::min((m + 1) * step, columns);
            // True marks a corner without a height.
            const bool tl = !ZGiven(t, l), tr = !ZGiven(t, r), bl = !ZGiven(u, l), br = !ZGiven(u, r);
            // With only the top-left or only the bottom-right corner missing, the other diagonal
            // leaves one triangle whose corners all have heights.
            const bool other_diagonal = (tl + tr + bl + br == 1) && (tl || br);
            if (other_diagonal) {
                // With the top-left missing, the first triangle takes the gap and the second,
                // top-right, bottom-right, bottom-left, is complete.
                triangles[n] = {n, {t, t, u}, {l, r, l}};
                ++n;
                triangles[n] = {n, {t, u, u}, {r, r, l}};
            } else {
                triangles[n] = {n, {t, t, u}, {l, r, r}};
                ++n;
                triangles[n] = {n, {t, u, u}, {l, r, l}};
            }
            ++n;
        }
    }
    triangle_count = n;
    return 1;
}

Cp_dbl2 CDT_TerrainHead::GroundCoo2Bl(double x, double y, int system, int zone) const
{
    // Seconds to degrees: 486000 becomes 135.
    if (system == ZEL_MESH_SECONDS) return Cp_dbl2(x / 3600.0, y / 3600.0);
    Cp_blcoo position;
    const bool ok = system == ZEL_MESH_UTM
                        ? position.from_utm(internal::utm_zone_longitude(zone), Cp_dbl2(x / 1000.0, y / 1000.0))
                        : position.from_sokuryo(zone, x, y);  // x easting, y northing
    // Both coordinates are unset, so a failed conversion cannot pass for a position.
    if (!ok) return Cp_dbl2(-1, ZEL_UNSET, ZEL_UNSET);
    return position.to_degree();
}

Cp_dbl2 CDT_TerrainHead::GroundCoo2Bl(Cp_dbl3 point, int system, int zone) const
{
    return GroundCoo2Bl(point.x, point.y, system, zone);
}

int CDT_TerrainHead::WriteHeaderDxf(FILE* stream) { return DXFWriteHeader(stream, xmin, ymin, zmin, xmax, ymax, zmax); }
