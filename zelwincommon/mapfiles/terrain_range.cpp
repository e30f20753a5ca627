// Extents of a mesh, and the table of height ranges that lets RangeZ answer without the heights.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "mapfiles/terrain_internal.h"
#include "zelcommon/strings_matrix.h"
#include "zelsupport/number_text.h"

namespace {

// Finds the extents of a mesh and keeps them in the header object's xmin to zmax members. RangeZ
// reads the header first, then looks the mesh up in a CSV table at a temporary path; without a
// usable row it reads the heights, scans them and appends the result to the table. RangeXY derives
// the plane extents from grid positions alone. RangeXyz with a path runs RangeZ and then RangeXY,
// while the one without arguments scans points already in memory. An extent that receives no valid
// value stays at ZEL_UNSET.
std::string range_table_path() { return internal::temporary_path("XemStat.csv"); }

struct Extent {
    double lo = ZEL_UNSET, hi = ZEL_UNSET;
    void take(double v)
    {
        if (!zel_is_present(v)) return;
        // The first present value sets both ends, since both start unset: 5, 3, 9 leave lo at 3
        // and hi at 9.
        if (!zel_is_present(lo) || v < lo) lo = v;
        if (!zel_is_present(hi) || v > hi) hi = v;
    }
};

}  // namespace

int CDT_TerrainHead::ReadStaRangeZ()
{
    FILE* table = std::fopen(range_table_path().c_str(), "rb");
    if (!table) return 0;
    std::string line;
    int found = 0;
    internal::read_text_line(table, &line);  // the column names
    // The first matching row wins; later rows for the same mesh are not read.
    while (!found && internal::read_text_line(table, &line)) {
        std::vector<char> text(line.begin(), line.end());
        text.push_back('\0');
        char* fields[8];
        // Code, zmin, zmax and the kind: 250 m and 1 km meshes share their codes.
        if (zel_delimit_str(text.data(), fields, ',') < 4) continue;
        if (zelsupport::c_atoi(fields[0]) != mesh_code || zelsupport::c_atoi(fields[3]) != mesh_kind) continue;
        zmin = zelsupport::c_atof(fields[1]);
        zmax = zelsupport::c_atof(fields[2]);
        found = 1;
    }
    std::fclose(table);
    return found;
}

int CDT_TerrainHead::WriteStaRangeZ()
{
    const std::string path = range_table_path();
    struct stat st;
    // Checked before the open, because append mode creates the file and the column names would
    // then never be written.
    const bool fresh = stat(path.c_str(), &st) != 0;
    FILE* table = std::fopen(path.c_str(), "ab");
    // Not a failure: the range is already in the members, and the table only saves reading the
    // heights next time.
    if (!table) return 1;
    if (fresh) std::fputs("Code,Zmin,Zmax,Kind\n", table);
    std::fprintf(table, "%d,%s,%s,%d\n", mesh_code, zelsupport::fixed6(zmin).c_str(), zelsupport::fixed6(zmax).c_str(),
                 mesh_kind);
    std::fclose(table);
    return 1;
}

int CDT_TerrainHead::RangeZ(const char* path)
{
    int rc = Read(path);
    if (rc != 1) return rc;
    if (ReadStaRangeZ() && zel_is_present(zmin) && zel_is_present(zmax)) return 1;
    // The heights go into a copy so that this object's own points stay as they are; the copy's
    // matrix is released on both ways out.
    CDT_TerrainHead all(*this);
    all.points = CDT_Matrix<Cp_dbl3>();  // a matrix of its own, read from the text
    if ((rc = internal::read_heights(&all, path, columns - 1)) != 1) {
        all.ReleaseXyz();
        return rc;
    }
    Extent z;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) z.take(all.GetZ(i, j));
    all.ReleaseXyz();
    zmin = z.lo;
    zmax = z.hi;
    WriteStaRangeZ();
    return 1;
}

int CDT_TerrainHead::RangeXY(const char* path, int system, int zone)
{
    int rc = Read(path);
    if (rc != 1) return rc;
    Extent x, y;
    // In seconds, longitude follows from the column and latitude from the row, so the two outer
    // grid lines of each axis are enough.
    if (system == ZEL_MESH_SECONDS) {
        for (int j : {0, columns}) x.take(internal::grid_position(*this, 0, j).longitude.to_dd());
        for (int i : {0, rows}) y.take(internal::grid_position(*this, i, 0).latitude.to_dd());
    } else {
        // Projected grid lines curve, so the extremes need not lie at the four corners; the first
        // and last lines are walked through all columns + 1 positions.
        for (int i : {0, rows})
            for (int j = 0; j <= columns; ++j) {
                double px, py;
                // A position that cannot be projected is left out of the extent.
                if (!internal::project(internal::grid_position(*this, i, j), system, zone, &px, &py)) continue;
                x.take(px);
                y.take(py);
            }
    }
    xmin = x.lo, xmax = x.hi, ymin = y.lo, ymax = y.hi;
    return 1;
}

int CDT_TerrainHead::RangeXyz(const char* path, int system, int zone)
{
    const int rc = RangeZ(path);
    return rc == 1 ? RangeXY(path, system, zone) : rc;
}

int CDT_TerrainHead::RangeXyz()
{
    Extent x, y, z;
    // Without points nothing is taken: all six members become ZEL_UNSET and the result is still 1.
    for (int i = 0; points.data && i < points.rows; ++i)
        for (int j = 0; j < points.cols; ++j) {
            x.take(points.data[i][j].x);
            y.take(points.data[i][j].y);
            z.take(points.data[i][j].z);
        }
    xmin = x.lo, xmax = x.hi, ymin = y.lo, ymax = y.hi, zmin = z.lo, zmax = z.hi;
    return 1;
}
