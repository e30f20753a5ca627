#pragma once
// DTMs: lattice DTMs (a regular, possibly rotated height grid, in memory and in its file) with the
// inclined rectangle and the node-position generator they use, and contours on a lattice.
//
// A height is defined when it is greater than -99999989.0 (zel_is_present); -99999999.0 marks an
// undefined node.
#include <cstdint>
#include <cstdio>
#include <functional>

#include "zelcommon/export.h"
#include "zelcommon/terrain_files.h"
#include "zelcommon/value_types.h"

struct _zel_pmatch_params_;

// ---- inclined rectangle ---------------------------------------------------------------------------

// A rectangle in general position. Corners are numbered 0 (the first corner), 1 (the end of the
// width side), 2 (the opposite corner) and 3 (the end of the height side). Angles in radians.
struct _zel_inclined_rectagle_ {
    int32_t id = 0;
    Cp_dbl2 corner;
    double width = ZEL_UNSET;
    double height = ZEL_UNSET;
    double width_angle = ZEL_UNSET;
    double height_angle = ZEL_UNSET;
};

// Corner 0 = p0, corner 1 = p0 + width towards p1, corner 3 = p0 + height towards p2, corner 2 =
// corner 1 + height towards p2 (ids 0 ... 3). The rectangle of those corners; when p1 or p2 equals p0
// its width, height and angles are -99999999.0.
ZELCOMMON_API _zel_inclined_rectagle_ ppa_rectangle_corners(const Cp_dbl2* p0, const Cp_dbl2* p1, const Cp_dbl2* p2,
                                                            double width, double height, Cp_dbl2 corners[4]);
// id from corner 0, first corner = corner 0, angles and lengths of corner 0 -> 1 and 0 -> 3; 1.
ZELCOMMON_API int zel_corners_to_inclined_rectangle(const Cp_dbl2 corners[4], _zel_inclined_rectagle_* rect);
// Corners 0, 1 and 3 along the angles; corner 2 the midpoint of corner 3 moved along the width and
// corner 1 moved along the height; ids 0 ... 3; 1.
ZELCOMMON_API int zel_inclined_rectangle_to_corners(Cp_dbl2 corners[4], const _zel_inclined_rectagle_* rect);
// The midpoint of corners 1 and 3, id 1.
ZELCOMMON_API Cp_dbl2 zel_inclined_rectangle_center(const _zel_inclined_rectagle_* rect);
// Scaled about its centre by factor (angles and id kept); 1.
ZELCOMMON_API int zel_expand_inclined_rectangle(const _zel_inclined_rectagle_* in, _zel_inclined_rectagle_* out,
                                                double factor);
// Node positions: for row i the points at i*dy from corner 0 towards corner 3 and from corner 1 towards
// corner 2 span a line, on which node (i, j) lies at j*dx from the first (id j). out holds rows rows of
// columns points each. 1; 48 for a null table.
ZELCOMMON_API int zel_rice_planting(const _zel_inclined_rectagle_* rect, double dx, double dy, int rows, int columns,
                                    Cp_dbl2** out);

// ---- matrix of 3-D points -------------------------------------------------------------------------

// rows x columns points and the range of those with a defined z. Copies share the rows; release frees.
class ZELCOMMON_API Cp_dbl3_mtx {
public:
    int32_t rows = 0;
    int32_t columns = 0;
    Cp_dbl3** points = nullptr;
    Cp_dbl3 min;
    Cp_dbl3 max;

    // rows x columns default points (what was there is released first): 1, or 0 when the sizes are
    // not positive or memory runs out (nothing is kept).
    int alloc(int rows, int columns);
    int release();
};
ZELCOMMON_API int zel_release_dbl3_mtx(Cp_dbl3_mtx* m);
// min and max of x, y and z over the points with a defined z (from 99999999.0 and -99999999.0);
// their number.
ZELCOMMON_API int zel_lattice_minimax(Cp_dbl3_mtx* m);
// The nearest point within tolerance in x, y and distance, rows then columns in order, a later one
// only when strictly nearer: id 1 and (x = column, y = row), else id 0 and (-1, -1).
ZELCOMMON_API Cp_int2 zel_lattice_closest2(const Cp_dbl2* p, const Cp_dbl3_mtx* m, double tolerance);

// ---- lattice DTM ------------------------------------------------------------------------------------

inline constexpr int ZEL_LATTICE_BILINEAR = 20;  // read_coo: any other method takes the nearest node

// A regular grid of heights: node (row 0, column 0) at the origin, columns along the direction of the
// column-direction point (the u axis, at angle theta), rows towards the row-direction point (the v
// axis: perpendicular to u on that point's side; a point on the u axis counts as theta + 90 degrees).
// The same record is the header of the lattice file (id 2042), whose values can be read row by row, in
// windows, by node or at a map position without loading the grid. Copies share the values; release
// frees them (no destructor does).
class ZELCOMMON_API Cp_lattice_head {
public:
    double origin_x = 0, origin_y = 0;
    double column_x = 0, column_y = 0;  // the column-direction point
    double row_x = 0, row_y = 0;        // the row-direction point
    double dx = 0;                      // column spacing
    double dy = 0;                      // row spacing
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t value_kind = 12;
    float extra_value1 = 0, extra_value2 = 0;  // stored for value kind 11 only
    double cos_theta = 1, sin_theta = 0;
    int32_t byte_order = 16;  // of the stored values: 16 little-endian, 17 big-endian
    int32_t data_offset = -1;
    float extra_float = 0;
    double** values = nullptr;  // [row][column]

    Cp_lattice_head() = default;
    Cp_lattice_head(double x0, double y0, double column_x, double column_y, double row_x, double row_y, double dx,
                    double dy, int columns, int rows);

    // Stores the ten values; theta is recomputed when the column-direction point differs from the origin.
    void set(double x0, double y0, double column_x, double column_y, double row_x, double row_y, double dx, double dy,
             int columns, int rows);
    // theta = the direction of origin -> column-direction point (kept when they coincide).
    void set();
    // The grid of a point matching area: origin, column- and row-direction points from the ground
    // rectangle's corners 0, 1 and 3, the matching interval as both spacings, its columns and rows.
    void from_zel_pmatch(const _zel_pmatch_params_* params);
    double get_x_origin() const { return origin_x; }
    double get_y_origin() const { return origin_y; }

    // Map <-> lattice frame (u along the columns, v along the rows, both from the origin); id 0.
    Cp_dbl2 xy_coo(double x, double y) const;
    Cp_dbl2 xy_coo(const Cp_dbl2* p) const;
    Cp_dbl2 coo_xy(double u, double v) const;
    Cp_dbl2 coo_xy(const Cp_dbl2* p) const;
    // Nearest node (x = column, y = row): id 1 inside the grid, else 0.
    Cp_int2 coo_loc(double u, double v) const;
    Cp_int2 coo_loc(const Cp_dbl2* p) const;
    // (column * dx, row * dy), id 0.
    Cp_dbl2 loc_coo(int row, int column) const;
    Cp_dbl2 loc_coo(const Cp_int2* location) const;
    Cp_int2 xy_loc(double x, double y) const;
    Cp_int2 xy_loc(const Cp_dbl2* p) const;
    Cp_dbl2 loc_xy(int row, int column) const;
    Cp_dbl2 loc_xy(const Cp_int2* location) const;
    // The corners of the rectangle of columns * dx by rows * dy (ids 0 ... 3); 1.
    int lattice_corners(Cp_dbl2 corners[4]) const;
    // Map positions of the nodes of one row (id = column) into out[columns]; 1, 0 for a row outside.
    int row_coo(int row, Cp_dbl2* out) const;
    // Every node's map position (rice planting) and value (ids row * columns + column), with the range:
    // the number of defined values, -1 when memory runs out.
    int lattice_points(Cp_dbl3_mtx* m) const;
    // The axis-parallel box of the four corners: 1, or 0 when a direction point equals the origin.
    unsigned char data_extent(Cp_dbl2* min, Cp_dbl2* max) const;

    // rows x columns values, all undefined: 1, or 0 when a size is not positive or memory runs out.
    int alloc();
    // Frees the values; rows and columns become 0.
    void release();
    int valid(int row, int column) const;
    double data(int row, int column) const;

    // The header from offset 0; the data offset becomes the position after the end tag. 1, or 41.
    int write(FILE* fp);
    // One row at its place in the value block: 1; 0 for a row outside; 41; 48 before the header is known.
    int write_row(FILE* fp, int row, const double* row_values) const;
    int write_row(FILE* fp, int row) const;
    // The header: 1; 40 read failure; 44 not a lattice file; 47 unknown tag (what was read is kept, the
    // data offset is set after the tag); 48 rows, columns or spacings not positive and finite, or a
    // byte-order code other than 16 or 17; 42 when the path cannot be opened. Values held for another
    // grid size are released.
    int read(FILE* fp);
    int read(const char* path);
    // A row into out[columns]: a row outside fills -99999999.0 and gives 1; 40; 42.
    int read_row(FILE* fp, int row, double* out) const;
    int read_row(const char* path, int row, double* out) const;
    // The same into memory (allocated when missing: 51 when it cannot be).
    int read_row(FILE* fp, int row);
    int read_row(const char* path, int row);
    // Every row into memory: 1; 40 also when the file is shorter than rows x columns values; 42; 51.
    int read_all(FILE* fp);
    int read_all(const char* path);
    // count values of the row from first_column; places outside the grid get -99999999.0. 1; 40; 42.
    int read_row_buff(FILE* fp, int row, int first_column, int count, double* out) const;
    int read_row_buff(const char* path, int row, int first_column, int count, double* out) const;
    // A window: out[i][j] = node (first_row + i, first_column + j). 1; 40; 42.
    int read_matrix(FILE* fp, int first_row, int row_count, int first_column, int column_count, double** out) const;
    int read_matrix(const char* path, int first_row, int row_count, int first_column, int column_count,
                    double** out) const;
    // One stored value; -99999999.0 outside the grid or on any failure.
    double read_pixel(FILE* fp, int row, int column) const;
    double read_pixel(const char* path, int row, int column) const;
    double read_pixel(FILE* fp, const Cp_int2* location) const;
    double read_pixel(const char* path, const Cp_int2* location) const;
    // The height at a map position: bilinear for method 20 (a node on the last row or column gives
    // its value), else the nearest node; -99999999.0 outside or next to an undefined node.
    double read_coo(FILE* fp, double x, double y, int method) const;
    double read_coo(const char* path, double x, double y, int method) const;
    double read_coo(FILE* fp, const Cp_dbl2* p, int method) const;
    double read_coo(const char* path, const Cp_dbl2* p, int method) const;
    // Reads the file's header and rows (this record is left as it is): the number of defined values
    // and their range (from 99999999.0 and -99999999.0); -1 when the file cannot be opened or read.
    int data_range(const char* path, double* min, double* max) const;
};

// 1; 51 when memory runs out; 48 when a size is not positive.
ZELCOMMON_API int zel_alloc_lattice_dtm(Cp_lattice_head* head);
ZELCOMMON_API int zel_release_lattice_dtm(Cp_lattice_head* head);
// Whether the file holds the head's whole value block (check before sizing anything by the header):
// 1; 40 when it is shorter or the head is no grid; 42 when it cannot be opened.
ZELCOMMON_API int zel_lattice_in_file(const Cp_lattice_head* head, const char* path);

// ---- plain grid DTM (_grid_dtm_head_: node (column c, row r) at x0 + c dx, y0 - r dy) ------------

// The node's position (x = column, y = row), id copied from the location.
ZELCOMMON_API Cp_dbl2 grid_loc_ground_coo(const Cp_int2* location, const _grid_dtm_head_* head);
// x and y of the south-west node (min) and the north-east node (max), the range of the defined
// values[row][column] (from 99999999.0 and -99999999.0): their number.
ZELCOMMON_API int grid_get_extent(const _grid_dtm_head_* head, double** values, Cp_dbl3* min, Cp_dbl3* max);

// ---- contours on a lattice --------------------------------------------------------------------------

// Edge crossings of contour levels on a lattice of 3-D points. Row crossings [level][row][column] lie
// on the edge from node (row, column - 1) to (row, column), column crossings on the edge from
// (row - 1, column) to (row, column); id 1 where the level crosses, 0 where it does not, -1 before any
// computation (column 0 of the row crossings and row 0 of the column crossings stay so). Modes 1 and 2
// keep one or two pairs of location arrays for the application (id -1, coordinates -99999999).
struct ZELCOMMON_API _zel_lattice_contour_ {
    int32_t allocated = 0;
    double base_level = 0;
    double interval = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t mode = 0;
    int32_t level_count = 0;
    double* levels = nullptr;
    Cp_dbl2*** row_cross = nullptr;
    Cp_int2*** row_loc_a = nullptr;
    Cp_int2*** row_loc_b = nullptr;
    Cp_dbl2*** column_cross = nullptr;
    Cp_int2*** column_loc_a = nullptr;
    Cp_int2*** column_loc_b = nullptr;
};

// The levels base + k * interval within [low, high], ascending, into the record (replacing its levels):
// 1 (level count 0 when none falls in the range); 0 when the interval is not positive and finite; 51.
ZELCOMMON_API int pp_contour_vals(double low, double high, _zel_lattice_contour_* rec);
// The same levels into out (null: only counted); their number, 0 when none or for a bad interval.
ZELCOMMON_API int pp_contour_vals(double low, double high, double base, double interval, double* out);
// At most capacity levels into out; the number there are (which may exceed capacity).
ZELCOMMON_API int64_t pp_contour_vals(double low, double high, double base, double interval, double* out,
                                      int64_t capacity);
// The crossing and location arrays for every level (sizes from the lattice): 1, or 51 (nothing kept).
ZELCOMMON_API int pp_contour_alloc(const Cp_dbl3_mtx* m, _zel_lattice_contour_* rec);
// 2 when nothing is allocated; else frees levels and arrays and gives 1.
ZELCOMMON_API int pp_contour_release(_zel_lattice_contour_* rec);
// Levels between the lattice's lowest and highest height, the arrays, every crossing: the first failing
// code, else 1.
ZELCOMMON_API int zel_init_contour(const Cp_dbl3_mtx* m, _zel_lattice_contour_* rec);
// The four edges of node (row, column) again after its height changed: 1; 2 when not allocated; 48 for
// a lattice of another size than the arrays'.
ZELCOMMON_API int zel_rebuild_contour(int row, int column, const Cp_dbl3_mtx* m, _zel_lattice_contour_* rec);

// p + (q - p) * (level - z1) / (z2 - z1) when level lies in [min(z1, z2), max(z1, z2)] and z1 != z2: 1;
// else 0 and -99999999.0. The int form truncates.
ZELCOMMON_API int ppo_coo_on_segment(double z1, double z2, double p, double q, double level, double* out);
ZELCOMMON_API int ppo_coo_on_segment(double z1, double z2, int p, int q, double level, int* out);
ZELCOMMON_API int ppo_coo_on_segment2(double z1, double z2, double x1, double y1, double x2, double y2, double level,
                                      double* x, double* y);
ZELCOMMON_API int ppo_coo_on_segment2(double z1, double z2, const Cp_dbl2* p1, const Cp_dbl2* p2, double level,
                                      Cp_dbl2* out);
// The point of the 3-D segment at the level: 0 when both ends lie strictly on one side or the segment
// has no length; p1 when z1 is the level, else p2 when z2 is; else the point at the fraction
// (level - z1) / (z2 - z1) from p1 to p2 with z = level; 1.
ZELCOMMON_API int segment_level_cross(const Cp_dbl3* p1, const Cp_dbl3* p2, double level, Cp_dbl3* out);
// The part of the triangle at or above the level: the number of points written to out (3, 4 or 0).
ZELCOMMON_API int triangle_level_cross(const Cp_dbl3 vertices[3], Cp_dbl3 out[4], double level);

// ---- contour lines ----------------------------------------------------------------------------------

// One contour line: its level's index and value, its vertices (the crossings of zel_init_contour, in
// map coordinates) and whether it closes on itself (the first vertex is then not repeated). Lines run
// with higher ground on their right.
struct ZelContourLine {
    int level_index;
    double level;
    bool closed;
    const double* xy;  // x0, y0, x1, y1, ...
    size_t count;      // vertices
};

// Where the tracer gets its rows: the heights of node row `row` into out[columns]; false on failure.
// It is called from several threads at once (each row at most twice).
using ZelLatticeRowSource = std::function<bool(int row, double* out)>;
// Receives each line once, from one thread at a time; false stops the tracing.
using ZelContourSink = std::function<bool(const ZelContourLine& line)>;

struct ZelContourOptions {
    int threads = 0;  // 0: the machine's cores, up to 16
};

// Links the crossings of every level into lines, streaming the lattice by bands of rows (no record of
// all crossings is kept); the lines and their order do not depend on the number of threads. Saddles
// are resolved by the cell's mean; a cell with an undefined corner links its two crossings when the
// other three corners are defined, otherwise lines end there. 1; 40 when a row cannot be had; 51;
// 48 for a head that is not a valid grid; 2 when the sink stopped it.
ZELCOMMON_API int zel_trace_contours(const Cp_lattice_head* head, const ZelLatticeRowSource& rows, const double* levels,
                                     int level_count, const ZelContourSink& sink,
                                     const ZelContourOptions& options = {});
// The same on a lattice file, whose rows are read as the bands need them: the codes of
// Cp_lattice_head::read, then those above.
ZELCOMMON_API int zel_trace_contours(const char* lattice_path, const double* levels, int level_count,
                                     const ZelContourSink& sink, const ZelContourOptions& options = {});

// ---- TIN container --------------------------------------------------------------------------------

struct ZelTriangleGrid;  // the point locator of a list (internal)

inline constexpr int ZEL_DTM_TIN = 210;
inline constexpr int ZEL_DTM_LATTICE = 211;

// A loaded TIN: points, triangles with their orientation (0 clockwise, 1 counter-clockwise,
// 2 undetermined), the convex hull, the edge table with the triangles on either side, the neighbours of
// each triangle, and a grid of the triangles for point location. The arrays are the list's own: the
// destructor releases them, so a list is not copied.
class ZELCOMMON_API Cp_tri_list {
public:
    int32_t kind = 0;
    char name[32] = {};
    char path[256] = {};
    int32_t point_count = 0;
    Cp_dbl3* points = nullptr;
    Cp_dbl3 min_corner, max_corner;
    int32_t triangle_count = 0;
    Cp_dtri* triangles = nullptr;
    char* tri_orientation = nullptr;
    int32_t hull_count = 0;
    Cp_dbl2* hull = nullptr;
    int32_t edge_count = 0;
    int32_t* edge_nodes[2] = {};           // smaller, larger node of each edge
    int32_t* edge_triangles[2] = {};       // first and second triangle of each edge (-1: none)
    int32_t* triangle_edges[3] = {};       // the edges of each triangle, in the edge table's order
    int32_t* triangle_neighbours[3] = {};  // across those edges; -1 on the boundary
    pp_dtm_index dtm_index;                // the heights at the cells of a raster over the TIN
    ZelTriangleGrid* locator = nullptr;

    Cp_tri_list() = default;
    ~Cp_tri_list();
    Cp_tri_list(const Cp_tri_list&) = delete;
    Cp_tri_list& operator=(const Cp_tri_list&) = delete;

    // Appends copies of the three points and a triangle of them (id = the previous triangle count): 1,
    // or 51.
    int add(const Cp_dbl3* a, const Cp_dbl3* b, const Cp_dbl3* c);
    // The edge arrays for edge_count edges and the triangle arrays for triangle_count triangles: 1, or 51.
    int alloc();
    // The edge, edge-triangle, triangle-edge and neighbour tables from the triangles (linear time; the
    // tables of a search of the edges in order): 1, or 51. An edge met a third time keeps the last
    // triangle as its second; a triangle left without an edge in a slot has neighbour -1 there.
    int set_extended();
    // The box of all points; with none both corners are the unset point.
    void extent();
    // The first triangle in list order that contains p in plan (edges included): p.z from its plane
    // (unchanged for a vertical plane, -99999999.0 when a vertex height is undefined); 1, or 0.
    int including_tri(Cp_dbl3* p);
    // The derived tables (file id 2052): 1; 0 for a negative count; 43; 41.
    int write(const char* path);
    // 1; 42; 44 and 40 for the header; 40; 47; 51; 48 for a triangle count other than the list's or
    // entries outside their tables (nothing is changed then).
    int read(const char* path);
    // Frees every array, the DTM index and the locator; counts and pointers become zero.
    void release();
};

// A single triangle with its bounds, differences and plane, for point tests.
class ZELCOMMON_API CDT_Triangle3D {
public:
    Cp_dbl3 vertex[3];
    double x_min = ZEL_UNSET, y_min = ZEL_UNSET, x_max = ZEL_UNSET, y_max = ZEL_UNSET;
    double dx1 = ZEL_UNSET, dx2 = ZEL_UNSET, dy1 = ZEL_UNSET, dy2 = ZEL_UNSET;
    double area2 = ZEL_UNSET;
    double plane_a = 0, plane_b = 0, plane_c = 0, plane_d = 0;
    int32_t valid = 0;
    int32_t side_first = -2, side_second = -2;
    int32_t orientation = 2;

    int Set(const Cp_dbl3* a, const Cp_dbl3* b, const Cp_dbl3* c);
    int Set(const Cp_dbl3 v[3]);
    // From triangle t of the list: bounds, differences, orientation and the facet sides of the two
    // reference points (1 when the point lies below the facet; -1 without references). 1.
    int get(const Cp_tri_list* list, int t, const Cp_dbl3* refs = nullptr);
    // 1 when p lies in the triangle in plan, edges included.
    int PointInTri(const Cp_dbl3* p) const;
    // p.z on the plane: 1, or 0 for a vertical plane.
    int ValueInTri(Cp_dbl3* p) const;
};

// ---- TIN queries -----------------------------------------------------------------------------------

struct _ortho_triangle_properties_ {
    int32_t valid = 0;
    double x_min = ZEL_UNSET, y_min = ZEL_UNSET, unused = ZEL_UNSET, x_max = ZEL_UNSET, y_max = ZEL_UNSET;
    int32_t facing_first = -2, facing_second = -2;  // 1 facing, 0 edge-on, -1 away
    int32_t rotation = 2;
    double dx1 = ZEL_UNSET, dy1 = ZEL_UNSET, dx2 = ZEL_UNSET, dy2 = ZEL_UNSET, determinant = ZEL_UNSET;
};

// p in the triangle by its stored box and edge vectors; 1 or 0 (as point_in_tri3).
ZELCOMMON_API int point_in_tri3p(const Cp_dbl3* a, const Cp_dbl3* b, const Cp_dbl3* c, const Cp_dbl3* p,
                                 const _ortho_triangle_properties_* properties);
// The properties of every triangle (viewpoints: two points, or null); 1.
ZELCOMMON_API int dtm_get_tri_properties(const Cp_tri_list* list, _ortho_triangle_properties_* out,
                                         const Cp_dbl3* viewpoints = nullptr);
// The first triangle in list order whose properties are valid and that contains p: its index, with p.z
// on its plane (-99999999.0 when a vertex height is undefined); -1 when none. The properties must be
// the list's own (dtm_get_tri_properties).
ZELCOMMON_API int dtm_find_including_tri(const Cp_tri_list* list, const _ortho_triangle_properties_* properties,
                                         Cp_dbl3* p);
// The orientation code of every triangle (tri_orientation, allocated when missing; 2 for a triangle with
// a node outside the list): 1, or 51.
ZELCOMMON_API int dtm_set_tri_orientations(Cp_tri_list* list);
// Heights of the lattice's nodes (at their row_coo positions) as dtm_find_including_tri gives them with
// the list's own properties, -99999999.0 where no triangle holds a node; the values are allocated
// afresh. 1; 51; 48 for a lattice that is no grid.
ZELCOMMON_API int dtm_lattice_from_tin(const Cp_tri_list* tin, Cp_lattice_head* lattice);
// Builds the list's triangle grid, which point location (including_tri, dtm_find_including_tri) answers
// from while the list's arrays and counts are those it was built for: 1, or 51 (the scan answers).
ZELCOMMON_API int dtm_create_triangle_grid(Cp_tri_list* list);
// The nearest node within the tolerance in every coordinate and in distance (of equally near ones the
// later); the distance into *distance; -1 when none.
ZELCOMMON_API int dtm_find_closest_node3(const Cp_tri_list* list, const Cp_dbl3* p, double tolerance, double* distance);
ZELCOMMON_API int dtm_find_closest_node2(const Cp_tri_list* list, const Cp_dbl2* p, double tolerance, double* distance);
// The list's hull becomes the convex hull of its nodes: 1, or 51.
ZELCOMMON_API int pp_dtm_convex_hull(Cp_tri_list* list);

// ---- DTM index (the cells of a 250 x 250 raster over a TIN) ---------------------------------------

// Releases what the index holds, then the geometry of the extent: a square of 1.05 times its larger
// side about its centre, cells of 0.004 of that; cells -1e8 (undefined), classes -1. 1; 51; 48 for an
// extent without size (no index then).
ZELCOMMON_API int dtm_index_set_alloc_param(const Cp_dbl3* min, const Cp_dbl3* max, pp_dtm_index* index);
// The cell of p (x = column, y = row), not clamped; id 0.
ZELCOMMON_API Cp_int2 dtm_index_coo_to_loc(const pp_dtm_index* index, const Cp_dbl2* p);
// The centre of the cell (x = column, y = row); id 0.
ZELCOMMON_API Cp_dbl2 dtm_index_loc_to_coo(const pp_dtm_index* index, const Cp_int2* location);
// The cells of the triangle's box, clamped to the raster: 1.
ZELCOMMON_API int dtm_index_tri_range(const Cp_dbl3* a, const Cp_dbl3* b, const Cp_dbl3* c, const pp_dtm_index* index,
                                      int* first_row, int* last_row, int* first_column, int* last_column);
// The list's own index over its extent: each cell takes the height, at its centre, of the first
// triangle in list order that holds the centre and whose vertex heights are defined; then the value
// classes and the triangle grid. 1; 51; 48 for an extent without size.
ZELCOMMON_API int dtm_create_index_from_tin_data(Cp_tri_list* list);
// Kind 210: dtm_create_index_from_tin_data; 211: 0; any other kind is returned.
ZELCOMMON_API int dtm_create_index_from_data(Cp_tri_list* list, int kind);
// The range of the defined cells (from 2e8 and -2e8): 1.
ZELCOMMON_API int dtm_index_set_value_range(const pp_dtm_index* index, float* min, float* max);
// (x0, y0, lowest) and (x0 + columns * cell, y0 + rows * cell, highest): 1.
ZELCOMMON_API int dtm_index_extent(const pp_dtm_index* index, Cp_dbl3* min, Cp_dbl3* max);

// table[i] = low + (high - low) / n * (i + 1): 1, or 0 for n <= 0.
ZELCOMMON_API int dtm_index_set_value_table(double low, double high, int n, double* table);
// Quantiles of the defined z values (n = 1: the largest): 1; 0 for n <= 0; 51. With no defined z
// the table is left as it was.
ZELCOMMON_API int dtm_index_set_value_table2(int count, const Cp_dbl3* points, int n, double* table);
// The first i in 0 ... n - 2 with value <= table[i], else n - 1.
ZELCOMMON_API int dtm_index_get_value_class(double value, int n, const double* table);

// ---- DTM data sets --------------------------------------------------------------------------------

// The files of a data set: one directory, one base name, an extension each.
struct pp_dtm_filnam {
    char name[32] = {};
    char drive[256] = {};  // always empty here: there are no drives
    char directory[256] = {};
    char node_path[256] = {};        // name.nod: the nodes (file 2003 ground points or 2007 image points)
    char triangle_path[256] = {};    // name.tri: the triangles (file 2010)
    char point_path[256] = {};       // name.pnt
    char lattice_path[256] = {};     // name.plt: the lattice (file 2042)
    char correction_path[256] = {};  // name_corr.plt
    char pmatch_path[256] = {};      // name.pmp: the matching parameters (file 2014)
    char index_path[256] = {};       // name.dtx: the DTM index (file 2051)
    char extended_path[256] = {};    // name.tex: the container's derived tables (file 2052)
};

// Clears the eight paths and composes each from the directory (a separator added where it has none,
// '\' read as '/'), the name and its extension: 1, or 49 (those paths left empty) when one does not fit
// its 256 bytes or the name does not fit its 32.
ZELCOMMON_API int ppf_dtm_data_names(pp_dtm_filnam* names);
// 211 for a text beginning "LAT", 210 for "TIN", else -1, ASCII case ignored. The char* form turns the
// text into upper case in place first.
ZELCOMMON_API int ppu_dtm_data_type(char* text);
ZELCOMMON_API int ppu_dtm_data_type(const char* text);

// Loads the TIN data set DIR/NAME (drives are not part of paths here) into the list, which is
// released first: the nodes of NAME.nod (ground points, or image points with z 0), the triangles of
// NAME.tri with their orientations and the box; the derived tables from NAME.tex and the DTM index
// from NAME.dtx where those are at least as new as both and agree with them, else built and stored
// (a file that cannot be stored is ignored); then the triangle grid. Progress on standard output.
// 1; 49 for a name that does not fit; 42 when the node file cannot be opened; 44 for a node file of
// another kind; 40 when a count or a read fails; 48 for a triangle of a node the file lacks; 51; or
// set_extended's code. What was loaded stays in the list on failure.
ZELCOMMON_API int ReadAllocDtmData(const char* name, const char* drive, const char* directory, Cp_tri_list* list);
ZELCOMMON_API int ReadAllocDtmData(const pp_dtm_definition* dtm, Cp_tri_list* list);
// DIR/NAME.EXT: the data set DIR/NAME.
ZELCOMMON_API int ReadAllocDtmData(const char* path, Cp_tri_list* list);
// The lattice NAME.plt as a TIN: every node a point (id row * columns + column, undefined heights
// too), and for each cell in row-major order the triangle (P, R, Q) when those are defined, then
// (Q, R, S) when those are (P the cell's first node, Q the next column, R the next row, S both);
// the box of the defined nodes; a summary of the orientations on standard output. 1; 0 when the
// lattice cannot be opened or its header read; 40 when its values cannot be read; 49; 51.
ZELCOMMON_API int ReadAllocDtmDataToLattice(const char* name, const char* drive, const char* directory,
                                            Cp_tri_list* list);
ZELCOMMON_API int ReadAllocDtmDataToLattice(const pp_dtm_definition* dtm, Cp_tri_list* list);
// Builds the DTM index of the TIN data set and writes NAME.dtx: through the loaded set, or when it
// cannot be loaded from the node file's ground points and the triangles that have their nodes
// (a triangle file cut short gives those before the cut). The writer's code; 40 when the nodes or
// the triangle count cannot be read; 48 for nodes without an extent; 49; 51.
ZELCOMMON_API int dtm_create_index_from_tin_file(const char* name, const char* drive, const char* directory);
// Kind 210: dtm_create_index_from_tin_file; 211: 0 (a lattice has no index); any other kind is
// returned.
ZELCOMMON_API int dtm_create_index(const char* name, const char* drive, const char* directory, int kind);
