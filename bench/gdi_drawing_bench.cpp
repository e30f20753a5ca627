// The monitor drawing of a large TIN: 200 000 one-pixel lines and 20 000 filled 4 x 4 point
// squares into a 2000 x 2000 bitmap, through our device context and straight through QPainter
// on the same pixels, in the same run.
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "zelwincommon/gdi.h"
#include "zelwincommon/symbols.h"

namespace {

// Draws the same random lines and small squares through a CDC and through a QPainter, each into
// its own 32-bit bitmap. Segments() supplies the figures to both and is built on first use. The
// bitmaps are not cleared between iterations, so each pass repaints the same pixels. Each
// benchmark leaves the time of its last iteration in g_ours or g_peer for main to print.
constexpr int kSize = 2000, kLines = 200000, kPoints = 20000;

struct Segment {
    int x0, y0, x1, y1;
};

const std::vector<Segment>& Segments()
{
    static const std::vector<Segment> s = [] {
        std::mt19937 rng(5);
        std::uniform_int_distribution<int> pos(0, kSize - 1), step(-40, 40);
        std::vector<Segment> v;
        for (int i = 0; i < kLines; ++i) {
            int x = pos(rng), y = pos(rng);
            // An end point may lie up to 40 pixels outside the bitmap, from -40 to 2039, so
            // clipping is part of the work on both sides.
            v.push_back({x, y, x + step(rng), y + step(rng)});
        }
        return v;
    }();
    return s;
}

double g_ours = 0.0, g_peer = 0.0;

void BM_OurDeviceContext(benchmark::State& state)
{
    CBitmap bm;
    bm.CreateBitmap(kSize, kSize, 1, 32, nullptr);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&bm);
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CBrush brush(RGB(255, 0, 0));
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        dc.SelectObject(&red);
        for (const Segment& s : Segments()) {
            dc.MoveTo(s.x0, s.y0);
            dc.LineTo(s.x1, s.y1);
        }
        for (int i = 0; i < kPoints; ++i) {
            // The squares reuse the start points of the first 20,000 segments, so kPoints must not
            // exceed kLines.
            const Segment& s = Segments()[i];
            pw_plot_symbol(s.x0, s.y0, 4, 4, 2, &red, &brush, &dc);
        }
        benchmark::DoNotOptimize(bm.Bits());
        g_ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
}

void BM_QPainter(benchmark::State& state)
{
    QImage img(kSize, kSize, QImage::Format_RGB32);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        // Width 0 is Qt's cosmetic pen, one pixel wide like the CPen on our side.
        p.setPen(QPen(QColor(255, 0, 0), 0));
        for (const Segment& s : Segments()) p.drawLine(s.x0, s.y0, s.x1, s.y1);
        for (int i = 0; i < kPoints; ++i) {
            const Segment& s = Segments()[i];
            // The corner is moved by half the side to centre the square: x0 = 100 fills columns 98
            // ... 101.
            p.fillRect(s.x0 - 2, s.y0 - 2, 4, 4, QColor(255, 0, 0));
        }
        // Ends the painting before the clock is read, so that no drawing work is left out of the
        // time.
        p.end();
        benchmark::DoNotOptimize(img.constBits());
        g_peer = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
}

BENCHMARK(BM_OurDeviceContext)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_QPainter)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Prints a ratio of 0 when the QPainter benchmark was filtered out and g_peer is still 0.
    std::printf("%d lines and %d point squares on %dx%d: ours %.1f ms, QPainter %.1f ms, ratio ours/QPainter %.2f\n",
                kLines, kPoints, kSize, kSize, g_ours * 1e3, g_peer * 1e3, g_peer > 0 ? g_ours / g_peer : 0.0);
    return 0;
}
