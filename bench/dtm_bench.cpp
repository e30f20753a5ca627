// DTMs against their peers, in one run:
//  - point location on a TIN of 1,000,000 triangles, 1,000,000 queries, uniform and clustered (half
//    the points in 1% of the area): the triangle grid against the linear scan of the list (timed on a
//    sample of the queries) and against CGAL's Delaunay_triangulation_2::locate without a hint (timed on
//    20,000 of them);
//  - contours of a 4000 x 4000 lattice at 40 levels: zel dtm contour to GeoJSON against gdal_contour
//    to GeoJSON and to a Shapefile (the lattice exported as a GeoTIFF for GDAL), time and peak memory;
//  - the lattice of 1,000,000 points at 2000 x 2000 nodes: zel dtm grid against gdal_grid -a linear;
//  - node file to contours in one command against gdal_grid followed by gdal_contour.
// Programs run as child processes; each case alternates ours and the peer's, best of the rounds.
// ZEL_BIN names the zel binary (default: beside this benchmark's build folder).
#include <benchmark/benchmark.h>

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "dtm/tin_testing.h"
#include "test_files.h"
#include "zelcommon/dtm.h"
#include "zelcommon/point_set.h"
#include "zelcommon/tin_driver.h"

namespace {

using Clock = std::chrono::steady_clock;
// Measures terrain model work in two ways. Point location runs inside this process on a
// triangulation built for the case. Gridding and contouring run as child processes through run(),
// which returns wall time and peak memory, and Best collects these over the rounds. The input
// files are made once, on first use, in the folder from work(), so the cases can run in any order
// or alone. Each case does its rounds within a single benchmark iteration and reports its results
// as counters.
double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// ---- point location -------------------------------------------------------------------------------

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Triangulation_vertex_base_with_info_2<int, K>;
using Delaunay = CGAL::Delaunay_triangulation_2<K, CGAL::Triangulation_data_structure_2<Vb>>;

// Makes n random points with ids 0 ... n - 1. When clustered, even indexes fall in the square 4500
// ... 5500, which is 1000 x 1000 out of 10000 x 10000 or 1% of the area, and odd indexes over the
// whole; the seed makes the set repeatable.
std::vector<Cp_dbl3> points(int n, bool clustered, unsigned seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(0, 10000), c(4500, 5500), z(0, 100);
    std::vector<Cp_dbl3> p;
    p.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const bool in = clustered && i % 2 == 0;
        p.emplace_back(i, in ? c(rng) : u(rng), in ? c(rng) : u(rng), z(rng));
    }
    return p;
}

// Out of 1,000,000 queries this means a stride of 50.
constexpr size_t kCgalSample = 20000;

// The order of steps matters: the linear scan is timed while the list has no grid, then the grid
// is built, and the same lookup function is timed again.
void locate_case(benchmark::State& state, bool clustered)
{
    // A triangulation of n scattered points has close to 2n triangles, hence half a million nodes
    // for a million triangles. The seeds differ from that of the queries, so the queries do not
    // fall on the nodes.
    const std::vector<Cp_dbl3> nodes = points(500'000, clustered, clustered ? 2 : 1);
    Cp_tri_list list;
    dtm_test::fill_list(nodes, &list);
    // One record per triangle, so this must be sized after the list is filled.
    std::vector<_ortho_triangle_properties_> props(static_cast<size_t>(list.triangle_count));
    dtm_get_tri_properties(&list, props.data());
    // The queries follow the points' own distribution.
    const std::vector<Cp_dbl3> queries = points(1'000'000, clustered, 7);

    // The scan of the list (no grid yet), on a sample.
    const size_t sample = 100;
    auto t = Clock::now();
    long long found = 0;
    for (size_t i = 0; i < sample; ++i) {
        // The largest index is 99 * 997 = 98,703, well inside the queries. The odd stride
        // alternates even and odd indexes, so a clustered run samples both the cluster and the
        // whole area. The lookup takes a pointer to a point that is not const, hence the copy.
        Cp_dbl3 p = queries[i * 997];
        // A negative result means no triangle holds the point. The count is passed to
        // DoNotOptimize at the end so that the scan cannot be dropped.
        found += dtm_find_including_tri(&list, props.data(), &p) >= 0;
    }
    const double scan = seconds_since(t) / sample;

    t = Clock::now();
    if (dtm_create_triangle_grid(&list) != 1) std::abort();
    // Reported as a counter of its own and not included in the time per query.
    const double build = seconds_since(t);
    std::vector<std::pair<K::Point_2, int>> input;
    for (const Cp_dbl3& p : nodes) input.emplace_back(K::Point_2(p.x, p.y), p.id);
    // Building CGAL's triangulation lies outside the timings as well, so both sides are compared
    // on lookups alone.
    const Delaunay dt(input.begin(), input.end());

    // Start values larger than any real time, so the first round replaces them. The units differ:
    // ours holds seconds for all queries, cgal seconds for one.
    double ours = 1e300, cgal = 1e300;
    for (auto _ : state) {
        for (int round = 0; round < 2; ++round) {
            t = Clock::now();
            long long hits = 0;
            for (const Cp_dbl3& q : queries) {
                Cp_dbl3 p = q;
                hits += dtm_find_including_tri(&list, props.data(), &p) >= 0;
            }
            ours = std::min(ours, seconds_since(t));
            benchmark::DoNotOptimize(hits);
            // CGAL's walk from no hint takes about 0.2 ms a query here: a sample of them.
            t = Clock::now();
            long long faces = 0;
            for (size_t i = 0; i < kCgalSample; ++i) {
                const Cp_dbl3& q = queries[i * (queries.size() / kCgalSample)];
                // A point outside the hull is located in an infinite face, so this counts the
                // points that lie in a real triangle, as the test for >= 0 does on our side.
                faces += !dt.is_infinite(dt.locate(K::Point_2(q.x, q.y)));
            }
            cgal = std::min(cgal, seconds_since(t) / kCgalSample);
            benchmark::DoNotOptimize(faces);
        }
        state.SetIterationTime(ours);
    }
    // Brings ours to seconds per query like scan and cgal: 0.5 s for the million queries would be
    // 500 ns each.
    const double per = ours / static_cast<double>(queries.size());
    state.counters["triangles"] = list.triangle_count;
    state.counters["grid_build_s"] = build;
    state.counters["ours_ns_per_query"] = per * 1e9;
    state.counters["scan_us_per_query"] = scan * 1e6;
    state.counters["cgal_ns_per_query"] = cgal * 1e9;
    state.counters["scan_over_ours"] = scan / per;
    state.counters["ours_over_cgal"] = per / cgal;
    benchmark::DoNotOptimize(found);
}

void BM_LocateUniform(benchmark::State& s) { locate_case(s, false); }
void BM_LocateClustered(benchmark::State& s) { locate_case(s, true); }
BENCHMARK(BM_LocateUniform)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_LocateClustered)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// ---- programs -------------------------------------------------------------------------------------

std::string zel_bin()
{
    if (const char* e = std::getenv("ZEL_BIN")) return e;
    char self[PATH_MAX];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "zel";
    std::string dir(self, static_cast<size_t>(n));
    dir = dir.substr(0, dir.rfind('/'));  // .../bench
    // Two cuts lead from the program to the build folder: /b/bench/dtm_bench becomes /b/bench,
    // then /b, giving /b/tools/zel.
    return dir.substr(0, dir.rfind('/')) + "/tools/zel";
}

// One child process, or a chain of them: wall seconds and peak resident memory in MB.
struct Run {
    double seconds = 0;
    double peak_mb = 0;
};

// The command's wall time and its peak resident memory (it runs by exec, so the shell is not counted).
Run run(const std::string& command)
{
    const auto t = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string full = "exec " + command + " > /dev/null 2> /dev/null";
        execl("/bin/sh", "sh", "-c", full.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit leaves without flushing the stdio buffers copied
        // from the parent, and 127 makes the parent report a failure.
        _exit(127);
    }
    int status = 0;
    struct rusage use {};
    // wait4 gives the usage of this one child; getrusage for all children would return the largest
    // peak of any child so far.
    wait4(pid, &status, 0, &use);
    Run r;
    r.seconds = seconds_since(t);
    // Linux gives ru_maxrss in kilobytes, so 524288 becomes 512 MB.
    r.peak_mb = use.ru_maxrss / 1024.0;
    // A failed command ends the whole benchmark, because the time of a program that stopped early
    // would look like a good result.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "dtm_bench: failed: %s\n", command.c_str());
        std::exit(1);
    }
    return r;
}

// Keeps the shortest time and the largest memory peak, which may come from different rounds.
struct Best {
    Run best{1e300, 0};
    void add(const Run& r)
    {
        best.seconds = std::min(best.seconds, r.seconds);
        best.peak_mb = std::max(best.peak_mb, r.peak_mb);
    }
};

// Quotes a path for the shell that run() starts; the text itself must contain no single quote.
std::string q(const std::string& s) { return "'" + s + "'"; }

const zel_test::TempDir& work()
{
    static const zel_test::TempDir dir("dtm_bench");
    return dir;
}

// A 4000 x 4000 lattice of rolling terrain (100 ... 900), and its GeoTIFF.
const std::string& contour_lattice()
{
    static std::string path;
    // A path that is set means the files exist, since a failure while making them ends the
    // process.
    if (!path.empty()) return path;
    path = work().file("terrain.plt");
    Cp_lattice_head h(0, 40000, 1, 40000, 0, 39999, 10, 10, 4000, 4000);
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp || h.write(fp) != 1) std::abort();
    std::vector<double> row(4000);
    for (int r = 0; r < 4000; ++r) {
        for (int c = 0; c < 4000; ++c)
            row[static_cast<size_t>(c)] = 500 + 250 * std::sin(r / 410.0) * std::cos(c / 530.0) +
                                          120 * std::sin((r + 2 * c) / 230.0) + 30 * std::cos((3 * r - c) / 97.0);
        // Written row by row, so a single row of 4000 values is held in memory.
        if (h.write_row(fp, r, row.data()) != 1) std::abort();
    }
    // Closing flushes the buffered rows; the export below is another process and reads the file
    // from disk.
    std::fclose(fp);
    // The result is not added to any Best, so the export to GeoTIFF counts for neither side.
    run(q(zel_bin()) + " dtm export " + q(path) + " " + q(work().file("terrain.tif")));
    return path;
}

void BM_Contours(benchmark::State& state)
{
    const std::string& plt = contour_lattice();
    const std::string tif = work().file("terrain.tif");
    const std::string interval = "20";  // 40 levels over 100 ... 900
    Best ours, json, shape;
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            ours.add(run(q(zel_bin()) + " dtm contour " + q(plt) + " --interval " + interval + " --geojson " +
                         q(work().file("ours.json"))));
            // Old output is removed before the timed command, so that each round creates its file
            // anew; the Shapefile folder below is treated likewise.
            std::remove(work().file("gdal.json").c_str());
            json.add(run("gdal_contour -q -i " + interval + " -a elev -f GeoJSON " + q(tif) + " " +
                         q(work().file("gdal.json"))));
            run("rm -rf " + q(work().file("shp")));
            shape.add(run("gdal_contour -q -i " + interval + " -a elev -f \"ESRI Shapefile\" " + q(tif) + " " +
                          q(work().file("shp"))));
        }
        state.SetIterationTime(ours.best.seconds);
    }
    // Chosen by time alone. The memory ratio below uses the same run, even if the other format
    // needed less memory.
    const Run faster = json.best.seconds < shape.best.seconds ? json.best : shape.best;
    state.counters["ours_s"] = ours.best.seconds;
    state.counters["gdal_geojson_s"] = json.best.seconds;
    state.counters["gdal_shapefile_s"] = shape.best.seconds;
    state.counters["ours_over_faster"] = ours.best.seconds / faster.seconds;
    state.counters["ours_mb"] = ours.best.peak_mb;
    state.counters["gdal_geojson_mb"] = json.best.peak_mb;
    state.counters["gdal_shapefile_mb"] = shape.best.peak_mb;
    state.counters["ours_mb_over_faster"] = ours.best.peak_mb / faster.peak_mb;
}
BENCHMARK(BM_Contours)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// 1,000,000 points over 20000 x 20000 as a node file, with the CSV and OGR VRT GDAL reads.
const std::string& grid_points()
{
    static std::string nod;
    if (!nod.empty()) return nod;
    nod = work().file("points.nod");
    // The CSV needs the header line because the VRT below names its columns x, y and z; the node
    // file holds the same lines without it.
    std::string text, csv = "x,y,z\n";
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> u(0, 20000);
    for (int i = 0; i < 1'000'000; ++i) {
        const double x = u(rng), y = u(rng);
        const double z = 500 + 200 * std::sin(x / 1500) * std::cos(y / 1900) + 40 * std::sin((x + y) / 400);
        char line[96];
        // The longest line has about 37 characters, as in 19999.999999,19999.999999,740.000000, so
        // 96 bytes are enough.
        std::snprintf(line, sizeof line, "%.6f,%.6f,%.6f\n", x, y, z);
        text += line;
        csv += line;
    }
    FILE* f = std::fopen(nod.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    f = std::fopen(work().file("points.csv").c_str(), "wb");
    std::fwrite(csv.data(), 1, csv.size(), f);
    std::fclose(f);
    // The layer name must stay "points", because gdal_grid_command selects the layer by that name.
    const std::string vrt = "<OGRVRTDataSource><OGRVRTLayer name=\"points\"><SrcDataSource>" +
                            work().file("points.csv") +
                            "</SrcDataSource><GeometryType>wkbPoint</GeometryType><GeometryField "
                            "encoding=\"PointFromColumns\" x=\"x\" y=\"y\" z=\"z\"/></OGRVRTLayer></OGRVRTDataSource>";
    f = std::fopen(work().file("points.vrt").c_str(), "wb");
    std::fwrite(vrt.data(), 1, vrt.size(), f);
    std::fclose(f);
    return nod;
}

// Our lattice: node (0, 0) at (0, 19995), 2000 x 2000 nodes 10 apart, rows south; gdal_grid's pixels
// centred on the same nodes.
const char kGrid[] = " --spacing 10 --origin 0,19995 --size 2000x2000";
// The extent is half a pixel larger than our nodes: -5 ... 19995 over 2000 pixels is 10 per pixel,
// with centres at 0 ... 19990, and 20000 ... 0 puts the rows at 19995 ... 5. A change to kGrid
// needs the matching change here.
std::string gdal_grid_command(const std::string& out)
{
    return "gdal_grid -q -a linear:radius=-1:nodata=-99999999 -txe -5 19995 -tye 20000 0 -outsize 2000 2000 -ot "
           "Float64 -of GTiff -l points " +
           q(work().file("points.vrt")) + " " + q(out);
}

// Compares gridding alone; the node, CSV and VRT files are made before the loop and are not timed.
void BM_Grid(benchmark::State& state)
{
    const std::string& nod = grid_points();
    Best ours, gdal;
    for (auto _ : state) {
        for (int round = 0; round < 2; ++round) {
            ours.add(run(q(zel_bin()) + " dtm grid " + q(nod) + " " + q(work().file("grid.plt")) + kGrid));
            gdal.add(run(gdal_grid_command(work().file("grid.tif"))));
        }
        state.SetIterationTime(ours.best.seconds);
    }
    state.counters["ours_s"] = ours.best.seconds;
    state.counters["gdal_grid_s"] = gdal.best.seconds;
    state.counters["ours_over_gdal"] = ours.best.seconds / gdal.best.seconds;
    state.counters["ours_mb"] = ours.best.peak_mb;
    state.counters["gdal_mb"] = gdal.best.peak_mb;
}
BENCHMARK(BM_Grid)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_Pipeline(benchmark::State& state)
{
    const std::string& nod = grid_points();
    Best ours, gdal;
    for (auto _ : state) {
        for (int round = 0; round < 2; ++round) {
            ours.add(run(q(zel_bin()) + " dtm contour " + q(nod) + kGrid + " --interval 20 --geojson " +
                         q(work().file("pipe.json"))));
            // This clock spans both GDAL programs, whose two own times are not used.
            const auto t = Clock::now();
            const Run a = run(gdal_grid_command(work().file("pipe.tif")));
            std::remove(work().file("pipe_gdal.json").c_str());
            const Run b = run("gdal_contour -q -i 20 -a elev -f GeoJSON " + q(work().file("pipe.tif")) + " " +
                              q(work().file("pipe_gdal.json")));
            // The programs run one after the other, so the chain's peak is the larger one, not the
            // sum: 900 MB and 300 MB give 900 MB.
            gdal.add({seconds_since(t), std::max(a.peak_mb, b.peak_mb)});
        }
        state.SetIterationTime(ours.best.seconds);
    }
    state.counters["ours_s"] = ours.best.seconds;
    state.counters["gdal_s"] = gdal.best.seconds;
    state.counters["ours_over_gdal"] = ours.best.seconds / gdal.best.seconds;
    state.counters["ours_mb"] = ours.best.peak_mb;
    state.counters["gdal_mb"] = gdal.best.peak_mb;
}
BENCHMARK(BM_Pipeline)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
