// zel dtm grid: a lattice sampled from a TIN, and the grid options it shares with contour.
#include <algorithm>
#include <cmath>
#include <vector>

#include "dtm_common.h"
#include "zelcommon/language.h"

namespace zeldtm {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int64_t kMaxNodes = int64_t{1} << 31;  // 16 GiB of heights

// "A,B" as two numbers.
bool parse_pair(const std::string& text, char separator, double* a, double* b)
{
    // Splits at the first separator. *a may already be set when the second number is bad, so
    // callers must not use the pair after a false return.
    const size_t at = text.find(separator);
    if (at == std::string::npos) return false;
    return zelcli::parse_number(std::string_view{text}.substr(0, at), a) &&
           zelcli::parse_number(std::string_view{text}.substr(at + 1), b);
}

}  // namespace

// The handlers keep the pointer s and write through it while arguments are parsed, so the shape
// must outlive the table's use. Each returns an empty string on success or the error text.
void add_grid_options(std::vector<zelcli::Option>* table, GridShape* s)
{
    table->push_back({"--spacing", zelcli::Kind::Value,
                      [s](const std::string& v) -> std::string {
                          double a = 0, b = 0;
                          // A single number serves both directions: "5" gives dx = dy = 5, while
                          // "5,10" gives 5 along the columns and 10 along the rows. The comma
                          // expression copies a to b only after a has parsed.
                          if (v.find(',') == std::string::npos ? zelcli::parse_number(v, &a) && ((b = a), true)
                                                               : parse_pair(v, ',', &a, &b))
                              if (a > 0 && b > 0) {
                                  s->dx = a, s->dy = b;
                                  return "";
                              }
                          return zelcli::bad_value("--spacing", v, "D or DX,DY, positive");
                      },
                      "D[,DY]", "node spacing along the columns (and the rows)"});
    table->push_back({"--origin", zelcli::Kind::Value,
                      [s](const std::string& v) -> std::string {
                          if (!parse_pair(v, ',', &s->x0, &s->y0)) return zelcli::bad_value("--origin", v, "X,Y");
                          s->has_origin = true;
                          return "";
                      },
                      "X,Y", "map position of node (0, 0) (default: the north-west corner of the data)"});
    table->push_back({"--size", zelcli::Kind::Value,
                      [s](const std::string& v) -> std::string {
                          // Read as doubles so that "10.5x4" can be refused by the floor test. The
                          // 1e9 limit keeps the casts to int in range; the product is checked
                          // later in grid_of_tin.
                          double c = 0, r = 0;
                          if (!parse_pair(v, 'x', &c, &r) || c < 1 || r < 1 || c != std::floor(c) ||
                              r != std::floor(r) || c > 1e9 || r > 1e9)
                              return zelcli::bad_value("--size", v, "CxR, whole numbers from 1");
                          s->columns = static_cast<int>(c), s->rows = static_cast<int>(r), s->has_size = true;
                          return "";
                      },
                      "CxR", "columns and rows (default: enough to cover the data)"});
    table->push_back(zelcli::number("--angle", "DEG", -360, 360, &s->angle,
                                    "direction of the columns, counter-clockwise from east (rows at DEG - 90)"));
}

// Builds the head first, with its axes and then its counts, and lets the library fill in the
// heights. Throws Failure or std::bad_alloc, so it belongs inside guarded().
void grid_of_tin(const Cp_tri_list& tin, const GridShape& shape, Lattice* out)
{
    const double a = shape.angle * kPi / 180;
    const double ca = shape.angle == 0 ? 1.0 : std::cos(a), sa = shape.angle == 0 ? 0.0 : std::sin(a);
    const double x0 = shape.has_origin ? shape.x0 : tin.min_corner.x,
                 y0 = shape.has_origin ? shape.y0 : tin.max_corner.y;
    // The second point is one unit along the columns, the third one unit along (sin, -cos), which
    // is the angle less 90 degrees: at 90 the columns run north and the rows east. The 1 x 1 size
    // is provisional; the head is needed now for xy_coo.
    Cp_lattice_head h(x0, y0, x0 + ca, y0 + sa, x0 + sa, y0 - ca, shape.dx, shape.dy, 1, 1);
    int64_t columns = shape.columns, rows = shape.rows;
    if (!shape.has_size) {
        // As many nodes as reach the far corners of the data's box.
        double umax = 0, vmax = 0;
        // All four corners are tried because, on turned axes, which one lies farthest depends on
        // the angle. The maxima start at 0, so each count comes out at least 1.
        for (const double x : {tin.min_corner.x, tin.max_corner.x})
            for (const double y : {tin.min_corner.y, tin.max_corner.y}) {
                const Cp_dbl2 uv = h.xy_coo(x, y);
                umax = std::max(umax, uv.x), vmax = std::max(vmax, uv.y);
            }
        // The + 1 counts the node at the origin: an extent of 100 at spacing 10 gives 11. The
        // factor keeps a quotient that rounding left just below a whole number from losing a node.
        const double c = std::floor(umax / shape.dx * (1 + 1e-12)) + 1,
                     r = std::floor(vmax / shape.dy * (1 + 1e-12)) + 1;
        // Tested in floating point before the cast to int64_t, which is undefined for values out
        // of range; the negated form also catches NaN.
        if (!(c * r <= static_cast<double>(kMaxNodes)))
            throw Failure{"the grid would have " + num(c) + " x " + num(r) + " nodes; give a larger --spacing"};
        columns = static_cast<int64_t>(c), rows = static_cast<int64_t>(r);
    }
    // Guards the counts given by --size, which skip the test above. Each is at most 1e9, so the
    // product fits in 64 bits.
    if (columns * rows > kMaxNodes)
        throw Failure{"too many nodes: " + std::to_string(columns) + " x " + std::to_string(rows)};
    h.columns = static_cast<int32_t>(columns);
    h.rows = static_cast<int32_t>(rows);
    // Copies the head part only, overwriting whatever out held, its values pointer included; out
    // must therefore come in fresh, as both callers pass it.
    static_cast<Cp_lattice_head&>(*out) = h;
    const int rc = dtm_lattice_from_tin(&tin, out);
    // Thrown as bad_alloc so that guarded() reports it as "out of memory" and not as a library
    // code.
    if (rc == ZEL_NO_MEMORY) throw std::bad_alloc();
    if (rc != 1) throw Failure{"no lattice: " + code_text(rc)};
}

int run_grid(const std::vector<std::string>& args)
{
    GridShape shape;
    std::vector<zelcli::Option> table;
    add_grid_options(&table, &shape);
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(args, table, "grid", &a);
    if (why.empty() && a.positional.size() != 2) why = "grid needs SOURCE and OUT.plt";
    // dx stays 0 unless --spacing was accepted, so this detects its absence.
    if (why.empty() && !(shape.dx > 0)) why = "grid needs --spacing";
    if (!why.empty()) return zelcli::fail(kProgram, why, zelcli::kExitUsage);
    return guarded([&] {
        Cp_tri_list tin;
        tin_of_source(a.positional[0], &tin);
        Lattice lattice;
        grid_of_tin(tin, shape, &lattice);
        // Reached only once every height has been computed, so a failed TIN or lattice leaves an
        // existing output file as it was.
        write_lattice(a.positional[1], &lattice);
        return zelcli::kExitOk;
    });
}

}  // namespace zeldtm
