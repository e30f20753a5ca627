// Heights of an Xem file, the last row and column from the neighbours, and plane coordinates.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mapfiles/terrain_internal.h"
#include "zelcommon/files.h"
#include "zelsupport/number_text.h"

namespace {

// The neighbour of a mesh in a direction (0 east, 1 south, 2 south-east), or "" when none exists.
std::string neighbour_path(const CDT_TerrainHead& mesh, const char* path, int direction)
{
    int code;
    char name[16];
    if (mesh.mesh_kind == 0) {
        // A mesh of kind 0 reaches all three neighbours with one shift number (5 east, 7 south, 8
        // south-east), while the other kinds build south-east from two shifts, 1 and 3. A negative
        // code becomes the empty string, which GetEdgeData returns as 42.
        code = iNijiMeshShift(mesh.mesh_code, direction == 0 ? 5 : direction == 1 ? 7 : 8);
        if (code < 0) return {};
        std::snprintf(name, sizeof name, "%06d", code);
    } else {
        code = direction == 0   ? itiji_mesh_shift(mesh.mesh_code, 1)
               : direction == 1 ? itiji_mesh_shift(mesh.mesh_code, 3)
                                : itiji_mesh_shift(mesh.mesh_code, 1, 3);
        if (code < 0) return {};
        std::snprintf(name, sizeof name, "%04d", code);
    }
    // Only the name part changes, so the neighbour is sought in the same folder with the same
    // extension: 533945.MEM leads to 533946.MEM beside it.
    const CDT_File file(path);
    return std::string(file.drive) + file.directory + name + file.extension;
}

}  // namespace

namespace internal {

// The old points go first, so a mesh can be loaded again. The extra row and column hold the edge
// heights that belong to the neighbours.
int allocate_points(CDT_TerrainHead* mesh, bool construct)
{
    mesh->ReleaseXyz();
    if (!mesh->points.Alloc(mesh->rows + 1, mesh->columns + 1)) {
        mesh->points.Release();
        return 51;
    }
    for (int i = 0; construct && i <= mesh->rows; ++i)
        for (int j = 0; j <= mesh->columns; ++j) mesh->points.data[i][j] = Cp_dbl3();
    return 1;
}

// Rows and columns must already be set by Read. The matrix is replaced before the file is opened,
// so a return of 42 or 40 still leaves the mesh with new points, not its former ones.
int read_heights(CDT_TerrainHead* mesh, const char* path, int last_column)
{
    int rc = allocate_points(mesh);
    if (rc != 1) return rc;
    FILE* stream = std::fopen(path, "rb");
    if (!stream) return 42;
    std::string header;
    rc = read_text_line(stream, &header) ? read_records(mesh, stream, last_column) : 40;
    std::fclose(stream);
    return rc;
}

}  // namespace internal

// A line holds 9 leading characters and then 5 for each column, so 2 columns need 19. The length
// is checked before any field is read, and a refused line changes no point.
int CDT_TerrainHead::Decompose50Buff(const char* line, int row)
{
    if (!line || row < 0 || row > rows || !points.data) return 40;
    const size_t need = 9 + 5 * static_cast<size_t>(columns);
    if (std::strlen(line) < need) return 40;
    for (int j = 0; j < columns; ++j) {
        const char* field = line + 9 + 5 * j;
        // Fields adjoin without a separator, so the parse is bounded to its own 5 characters. A
        // field of 1234 gives 123.4, -9999 gives no data and -9000 still gives -900.0.
        const int v = zelsupport::parse_leading_int(field, field + 5);
        points.data[row][j].z = v < -9000 ? ZEL_UNSET : v * 0.1;
    }
    return 1;
}

// Read comes first because it supplies the kind, rows and columns used below. The heights then
// come from the cache, or from the text, which refreshes the cache. Kind 2 uses no cache.
int CDT_TerrainHead::AllocRead(const char* path)
{
    int rc = Read(path);
    if (rc != 1) return rc;
    char cache[ZEL_PATH_SIZE];
    XemToPtzName(path, cache);
    if (mesh_kind != 2 && LoadPtzFile(cache) == 1) return 1;
    if ((rc = internal::read_heights(this, path, columns - 1)) != 1) return rc;
    if (mesh_kind != 2) SavePtzFile(cache);
    return 1;
}

int CDT_TerrainHead::AllocReadXyz(const char* path, int system, int zone)
{
    if (system < ZEL_MESH_UTM || system > ZEL_MESH_SECONDS) return 44;
    int rc = Read(path);
    if (rc != 1) return rc;
    char heights[ZEL_PATH_SIZE], coordinates[ZEL_PATH_SIZE];
    XemToPtzName(path, heights);
    XemToPxyName(path, system, zone, coordinates);
    const bool heights_cached = mesh_kind != 2 && LoadPtzFile(heights) == 1;
    if (!heights_cached) {
        if ((rc = internal::read_heights(this, path, columns)) != 1) return rc;
        for (int i = 0; i < rows; ++i) SetZ(i, columns, ZEL_UNSET);
        for (int j = 0; j <= columns; ++j) SetZ(rows, j, ZEL_UNSET);
    }
    // GetEdgeData loads a neighbour by AllocRead, which asks for no edges itself, so loading does
    // not spread from mesh to mesh.
    for (int d = 0; d < 3; ++d) GetEdgeData(path, d);  // a missing neighbour leaves no data

    const bool coordinates_cached = mesh_kind != 2 && LoadPxyFile(coordinates) == 1;
    if (!coordinates_cached) {
        for (int i = 0; i <= rows; ++i)
            for (int j = 0; j <= columns; ++j) {
                double x = ZEL_UNSET, y = ZEL_UNSET;
                if (!internal::project(internal::grid_position(*this, i, j), system, zone, &x, &y)) x = y = ZEL_UNSET;
                SetXYonly(i, j, x, y);
            }
    }
    RangeXyz();
    if (mesh_kind != 2) {
        // Saving waits until the edges are filled in, so they are part of the matrix handed to
        // SavePtzFile.
        if (!heights_cached) SavePtzFile(heights);
        if (!coordinates_cached) SavePxyFile(coordinates);
    }
    return 1;
}

int CDT_TerrainHead::GetEdgeData(const char* path, int direction)
{
    if (!points.data || direction < 0 || direction > 2) return 40;
    const std::string other = neighbour_path(*this, path, direction);
    if (other.empty()) return 42;
    CDT_TerrainHead neighbour;
    int rc = neighbour.AllocRead(other.c_str());
    if (rc != 1) {
        neighbour.ReleaseXyz();
        return rc;
    }
    // Only a neighbour of the same layout along the shared edge can give it.
    if ((direction == 0 && neighbour.rows != rows) || (direction == 1 && neighbour.columns != columns)) {
        neighbour.ReleaseXyz();
        return 44;
    }
    // Both loops stop short of the corner point (rows, columns), which direction 2 alone supplies.
    if (direction == 0)
        for (int i = 0; i < rows; ++i) SetZ(i, columns, neighbour.GetZ(i, 0));
    else if (direction == 1)
        for (int j = 0; j < columns; ++j) SetZ(rows, j, neighbour.GetZ(0, j));
    else
        SetZ(rows, columns, neighbour.GetZ(0, 0));
    neighbour.ReleaseXyz();
    return 1;
}

// ---- the point matrix ----

void CDT_TerrainHead::ReleaseXyz() { points.Release(); }

void CDT_TerrainHead::ReleaseTri()
{
    std::free(triangles);
    triangles = nullptr;
    triangle_count = 0;
}

// These accessors check nothing: the matrix must be allocated, with row in 0 ... rows and column
// in 0 ... columns.
Cp_dbl3 CDT_TerrainHead::GetPoint(int row, int column) const { return points.data[row][column]; }

void CDT_TerrainHead::SetPoint(int row, int column, Cp_dbl3 point) { points.data[row][column] = point; }

double CDT_TerrainHead::GetZ(int row, int column) const { return points.data[row][column].z; }

void CDT_TerrainHead::SetZ(int row, int column, double z) { points.data[row][column].z = z; }

// Unlike SetZ, this discards the x and y of the point.
void CDT_TerrainHead::SetZonly(int row, int column, double z)
{
    points.data[row][column] = Cp_dbl3(ZEL_UNSET, ZEL_UNSET, z);
}

void CDT_TerrainHead::SetXYonly(int row, int column, double x, double y)
{
    points.data[row][column].x = x;
    points.data[row][column].y = y;
}

int CDT_TerrainHead::ZGiven(int row, int column) const { return zel_is_present(GetZ(row, column)) ? 1 : 0; }
