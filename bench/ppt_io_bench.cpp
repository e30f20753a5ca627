// Tiled image I/O on a 16,000 x 16,000 RGB image (768 MB) held in the page cache, against peers on
// the same pixels:
//   - every block through ppt_read_block against dd bs=1M reading the image file;
//   - every block through ppt_read_block against GDAL's GDALReadBlock of every band of the same
//     pixels as a 320-tiled uncompressed GeoTIFF;
//   - 1,000 random 1024 x 1024 windows through ppt_read_clip_buffer against GDALDatasetRasterIO;
//   - zel ppt export (to a tiled GeoTIFF) and zel ppt import (from the ENVI raster) against
//     gdal_translate -co TILED=YES -co BLOCKXSIZE=320 -co BLOCKYSIZE=320 from the ENVI raster;
//   - every block read by 8 threads sharing one stream against one thread.
// Each round runs ours and the peer back to back, after one unmeasured round; the figures are the
// best of the rounds, with the median of the rounds' own ratios beside them. The files are removed
// at the end.
#include <benchmark/benchmark.h>
#include <gdal.h>

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "test_files.h"
#include "zelcommon/tiled_image.h"

namespace {

constexpr int kSide = 16000;
constexpr int kWindows = 1000, kWindow = 1024;

struct Files {
    std::string dir, image, tif, raw;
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

// The image written through the library, block after block, with samples that vary in every byte;
// its ENVI raster and its GeoTIFF made by zel ppt export.
Files& files()
{
    static Files f = [] {
        static const zel_test::TempDir dir("zel_ppt_bench");
        Files f{dir.path(), dir.file("image.pp2"), dir.file("image.tif"), dir.file("image.raw")};
        Cp_ppt_head h;
        if (h.alloc(0) != 1) std::abort();
        h.version = PPT_IMAGE_1995;
        h.nbands = 3;
        h.nbits = 8;
        h.nrows = h.ncols = h.original_nrows = h.original_ncols = kSide;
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
        run(zel_binary() + " ppt export " + f.image + " " + f.raw + " > /dev/null");
        run(zel_binary() + " ppt export " + f.image + " " + f.tif + " > /dev/null");
        return f;
    }();
    return f;
}

double seconds_of(const std::chrono::steady_clock::time_point& t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Every measured time by name, and the ratios of the rounds (ours over the peer of the same round).
std::map<std::string, std::vector<double>>& times()
{
    static std::map<std::string, std::vector<double>> t;
    return t;
}

std::map<std::string, std::vector<double>>& round_ratios()
{
    static std::map<std::string, std::vector<double>> r;
    return r;
}

double best_of(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

double median_of(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void nothing() {}

// Runs ours and the peer in turns, one unmeasured round first; prepare (untimed) runs before each,
// so that both find the machine in the same state.
template <typename Ours, typename Peer, typename Prepare = void (*)()>
void turns(benchmark::State& state, const std::string& ours_name, Ours&& ours, const std::string& peer_name,
           Peer&& peer, Prepare&& prepare = nothing)
{
    prepare();
    ours();
    prepare();
    peer();
    for (auto _ : state) {
        prepare();
        auto t0 = std::chrono::steady_clock::now();
        ours();
        const double a = seconds_of(t0);
        prepare();
        t0 = std::chrono::steady_clock::now();
        peer();
        const double b = seconds_of(t0);
        times()[ours_name].push_back(a);
        times()[peer_name].push_back(b);
        round_ratios()[ours_name + "/" + peer_name].push_back(a / b);
        state.SetIterationTime(a);
    }
}

// Every block of the image, blocks k, k + step, ... of this caller.
uint64_t read_blocks(FILE* stream, const Cp_blk_access& a, int first, int step)
{
    std::vector<unsigned char> buffer(a.block_bytes);
    uint64_t sum = 0;
    const int blocks = a.block_rows * a.block_cols;
    for (int k = first; k < blocks; k += step) {
        if (ppt_read_block(stream, &a, k / a.block_cols, k % a.block_cols, buffer.data(), 0) != 1) std::abort();
        sum += buffer[k % buffer.size()];
    }
    return sum;
}

struct OpenImage {
    FILE* stream;
    Cp_ppt_head head;
    Cp_blk_access access;
    OpenImage()
    {
        stream = std::fopen(files().image.c_str(), "rb");
        if (!stream || head.read(stream) != 1 || access.set(&head) != 1) std::abort();
    }
    ~OpenImage()
    {
        std::fclose(stream);
        head.release();
    }
};

void BlocksAgainstDd(benchmark::State& state)
{
    OpenImage img;
    const std::string dd = "dd if=" + files().image + " of=/dev/null bs=1M status=none";
    turns(
        state, "blocks ours", [&] { benchmark::DoNotOptimize(read_blocks(img.stream, img.access, 0, 1)); }, "dd",
        [&] { run(dd); });
}

void BlocksAgainstGdal(benchmark::State& state)
{
    OpenImage img;
    turns(
        state, "blocks ours", [&] { benchmark::DoNotOptimize(read_blocks(img.stream, img.access, 0, 1)); },
        "GDALReadBlock",
        [&] {
            GDALDatasetH ds = GDALOpen(files().tif.c_str(), GA_ReadOnly);
            if (!ds) std::abort();
            std::vector<unsigned char> buffer(320 * 320);
            uint64_t sum = 0;
            for (int by = 0; by < kSide / 320; ++by)
                for (int bx = 0; bx < kSide / 320; ++bx)
                    for (int b = 1; b <= 3; ++b) {
                        if (GDALReadBlock(GDALGetRasterBand(ds, b), bx, by, buffer.data()) != CE_None) std::abort();
                        sum += buffer[(bx + by) % buffer.size()];
                    }
            benchmark::DoNotOptimize(sum);
            GDALClose(ds);
        });
}

std::vector<std::pair<int, int>> windows()
{
    std::mt19937 rng(20261221);
    std::uniform_int_distribution<int> at(0, kSide - kWindow);
    std::vector<std::pair<int, int>> w(kWindows);
    for (auto& p : w) p = {at(rng), at(rng)};
    return w;
}

void WindowsAgainstGdal(benchmark::State& state)
{
    OpenImage img;
    const std::vector<std::pair<int, int>> places = windows();
    std::vector<unsigned char> planes(size_t(3) * kWindow * kWindow);
    std::vector<unsigned char*> rows[3];
    for (int b = 0; b < 3; ++b)
        for (int r = 0; r < kWindow; ++r) rows[b].push_back(planes.data() + (size_t(b) * kWindow + r) * kWindow);
    turns(
        state, "windows ours",
        [&] {
            for (auto [x, y] : places)
                if (ppt_read_clip_buffer(img.stream, &img.access, y, x, kWindow, kWindow, rows[0].data(),
                                         rows[1].data(), rows[2].data(), 0, nullptr) != 1)
                    std::abort();
            benchmark::DoNotOptimize(planes.data());
        },
        "GDALDatasetRasterIO",
        [&] {
            GDALDatasetH ds = GDALOpen(files().tif.c_str(), GA_ReadOnly);
            if (!ds) std::abort();
            for (auto [x, y] : places)
                if (GDALDatasetRasterIO(ds, GF_Read, x, y, kWindow, kWindow, planes.data(), kWindow, kWindow, GDT_Byte,
                                        3, nullptr, 0, 0, 0) != CE_None)
                    std::abort();
            benchmark::DoNotOptimize(planes.data());
            GDALClose(ds);
        });
}

const std::string kGdalTranslate = "gdal_translate -q -co TILED=YES -co BLOCKXSIZE=320 -co BLOCKYSIZE=320 ";

// The outputs go before each run: a new file written while an old one of the same size still holds
// its pages makes the kernel reclaim page cache for every page (here 0.4 s against 2 s for 768 MB),
// and gdal_translate removes its output before it writes while a replacement keeps the old file
// until the new one is complete.
void remove_outputs()
{
    const Files& f = files();
    for (const char* name : {"/out.tif", "/gdal.tif", "/in.pp2", "/in.in2"}) std::remove((f.dir + name).c_str());
}

void ExportAgainstGdalTranslate(benchmark::State& state)
{
    const Files& f = files();
    const std::string ours = zel_binary() + " ppt export " + f.image + " " + f.dir + "/out.tif > /dev/null";
    const std::string peer = kGdalTranslate + f.raw + " " + f.dir + "/gdal.tif";
    turns(
        state, "zel ppt export", [&] { run(ours); }, "gdal_translate", [&] { run(peer); }, remove_outputs);
}

void ImportAgainstGdalTranslate(benchmark::State& state)
{
    const Files& f = files();
    const std::string ours = zel_binary() + " ppt import " + f.raw + " " + f.dir + "/in.pp2 > /dev/null";
    const std::string peer = kGdalTranslate + f.raw + " " + f.dir + "/gdal.tif";
    turns(
        state, "zel ppt import", [&] { run(ours); }, "gdal_translate", [&] { run(peer); }, remove_outputs);
}

void EightThreadsAgainstOne(benchmark::State& state)
{
    OpenImage img;
    turns(
        state, "8 threads",
        [&] {
            std::vector<std::thread> threads;
            std::atomic<uint64_t> sum{0};
            for (int t = 0; t < 8; ++t)
                threads.emplace_back([&, t] { sum += read_blocks(img.stream, img.access, t, 8); });
            for (std::thread& th : threads) th.join();
            benchmark::DoNotOptimize(sum.load());
        },
        "1 thread", [&] { benchmark::DoNotOptimize(read_blocks(img.stream, img.access, 0, 1)); });
}

BENCHMARK(BlocksAgainstDd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BlocksAgainstGdal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(WindowsAgainstGdal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ExportAgainstGdalTranslate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ImportAgainstGdalTranslate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(EightThreadsAgainstOne)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void print_ratio(const char* what, const char* ours, const char* peer, const char* target)
{
    auto& t = times();
    if (!t.count(ours) || !t.count(peer)) return;
    const double a = best_of(t[ours]), b = best_of(t[peer]);
    std::printf("%-44s %9.3f s vs %-20s %9.3f s  ratio %.2f, median of rounds %.2f (target %s)\n", what, a, peer, b,
                a / b, median_of(round_ratios()[std::string(ours) + "/" + peer]), target);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    GDALAllRegister();
    files();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n16,000 x 16,000 RGB in the page cache, best of the rounds (ratio = ours / peer):\n");
    print_ratio("every block, ppt_read_block", "blocks ours", "dd", "<= 1.2");
    print_ratio("every block, ppt_read_block", "blocks ours", "GDALReadBlock", "<= 0.5");
    print_ratio("1,000 windows 1024^2, ppt_read_clip_buffer", "windows ours", "GDALDatasetRasterIO", "<= 0.5");
    print_ratio("zel ppt export to GeoTIFF", "zel ppt export", "gdal_translate", "<= 0.5");
    print_ratio("zel ppt import from ENVI", "zel ppt import", "gdal_translate", "<= 0.5");
    auto& t = times();
    if (t.count("8 threads") && t.count("1 thread"))
        std::printf("%-44s %9.3f s vs 1 thread %9.3f s  speed-up %.2f\n", "every block, 8 threads on one stream",
                    best_of(t["8 threads"]), best_of(t["1 thread"]), best_of(t["1 thread"]) / best_of(t["8 threads"]));
    return 0;
}
