// The streaming tracer: its vertices are the crossing record's, its lines run through neighbouring
// cells, closed lines close, and its output does not depend on the threads.
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "test_files.h"
#include "zelcommon/dtm.h"

namespace {

// Own copy of a traced line, so that lines can be collected and compared once the callback has
// returned.
struct Line {
    int level;
    bool closed;
    std::vector<std::pair<double, double>> v;
    // Exact comparison, with no tolerance: two runs are equal only when each line has the same
    // coordinates in the same vertex order, so a ring that starts at another vertex counts as
    // different.
    bool operator==(const Line& o) const { return level == o.level && closed == o.closed && v == o.v; }
};

// The returned source holds a reference to h, so the lattice must outlive it. Heights go out as
// stored, with ZEL_UNSET for a hole.
ZelLatticeRowSource memory_rows(const Cp_lattice_head& h)
{
    return [&h](int row, double* out) {
        for (int c = 0; c < h.columns; ++c) out[c] = h.values[row][c];
        return true;
    };
}

// Runs the in-memory tracer and keeps its lines in delivery order, which makes a comparison of two
// results a check of the order too. A result other than 1 fails the calling test.
std::vector<Line> trace(const Cp_lattice_head& h, const std::vector<double>& levels, int threads, int* rc = nullptr)
{
    std::vector<Line> lines;
    ZelContourOptions options;
    options.threads = threads;
    const int result = zel_trace_contours(
        &h, memory_rows(h), levels.data(), static_cast<int>(levels.size()),
        [&](const ZelContourLine& l) {
            Line line{l.level_index, l.closed, {}};
            EXPECT_EQ(l.level, levels[static_cast<size_t>(l.level_index)]);
            // The coordinates are interleaved: vertex i has x at 2 * i and y at 2 * i + 1, and
            // count is in vertices.
            for (size_t i = 0; i < l.count; ++i) line.v.emplace_back(l.xy[2 * i], l.xy[2 * i + 1]);
            lines.push_back(std::move(line));
            // True asks for the next line; false would end the trace.
            return true;
        },
        options);
    if (rc) *rc = result;
    EXPECT_EQ(result, 1);
    return lines;
}

// A random lattice: a smooth surface with noise and about one node in `holes` undefined.
Cp_lattice_head random_lattice(int rows, int columns, unsigned seed, int holes, bool south)
{
    // The lattice is turned by 0.4 radians. Columns run towards (0.921, 0.389); rows run towards
    // (-0.389, 0.921), or towards (0.389, -0.921) when south is set, which mirrors the lattice.
    const double t = 0.4;
    Cp_lattice_head h(500, 800, 500 + std::cos(t), 800 + std::sin(t), 500 + (south ? 1 : -1) * std::sin(t),
                      800 + (south ? -1 : 1) * std::cos(t), 2, 3, columns, rows);
    h.alloc();
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> noise(-3, 3);
    std::uniform_int_distribution<int> hole(0, holes - 1);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            double z = 50 + 20 * std::sin(r * 0.11) * std::cos(c * 0.17) + noise(rng);
            // One node in 35 gets a whole number, so a height such as 45 can coincide with a
            // level, where a crossing falls on the node itself.
            if (r % 7 == 0 && c % 5 == 0) z = std::round(z);  // nodes exactly on a level
            h.values[r][c] = holes > 0 && hole(rng) == 0 ? ZEL_UNSET : z;
        }
    return h;
}

// Each crossing of the record by its coordinates, with the cells beside its edge.
struct Crossing {
    int level;
    // Two cells for an inner edge, one for an edge on the lattice's border.
    std::vector<std::pair<int, int>> cells;  // (row, column) of the cells that have the edge
};

// Keyed by the exact coordinates, because a traced vertex carries nothing else to find its
// crossing by. A crossing with the same coordinates as an earlier one replaces it.
std::map<std::pair<double, double>, Crossing> record_crossings(const Cp_lattice_head& h, _zel_lattice_contour_* rec)
{
    std::map<std::pair<double, double>, Crossing> out;
    for (int k = 0; k < rec->level_count; ++k)
        for (int r = 0; r < h.rows; ++r)
            for (int c = 0; c < h.columns; ++c) {
                // A row crossing at (r, c) lies between nodes (r, c - 1) and (r, c), so column 0
                // has none. A cell goes by its lowest row and column: the edge at r = 0, c = 1
                // borders only cell (0, 0).
                if (c >= 1 && rec->row_cross[k][r][c].id == 1) {
                    Crossing x{k, {}};
                    if (r >= 1) x.cells.emplace_back(r - 1, c - 1);
                    if (r + 1 < h.rows) x.cells.emplace_back(r, c - 1);
                    out[{rec->row_cross[k][r][c].x, rec->row_cross[k][r][c].y}] = x;
                }
                // A column crossing at (r, c) lies between nodes (r - 1, c) and (r, c), so row 0
                // has none and the cells beside it are in row r - 1.
                if (r >= 1 && rec->column_cross[k][r][c].id == 1) {
                    Crossing x{k, {}};
                    if (c >= 1) x.cells.emplace_back(r - 1, c - 1);
                    if (c + 1 < h.columns) x.cells.emplace_back(r - 1, c);
                    out[{rec->column_cross[k][r][c].x, rec->column_cross[k][r][c].y}] = x;
                }
            }
    return out;
}

// Needs r + 1 and c + 1 inside the lattice, which holds for the cells that record_crossings lists.
bool full_cell(const Cp_lattice_head& h, int r, int c)
{
    return h.valid(r, c) && h.valid(r, c + 1) && h.valid(r + 1, c) && h.valid(r + 1, c + 1);
}

bool share_cell(const Crossing& a, const Crossing& b)
{
    for (const auto& x : a.cells)
        for (const auto& y : b.cells)
            if (x == y) return true;
    return false;
}

TEST(ContourTracer, AgreesWithTheCrossingRecord)
{
    for (const bool south : {false, true})
        for (const unsigned seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << (south ? " rows south" : " rows north"));
            Cp_lattice_head h = random_lattice(150, 41, seed, seed == 1 ? 0 : 9, south);
            Cp_dbl3_mtx m;
            h.lattice_points(&m);
            _zel_lattice_contour_ rec;
            rec.interval = 2.5;
            ASSERT_EQ(zel_init_contour(&m, &rec), 1);
            // Taking the levels from the record makes a level index mean the same in the record
            // and in the traced lines.
            const std::vector<double> levels(rec.levels, rec.levels + rec.level_count);
            const auto crossings = record_crossings(h, &rec);

            const std::vector<Line> lines = trace(h, levels, 1);
            // Shared by all lines of all levels, so a crossing may appear only once in the whole
            // output. A closed line that repeated its first vertex at the end would fail too.
            std::set<std::pair<double, double>> seen;
            for (const Line& l : lines) {
                ASSERT_GE(l.v.size(), 2u);
                for (size_t i = 0; i < l.v.size(); ++i) {
                    // An exact lookup: the tracer has to arrive at the very same doubles as the
                    // record.
                    const auto it = crossings.find(l.v[i]);
                    ASSERT_NE(it, crossings.end()) << "a vertex that is no crossing";
                    EXPECT_EQ(it->second.level, l.level);
                    EXPECT_TRUE(seen.insert(l.v[i]).second) << "a crossing used twice";
                    // After the last vertex the next one is vertex 0. That step is checked for a
                    // closed line and skipped for an open one: with 4 vertices, i = 3 gives j = 0.
                    const size_t j = i + 1 < l.v.size() ? i + 1 : 0;
                    if (j == 0 && !l.closed) break;
                    EXPECT_TRUE(share_cell(it->second, crossings.at(l.v[j]))) << "a step between cells apart";
                }
            }
            // Every crossing beside a cell with four defined corners is on a line.
            for (const auto& [xy, x] : crossings) {
                bool linkable = false;
                for (const auto& [r, c] : x.cells) linkable |= full_cell(h, r, c);
                if (linkable) EXPECT_TRUE(seen.count(xy)) << "a crossing left out";
            }
            EXPECT_EQ(trace(h, levels, 8), lines);  // four bands, eight threads: the same lines
            EXPECT_EQ(trace(h, levels, 3), lines);
            pp_contour_release(&rec);
            m.release();
            h.release();
        }
}

// Rings around a peak close, and run with the higher ground on their right (clockwise in the map),
// on lattices whose rows run north and south.
TEST(ContourTracer, ClosedRingsRunClockwiseAroundAPeak)
{
    for (const bool south : {false, true}) {
        // Only the geometry of this lattice is used; the heights are replaced below.
        Cp_lattice_head h = random_lattice(90, 90, 1, 0, south);
        for (int r = 0; r < 90; ++r)
            for (int c = 0; c < 90; ++c) h.values[r][c] = 100 - std::hypot(r - 44.3, c - 45.1);
        const std::vector<Line> lines = trace(h, {70, 80, 90}, 4);
        ASSERT_EQ(lines.size(), 3u);
        for (const Line& l : lines) {
            EXPECT_TRUE(l.closed);
            double area = 0;
            for (size_t i = 0; i < l.v.size(); ++i) {
                const auto& a = l.v[i];
                const auto& b = l.v[(i + 1) % l.v.size()];
                // Sums to twice the signed area, negative for clockwise with y up: (0,0), (0,1),
                // (1,1), (1,0) gives -2.
                area += a.first * b.second - b.first * a.second;
            }
            EXPECT_LT(area, 0) << "level " << l.level;
        }
        h.release();
    }
}

TEST(ContourTracer, SaddlesByTheCellMeanAndCellsWithAHole)
{
    // Two by two nodes with unit spacing, so x is the column and y the row.
    Cp_lattice_head h(0, 0, 1, 0, 0, 1, 1, 1, 2, 2);
    h.alloc();
    // Sets of sets: neither the order of the lines nor their direction matters to the comparison.
    auto segments = [&](double a, double b, double c, double d) {
        h.values[0][0] = a, h.values[0][1] = b, h.values[1][0] = c, h.values[1][1] = d;
        // Node positions carry the rounding of the planting's angles: compare to 1e-9.
        std::set<std::set<std::pair<double, double>>> out;
        for (const Line& l : trace(h, {5}, 1)) {
            std::set<std::pair<double, double>> v;
            for (const auto& [x, y] : l.v) v.emplace(std::round(x * 1e9) / 1e9, std::round(y * 1e9) / 1e9);
            out.insert(v);
        }
        return out;
    };
    using S = std::set<std::pair<double, double>>;
    // Mean 5 >= 5: the high corners (0, 0) and (1, 1) join through the centre.
    EXPECT_EQ(segments(10, 0, 0, 10), (std::set<S>{S{{0.5, 0}, {1, 0.5}}, S{{0, 0.5}, {0.5, 1}}}));
    // Mean below: the low corners join.
    const double t = std::round(5 / 9.9 * 1e9) / 1e9;
    // The mean is 19.9 / 4 = 4.975, under the level 5. The crossing between 0 and 9.9 lies 5 /
    // 9.9, about 0.505, of the way along its edge.
    EXPECT_EQ(segments(10, 0, 0, 9.9), (std::set<S>{S{{0.5, 0}, {0, 0.5}}, S{{1, t}, {t, 1}}}));
    // Three defined corners link their two crossings; two do not.
    EXPECT_EQ(segments(10, 0, 0, ZEL_UNSET), (std::set<S>{S{{0.5, 0}, {0, 0.5}}}));
    // Only the edge between 10 and 0 has both ends defined, so there is a single crossing and
    // nothing to join it to.
    EXPECT_TRUE(segments(10, 0, ZEL_UNSET, ZEL_UNSET).empty());
    h.release();
}

TEST(ContourTracer, FromTheLatticeFileAndRefusals)
{
    Cp_lattice_head h = random_lattice(130, 30, 4, 0, true);
    const zel_test::TempDir dir("tracer");
    const std::string path = dir.file("t.plt");
    FILE* fp = std::fopen(path.c_str(), "wb");
    ASSERT_EQ(h.write(fp), 1);
    // The rows follow the head in order, from row 0.
    for (int r = 0; r < h.rows; ++r) ASSERT_EQ(h.write_row(fp, r), 1);
    // Closing flushes the buffered rows before the tracer opens the file by its path.
    std::fclose(fp);
    const std::vector<double> levels = {40, 45, 50, 55, 60};
    const std::vector<Line> want = trace(h, levels, 1);
    std::vector<Line> got;
    ASSERT_EQ(zel_trace_contours(path.c_str(), levels.data(), 5,
                                 [&](const ZelContourLine& l) {
                                     Line line{l.level_index, l.closed, {}};
                                     for (size_t i = 0; i < l.count; ++i)
                                         line.v.emplace_back(l.xy[2 * i], l.xy[2 * i + 1]);
                                     got.push_back(std::move(line));
                                     return true;
                                 }),
              1);
    // Holds only if heights and geometry survive the file exactly, since the expected lines come
    // from memory.
    EXPECT_EQ(got, want);

    int calls = 0;
    // The callback returns true, true, then false: the trace must report 2 and make no fourth
    // call.
    EXPECT_EQ(
        zel_trace_contours(&h, memory_rows(h), levels.data(), 5, [&](const ZelContourLine&) { return ++calls < 3; }),
        2);
    EXPECT_EQ(calls, 3);
    const std::vector<double> unsorted = {50, 40};
    EXPECT_EQ(zel_trace_contours(&h, memory_rows(h), unsorted.data(), 2, [](const ZelContourLine&) { return true; }),
              48);
    // Rows 0 to 69 of the 130 succeed and row 70 fails, so the error arises in the middle of the
    // trace.
    const ZelLatticeRowSource failing = [](int row, double*) { return row < 70; };
    ZelContourOptions one;
    one.threads = 1;
    EXPECT_EQ(zel_trace_contours(
                  &h, failing, levels.data(), 5, [](const ZelContourLine&) { return true; }, one),
              40);
    EXPECT_EQ(
        zel_trace_contours(dir.file("none.plt").c_str(), levels.data(), 5, [](const ZelContourLine&) { return true; }),
        42);
    h.release();
}

}  // namespace
