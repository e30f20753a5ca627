// zel dtm, run as a program (ZEL_BIN): grids against gdal_grid, heights against NumPy and
// gdallocationinfo, contours against gdal_contour and ezdxf. GDAL reads our lattice files through a
// VRT over their value block.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "dtm/tin_testing.h"
#include "run_program.h"
#include "test_files.h"
#include "zelcommon/dtm.h"
#include "zelcommon/point_set.h"
#include "zelcommon/tin_driver.h"

namespace {

using zel_test::ProgramRun;
using zel_test::TempDir;

// Runs the zel program on files made in a temporary directory and compares its output with other
// programs or with the library called directly. Seeded nodes and formula heights are written by
// the helpers at the top, and vrt_of lets GDAL read a lattice. Outside programs give the peer
// results, while build makes the same TIN in this process to tell which positions lie outside or
// in hull pockets. Many tests also count what they compared, so that an empty or cut output cannot
// pass.
std::string q(const std::string& s) { return "'" + s + "'"; }

// The arguments are joined into a command line as they stand, so callers wrap paths in q. Without
// ZEL_BIN the expectation fails but the run goes on with a zel found by the shell. input becomes
// the program's standard input.
ProgramRun zel(const std::string& args, const std::string& input = "")
{
    const char* bin = std::getenv("ZEL_BIN");
    EXPECT_NE(bin, nullptr) << "ZEL_BIN is not set";
    return zel_test::run_program(q(bin ? bin : "zel") + " dtm " + args, input);
}

ProgramRun sh(const std::string& command) { return zel_test::run_program(command); }

// Seventeen significant digits bring a double back unchanged from text, which the exact
// comparisons below rely on. The longest result, with sign and a three-digit exponent, is 24
// characters.
std::string g17(double v)
{
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

// A lattice written by the library: heights z(row, column).
template <typename Z>
void write_plt(const std::string& path, Cp_lattice_head h, Z z)
{
    // The head is written before the rows. A failed ASSERT leaves only this helper, and the
    // calling test runs on with the failure recorded.
    FILE* fp = std::fopen(path.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    ASSERT_EQ(h.write(fp), 1);
    std::vector<double> row(static_cast<size_t>(h.columns));
    for (int r = 0; r < h.rows; ++r) {
        for (int c = 0; c < h.columns; ++c) row[static_cast<size_t>(c)] = z(r, c);
        ASSERT_EQ(h.write_row(fp, r, row.data()), 1);
    }
    std::fclose(fp);
}

// Gives the geometry and data_offset; a test that needs h.values calls read_all as well.
Cp_lattice_head read_head(const std::string& path)
{
    Cp_lattice_head h;
    EXPECT_EQ(h.read(path.c_str()), 1);
    return h;
}

// GDAL's view of a lattice file: a raw raster over its value block, pixel (c, r) centred on node
// (r, c): origin half a cell before node (0, 0).
std::string vrt_of(const TempDir& dir, const std::string& plt, const char* name)
{
    const Cp_lattice_head h = read_head(plt);
    const double ux = h.cos_theta, uy = h.sin_theta;
    // The sign of the row point's offset along the left normal of the columns tells on which side
    // the rows run. For origin (500, 900), column point (501, 900) and row point (500, 899) the
    // product is -1, so side is -1 and the row direction becomes (0, -1).
    const double side = (h.row_x - h.origin_x) * -uy + (h.row_y - h.origin_y) * ux < 0 ? -1 : 1;
    const double vx = -uy * side, vy = ux * side;
    // GDAL places pixel corner (c, r) at x = gt0 + c gt1 + r gt2 and y = gt3 + c gt4 + r gt5. With
    // that same lattice and spacing 2 by 3, gt1 is 2 and gt5 is -3.
    const double gt1 = h.dx * ux, gt4 = h.dx * uy, gt2 = h.dy * vx, gt5 = h.dy * vy;
    // Taking half a step off in both directions turns a node into a pixel centre: origin (500,
    // 900) gives the corner (499, 901.5).
    const double gt0 = h.origin_x - 0.5 * gt1 - 0.5 * gt2, gt3 = h.origin_y - 0.5 * gt4 - 0.5 * gt5;
    std::ostringstream s;
    // The rows follow one another without gaps as 8-byte little-endian doubles, so 120 columns
    // make a line offset of 960 bytes.
    s << "<VRTDataset rasterXSize=\"" << h.columns << "\" rasterYSize=\"" << h.rows << "\">\n"
      << "<GeoTransform>" << g17(gt0) << "," << g17(gt1) << "," << g17(gt2) << "," << g17(gt3) << "," << g17(gt4) << ","
      << g17(gt5) << "</GeoTransform>\n"
      << "<VRTRasterBand dataType=\"Float64\" band=\"1\" subClass=\"VRTRawRasterBand\">\n"
      << "<NoDataValue>-99999999</NoDataValue>\n"
      << "<SourceFilename relativeToVRT=\"0\">" << plt << "</SourceFilename>\n"
      << "<ImageOffset>" << h.data_offset << "</ImageOffset><PixelOffset>8</PixelOffset>"
      << "<LineOffset>" << 8 * h.columns << "</LineOffset><ByteOrder>LSB</ByteOrder>\n"
      << "</VRTRasterBand></VRTDataset>\n";
    return dir.write(name, s.str());
}

// A fixed seed gives the same nodes at each call within one build, so a test can rebuild what it
// wrote. Nodes fall in a square of 1000 by 1000 with heights from 0 to 100.
std::vector<Cp_dbl3> random_nodes(int n, unsigned seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(0, 1000), z(0, 100);
    std::vector<Cp_dbl3> p;
    for (int i = 0; i < n; ++i) p.emplace_back(i, u(rng), u(rng), z(rng));
    return p;
}

// No node number is written, so a node is known by its place in the file. The 17 digits let the
// program see the very coordinates held in p.
std::string node_file(const TempDir& dir, const std::vector<Cp_dbl3>& p, const char* name)
{
    std::string text;
    for (const Cp_dbl3& v : p) text += g17(v.x) + "," + g17(v.y) + "," + g17(v.z) + "\n";
    return dir.write(name, text);
}

// The triangle list zel builds from a node file, and where its pockets along the hull begin.
struct Tin {
    Cp_tri_list list;
    // Triangles numbered from here on are the hull pockets, which the comparison with GDAL leaves
    // out.
    int pockets = 0;
    // Parallel to the list's triangles and handed along with it to each point search.
    std::vector<_ortho_triangle_properties_> props;
};

// Builds in this process the TIN the program should make from the same nodes; the query test even
// compares triangle numbers, so node order matters. props has to be resized first, because the
// library gets only a bare pointer.
void build(const std::vector<Cp_dbl3>& nodes, Tin* t)
{
    t->pockets = dtm_test::fill_list(nodes, &t->list);
    t->props.resize(static_cast<size_t>(t->list.triangle_count));
    dtm_get_tri_properties(&t->list, t->props.data());
}

std::vector<double> read_doubles(const std::string& path)
{
    const std::string b = zel_test::slurp(path);
    // A tail shorter than 8 bytes is dropped; callers check the resulting size. Copying the bytes
    // avoids reading doubles through a char buffer, and takes them in the machine's own byte
    // order.
    std::vector<double> v(b.size() / 8);
    std::memcpy(v.data(), b.data(), v.size() * 8);
    return v;
}

// Each grid node is sorted by a point search in our own TIN: outside it must be unset, inside a
// hull pocket it is skipped, and elsewhere it must equal GDAL's linear interpolation.
TEST(ZelDtm, GridEqualsGdalGridAwayFromTheHull)
{
    const TempDir dir("zeldtm");
    const std::vector<Cp_dbl3> nodes = random_nodes(1500, 1);
    const std::string nod = node_file(dir, nodes, "p.nod");
    const ProgramRun r = zel("grid " + q(nod) + " " + q(dir.file("g.plt")) + " --spacing 7,5");
    ASSERT_EQ(r.status, 0) << r.err;
    Cp_lattice_head h = read_head(dir.file("g.plt"));
    ASSERT_EQ(h.read_all(dir.file("g.plt").c_str()), 1);
    // No origin was given, so the grid is expected to start at the smallest x and largest y of the
    // nodes.
    double xmin = 1e300, ymax = -1e300;
    for (const Cp_dbl3& p : nodes) xmin = std::min(xmin, p.x), ymax = std::max(ymax, p.y);
    EXPECT_EQ(h.origin_x, xmin);  // the north-west corner
    EXPECT_EQ(h.origin_y, ymax);
    EXPECT_EQ(h.dx, 7);
    EXPECT_EQ(h.dy, 5);

    // gdal_grid's Delaunay interpolation on the nodes as pixel centres.
    std::string csv = "x,y,z\n";
    for (const Cp_dbl3& p : nodes) csv += g17(p.x) + "," + g17(p.y) + "," + g17(p.z) + "\n";
    dir.write("p.csv", csv);
    dir.write("p.vrt",
              "<OGRVRTDataSource><OGRVRTLayer name=\"p\"><SrcDataSource>" + dir.file("p.csv") +
                  "</SrcDataSource><GeometryType>wkbPoint</GeometryType><GeometryField encoding=\"PointFromColumns\" "
                  "x=\"x\" y=\"y\" z=\"z\"/></OGRVRTLayer></OGRVRTDataSource>");
    // gdal_grid takes the outer edges of the raster, half a cell beyond the outermost nodes: with
    // a spacing of 7 the left edge is x0 - 3.5 and the last column's centre is x0 + (columns - 1)
    // * 7. Giving the top before the bottom makes rows run south, as ours do. A radius of -1 lets
    // GDAL use the nearest node outside the triangulation, so its values there are no peer for our
    // unset ones.
    const double x0 = h.origin_x, y0 = h.origin_y, dx = h.dx, dy = h.dy;
    const ProgramRun g =
        sh("gdal_grid -q -a linear:radius=-1:nodata=-99999999 -txe " + g17(x0 - dx / 2) + " " +
           g17(x0 + (h.columns - 0.5) * dx) + " -tye " + g17(y0 + dy / 2) + " " + g17(y0 - (h.rows - 0.5) * dy) +
           " -outsize " + std::to_string(h.columns) + " " + std::to_string(h.rows) + " -ot Float64 -of ENVI -l p " +
           q(dir.file("p.vrt")) + " " + q(dir.file("gdal.raw")));
    ASSERT_EQ(g.status, 0) << g.err;
    const std::vector<double> peer = read_doubles(dir.file("gdal.raw"));
    // The loop below indexes peer without a bounds check, so a raster of another size has to stop
    // here.
    ASSERT_EQ(peer.size(), static_cast<size_t>(h.rows) * h.columns);

    Tin tin;
    build(nodes, &tin);
    int compared = 0, outside = 0;
    for (int r = 0; r < h.rows; ++r)
        for (int c = 0; c < h.columns; ++c) {
            const double ours = h.values[r][c], theirs = peer[static_cast<size_t>(r) * h.columns + c];
            Cp_dbl3 p(x0 + c * dx, y0 - r * dy, 0);
            // A negative number means that no triangle holds the position.
            const int t = dtm_find_including_tri(&tin.list, tin.props.data(), &p);
            if (t < 0) {
                EXPECT_EQ(ours, ZEL_UNSET);
                ++outside;
                continue;
            }
            if (t >= tin.pockets) continue;  // pockets along the hull need not be Delaunay
            ++compared;
            EXPECT_NEAR(ours, theirs, 1e-8) << r << " " << c;
        }
    // At least four fifths of the nodes must really have been compared, so a search that finds
    // nothing cannot pass; the next check asks the same of the outside case.
    EXPECT_GT(compared, h.rows * h.columns * 8 / 10);
    EXPECT_GT(outside, 0);
    // Frees the heights that read_all loaded.
    h.release();
}

// Samples a turned lattice with gaps. The bilinear heights are checked against a NumPy script that
// reads the value block itself, the nearest ones against gdallocationinfo on a VRT.
TEST(ZelDtm, SampleAgreesWithNumpyAndGdallocationinfo)
{
    const TempDir dir("zeldtm");
    const double t = 30 * 3.14159265358979323846 / 180;
    // Rows to the right of the columns, as a north-up raster has them turned by 30 degrees.
    Cp_lattice_head h(1000, 2000, 1000 + std::cos(t), 2000 + std::sin(t), 1000 + std::sin(t), 2000 - std::cos(t), 4, 3,
                      40, 30);
    const std::string plt = dir.file("s.plt");
    // One node in eleven is unset, among them (0, 0) and (1, 5), where 7 + 15 = 22. The corners of
    // a cell have remainders s, s + 3, s + 7 and s + 10, so a cell has at most one unset corner
    // and 4 cells in 11 have one.
    write_plt(plt, h, [](int r, int c) {
        return (r * 7 + c * 3) % 11 == 0 ? ZEL_UNSET : 50 + std::sin(r * 0.3) * 9 + c * 0.7;
    });
    const std::string vrt = vrt_of(dir, plt, "s.vrt");
    std::mt19937_64 rng(2);
    // In units of cells; the nodes span 0 to 39 and 0 to 29, so positions reach 1.5 cells beyond
    // each side and both the inside and the outside are tried.
    std::uniform_real_distribution<double> gu(-1.5, 40.5), gv(-1.5, 30.5);
    std::string positions;
    std::vector<std::pair<double, double>> xy;
    for (int i = 0; i < 400; ++i) {
        // coo_xy takes distances along the columns and rows, hence the factors 4 and 3, the
        // spacings.
        const Cp_dbl2 p = h.coo_xy(gu(rng) * 4, gv(rng) * 3);
        xy.emplace_back(p.x, p.y);
        positions += g17(p.x) + " " + g17(p.y) + "\n";
    }
    // Pairs of row and column: the four corners, of which (0, 0) is unset, and one node in the
    // middle of the last column.
    for (const auto& [r, c] : std::vector<std::pair<int, int>>{{0, 0}, {29, 39}, {0, 39}, {29, 0}, {12, 39}}) {
        const Cp_dbl2 p = h.loc_xy(r, c);  // nodes, those on the last row and column included
        xy.emplace_back(p.x, p.y);
        positions += g17(p.x) + " " + g17(p.y) + "\n";
    }
    const std::string pos = dir.write("pos.txt", positions);

    const ProgramRun bilinear = zel("sample " + q(plt) + " " + q(pos));
    ASSERT_EQ(bilinear.status, 0) << bilinear.err;
    // The script undoes the turn, divides by the spacing and blends the four corners of a cell,
    // giving unset if one of them is. A position on the last column still needs a cell with a
    // right neighbour: gu = 39 of 40 columns gives cell 38 with weight 1, which is the last node's
    // own height.
    const std::string script = dir.write("bilinear.py", R"(
import sys, numpy as np
plt, offset, cols, rows, x0, y0, c, s, dx, dy, pos = sys.argv[1:]
cols, rows, offset = int(cols), int(rows), int(offset)
x0, y0, c, s, dx, dy = map(float, (x0, y0, c, s, dx, dy))
z = np.fromfile(plt, dtype='<f8', offset=offset).reshape(rows, cols)
for line in open(pos):
    x, y = map(float, line.split())
    u = (x - x0) * c + (y - y0) * s
    v = -((y - y0) * c - (x - x0) * s)       # rows run to the right of the columns
    gu, gv = u / dx, v / dy
    def cell(g, n):
        if not (-1e-9 <= g <= n - 1 + 1e-9): return None
        g = min(max(g, 0.0), n - 1.0)
        k = min(max(int(np.floor(g)), 0), n - 2)
        return k, g - k
    a, b = cell(gu, cols), cell(gv, rows)
    if a is None or b is None:
        print(-99999999.0); continue
    (ci, h), (ri, l) = a, b
    q = z[ri:ri + 2, ci:ci + 2]
    if (q <= -99999989.0).any():
        print(-99999999.0); continue
    print(repr(q[0, 0] * (1 - h) * (1 - l) + q[0, 1] * h * (1 - l) + q[1, 0] * (1 - h) * l + q[1, 1] * h * l))
)");
    // The offset and the cosine and sine come from the written file, so the script turns positions
    // by the same numbers as the program.
    const Cp_lattice_head back = read_head(plt);
    const ProgramRun ref = sh("/usr/bin/python3 " + q(script) + " " + q(plt) + " " + std::to_string(back.data_offset) +
                              " 40 30 1000 2000 " + g17(back.cos_theta) + " " + g17(back.sin_theta) + " 4 3 " + q(pos));
    ASSERT_EQ(ref.status, 0) << ref.err;
    std::istringstream ours(bilinear.out), theirs(ref.out);
    size_t n = 0;
    // The loop ends with the shorter output, and the count after it shows whether both covered the
    // positions.
    for (std::string a, b; std::getline(ours, a) && std::getline(theirs, b); ++n) {
        double x, y, z;
        std::istringstream(a) >> x >> y >> z;
        EXPECT_NEAR(z, std::stod(b), 1e-9) << a;
    }
    EXPECT_EQ(n, xy.size());

    const ProgramRun nearest = zel("sample --nearest " + q(plt) + " " + q(pos));
    ASSERT_EQ(nearest.status, 0) << nearest.err;
    const ProgramRun peer = sh("gdallocationinfo -valonly -geoloc " + q(vrt) + " < " + q(pos));
    std::istringstream o2(nearest.out), p2(peer.out);
    n = 0;
    // The tolerance below grows with the height: about 0.0008 at 80, far under the step between
    // nodes. An unset node printed in six digits as -1e+08 differs from -99999999 by 1, which is
    // within the 1000 allowed at that size.
    for (std::string a, b; std::getline(o2, a); ++n) {
        std::getline(p2, b);
        double x, y, z;
        std::istringstream(a) >> x >> y >> z;
        // gdallocationinfo says nothing outside the raster, and prints six digits (neighbouring nodes
        // differ by 0.7 or more).
        if (b.empty())
            EXPECT_EQ(z, ZEL_UNSET) << a;
        else
            EXPECT_NEAR(z, std::stod(b), 1e-5 * std::fabs(z)) << a;
    }
    EXPECT_EQ(n, xy.size());
}

struct Vertex {
    double x, y;
};

// Gathers the vertices of a level from all its lines, so two programs may cut or order their lines
// differently and still agree. The level is an exact double key; that works because levels such as
// 1.25 + 2.5 k have no rounding error in binary. A missing member throws.
std::map<double, std::vector<Vertex>> geojson_vertices(const std::string& path)
{
    std::map<double, std::vector<Vertex>> by_level;
    const nlohmann::json j = nlohmann::json::parse(zel_test::slurp(path));
    for (const auto& f : j.at("features"))
        for (const auto& c : f.at("geometry").at("coordinates"))
            by_level[f.at("properties").at("elev").get<double>()].push_back({c[0].get<double>(), c[1].get<double>()});
    return by_level;
}

// Whether v is within tol of some vertex of the set (a grid of tol cells).
class Near {
public:
    Near(const std::vector<Vertex>& vs, double tol) : tol_(tol)
    {
        for (const Vertex& v : vs) cells_[key(v.x, v.y)].push_back(v);
    }
    // The distance is taken on x and y separately, so the reach is a square and not a circle.
    bool has(const Vertex& v) const
    {
        const auto [kx, ky] = key(v.x, v.y);
        // Two values at most tol apart can fall in neighbouring cells, but no further: with tol 2,
        // 3.9 lies in cell 1 and 5.8 in cell 2. Looking only in the own cell would miss such
        // pairs.
        for (long long i = kx - 1; i <= kx + 1; ++i)
            for (long long j = ky - 1; j <= ky + 1; ++j) {
                // find leaves the map as it is, which a const method needs.
                const auto it = cells_.find({i, j});
                if (it == cells_.end()) continue;
                for (const Vertex& w : it->second)
                    if (std::fabs(w.x - v.x) <= tol_ && std::fabs(w.y - v.y) <= tol_) return true;
            }
        return false;
    }

private:
    std::pair<long long, long long> key(double x, double y) const
    {
        // floor keeps cells equally wide across zero, where a cast alone would put -0.5 and 0.5
        // together. With a tol of 2e-6 a coordinate above about 4295 would already overflow a
        // 32-bit cell number.
        return {static_cast<long long>(std::floor(x / tol_)), static_cast<long long>(std::floor(y / tol_))};
    }
    // Set in the initialiser list, before the constructor's body calls key, which divides by it.
    double tol_;
    std::map<std::pair<long long, long long>, std::vector<Vertex>> cells_;
};

// Contours one lattice with zel and with gdal_contour and compares vertices level by level, then
// checks that the DXF holds the same lines as our GeoJSON.
TEST(ZelDtm, ContoursAgreeWithGdalContourAndEzdxf)
{
    const TempDir dir("zeldtm");
    const double interval = 2.5, base = 1.25;
    // Heights at least 5e-6 from every level (gdal_contour moves those within 1e-6 of one).
    auto height = [&](int r, int c) {
        double z = 40 + 12 * std::sin(r * 0.13) * std::cos(c * 0.09) + 0.8 * std::sin(r * c * 0.01);
        // k is the number of the nearest level. A height of 41.250003 gives k = 16 and level
        // 41.25; being only 3e-6 away, it is moved to 41.25001, on the side where it already was.
        const double k = std::round((z - base) / interval), level = base + k * interval;
        if (std::fabs(z - level) < 5e-6) z = level + (z >= level ? 1e-5 : -1e-5);
        return z;
    };
    // Columns run east with spacing 2 and rows south with spacing 3, 120 by 90 nodes.
    const Cp_lattice_head h(500, 900, 501, 900, 500, 899, 2, 3, 120, 90);
    const std::string plt = dir.file("c.plt");
    write_plt(plt, h, height);
    const ProgramRun r = zel("contour " + q(plt) + " --interval 2.5 --base 1.25 --geojson " + q(dir.file("ours.json")) +
                             " --dxf " + q(dir.file("ours.dxf")));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string vrt = vrt_of(dir, plt, "c.vrt");
    const ProgramRun g =
        sh("gdal_contour -q -i 2.5 -off 1.25 -a elev -f GeoJSON " + q(vrt) + " " + q(dir.file("gdal.json")));
    ASSERT_EQ(g.status, 0) << g.err;
    const auto ours = geojson_vertices(dir.file("ours.json"));
    const auto theirs = geojson_vertices(dir.file("gdal.json"));
    ASSERT_FALSE(ours.empty());
    const double tol = 1e-6 * 2;
    // The outer edges of GDAL's pixels, half a cell beyond the outermost nodes: 499, 739, 901.5
    // and 631.5.
    const double left = 500 - 1, right = 500 + 119.5 * 2, top = 900 + 1.5, bottom = 900 - 89.5 * 3;
    size_t matched = 0;
    for (const auto& [level, vs] : theirs) {
        ASSERT_TRUE(ours.count(level)) << level;
        const Near mine(ours.at(level), tol), peer(vs, tol);
        // This direction has no exceptions: a vertex of ours must be one of GDAL's too.
        for (const Vertex& v : ours.at(level)) EXPECT_TRUE(peer.has(v)) << level << ": " << v.x << " " << v.y;
        for (const Vertex& v : vs) {
            // GDAL carries its lines on to the raster's edge, beyond the outermost nodes, so
            // vertices there are not asked of our lines.
            const bool on_edge = std::fabs(v.x - left) < 1e-9 || std::fabs(v.x - right) < 1e-9 ||
                                 std::fabs(v.y - top) < 1e-9 || std::fabs(v.y - bottom) < 1e-9;
            if (on_edge) continue;
            EXPECT_TRUE(mine.has(v)) << level << ": " << v.x << " " << v.y;
            ++matched;
        }
    }
    // Counts only the vertices off the edge, so the agreement cannot rest on a handful.
    EXPECT_GT(matched, 1000u);
    // Together with the lookup of each GDAL level in ours, equal counts mean that both have the
    // same levels.
    EXPECT_EQ(ours.size(), theirs.size());

    // ezdxf reads the drawing: 3-D polylines on CONTOUR at their levels, with our vertices.
    const std::string script = dir.write("dxf.py", R"(
import sys, ezdxf
d = ezdxf.readfile(sys.argv[1])
assert d.dxfversion == 'AC1009'
for p in d.modelspace().query('POLYLINE'):
    assert p.dxf.layer == 'CONTOUR' and p.is_3d_polyline
    pts = list(p.points())
    print(int(p.is_closed), len(pts), ' '.join(repr(c) for v in pts for c in (v[0], v[1], v[2])))
)");
    // The script prints a line per polyline: closed flag, vertex count, then coordinates written
    // by repr, which read back as the same doubles and so allow exact comparison.
    const ProgramRun e = sh("/usr/bin/python3 " + q(script) + " " + q(dir.file("ours.dxf")));
    ASSERT_EQ(e.status, 0) << e.err;
    const nlohmann::json j = nlohmann::json::parse(zel_test::slurp(dir.file("ours.json")));
    std::istringstream lines(e.out);
    size_t i = 0;
    for (std::string line; std::getline(lines, line); ++i) {
        // Polylines and features are paired by their order, so both outputs must list the lines
        // alike.
        ASSERT_LT(i, j.at("features").size());
        const auto& f = j.at("features")[i];
        const auto& coords = f.at("geometry").at("coordinates");
        std::istringstream in(line);
        int closed;
        size_t count;
        in >> closed >> count;
        // GeoJSON closes a ring by repeating its first vertex, while the DXF polyline has a flag
        // instead. A ring of four corners thus has 5 coordinates here and 4 vertices there. More
        // than two coordinates are asked for, so a two-point line with equal ends does not count
        // as closed.
        const bool json_closed = coords.size() > 2 && coords.front() == coords.back();
        EXPECT_EQ(closed == 1, json_closed);
        ASSERT_EQ(count + (closed ? 1 : 0), coords.size());
        // Stops before the repeated vertex of a closed line, whose equality with the first is
        // already known.
        for (size_t k = 0; k < count; ++k) {
            double x, y, z;
            in >> x >> y >> z;
            EXPECT_EQ(x, coords[k][0].get<double>());
            EXPECT_EQ(y, coords[k][1].get<double>());
            EXPECT_EQ(z, f.at("properties").at("elev").get<double>());
        }
    }
    // Catches features that have no polyline; surplus polylines stop at the check inside the loop.
    EXPECT_EQ(i, j.at("features").size());
}

// Contouring a node file directly must give the same bytes as gridding it first and contouring
// that lattice.
TEST(ZelDtm, ContourOfANodeFileIsTheContourOfItsGrid)
{
    const TempDir dir("zeldtm");
    const std::string nod = node_file(dir, random_nodes(600, 3), "n.nod");
    // Both runs need the same grid spelled out. It runs from (10, 990) to (901, 99), 99 steps of 9
    // each way.
    const std::string grid = "--spacing 9 --origin 10,990 --size 100x100";
    ASSERT_EQ(zel("grid " + q(nod) + " " + q(dir.file("n.plt")) + " " + grid).status, 0);
    const ProgramRun two = zel("contour " + q(dir.file("n.plt")) + " --interval 10");
    const ProgramRun one = zel("contour " + q(nod) + " --interval 10 " + grid);
    ASSERT_EQ(two.status, 0) << two.err;
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, two.out);
    EXPECT_GT(one.out.size(), 1000u);
}

// Checks exit status and message together: 2 for a wrong command line, 1 for a command that was
// understood but failed.
TEST(ZelDtm, RefusalsAndFailures)
{
    const TempDir dir("zeldtm");
    struct Case {
        std::string args;
        int status;
        // A part of the message expected on standard error.
        std::string says;
    } cases[] = {
        {"", 2, "usage"},
        {"frobnicate", 2, "unknown operation"},
        {"grid a.nod", 2, "grid needs SOURCE and OUT.plt"},
        {"grid " + q(dir.file("none.nod")) + " o.plt --spacing 1", 1, "no file"},
        {"grid x y --spacing 0", 2, "--spacing"},
        {"grid x y --spacing 1 --size 10x0", 2, "--size"},
        {"contour x", 2, "--interval"},
        {"sample", 2, "sample needs"},
    };
    for (const Case& k : cases) {
        const ProgramRun r = zel(k.args);
        EXPECT_EQ(r.status, k.status) << k.args;
        EXPECT_NE(r.err.find(k.says), std::string::npos) << k.args << ": " << r.err;
    }
    // The length has to be given, because the bytes include zeros and a plain C string would end
    // at the first of them.
    const std::string bad = dir.write("bad.plt", std::string("\xfa\x07\x00\x00I\xc1\x5d\x00\x00", 9));
    const ProgramRun r = zel("sample " + q(bad), "1 2\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot read the lattice"), std::string::npos) << r.err;
    // One newline means that the failure is reported in a single line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    const std::string plt = dir.file("ok.plt");
    write_plt(plt, Cp_lattice_head(0, 0, 1, 0, 0, -1, 1, 1, 3, 3), [](int, int) { return 1.0; });
    // The first position is well formed and only the second is not, which shows that the message
    // counts lines from 1.
    const ProgramRun line = zel("sample " + q(plt), "1 2\n1 x\n");
    EXPECT_EQ(line.status, 1);
    EXPECT_NE(line.err.find("line 2: bad number 'x'"), std::string::npos) << line.err;
}

}  // namespace

namespace {

// GDAL reads an exported lattice with the nodes at its pixels' centres and -99999999 as no data; an
// ENVI raster GDAL writes imports with the nodes where the pixels are.
TEST(ZelDtm, ExportAndImportThroughGdal)
{
    const TempDir dir("zeldtm");
    // Heights are multiples of 0.25 between 25.25 and 503.5, so doubles and 32-bit floats hold
    // them exactly; node (3, 4) is the one unset.
    auto z = [](int r, int c) { return r == 3 && c == 4 ? ZEL_UNSET : 100 + r * 1.5 - c * 0.25; };
    // Both passes write the same file names, so after the loop e.tif comes from the lattice whose
    // rows run north. The import part below depends on that order.
    for (const bool north : {false, true}) {
        SCOPED_TRACE(north ? "rows north" : "rows south");
        // 300 x 270 nodes: more than one tile each way.
        const Cp_lattice_head h(1000, 5000, 1001, 5000, 1000, north ? 5001 : 4999, 2, 3, 300, 270);
        const std::string plt = dir.file("e.plt");
        write_plt(plt, h, z);
        for (const char* ext : {".tif", ".raw"}) {
            const std::string out = dir.file(std::string("e") + ext);
            const ProgramRun r = zel("export " + q(plt) + " " + q(out));
            ASSERT_EQ(r.status, 0) << r.err;
            std::string positions;
            std::vector<double> want;
            for (const auto& [row, col] :
                 std::vector<std::pair<int, int>>{{0, 0}, {269, 299}, {3, 4}, {100, 257}, {261, 7}}) {
                // Positions are worked out by hand, not by the library. Row 100, column 257 lies
                // at x = 1514 and at y = 4700 or, with rows north, 5300.
                positions += g17(1000 + col * 2.0) + " " + g17(5000 + (north ? 3.0 : -3.0) * row) + "\n";
                want.push_back(z(row, col));
            }
            const ProgramRun g =
                sh("gdallocationinfo -valonly -geoloc " + q(out) + " < " + q(dir.write("p.txt", positions)));
            ASSERT_EQ(g.status, 0) << g.err;
            std::istringstream got(g.out);
            for (const double w : want) {
                double v;
                // A position outside the raster prints no number, so the read would fail or take
                // the next height and break the comparison.
                ASSERT_TRUE(got >> v);
                EXPECT_EQ(v, w);
            }
            const ProgramRun info = sh("gdalinfo " + q(out));
            EXPECT_NE(info.out.find("NoData Value=-99999999"), std::string::npos) << info.out;
            EXPECT_NE(info.out.find("Type=Float64"), std::string::npos);
        }
    }
    // An ENVI raster of 32-bit floats and one of bytes, written by GDAL, as lattices.
    for (const char* type : {"Float32", "Byte"}) {
        SCOPED_TRACE(type);
        const std::string raw = dir.file(std::string("g") + type + ".raw");
        ASSERT_EQ(sh("gdal_translate -q -ot " + std::string(type) + " -of ENVI " + q(dir.file("e.tif")) + " " + q(raw))
                      .status,
                  0);
        const std::string plt = dir.file("i.plt");
        const ProgramRun r = zel("import " + q(raw) + " " + q(plt));
        ASSERT_EQ(r.status, 0) << r.err;
        Cp_lattice_head h = read_head(plt);
        EXPECT_EQ(h.columns, 300);
        EXPECT_EQ(h.rows, 270);
        EXPECT_EQ(h.origin_x, 1000);
        // The top row is the source's last one, at 5000 + 807 = 5807.
        EXPECT_EQ(h.origin_y, 5000 + 269 * 3);  // the last export was north-up from rows running north
        // Rows are counted from the north after the import, so source row 100 is now row 169. Its
        // height at column 257 is 100 + 150 - 64.25 = 185.75, which becomes 186 as a byte.
        const double v = h.read_pixel(plt.c_str(), 269 - 100, 257);
        EXPECT_EQ(v, std::string(type) == "Byte" ? std::round(z(100, 257))  // GDAL rounds to bytes
                                                 : static_cast<double>(static_cast<float>(z(100, 257))));
    }
    // t.plt does not exist yet, so this run fails for want of its input; the same command is
    // repeated once the lattice is there.
    const ProgramRun turned = zel("export " + q(dir.file("t.plt")) + " " + q(dir.file("t.tif")));
    EXPECT_EQ(turned.status, 1);
    // The column point (1, 1) and row point (-1, 1) turn this lattice by 45 degrees, which export
    // refuses.
    Cp_lattice_head t(0, 0, 1, 1, -1, 1, 1, 1, 3, 3);
    write_plt(dir.file("t.plt"), t, [](int, int) { return 1.0; });
    const ProgramRun turned2 = zel("export " + q(dir.file("t.plt")) + " " + q(dir.file("t.tif")));
    EXPECT_EQ(turned2.status, 1);
    EXPECT_NE(turned2.err.find("north-up"), std::string::npos) << turned2.err;
}

}  // namespace

namespace {

// A blank line gives an empty list instead of being dropped, so an index in the result is the
// line's number from zero.
std::vector<std::vector<std::string>> lines_of_fields(const std::string& text)
{
    std::vector<std::vector<std::string>> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        std::vector<std::string> fields;
        for (std::string w; f >> w;) fields.push_back(w);
        out.push_back(fields);
    }
    return out;
}

// A node file as a data set: every node kept in order, the triangles zel's construction gives;
// queries on the set are the library's answers on that TIN (the loader's progress on standard
// error), "%.6f" heights, -1 outside; the nearest node within a tolerance.
TEST(ZelDtm, TinDataSetAndQueries)
{
    const TempDir dir("zeldtm");
    const std::vector<Cp_dbl3> nodes = random_nodes(500, 9);
    const std::string nod = node_file(dir, nodes, "in.nod");
    const std::string set = dir.file("hill");
    const ProgramRun made = zel("tin " + q(nod) + " " + q(set) + " --convex-hull");
    ASSERT_EQ(made.status, 0) << made.err;
    Tin t;
    build(nodes, &t);
    // With V nodes and T triangles, and the outside counted as one more face, V - E + T + 1 = 2,
    // so E = T + V - 1. For 500 nodes, 990 triangles would mean 1489 edges.
    EXPECT_EQ(made.out, "nodes 500\ntriangles " + std::to_string(t.list.triangle_count) + "\nedges " +
                            std::to_string(t.list.triangle_count + 500 - 1) + "\n");  // Euler
    for (const char* ext : {".nod", ".tri", ".tex", ".dtx"})
        EXPECT_TRUE(zel_test::names_in(dir.path()).count(std::string("hill") + ext)) << ext;
    // Sized beforehand, since the reader gets a bare pointer and the count.
    std::vector<Cp_dbl3> stored(500);
    ASSERT_EQ(pp_read_ground_coo_count((set + ".nod").c_str()), 500);
    ASSERT_EQ(ReadGroundCoordinate((set + ".nod").c_str(), stored.data(), 500), 1);
    for (int i = 0; i < 500; ++i) {
        EXPECT_EQ(stored[i].x, nodes[i].x);
        EXPECT_EQ(stored[i].z, nodes[i].z);
    }

    std::mt19937_64 rng(4);
    // The nodes lie between 0 and 1000, so the margin of 30 puts some positions outside the TIN;
    // the check on outside below relies on it.
    std::uniform_real_distribution<double> u(-30, 1030);
    std::string input;
    std::vector<Cp_dbl3> at;
    for (int i = 0; i < 400; ++i) {
        at.emplace_back(u(rng), u(rng), 0);
        input += g17(at.back().x) + " " + g17(at.back().y) + "\n";
    }
    const ProgramRun r = zel("query " + q(set), input);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Loading Nodes........Number of Points: 500."), std::string::npos) << r.err;
    const auto got = lines_of_fields(r.out);
    ASSERT_EQ(got.size(), at.size());
    int outside = 0;
    for (size_t i = 0; i < at.size(); ++i) {
        // A copy, because the search writes the height it finds into p.z.
        Cp_dbl3 p = at[i];
        const int tri = dtm_find_including_tri(&t.list, t.props.data(), &p);
        char z[64];
        // Heights are compared as printed text, so the number of decimals is checked as well.
        std::snprintf(z, sizeof z, "%.6f", tri >= 0 ? p.z : -99999999.0);
        ASSERT_EQ(got[i].size(), 4u);
        EXPECT_EQ(got[i][2], z) << i;
        EXPECT_EQ(got[i][3], std::to_string(tri)) << i;
        outside += tri < 0;
    }
    EXPECT_GT(outside, 0);

    // The first position is 0.1 from node 7, within the tolerance of 0.5, and must give that
    // node's own height and number. The second is far from the nodes and must give the unset
    // height and -1. The set is named here by its node file, and above without an extension.
    const Cp_dbl3& n7 = nodes[7];
    const ProgramRun near =
        zel("query " + q(set + ".nod") + " --nearest 0.5", g17(n7.x + 0.1) + " " + g17(n7.y) + "\n-500 -500\n");
    ASSERT_EQ(near.status, 0) << near.err;
    char z7[64];
    std::snprintf(z7, sizeof z7, "%.6f", n7.z);
    const auto nl = lines_of_fields(near.out);
    ASSERT_EQ(nl.size(), 2u);
    EXPECT_EQ(nl[0][2], z7);
    EXPECT_EQ(nl[0][3], "7");
    EXPECT_EQ(nl[1][2], "-99999999.000000");
    EXPECT_EQ(nl[1][3], "-1");

    const ProgramRun info = zel("info " + q(set));
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("kind TIN data set\nnodes 500\ntriangles " + std::to_string(t.list.triangle_count)),
              std::string::npos)
        << info.out;

    // A grid of the data set is the grid of its node file.
    const std::string shape = " --spacing 20 --origin 0,1000 --size 50x50";
    ASSERT_EQ(zel("grid " + q(set) + " " + q(dir.file("s.plt")) + shape).status, 0);
    ASSERT_EQ(zel("grid " + q(nod) + " " + q(dir.file("n.plt")) + shape).status, 0);
    EXPECT_EQ(zel_test::slurp(dir.file("s.plt")), zel_test::slurp(dir.file("n.plt")));

    // Its input is never written over.
    const std::string before = zel_test::slurp(nod);
    // The output name in would make the set's node file in.nod, which is the input itself.
    const ProgramRun over = zel("tin " + q(nod) + " " + q(dir.file("in")));
    EXPECT_EQ(over.status, 1);
    EXPECT_NE(over.err.find("would write over its input"), std::string::npos) << over.err;
    EXPECT_EQ(zel_test::slurp(nod), before);
}

// The printed index: its geometry, then rows from the north whose cells are the heights that a
// query gives at their centres; the classes alike.
TEST(ZelDtm, TinIndexPrintsTheCellsQueriesAgreeWith)
{
    const TempDir dir("zeldtm");
    const std::string nod = node_file(dir, random_nodes(300, 12), "in.nod");
    const std::string set = dir.file("hill");
    ASSERT_EQ(zel("tin " + q(nod) + " " + q(set)).status, 0);
    // With the stored index gone, the command has to make it anew, which the check on hill.dtx
    // confirms.
    std::remove((set + ".dtx").c_str());
    const ProgramRun r = zel("tin-index " + q(set));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(zel_test::names_in(dir.path()).count("hill.dtx"));
    const auto lines = lines_of_fields(r.out);
    ASSERT_GE(lines.size(), 255u);
    ASSERT_EQ(lines[0], (std::vector<std::string>{"columns", "250"}));
    ASSERT_EQ(lines[1], (std::vector<std::string>{"rows", "250"}));
    ASSERT_EQ(lines[2][0], "cell");
    ASSERT_EQ(lines[3][0], "origin");
    const double cell = std::stod(lines[2][1]), x0 = std::stod(lines[3][1]), y0 = std::stod(lines[3][2]);
    // Counted back from the end, so the number of lines before the cells does not matter.
    const size_t first_row = lines.size() - 250;
    std::string input;
    std::vector<float> want;
    // Steps of 7 and 5 take 36 rows and 50 columns, 1800 cells spread over the index.
    for (int r = 0; r < 250; r += 7)
        for (int c = 0; c < 250; c += 5) {
            // Cell row 0 is the southernmost but is printed last, so row r stands at 249 - r.
            const auto& row = lines[first_row + static_cast<size_t>(249 - r)];
            ASSERT_EQ(row.size(), 250u);
            want.push_back(std::stof(row[static_cast<size_t>(c)]));
            // The origin is the south-west corner of the index, so half a cell is added to reach a
            // centre.
            input += g17(x0 + (c + 0.5) * cell) + " " + g17(y0 + (r + 0.5) * cell) + "\n";
        }
    const ProgramRun qr = zel("query " + q(set), input);
    ASSERT_EQ(qr.status, 0) << qr.err;
    const auto got = lines_of_fields(qr.out);
    ASSERT_EQ(got.size(), want.size());
    int defined = 0;
    for (size_t i = 0; i < want.size(); ++i) {
        if (got[i][3] == "-1") {
            // Cells are floats, and the float nearest to -99999999 is -1e8, as floats of that size
            // are 8 apart.
            EXPECT_EQ(want[i], -1e8f) << i;
            continue;
        }
        ++defined;
        // Allows for the cell's float precision and for the six decimals of the query.
        EXPECT_NEAR(want[i], std::stod(got[i][2]), 1e-4) << i;
    }
    EXPECT_GT(defined, 500);
    const ProgramRun k = zel("tin-index " + q(set + ".nod") + " --classes");
    ASSERT_EQ(k.status, 0) << k.err;
    const auto kl = lines_of_fields(k.out);
    std::set<std::string> classes(kl.back().begin(), kl.back().end());
    // Gathers the distinct values of the 250 printed rows, leaving out the lines before them.
    for (size_t i = kl.size() - 250; i < kl.size(); ++i) classes.insert(kl[i].begin(), kl[i].end());
    EXPECT_EQ(classes.size(), 13u);  // -1 and 0 ... 11
    EXPECT_EQ(zel("tin-index " + q(dir.file("none"))).status, 1);
}

}  // namespace
