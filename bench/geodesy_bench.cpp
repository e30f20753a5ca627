// Conversions per second: our plane rectangular (zone 9) and UTM projections against
// PROJ's cct on the same 1,000,000 points. cct runs as a subprocess on a text file, so
// its figure includes reading and writing text; `zel geo to-plane` and `to-utm` are timed
// the same way, as whole processes on a text file of the same points (ZEL_GEO_THREADS
// sets their threads), and the library calls alone give the in-process rate.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "test_files.h"
#include "zelcommon/geodesy.h"

namespace {

// Measures how many points per second are projected by library calls, by the zel program and by
// cct. data() makes the points once, in memory for the calls and as two text files for the
// programs. The benchmarks go through timed(), which reports manual time and stores a rate under a
// text key in rates(). After the run main looks these keys up again in print_ratio, so a key must
// be spelled the same in both places.
constexpr size_t kPoints = 1000000;

struct Data {
    std::vector<double> lat, lon;  // degrees, over zone 9 and UTM zone 54
    std::string dir, cct_file, zel_file;
};

Data& data()
{
    static Data d = [] {
        Data d;
        std::mt19937_64 rng(20261221);
        std::uniform_real_distribution<double> lat(34.5, 37.5), lon(138.5, 141.0);
        d.lat.resize(kPoints);
        d.lon.resize(kPoints);
        for (size_t i = 0; i < kPoints; ++i) {
            d.lat[i] = lat(rng);
            d.lon[i] = lon(rng);
        }
        // Static, so the folder object lives on after the lambda returns; d keeps only its path.
        static const zel_test::TempDir dir("zel_geo_bench");
        d.dir = dir.path();
        d.cct_file = d.dir + "/lonlat.txt";
        d.zel_file = d.dir + "/latlon.txt";
        FILE* a = std::fopen(d.cct_file.c_str(), "w");
        FILE* b = std::fopen(d.zel_file.c_str(), "w");
        if (!a || !b) std::abort();
        for (size_t i = 0; i < kPoints; ++i) {
            // cct reads longitude first and expects four columns, so height and time are filled
            // with 0; zel gets latitude first. Ten decimals of a degree are about 0.01 mm on the
            // ground.
            std::fprintf(a, "%.10f %.10f 0 0\n", d.lon[i], d.lat[i]);
            std::fprintf(b, "%.10f %.10f\n", d.lat[i], d.lon[i]);
        }
        // Both files must be closed before a child process reads them, or buffered lines would be
        // missing.
        std::fclose(a);
        std::fclose(b);
        return d;
    }();
    return d;
}

std::map<std::string, double>& rates()
{
    static std::map<std::string, double> r;
    return r;
}

// Runs work once per iteration; one call must handle all kPoints points, since the rate assumes
// it. Five iterations in 2 s in total give 5 * 1,000,000 / 2 = 2.5 million per second.
template <typename F>
void timed(benchmark::State& state, const char* key, F&& work)
{
    double total = 0.0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        work();
        auto t1 = std::chrono::steady_clock::now();
        double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        total += s;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
    rates()[key] = static_cast<double>(state.iterations()) * kPoints / total;
}

// A non-zero status from the shell marks the benchmark as failed, which also covers a program that
// is not installed.
void run_or_fail(benchmark::State& state, const std::string& cmd)
{
    if (std::system(cmd.c_str()) != 0) state.SkipWithError(("failed: " + cmd).c_str());
}

std::string zel_binary()
{
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "zel";
    std::string path(self, static_cast<size_t>(n));
    // From /b/bench/geodesy_bench this gives /b/bench/../tools/zel. If the link cannot be read,
    // the plain name above leaves the search to the shell's PATH.
    return path.substr(0, path.rfind('/')) + "/../tools/zel";
}

// Zone 9 written out for PROJ: origin at 36 N, 139 degrees 50 minutes E (139.8333...), scale
// 0.9999 on the Bessel ellipsoid.
const char kTmerc9[] = "+proj=tmerc +lat_0=36 +lon_0=139.833333333333333 +k=0.9999 +ellps=bessel";

void PlaneOurs(benchmark::State& state)
{
    Data& d = data();
    timed(state, "plane ours", [&] {
        double sum = 0.0;
        for (size_t i = 0; i < kPoints; ++i) {
            // The call takes arc seconds, so 36 degrees goes in as 129600. The outputs c and s are
            // not used.
            double b = d.lat[i] * 3600.0, l = d.lon[i] * 3600.0, x, y, c, s;
            pp_xy_ddbl_convert(&x, &y, &b, &l, &c, &s, 9, 2);
            // Summing the results and handing the sum to DoNotOptimize keeps the compiler from
            // dropping the loop.
            sum += x + y;
        }
        benchmark::DoNotOptimize(sum);
    });
}

void PlaneZelGeo(benchmark::State& state)
{
    Data& d = data();
    std::string cmd = zel_binary() + " geo to-plane 9 " + d.zel_file + " > /dev/null";
    timed(state, "plane zel geo", [&] { run_or_fail(state, cmd); });
}

void PlaneCct(benchmark::State& state)
{
    Data& d = data();
    std::string cmd = std::string("cct -d 4 ") + kTmerc9 + " " + d.cct_file + " > /dev/null";
    timed(state, "plane cct", [&] { run_or_fail(state, cmd); });
}

void UtmOurs(benchmark::State& state)
{
    Data& d = data();
    timed(state, "utm ours", [&] {
        double sum = 0.0;
        for (size_t i = 0; i < kPoints; ++i) {
            Cp_blcoo p(Cp_dms(d.lat[i] * 3600.0), Cp_dms(d.lon[i] * 3600.0), 0.0);
            // 141 is the central meridian of zone 54, 6 * 54 - 183, the zone the two programs are
            // given by number.
            Cp_dbl2 en = p.to_utm(141);
            sum += en.x + en.y;
        }
        benchmark::DoNotOptimize(sum);
    });
}

void UtmZelGeo(benchmark::State& state)
{
    Data& d = data();
    std::string cmd = zel_binary() + " geo to-utm 54 " + d.zel_file + " > /dev/null";
    timed(state, "utm zel geo", [&] { run_or_fail(state, cmd); });
}

void UtmCct(benchmark::State& state)
{
    Data& d = data();
    std::string cmd = "cct -d 4 +proj=utm +zone=54 +ellps=GRS80 " + d.cct_file + " > /dev/null";
    timed(state, "utm cct", [&] { run_or_fail(state, cmd); });
}

// The library calls run five times, the whole processes three times.
BENCHMARK(PlaneOurs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(PlaneZelGeo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PlaneCct)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(UtmOurs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(UtmZelGeo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(UtmCct)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Prints nothing unless both rates exist, so a run with a benchmark filter skips the missing
// pairs.
void print_ratio(const char* what, const char* ours, const char* peer)
{
    auto& r = rates();
    if (!r.count(ours) || !r.count(peer)) return;
    std::printf("%-36s %12.0f /s vs cct %12.0f /s   ratio %.2f\n", what, r[ours], r[peer], r[ours] / r[peer]);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Makes the points and files before any benchmark starts.
    data();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nconversions per second on %zu points (ratio = ours / cct):\n", kPoints);
    print_ratio("plane zone 9, library calls", "plane ours", "plane cct");
    print_ratio("plane zone 9, zel geo on a file", "plane zel geo", "plane cct");
    print_ratio("UTM zone 54, library calls", "utm ours", "utm cct");
    print_ratio("UTM zone 54, zel geo on a file", "utm zel geo", "utm cct");
    return 0;
}
