// JPEG export of a 4000 x 3000 24-bit bitmap: CJpegImage plus sSaveAsJpg against peers on the same
// pixels: (a) libjpeg compressing straight from the top-down bitmap in this process with the same
// settings and a plain stdio file (the floor: what is left is our copy into the buffer and the
// durable replacement of the file), the same once more with an fsync before the close (what is
// left is our copy), and (b) `cjpeg -quality 100 -sample 1x1 -baseline` of the same pixels as a PPM
// that sits in the page cache. Each round runs all in turn; printed are the ratios of the median
// times and the median of the rounds' own ratios. The image is a smooth terrain-like shading with a
// little noise, as a rendered screen is.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

// After <cstdio>: the library's header needs FILE.
#include <jpeglib.h>

#include "test_files.h"
#include "zelcommon/jpeg.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

struct Data {
    CBitmap bitmap;
    zel_test::TempDir dir{"zel_jpeg_bench"};
    std::string ppm = dir.file("in.ppm"), ours = dir.file("ours.jpg"), floor = dir.file("floor.jpg"),
                cjpeg = dir.file("cjpeg.jpg");
};

Data& data()
{
    static Data d;
    static const bool made = [] {
        if (!d.bitmap.CreateBitmap(kWidth, kHeight, 1, 24, nullptr)) std::abort();
        std::mt19937 rng(24);
        uint8_t* p = d.bitmap.Bits();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x, p += 3) {
                const double shade = 0.5 + 0.25 * std::sin(x * 0.004) + 0.2 * std::cos(y * 0.006 + x * 0.001);
                const int noise = static_cast<int>(rng() % 9) - 4;
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<uint8_t>(std::clamp(static_cast<int>(shade * (150 + 40 * c)) + noise, 0, 255));
            }
        FILE* f = std::fopen(d.ppm.c_str(), "wb");
        if (!f) std::abort();
        std::fprintf(f, "P6\n%d %d\n255\n", kWidth, kHeight);
        std::vector<uint8_t> rgb(3 * static_cast<size_t>(kWidth));
        for (int y = 0; y < kHeight; ++y) {
            const uint8_t* row = d.bitmap.Bits() + static_cast<size_t>(y) * d.bitmap.WidthBytes();
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 3; ++c) rgb[3 * x + c] = row[3 * x + 2 - c];
            std::fwrite(rgb.data(), 1, rgb.size(), f);
        }
        if (std::fclose(f) != 0) std::abort();
        return true;
    }();
    (void)made;
    return d;
}

bool ours(Data& d)
{
    CJpegImage image(d.bitmap);
    return image.sSaveAsJpg(d.ours.c_str()) == 1;
}

// The floor, optionally made as durable as our save, which flushes the file to disk before it
// renames it into place: what is left between the two is our copy into the buffer.
bool libjpeg_from_bitmap(Data& d, bool synced)
{
    FILE* f = std::fopen(d.floor.c_str(), "wb");
    if (!f) return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    for (int c = 0; c < 3; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    JSAMPROW rows[64];
    while (cinfo.next_scanline < cinfo.image_height) {
        JDIMENSION n = 0;
        for (; n < 64 && cinfo.next_scanline + n < cinfo.image_height; ++n)
            rows[n] = d.bitmap.Bits() + static_cast<size_t>(cinfo.next_scanline + n) * d.bitmap.WidthBytes();
        jpeg_write_scanlines(&cinfo, rows, n);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const bool flushed = !synced || (std::fflush(f) == 0 && fsync(fileno(f)) == 0);
    return std::fclose(f) == 0 && flushed;
}

bool floor_libjpeg(Data& d) { return libjpeg_from_bitmap(d, false); }
bool floor_synced(Data& d) { return libjpeg_from_bitmap(d, true); }

bool cjpeg(Data& d)
{
    const std::string cmd = "cjpeg -quality 100 -sample 1x1 -baseline -outfile '" + d.cjpeg + "' '" + d.ppm + "'";
    return std::system(cmd.c_str()) == 0;
}

struct Variant {
    const char* name;
    bool (*run)(Data&);
    std::vector<double> seconds;
};

Variant g_variants[] = {{"CJpegImage + sSaveAsJpg", ours, {}},
                        {"libjpeg from the bitmap", floor_libjpeg, {}},
                        {"cjpeg of a cached PPM", cjpeg, {}},
                        {"libjpeg, fsynced", floor_synced, {}}};
constexpr size_t kVariants = sizeof g_variants / sizeof g_variants[0];

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Ours over the peer, round by round: both ran back to back under the same load.
std::vector<double> round_ratios(size_t peer)
{
    std::vector<double> r;
    for (size_t i = 0; i < g_variants[0].seconds.size(); ++i)
        r.push_back(g_variants[0].seconds[i] / g_variants[peer].seconds[i]);
    return r;
}

void Rounds(benchmark::State& state)
{
    Data& d = data();
    for (Variant& v : g_variants) v.run(d);  // warm-up: page cache, first-touch of the heap
    size_t round = 0;
    for (auto _ : state) {
        double total = 0.0;
        for (size_t k = 0; k < kVariants; ++k) {  // a rotating order, so none always runs first
            Variant& v = g_variants[(round + k) % kVariants];
            const auto t0 = std::chrono::steady_clock::now();
            if (!v.run(d)) state.SkipWithError(v.name);
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            v.seconds.push_back(s);
            total += s;
        }
        state.SetIterationTime(total);
        ++round;
    }
    state.counters["ours_ms"] = 1e3 * median(g_variants[0].seconds);
    state.counters["floor_ms"] = 1e3 * median(g_variants[1].seconds);
    state.counters["cjpeg_ms"] = 1e3 * median(g_variants[2].seconds);
    state.counters["synced_floor_ms"] = 1e3 * median(g_variants[3].seconds);
}

BENCHMARK(Rounds)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Data& d = data();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%d x %d, 24 bits, median of %zu rounds:\n", kWidth, kHeight, g_variants[0].seconds.size());
    for (const Variant& v : g_variants) std::printf("  %-26s %8.1f ms\n", v.name, 1e3 * median(v.seconds));
    const double o = median(g_variants[0].seconds);
    std::printf("ratio of the medians: to the libjpeg floor %.3f (goal <= 1.1), to cjpeg %.3f (goal <= 1.0)\n",
                o / median(g_variants[1].seconds), o / median(g_variants[2].seconds));
    std::printf("median of the rounds' own ratios: to the floor %.3f, to cjpeg %.3f\n", median(round_ratios(1)),
                median(round_ratios(2)));
    std::printf("to the floor fsynced as our save is: %.3f of the medians, %.3f of the rounds\n",
                o / median(g_variants[3].seconds), median(round_ratios(3)));
    const std::string same = "cmp -s '" + d.ours + "' '" + d.cjpeg + "'";
    std::printf("our file %s cjpeg's\n", std::system(same.c_str()) == 0 ? "equals" : "DIFFERS FROM");
    return 0;
}
