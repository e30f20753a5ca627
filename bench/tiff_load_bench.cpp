// LoadInputBuff of a 10,000 x 10,000 palette map image (LZW and Deflate tiles of 256 x 256,
// PackBits strips of one row) against a plain libtiff decode loop that fills the same matrix, and
// LoadInputBuff with a progress control against without. Each round runs every variant in a
// rotating order; printed are the ratios of the median times and the medians of the rounds' own
// ratios, and whether both decodes gave the same pixels.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "test_files.h"
#include "zelwincommon/progress.h"
#include "zelwincommon/tiff.h"

namespace {

// Writes one synthetic image to three temporary TIFF files, decodes them over and over through two
// paths and prints how the times compare. data() builds the files and two full-size matrices on
// first use. Rounds then sends entries of g_variants through run(), which fills one matrix from
// LoadInputBuff and the other from the libtiff loop, and appends each time to the variant's own
// list. main prints from those lists after the benchmark has ended, so the table order in
// g_variants ties the measuring to the report.
constexpr int kSize = 10000;

struct Image {
    const char* name;
    uint16_t compression;
    bool tiled;
    std::string path;
};

struct Data {
    // The order of the images matters: Variant::image indexes this array, and main pairs entry i
    // with variants 2i and 2i+1 and with its goal text.
    zel_test::TempDir dir{"zel_tiff_bench"};
    Image images[3] = {{"LZW tiles", COMPRESSION_LZW, true, {}},
                       {"Deflate tiles", COMPRESSION_ADOBE_DEFLATE, true, {}},
                       {"PackBits strips", COMPRESSION_PACKBITS, false, {}}};
    // Reused by successive runs, so each holds just the latest decode of its side.
    CDT_Matrix<unsigned char> ours, peer;
};

// A map-like palette image: areas of a colour, grid lines, roads, scattered symbols.
void make_pixels(std::vector<unsigned char>* p)
{
    p->resize(static_cast<size_t>(kSize) * kSize);
    // The fixed seed and the plain remainders below give the same symbols in each run, so the
    // files compress alike from run to run.
    std::mt19937 rng(12);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Area colours span 10 to 21, clear of the 1, 2 and 200 used below. At x = 450, y =
            // 400 this is (2 * 7 + 2 * 3) % 12 + 10 = 18.
            unsigned char v = static_cast<unsigned char>(((x / 211) * 7 + (y / 173) * 3) % 12 + 10);
            if (x % 500 < 2 || y % 500 < 2) v = 1;
            // Runs after the grid test, so a road wins where it crosses a grid line.
            if (std::abs((x - y) % 997) < 3 || std::abs((x + 2 * y) % 1301) < 4) v = 2;
            (*p)[static_cast<size_t>(y) * kSize + x] = v;
        }
    for (int k = 0; k < 200000; ++k) {
        // Keeping the start below kSize - 4 leaves room for the four diagonal pixels: the largest
        // start is 9995 and its last pixel 9998.
        const int x = static_cast<int>(rng() % (kSize - 4)), y = static_cast<int>(rng() % (kSize - 4));
        for (int d = 0; d < 4; ++d) (*p)[static_cast<size_t>(y + d) * kSize + x + d] = 200;
    }
}

void write_image(const Image& im, const std::vector<unsigned char>& pixels)
{
    TIFF* t = TIFFOpen(im.path.c_str(), "w");
    if (!t) std::abort();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kSize);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, kSize);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
    TIFFSetField(t, TIFFTAG_COMPRESSION, im.compression);
    std::vector<uint16_t> r(256), g(256), b(256);
    // Factor 257 stretches 8 bits over the 16-bit range of a TIFF colour map, 255 becoming 65535.
    // Entry 100 gets blue 300 % 256 = 44, stored as 11308.
    for (int k = 0; k < 256; ++k)
        r[k] = uint16_t(k * 257), g[k] = uint16_t((255 - k) * 257), b[k] = uint16_t((k * 3 % 256) * 257);
    TIFFSetField(t, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    if (im.tiled) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, 256);
        TIFFSetField(t, TIFFTAG_TILELENGTH, 256);
        std::vector<unsigned char> tile(256 * 256);
        for (int ty = 0; ty < kSize; ty += 256)
            for (int tx = 0; tx < kSize; tx += 256) {
                // 10,000 is 39 * 256 + 16, so tiles at the right and bottom edges are partly
                // filled. Clearing first keeps the previous tile's pixels out of their padding.
                std::fill(tile.begin(), tile.end(), 0);
                for (int y = 0; y < 256 && ty + y < kSize; ++y)
                    std::memcpy(&tile[256 * y], &pixels[static_cast<size_t>(ty + y) * kSize + tx],
                                std::min(256, kSize - tx));
                TIFFWriteEncodedTile(t, TIFFComputeTile(t, tx, ty, 0, 0), tile.data(), tile.size());
            }
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 1);
        // With one row per strip the strip number is the row number.
        for (int y = 0; y < kSize; ++y)
            TIFFWriteEncodedStrip(t, y, const_cast<unsigned char*>(&pixels[static_cast<size_t>(y) * kSize]), kSize);
    }
    // Closing also writes the directory, without which the file could not be read back.
    TIFFClose(t);
}

Data& data()
{
    static Data d;
    static const bool made = [] {
        std::vector<unsigned char> pixels;
        make_pixels(&pixels);
        for (Image& im : d.images) {
            // The first three letters of the names differ, giving LZW.tif, Def.tif and Pac.tif.
            im.path = d.dir.file(std::string(im.name).substr(0, 3) + ".tif");
            write_image(im, pixels);
        }
        // libtiff_loop writes straight into the rows of its matrix and never allocates, so peer
        // must have its full size before the first run.
        if (!d.ours.Alloc(kSize, kSize) || !d.peer.Alloc(kSize, kSize)) std::abort();
        return true;
    }();
    (void)made;
    return d;
}

// The peer: libtiff's own decoders, each strip or tile copied into the matrix.
bool libtiff_loop(const Image& im, CDT_Matrix<unsigned char>& m)
{
    TIFF* t = TIFFOpen(im.path.c_str(), "r");
    if (!t) return false;
    bool ok = true;
    if (TIFFIsTiled(t)) {
        uint32_t tw = 0, tl = 0;
        TIFFGetField(t, TIFFTAG_TILEWIDTH, &tw);
        TIFFGetField(t, TIFFTAG_TILELENGTH, &tl);
        std::vector<unsigned char> tile(TIFFTileSize(t));
        for (uint32_t ty = 0; ty < kSize && ok; ty += tl)
            for (uint32_t tx = 0; tx < kSize && ok; tx += tw) {
                ok = TIFFReadEncodedTile(t, TIFFComputeTile(t, tx, ty, 0, 0), tile.data(), tile.size()) >= 0;
                // Cuts off the padding: the last tile column starts at 9984 and yields 16 pixels a
                // row.
                const uint32_t w = std::min<uint32_t>(tw, kSize - tx);
                for (uint32_t y = 0; y < tl && ty + y < kSize; ++y) std::memcpy(m.data[ty + y] + tx, &tile[y * tw], w);
            }
    } else {
        std::vector<unsigned char> strip(TIFFStripSize(t));
        uint32_t rows = 1;
        TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &rows);
        for (uint32_t s = 0; s < TIFFNumberOfStrips(t) && ok; ++s) {
            ok = TIFFReadEncodedStrip(t, s, strip.data(), strip.size()) >= 0;
            // Row y of strip s lands in matrix row s * rows + y; the second test stops a last
            // strip that would reach past the image.
            for (uint32_t y = 0; y < rows && s * rows + y < kSize; ++y)
                std::memcpy(m.data[s * rows + y], &strip[static_cast<size_t>(y) * kSize], kSize);
        }
    }
    TIFFClose(t);
    return ok;
}

// Header reading is part of the measured work, as TIFFOpen is on the libtiff side. A failed read
// skips the load.
bool ours(const Image& im, CDT_Matrix<unsigned char>& m, CProgressCtrl* progress)
{
    CDT_TifHead head;
    return head.read(im.path.c_str()) == 1 && head.LoadInputBuff(im.path.c_str(), m, progress) == 1;
}

// A progress control that counts what reaches it, as a bar that repaints would.
class CountingProgress : public CProgressCtrl {
public:
    // Never reset, so the printed total includes the warm-up runs.
    long long changes = 0;

protected:
    void Changed() override { ++changes; }
};

CountingProgress g_progress;

// seconds gains one entry per round, so the same index in two variants means the same round.
struct Variant {
    const char* name;
    int image;
    int kind;  // 0 ours, 1 libtiff, 2 ours with progress
    std::vector<double> seconds;
};

// Positions are used as numbers elsewhere: 2i and 2i+1 are the two decoders on image i, while 6
// and 7 are compared with 0 and 4. Inserting or moving an entry means changing Rounds and main
// too.
Variant g_variants[] = {
    {"ours, LZW tiles", 0, 0, {}},
    {"libtiff, LZW tiles", 0, 1, {}},
    {"ours, Deflate tiles", 1, 0, {}},
    {"libtiff, Deflate tiles", 1, 1, {}},
    {"ours, PackBits strips", 2, 0, {}},
    {"libtiff, PackBits strips", 2, 1, {}},
    {"ours + progress, LZW tiles", 0, 2, {}},
    {"ours + progress, PackBits", 2, 2, {}},
};
constexpr size_t kVariants = sizeof g_variants / sizeof g_variants[0];

bool run(Data& d, const Variant& v)
{
    const Image& im = d.images[v.image];
    if (v.kind == 1) return libtiff_loop(im, d.peer);
    return ours(im, d.ours, v.kind == 2 ? &g_progress : nullptr);
}

// Takes a copy because sorting the caller's list would lose the round order that round_ratio
// needs. An even count gives the upper middle value: 1, 2, 3, 4 gives 3.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Divides within a round before taking the median, so load that slows a whole round largely
// cancels. Times 2, 6, 3 against 1, 2, 3 give ratios 2, 3, 1 and a median of 2, where the medians
// alone give 3 / 2 = 1.5.
double round_ratio(size_t a, size_t b)
{
    std::vector<double> r;
    for (size_t i = 0; i < g_variants[a].seconds.size(); ++i)
        r.push_back(g_variants[a].seconds[i] / g_variants[b].seconds[i]);
    return median(r);
}

// Meaningful just after both decoders ran on the same image, since later runs overwrite the
// matrices.
bool same_pixels(Data& d)
{
    for (int r = 0; r < kSize; ++r)
        if (std::memcmp(d.ours.data[r], d.peer.data[r], kSize) != 0) return false;
    return true;
}

bool g_same = true;

void Rounds(benchmark::State& state)
{
    Data& d = data();
    for (const Variant& v : g_variants) run(d, v);  // warm-up: page cache, first touch of the matrices
    // The warm-up leaves the matrices holding its last image, so both decoders run again on each
    // image right before the comparison, outside the timed loop.
    for (int i = 0; i < 3; ++i) {
        run(d, g_variants[2 * i]);
        run(d, g_variants[2 * i + 1]);
        g_same = g_same && same_pixels(d);
    }
    size_t round = 0;
    for (auto _ : state) {
        double total = 0.0;
        for (size_t k = 0; k < kVariants; ++k) {
            // Shifts the starting variant by one each round: round 3 runs 3 to 7, then 0 to 2. No
            // variant keeps the same predecessor's cache state by always being first.
            Variant& v = g_variants[(round + k) % kVariants];
            const auto t0 = std::chrono::steady_clock::now();
            if (!run(d, v)) state.SkipWithError(v.name);
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            v.seconds.push_back(s);
            total += s;
        }
        // The benchmark's own figure is thus the sum over the variants; the separate times reach
        // the report through seconds.
        state.SetIterationTime(total);
        ++round;
    }
}

BENCHMARK(Rounds)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Builds the images before the benchmark starts, and after the argument check, so a mistyped
    // option ends the program without that work.
    data();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%d x %d palette image, median of %zu rounds:\n", kSize, kSize, g_variants[0].seconds.size());
    for (const Variant& v : g_variants) std::printf("  %-30s %8.1f ms\n", v.name, 1e3 * median(v.seconds));
    const char* goals[] = {"<= 1.1", "<= 1.1", "<= 1.0"};
    for (int i = 0; i < 3; ++i)
        std::printf("%-16s ours / libtiff: %.3f of the medians, %.3f of the rounds (goal %s)\n", data().images[i].name,
                    median(g_variants[2 * i].seconds) / median(g_variants[2 * i + 1].seconds),
                    round_ratio(2 * i, 2 * i + 1), goals[i]);
    std::printf(
        "with progress / without: LZW tiles %.3f, PackBits strips %.3f of the rounds (goal <= 1.05); "
        "%lld progress changes in all\n",
        round_ratio(6, 0), round_ratio(7, 4), g_progress.changes);
    std::printf("pixels of both decodes %s\n", g_same ? "equal" : "DIFFER");
    return 0;
}
