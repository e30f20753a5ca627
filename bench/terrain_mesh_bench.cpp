// A 200 x 200 terrain mesh (a 50 m Xem file of 1009-character records) read by AllocRead from
// its text (the height cache written on the way, as AllocRead does) and from its cache, against
// GDAL's reader of the same file (GDALOpen, the band into a new float grid, GDALClose: each side
// hands out a grid of its own, as AllocRead does with its points). Each round
// runs every variant in a rotating order, each variant a batch of reads; printed are the medians
// and the medians of the rounds' own ratios. A fresh point matrix allocated and filled alone shows
// the floor of every AllocRead.
#include <benchmark/benchmark.h>
#include <gdal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "scoped_env.h"
#include "test_files.h"
#include "xem_test_files.h"
#include "zelwincommon/terrain_mesh.h"

namespace {

constexpr int kBatch = 20;

struct Data {
    zel_test::TempDir dir{"zel_mesh_bench"}, caches{"zel_mesh_bench_tmp"};
    zeltest::ScopedEnv env;
    std::string xem, cache;
};

Data& data()
{
    static Data d;
    static const bool made = [] {
        d.env.set("TMPDIR", d.caches.path().c_str()).set("ZEL_SETTINGS_FILE", d.caches.file("r.txt").c_str());
        d.xem = d.dir.write("533945.MEM", zel_test::xem_text(zel_test::XemShape{}, zel_test::tenths_grid(200, 200, 5)));
        char cache[ZEL_PATH_SIZE];
        CDT_TerrainHead::XemToPtzName(d.xem.c_str(), cache);
        d.cache = cache;
        GDALAllRegister();
        return true;
    }();
    (void)made;
    return d;
}

bool ours(Data& d)
{
    CDT_TerrainHead mesh;
    const bool ok = mesh.AllocRead(d.xem.c_str()) == 1;
    mesh.ReleaseXyz();
    return ok;
}

bool gdal(Data& d)
{
    GDALDatasetH ds = GDALOpen(d.xem.c_str(), GA_ReadOnly);
    if (!ds) return false;
    std::vector<float> heights(200 * 200);
    const bool ok = GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Read, 0, 0, 200, 200, heights.data(), 200, 200,
                                 GDT_Float32, 0, 0) == CE_None;
    GDALClose(ds);
    return ok;
}

// The floor of any AllocRead: a fresh matrix of 201 x 201 points, filled.
bool matrix_alone(Data&)
{
    CDT_Matrix<Cp_dbl3> m;
    const bool ok = m.Alloc(201, 201) == 1;
    for (int i = 0; ok && i < 201; ++i)
        for (int j = 0; j < 201; ++j) m.data[i][j] = Cp_dbl3(ZEL_UNSET, ZEL_UNSET, i + 0.1 * j);
    m.Release();
    return ok;
}

struct Variant {
    const char* name;
    bool (*run)(Data&);
    bool from_text;  // the cache removed before each read
    std::vector<double> seconds;
};

Variant g_variants[] = {{"AllocRead from the text", ours, true, {}},
                        {"AllocRead from the cache", ours, false, {}},
                        {"GDAL's reader", gdal, false, {}},
                        {"the point matrix alone", matrix_alone, false, {}}};
constexpr size_t kVariants = sizeof g_variants / sizeof g_variants[0];

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double round_ratio(size_t a, size_t b)
{
    std::vector<double> r;
    for (size_t i = 0; i < g_variants[a].seconds.size(); ++i)
        r.push_back(g_variants[a].seconds[i] / g_variants[b].seconds[i]);
    return median(r);
}

void Rounds(benchmark::State& state)
{
    Data& d = data();
    for (Variant& v : g_variants) v.run(d);
    size_t round = 0;
    for (auto _ : state) {
        double total = 0.0;
        for (size_t k = 0; k < kVariants; ++k) {
            Variant& v = g_variants[(round + k) % kVariants];
            if (!v.from_text) ours(d);  // the cache is there
            double s = 0.0;
            for (int b = 0; b < kBatch; ++b) {
                if (v.from_text) unlink(d.cache.c_str());
                const auto t0 = std::chrono::steady_clock::now();
                if (!v.run(d)) state.SkipWithError(v.name);
                s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            }
            v.seconds.push_back(s / kBatch);
            total += s;
        }
        state.SetIterationTime(total);
        ++round;
    }
}

BENCHMARK(Rounds)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(25);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    data();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n200 x 200 mesh, a read's median over %zu rounds of %d:\n", g_variants[0].seconds.size(), kBatch);
    for (const Variant& v : g_variants) std::printf("  %-26s %8.3f ms\n", v.name, 1e3 * median(v.seconds));
    std::printf("from the text / GDAL: %.3f of the medians, %.3f of the rounds (goal <= 1.0)\n",
                median(g_variants[0].seconds) / median(g_variants[2].seconds), round_ratio(0, 2));
    std::printf(
        "text / cache: %.1f of the medians, %.1f of the rounds (goal >= 10); the cache's read beyond its "
        "point matrix: %.3f ms\n",
        median(g_variants[0].seconds) / median(g_variants[1].seconds), round_ratio(0, 1),
        1e3 * (median(g_variants[1].seconds) - median(g_variants[3].seconds)));
    return 0;
}
