// Map mesh codes of Japan: primary (40' x 1 degree), secondary (5' x 7'30") and the
// 50 mesh (10' x 15'). Corners and cells are worked out in whole arc-seconds, so that a
// corner always names the mesh it belongs to and never a neighbour.
#include <cmath>

#include "zelcommon/geodesy.h"

namespace {

constexpr int kPrimaryLat = 2400;   // 40 minutes
constexpr int kPrimaryLon = 3600;   // 1 degree
constexpr int kSecondaryLat = 300;  // 5 minutes
constexpr int kSecondaryLon = 450;  // 7 minutes 30 seconds
// Row 134 ends at 135 * 2400 = 324000 seconds, exactly 90 degrees.
constexpr int kMaxPp = 134;         // below 90 degrees of latitude
constexpr int kMaxQq = 79;          // below 180 degrees of longitude

// The grid covers latitudes 0 .. 90 and longitudes 100 .. 180 (qq = 0 .. 79).
bool in_grid(double lat_s, double lon_s)
{
    // Upper edges are excluded, because a point there would belong to a mesh beyond the last one.
    // NaN fails the comparisons, so it never reaches the integer conversion in cells_below.
    return lat_s >= 0.0 && lat_s < (kMaxPp + 1) * static_cast<double>(kPrimaryLat) && lon_s >= 100.0 * kPrimaryLon &&
           lon_s < (100.0 + kMaxQq + 1) * kPrimaryLon;
}

// Largest k with base + k * unit <= value (value >= base), tested on exact products.
int cells_below(double value, double base, int unit, int limit)
{
    // The rounded quotient is only a first guess and may be one off at a cell edge. The clamps
    // keep it within 0..limit, and the two loops then move it until the products agree with the
    // value.
    int k = static_cast<int>(std::floor((value - base) / unit));
    if (k < 0) k = 0;
    if (k > limit) k = limit;
    while (k > 0 && base + static_cast<double>(k) * unit > value) --k;
    while (k < limit && base + static_cast<double>(k + 1) * unit <= value) ++k;
    return k;
}

// A mesh taken apart: pp and qq are the primary row and column, r and s the row and column inside
// it, counted in secondary cells of 0 to 7.
struct Cell {
    int pp, qq, r, s;
};

// Not every number up to 13479 is a code: the last two digits stop at 79, so 5380 is refused.
bool valid_primary(int code) { return code >= 0 && code / 100 <= kMaxPp && code % 100 <= kMaxQq; }

// Splits a code such as 533946 into 53, 39, 4 and 6. With step 2, used for the 50 mesh, r and s
// must be even and at most 6, since such a cell spans two secondary cells each way.
bool split_secondary(int code, int step, Cell* c)
{
    if (code < 0) return false;
    int r = (code / 10) % 10, s = code % 10;
    if (!valid_primary(code / 100) || r > 8 - step || s > 8 - step || r % step || s % step) return false;
    *c = {code / 10000, (code / 100) % 100, r, s};
    return true;
}

// A cell from its sequential indices; false outside the grid.
bool join_cell(int row, int col, Cell* c)
{
    // Negative indices must be refused first: -1 / 8 is 0 in C++, so they would otherwise pass as
    // the first primary mesh.
    if (row < 0 || col < 0 || row / 8 > kMaxPp || col / 8 > kMaxQq) return false;
    *c = {row / 8, col / 8, row % 8, col % 8};
    return true;
}

int cell_code(const Cell& c) { return c.pp * 10000 + c.qq * 100 + c.r * 10 + c.s; }

// Clears the whole point, then sets both angles from whole seconds, so the split into degrees,
// minutes and seconds is exact.
void set_corner(Cp_blcoo* p, long lat_s, long lon_s, const char* name)
{
    p->set(0, name, 0, 0, 0.0, 0, 0, 0.0, 0.0);
    p->latitude.from_second(static_cast<double>(lat_s));
    p->longitude.from_second(static_cast<double>(lon_s));
}

// Keypad directions seen from the north: rows +1 for 1..3, -1 for 6..8; columns -1 for
// 1, 4, 6 and +1 for 3, 5, 8. false for any other direction.
bool keypad(int direction, int* dr, int* ds)
{
    static const int rows[9] = {0, 1, 1, 1, 0, 0, -1, -1, -1};
    static const int cols[9] = {0, -1, 0, 1, -1, 1, -1, 0, 1};
    if (direction < 1 || direction > 8) return false;
    *dr = rows[direction];
    *ds = cols[direction];
    return true;
}

// Moves through sequential indices so that a step over a primary edge carries by itself: 533977 in
// direction 3 goes to row 432 and column 320, which is 544000. An invalid code or a move off the
// grid gives -1; an unknown direction returns the code unchanged.
int shift_cell(int code, int direction, int step)
{
    Cell c;
    if (!split_secondary(code, step, &c)) return -1;
    int dr, ds;
    if (!keypad(direction, &dr, &ds)) return code;
    Cell n;
    if (!join_cell(c.pp * 8 + c.r + dr * step, c.qq * 8 + c.s + ds * step, &n)) return -1;
    return cell_code(n);
}

}  // namespace

// ------------------------------------------------------------------------- primary mesh

Cp_blcoo Cp_blcoo::itiji_mesh_base() const
{
    Cp_blcoo base;
    double lat_s = latitude.to_second(), lon_s = longitude.to_second();
    if (!in_grid(lat_s, lon_s)) return base;  // cleared: code -1
    int pp = cells_below(lat_s, 0.0, kPrimaryLat, kMaxPp);
    // Counts whole degrees from 0, so the limit includes the 100 that itiji_mesh_name subtracts
    // for qq.
    int deg = cells_below(lon_s, 0.0, kPrimaryLon, 100 + kMaxQq);
    set_corner(&base, static_cast<long>(pp) * kPrimaryLat, static_cast<long>(deg) * kPrimaryLon, "NIL");
    return base;
}

// Latitude 35 degrees 40 minutes is 128400 seconds, row 53; longitude 139 degrees 45 minutes gives
// column 39, so the code is 5339. Outside the grid the result is -1.
int Cp_blcoo::itiji_mesh_name() const
{
    double lat_s = latitude.to_second(), lon_s = longitude.to_second();
    if (!in_grid(lat_s, lon_s)) return -1;
    int pp = cells_below(lat_s, 0.0, kPrimaryLat, kMaxPp);
    int qq = cells_below(lon_s, 0.0, kPrimaryLon, 100 + kMaxQq) - 100;
    return pp * 100 + qq;
}

bool Cp_blcoo::from_itiji_mesh(int code_)
{
    if (!valid_primary(code_)) return false;
    set_corner(this, static_cast<long>(code_ / 100) * kPrimaryLat, static_cast<long>(code_ % 100 + 100) * kPrimaryLon,
               "");
    return true;
}

// Sets the north-east corner. For the last row or column it lies on 90 or 180 degrees, which
// in_grid excludes, so naming that point gives -1.
bool Cp_blcoo::from_itiji_mesh_ur(int code_)
{
    if (!valid_primary(code_)) return false;
    set_corner(this, static_cast<long>(code_ / 100 + 1) * kPrimaryLat,
               static_cast<long>(code_ % 100 + 101) * kPrimaryLon, "");
    return true;
}

// Directions here are 0 west, 1 east, 2 north and 3 south, unlike the 1 to 8 keypad of the
// secondary meshes. Other values return the code unchanged.
int itiji_mesh_shift(int code, int direction)
{
    if (!valid_primary(code)) return -1;
    int pp = code / 100, qq = code % 100;
    switch (direction) {
        case 0:
            --qq;
            break;
        case 1:
            ++qq;
            break;
        case 2:
            ++pp;
            break;
        case 3:
            --pp;
            break;
        default:
            return code;
    }
    if (pp < 0 || qq < 0 || pp > kMaxPp || qq > kMaxQq) return -1;
    return pp * 100 + qq;
}

// The mesh between the two steps must exist as well: from code 0, west then east gives -1 and not
// 0.
int itiji_mesh_shift(int code, int direction1, int direction2)
{
    int first = itiji_mesh_shift(code, direction1);
    return first < 0 ? -1 : itiji_mesh_shift(first, direction2);
}

// ----------------------------------------------------------------------- secondary mesh

int Cp_blcoo::iNijiMesh25Name() const
{
    int primary = itiji_mesh_name();
    if (primary < 0) return -1;
    double lat_base = static_cast<double>(primary / 100) * kPrimaryLat,
           lon_base = static_cast<double>(primary % 100 + 100) * kPrimaryLon;
    int r = cells_below(latitude.to_second(), lat_base, kSecondaryLat, 7);
    int s = cells_below(longitude.to_second(), lon_base, kSecondaryLon, 7);
    return primary * 100 + r * 10 + s;
}

bool Cp_blcoo::NijiMeshOrigin(int code_)
{
    Cell c;
    if (!split_secondary(code_, 1, &c)) return false;
    set_corner(this, static_cast<long>(c.pp) * kPrimaryLat + c.r * kSecondaryLat,
               static_cast<long>(c.qq + 100) * kPrimaryLon + c.s * kSecondaryLon, "");
    return true;
}

bool Cp_blcoo::NijiMeshNECorner(int code_)
{
    Cell c;
    if (!split_secondary(code_, 1, &c)) return false;
    set_corner(this, static_cast<long>(c.pp) * kPrimaryLat + (c.r + 1) * kSecondaryLat,
               static_cast<long>(c.qq + 100) * kPrimaryLon + (c.s + 1) * kSecondaryLon, "");
    return true;
}

int iNijiMeshShift(int code, int direction) { return shift_cell(code, direction, 1); }

// Numbers the rows and columns through the whole grid, eight per primary mesh, so that neighbours
// differ by one: 533946 is row 428, column 318. sequential_niji_mesh reverses it.
bool niji_mesh_sequential(int code, int* row, int* column)
{
    Cell c;
    if (!split_secondary(code, 1, &c)) return false;
    *row = c.pp * 8 + c.r;
    *column = c.qq * 8 + c.s;
    return true;
}

bool sequential_niji_mesh(int row, int column, int* code)
{
    Cell c;
    if (!join_cell(row, column, &c)) return false;
    *code = cell_code(c);
    return true;
}

// Gives the steps from code_a to code_b, columns eastward first, then rows northward. A first
// value of -1 marks an invalid code; the zeros beside it also occur for equal codes, so check that
// value first.
Cp_int2 niji_mesh_diff(int code_a, int code_b)
{
    int ra, ca, rb, cb;
    if (!niji_mesh_sequential(code_a, &ra, &ca) || !niji_mesh_sequential(code_b, &rb, &cb)) return Cp_int2(-1, 0, 0);
    return Cp_int2(0, cb - ca, rb - ra);
}

Cp_int2 niji_mesh_minus(int code_a, int code_b) { return niji_mesh_diff(code_a, code_b); }

// Fills four entries clockwise from the south-west: south-west, north-west, north-east,
// south-east. The array must have room for all four.
bool niji_mesh_yosumi(int code, Cp_blcoo* corners)
{
    Cell c;
    if (!split_secondary(code, 1, &c)) return false;
    long south = static_cast<long>(c.pp) * kPrimaryLat + c.r * kSecondaryLat, north = south + kSecondaryLat;
    long west = static_cast<long>(c.qq + 100) * kPrimaryLon + c.s * kSecondaryLon, east = west + kSecondaryLon;
    set_corner(&corners[0], south, west, "");
    set_corner(&corners[1], north, west, "");
    set_corner(&corners[2], north, east, "");
    set_corner(&corners[3], south, east, "");
    return true;
}

bool niji_mesh_yosumi(int code, int zone_longitude, Cp_dbl2* corners)
{
    Cp_blcoo bl[4];
    if (!niji_mesh_yosumi(code, bl)) return false;
    Cp_dbl2 en[4];
    for (int i = 0; i < 4; ++i) {
        en[i] = bl[i].to_utm(zone_longitude);
        if (en[i].id != 0) return false;
    }
    // Copied only after all four conversions succeed, so a failure leaves the caller's array
    // untouched.
    for (int i = 0; i < 4; ++i) corners[i] = en[i];
    return true;
}

bool niji_mesh_yosumi(int code, int zone_longitude, double* x, double* y)
{
    Cp_dbl2 en[4];
    if (!niji_mesh_yosumi(code, zone_longitude, en)) return false;
    for (int i = 0; i < 4; ++i) {
        x[i] = en[i].x;
        y[i] = en[i].y;
    }
    return true;
}

// ---------------------------------------------------------------------------- 50 mesh

int Cp_blcoo::iNijiMesh50Name() const
{
    int primary = itiji_mesh_name();
    if (primary < 0) return -1;
    double lat_base = static_cast<double>(primary / 100) * kPrimaryLat,
           lon_base = static_cast<double>(primary % 100 + 100) * kPrimaryLon;
    int i = cells_below(latitude.to_second(), lat_base, 2 * kSecondaryLat, 3);
    int j = cells_below(longitude.to_second(), lon_base, 2 * kSecondaryLon, 3);
    // Doubling turns the 0..3 indices into even digits and primary * 50 into primary * 100. With i
    // = 2, j = 3 in mesh 5339 this gives (3 + 20 + 266950) * 2 = 533946, the code of the cell's
    // south-west secondary mesh.
    return (j + i * 10 + primary * 50) * 2;
}

bool Cp_blcoo::NijiMesh50Origin(int code_)
{
    Cell c;
    if (!split_secondary(code_, 2, &c)) return false;
    set_corner(this, static_cast<long>(c.pp) * kPrimaryLat + c.r * kSecondaryLat,
               static_cast<long>(c.qq + 100) * kPrimaryLon + c.s * kSecondaryLon, "");
    return true;
}

// The corner lies two secondary cells north and east of the origin, 10 minutes by 15 minutes.
bool Cp_blcoo::NijiMesh50NECorner(int code_)
{
    Cell c;
    if (!split_secondary(code_, 2, &c)) return false;
    set_corner(this, static_cast<long>(c.pp) * kPrimaryLat + (c.r + 2) * kSecondaryLat,
               static_cast<long>(c.qq + 100) * kPrimaryLon + (c.s + 2) * kSecondaryLon, "");
    return true;
}

// Moves by two secondary cells, so the digits stay even: 533966 in direction 3 becomes 544000.
int iNiji50MeshShift(int code, int direction) { return shift_cell(code, direction, 2); }
