#pragma once
// Gridded terrain meshes of the national digital map kind: fixed-width text files ".MEM" (50 m
// mesh), ".SEM" (250 m) and ".TEM" (1 km), here called Xem files. The header, the heights, the last
// row and column from the neighbouring meshes, plane coordinates in one of three systems, binary
// caches of heights and coordinates in the temporary directory, a table of height ranges, the
// grid's triangles, and plane coordinates back to latitude and longitude.
//
// Missing heights and coordinates hold ZEL_UNSET. Codes: 1 success, 40 unreadable (a record line
// missing or short, a header line too short, more than 320 rows or 407 columns), 42 cannot open,
// 44 not an Xem extension, 51 memory.

#include <cstdint>
#include <cstdio>
#include <string>

#include "zelcommon/files.h"
#include "zelcommon/geodesy.h"
#include "zelcommon/value_types.h"
#include "zelwincommon/export.h"

class CMainFrame;

// One map sheet the mesh touches.
class ZELWINCOMMON_API CDT_ZuyoInfo {
public:
    char name[21] = {};
    unsigned char code = 0;

    // A 20-byte name field (the name's first 10 bytes, then zeros) and the code: 1, 0 when short.
    int write(FILE* stream) const;
    // The 20-byte field into the name (its end stays zero) and the code: 1, 0 when short.
    int read(FILE* stream);
};

// A triangle of AllocSetTri: its number, then the rows and the columns of its three corners.
struct ZelMeshTriangle {
    int32_t number;
    int32_t rows[3];
    int32_t columns[3];
};
static_assert(sizeof(ZelMeshTriangle) == 28);

inline constexpr int ZEL_MESH_MAX_ROWS = 320;
inline constexpr int ZEL_MESH_MAX_COLUMNS = 407;  // what a 2047-character record line holds
inline constexpr int ZEL_MESH_HEADER_LENGTH = 1009;

// Coordinate systems of AllocReadXyz, RangeXY and GroundCoo2Bl.
inline constexpr int ZEL_MESH_UTM = 0;      // zone 1 ... 60 (another value is the zone's longitude), metres
inline constexpr int ZEL_MESH_PLANE = 1;    // plane rectangular zone 1 ... 18: x easting, y northing, metres
inline constexpr int ZEL_MESH_SECONDS = 2;  // x longitude, y latitude, seconds of arc

class ZELWINCOMMON_API CDT_TerrainHead {
public:
    int16_t file_id = 0;    // 2002 in a cache header
    int32_t mesh_code = 0;  // 6 digits for 50 m meshes, else the 6-digit field / 100
    int32_t header_number1 = 0, header_number2 = 0, header_number3 = 0, header_number4 = 0;
    int32_t columns = 0;  // values per record
    int32_t rows = 0;     // records
    Cp_dms south_latitude, west_longitude, north_latitude, east_longitude;
    int32_t sheet_count = 0;
    CDT_ZuyoInfo sheets[4];
    int32_t header_number5 = 0;
    char title[81] = {};
    char record_flags[320] = {};  // one per record; '0': the record has no line
    char mesh_kind = 0;           // 0 ".MEM", 1 ".SEM", 2 ".TEM"
    Cp_dms latitude_step, longitude_step;
    double longitude_step_degrees = 0.0, latitude_step_degrees = 0.0;
    double mesh_size = 0.0;  // 50, 250 or 1000 m
    double latitude_step_degrees2 = 0.0;
    CMainFrame* main_frame = nullptr;
    // (rows + 1) x (columns + 1) points: x, y plane coordinates and the height.
    CDT_Matrix<Cp_dbl3> points;
    double xmin = ZEL_UNSET, xmax = ZEL_UNSET, ymin = ZEL_UNSET, ymax = ZEL_UNSET;
    double zmin = ZEL_UNSET, zmax = ZEL_UNSET;
    int32_t triangle_count = 0;
    ZelMeshTriangle* triangles = nullptr;  // owned; freed by ReleaseTri
    double west_degrees = 0.0, east_degrees = 0.0, south_degrees = 0.0, north_degrees = 0.0;

    CDT_TerrainHead() = default;
    // The points and triangles are not freed here: their owner calls ReleaseXyz and ReleaseTri.
    // Copies share them, and only one of the copies may release them.
    virtual ~CDT_TerrainHead() = default;
    CDT_TerrainHead(const CDT_TerrainHead&) = default;
    CDT_TerrainHead& operator=(const CDT_TerrainHead&) = default;

    // The header of the Xem file (always parsed from the file itself).
    int Read(const char* path);
    // Header and heights (from the height cache when it belongs to this very file).
    int AllocRead(const char* path);
    // Header, heights, the last row and column from the neighbours, and x, y in the system.
    // 44 also for a system other than 0, 1 and 2.
    int AllocReadXyz(const char* path, int system, int zone);
    // One record line into row `row`, keeping x and y: 1; 40 when short or the row is outside.
    int Decompose50Buff(const char* line, int row);
    // The last column (0), row (1) or corner (2) from the neighbour to the east, south, south-east:
    // 1; 44 when the neighbour's rows (east) or columns (south) differ; its AllocRead error; 42
    // when no neighbour code exists.
    int GetEdgeData(const char* path, int direction);

    int RangeZ(const char* path);
    int RangeXY(const char* path, int system, int zone);
    int RangeXyz(const char* path, int system, int zone);
    // The extents over the whole point matrix (present values only); 1.
    int RangeXyz();
    // The height range table "XemStat.csv" in the temporary directory, lines "code,zmin,zmax,kind":
    // 1 and zmin, zmax when this mesh (code and kind) is listed, else 0. Write appends; 1.
    int ReadStaRangeZ();
    int WriteStaRangeZ();

    // Two triangles per cell of step x step grid cells (the last ones smaller): 1; 0 for a step
    // below 1 or without points; 51.
    int AllocSetTri(int step);
    void ReleaseTri();
    void ReleaseXyz();
    void Release() {}

    Cp_dbl3 GetPoint(int row, int column) const;
    void SetPoint(int row, int column, Cp_dbl3 point);
    double GetZ(int row, int column) const;
    void SetZ(int row, int column, double z);
    void SetZonly(int row, int column, double z);
    void SetXYonly(int row, int column, double x, double y);
    int ZGiven(int row, int column) const;

    // (longitude, latitude) in degrees of a plane position; unset (id -1) when it does not convert.
    Cp_dbl2 GroundCoo2Bl(double x, double y, int system, int zone) const;
    Cp_dbl2 GroundCoo2Bl(Cp_dbl3 point, int system, int zone) const;

    // The cache header (little-endian): 1 when every field was transferred, else 0.
    int SaveHeaderPtoFile(FILE* stream);
    int LoadHeaderPtoFile(FILE* stream);
    int LoadHeaderPtoFile(const char* path);
    // The caches: the header, the values, and a trailer naming the Xem file they came from (its
    // absolute path, size and modification time). The loaders take a cache only when it belongs to
    // the file this object last read and that file is unchanged. 1, else 0 (51 on load).
    int SavePtzFile(const char* path);
    int LoadPtzFile(const char* path);
    int SavePxyFile(const char* path);
    int LoadPxyFile(const char* path);
    // Cache paths in the temporary directory (a buffer of ZEL_PATH_SIZE bytes; empty when too long).
    static void XemToPtzName(const char* xem_path, char* out);
    static void XemToPxyName(const char* xem_path, int system, int zone, char* out);

    // DXF header with the extents: DXFWriteHeader's result.
    int WriteHeaderDxf(FILE* stream);
    void Store(CMainFrame* frame) { main_frame = frame; }

private:
    std::string source_;  // the absolute path of the Xem file last read
};
