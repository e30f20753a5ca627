// The compressed pyramid of a 20,000 x 20,000 RGB image (1.2 GB, held in the page cache):
// ppt_create_compressed (the 1/2, 1/4 and 1/8 levels from one pass over the image) against
// gdaladdo -ro -r average with GDAL_NUM_THREADS=ALL_CPUS making the 2, 4 and 8 overviews of the same
// pixels as a 320-tiled uncompressed GeoTIFF. Each round runs ours and the peer back to back, their
// outputs removed before each, after one unmeasured round; the figures are the best of the rounds,
// with the median of the rounds' own ratios beside them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_files.h"
#include "zelcommon/tiled_image.h"

namespace {

constexpr int kSide = 20000;

struct Files {
    std::string dir, image, tif;
};

std::string zel_binary()
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "zel";
    const std::string path(self, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/')) + "/../tools/zel";
}

void run(const std::string& command)
{
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// The image written through the library with samples that vary in every byte, and its GeoTIFF.
const Files& files()
{
    static const Files f = [] {
        static const zel_test::TempDir dir("zel_pyramid_bench");
        Files made{dir.path(), dir.file("image.pp2"), dir.file("image.tif")};
        Cp_ppt_head h;
        if (h.alloc(0) != 1) std::abort();
        h.version = PPT_IMAGE_1995;
        h.nbands = 3;
        h.nbits = 8;
        h.nrows = h.ncols = h.original_nrows = h.original_ncols = kSide;
        h.ulmap_x = 1000.5f;
        h.ulmap_y = 2000.5f;
        h.dim_x = h.dim_y = 1.0f;
        FILE* out = std::fopen(made.image.c_str(), "w+b");
        Cp_blk_access a;
        if (!out || h.write(out) != 1 || a.set(&h) != 1) std::abort();
        std::vector<unsigned char> block(a.block_bytes);
        for (int r = 0; r < a.block_rows; ++r)
            for (int c = 0; c < a.block_cols; ++c) {
                for (size_t k = 0; k < block.size(); ++k)
                    block[k] = static_cast<unsigned char>((k * 7 + r * 13 + c) ^ (k >> 9));
                if (ppt_write_block(out, &a, r, c, block.data(), 0) != 1) std::abort();
            }
        std::fclose(out);
        h.release();
        run(zel_binary() + " ppt export " + made.image + " " + made.tif + " > /dev/null");
        return made;
    }();
    return f;
}

void remove_outputs()
{
    const Files& f = files();
    for (const char* name : {"/image.pps", "/image.ppt", "/image.ppu", "/image.tif.ovr"})
        std::remove((f.dir + name).c_str());
}

std::vector<double> g_ours, g_peer, g_ratios;

double seconds_since(const std::chrono::steady_clock::time_point& t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void ours()
{
    // The library's progress lines would drown the figures.
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    FILE* null = std::fopen("/dev/null", "w");
    if (saved < 0 || !null) std::abort();
    ::dup2(fileno(null), STDOUT_FILENO);
    const int rc = ppt_create_compressed(files().image.c_str(), nullptr);
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    std::fclose(null);
    if (rc != 1) std::abort();
}

void peer() { run("gdaladdo -q -ro -r average --config GDAL_NUM_THREADS ALL_CPUS " + files().tif + " 2 4 8"); }

void PyramidAgainstGdaladdo(benchmark::State& state)
{
    remove_outputs();
    ours();
    remove_outputs();
    peer();
    for (auto _ : state) {
        remove_outputs();
        auto t0 = std::chrono::steady_clock::now();
        ours();
        const double a = seconds_since(t0);
        remove_outputs();
        t0 = std::chrono::steady_clock::now();
        peer();
        const double b = seconds_since(t0);
        g_ours.push_back(a);
        g_peer.push_back(b);
        g_ratios.push_back(a / b);
        state.SetIterationTime(a);
    }
}

BENCHMARK(PyramidAgainstGdaladdo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    files();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    remove_outputs();
    if (g_ours.empty()) return 0;
    std::vector<double> r = g_ratios;
    std::sort(r.begin(), r.end());
    const double a = *std::min_element(g_ours.begin(), g_ours.end());
    const double b = *std::min_element(g_peer.begin(), g_peer.end());
    std::printf("\n20,000 x 20,000 RGB in the page cache, best of %zu rounds:\n", g_ours.size());
    std::printf(
        "ppt_create_compressed %.3f s vs gdaladdo -r average 2 4 8 %.3f s  ratio %.2f, median of rounds %.2f "
        "(target <= 0.4)\n",
        a, b, a / b, r[r.size() / 2]);
    return 0;
}
