// The viewer's scroll path on a large RGB image (32,000 x 32,000 pixels, 3 GB; ZEL_SCROLL_BENCH_SIDE
// sets another side) held in the page cache, against GDAL on the same pixels as a 320-tiled GeoTIFF:
//   - a complete 1280 x 800 view after a jump (the visible blocks loaded into the mosaic and the
//     window refreshed) against GDALDatasetRasterIO of the same window, 50 jumps a round;
//   - a 10 s pan at 2,000 pixels a second at 60 frames a second with the loading thread running:
//     frame intervals (p99, max) and the share of frames that show a visible block not yet loaded.
// Each round runs ours and the peer back to back after one unmeasured round; the best round counts.
#include <benchmark/benchmark.h>
#include <gdal.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "test_files.h"
#include "view_image.h"
#include "view_mosaic.h"
#include "zelcommon/tiled_image.h"

namespace {

constexpr int kViewW = 1280, kViewH = 800, kJumps = 50;

int side()
{
    const char* s = std::getenv("ZEL_SCROLL_BENCH_SIDE");
    const int v = s ? std::atoi(s) : 32000;
    return v >= 2000 ? v : 32000;
}

struct Files {
    std::string image, tif;
};

std::string zel_binary()
{
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "zel";
    std::string path(self, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/')) + "/../tools/zel";
}

void run(const std::string& command)
{
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// The image written block after block through the library, its GeoTIFF made by zel ppt export, and
// both read once so that the page cache holds them.
Files& files()
{
    static Files f = [] {
        static const zel_test::TempDir dir("zel_scroll_bench");
        Files f{dir.file("image.pp2"), dir.file("image.tif")};
        Cp_ppt_head h;
        if (h.alloc(0) != 1) std::abort();
        h.version = PPT_IMAGE_1995;
        h.nbands = 3;
        h.nbits = 8;
        h.nrows = h.ncols = h.original_nrows = h.original_ncols = side();
        h.ulmap_x = 1000.5f;
        h.ulmap_y = 2000.5f;
        h.dim_x = h.dim_y = 1.0f;
        FILE* out = std::fopen(f.image.c_str(), "w+b");
        Cp_blk_access a;
        if (!out || h.write(out) != 1 || a.set(&h) != 1) std::abort();
        std::vector<unsigned char> block(a.block_bytes);
        for (int r = 0; r < a.block_rows; ++r)
            for (int c = 0; c < a.block_cols; ++c) {
                for (size_t k = 0; k < block.size(); ++k) block[k] = static_cast<unsigned char>(k * 7 + r * 13 + c);
                if (ppt_write_block(out, &a, r, c, block.data(), 0) != 1) std::abort();
            }
        std::fclose(out);
        h.release();
        run(zel_binary() + " ppt export " + f.image + " " + f.tif + " > /dev/null");
        run("cat " + f.image + " " + f.tif + " > /dev/null");
        return f;
    }();
    return f;
}

double seconds_of(const std::chrono::steady_clock::time_point& t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::map<std::string, double>& best()
{
    static std::map<std::string, double> b;
    return b;
}

void record(const std::string& name, double s)
{
    auto it = best().find(name);
    if (it == best().end() || s < it->second) best()[name] = s;
}

std::vector<std::pair<int, int>> jump_targets()
{
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> u(0, side() - kViewW), v(0, side() - kViewH);
    std::vector<std::pair<int, int>> t;
    for (int i = 0; i < kJumps; ++i) t.emplace_back(u(gen), v(gen));
    return t;
}

struct OurView {
    zelview::ViewImage image;
    zelview::ViewMosaic mosaic;
    CBitmap target;
    CDC dc;
    std::vector<unsigned char> buffer = std::vector<unsigned char>(320 * 320 * 3);
    OurView()
    {
        if (!image.open(files().image).empty()) std::abort();
        if (!mosaic.setup(&image, 0, 11, kViewW, kViewH, 0).empty()) std::abort();
        dc.CreateCompatibleDC(nullptr);
        target.CreateCompatibleBitmap(&dc, kViewW, kViewH);
        dc.SelectObject(&target);
    }
    // A jump: the window's blocks loaded and the window shown.
    void jump(int u, int v)
    {
        mosaic.go_to(u, v);
        if (mosaic.control().func_load_patches_by_mode(SCROLL_VISIBLE, buffer.data()) != 1) std::abort();
        mosaic.paint(&dc);
    }
};

void JumpAgainstGdal(benchmark::State& state)
{
    OurView ours;
    GDALDatasetH ds = GDALOpen(files().tif.c_str(), GA_ReadOnly);
    if (!ds) std::abort();
    std::vector<unsigned char> window(static_cast<size_t>(kViewW) * kViewH * 3);
    const auto targets = jump_targets();
    auto run_ours = [&] {
        for (auto [u, v] : targets) ours.jump(u, v);
    };
    auto run_gdal = [&] {
        for (auto [u, v] : targets)
            if (GDALDatasetRasterIO(ds, GF_Read, u, v, kViewW, kViewH, window.data(), kViewW, kViewH, GDT_Byte, 3,
                                    nullptr, 3, 3 * kViewW, 1) != CE_None)
                std::abort();
    };
    run_ours();
    run_gdal();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        run_ours();
        const double a = seconds_of(t0);
        t0 = std::chrono::steady_clock::now();
        run_gdal();
        const double b = seconds_of(t0);
        record("jump ours", a);
        record("jump gdal", b);
        state.SetIterationTime(a);
    }
    GDALClose(ds);
}

struct PanFigures {
    double p99_ms = 0, max_ms = 0, unloaded_share = 0;
    int frames = 0;
};
PanFigures& pan_figures()
{
    static PanFigures p;
    return p;
}

// Frames at 60 Hz: each moves the window 2000 / 60 pixels right and a third of that down, notes
// whether a visible block is still waiting, and shows the window; the loader runs meanwhile.
void Pan(benchmark::State& state)
{
    for (auto _ : state) {
        OurView view;
        const int v0 = side() / 4;
        view.mosaic.go_to(1000, v0);
        view.mosaic.start_loader(nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the first view in place
        const auto period = std::chrono::microseconds(16667);
        std::vector<double> intervals;
        int unloaded = 0;
        auto next = std::chrono::steady_clock::now();
        auto last = next;
        double carry_x = 0, carry_y = 0;
        const int frames = 600;
        for (int f = 0; f < frames; ++f) {
            std::this_thread::sleep_until(next);
            const auto now = std::chrono::steady_clock::now();
            if (f > 0) intervals.push_back(std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
            next += period;
            carry_x += 2000.0 / 60;
            carry_y += 2000.0 / 180;
            const int dx = static_cast<int>(carry_x), dy = static_cast<int>(carry_y);
            carry_x -= dx;
            carry_y -= dy;
            view.mosaic.pan(dx, dy);
            const bool waiting = view.mosaic.visible_waiting();
            unloaded += waiting;
            view.mosaic.paint(&view.dc);
        }
        view.mosaic.stop_loader();
        std::sort(intervals.begin(), intervals.end());
        PanFigures& p = pan_figures();
        p.frames = frames;
        p.p99_ms = intervals[static_cast<size_t>(0.99 * (intervals.size() - 1))];
        p.max_ms = intervals.back();
        p.unloaded_share = static_cast<double>(unloaded) / frames;
        state.SetIterationTime(1.0);
    }
}

BENCHMARK(JumpAgainstGdal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Pan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    GDALAllRegister();
    files();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& b = best();
    std::printf("\n%d x %d RGB in the page cache, best of the rounds:\n", side(), side());
    if (b.count("jump ours") && b.count("jump gdal"))
        std::printf(
            "%d jumps, a complete %d x %d view each (code 0): ours %.3f s, GDALDatasetRasterIO %.3f s, "
            "ratio %.2f (target <= 1.0)\n",
            kJumps, kViewW, kViewH, b["jump ours"], b["jump gdal"], b["jump ours"] / b["jump gdal"]);
    const PanFigures& p = pan_figures();
    if (p.frames)
        std::printf(
            "10 s pan at 2,000 px/s, 60 Hz: frame interval p99 %.2f ms (target <= 17), max %.2f ms "
            "(target <= 33), frames with a visible block not yet loaded %.2f %% (target <= 1 %%)\n",
            p.p99_ms, p.max_ms, 100 * p.unloaded_share);
    return 0;
}
