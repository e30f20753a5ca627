// 100,000 annotation units (line figures of five points in ten layers, a tenth of them labels)
// drawn from their vector, data, layer and affine files into a 2000 x 2000 bitmap, against
// QPainter drawing the same polylines, already in bitmap pixels and in memory, into an image of
// that size. Each round runs both in turn; printed are the medians and the median of the rounds'
// own ratios.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "test_files.h"
#include "vas_test_files.h"
#include "zelcommon/layer_definitions.h"
#include "zelcommon/project_files.h"
#include "zelcommon/strings_matrix.h"
#include "zelwincommon/vector_annotations.h"

namespace {

// Builds one random drawing in two forms and times how long each side takes to put it on a white
// 2000 x 2000 canvas. data() makes both forms once: files on disk for ours(), polygons and colours
// in memory for peer(). Rounds draws both once untimed, then times the pair in each iteration and
// appends the seconds to g_ours and g_peer in step, so equal indexes belong to the same round.
// main creates the Qt application first, runs the benchmark and then works out medians and ratios
// from those two vectors.
constexpr int kUnits = 100000, kSide = 2000, kLayers = 10;

struct Data {
    zel_test::TempDir dir{"zel_annot_bench"};
    std::string vec, dat, vld, aff;
    std::vector<QPolygon> polylines;  // in bitmap pixels, for the peer
    // Runs parallel to polylines, one colour per polyline at the same index; labels have an entry
    // in neither.
    std::vector<QColor> colours;
};

// Vector units of 0.1 image pixels, y up: image = (x / 10, 2000 - y / 10).
Data& data()
{
    static Data d;
    // The initialiser of this second static runs once, on the first call, and fills d in place; d
    // is static too, so the lambda can name it without a capture.
    static const bool made = [] {
        zel_test::VasFiles files;
        files.width = files.height = kSide;  // the covered area / 10, in vector units
        std::mt19937 rng(21);
        std::uniform_real_distribution<float> at(0, kSide * 10.0f), step(-300, 300);
        for (int k = 0; k < kUnits; ++k) {
            zel_test::VasEntity e;
            // Layers run from 1 to 10: k = 0 gives 1, k = 9 gives 10. The labels below are the
            // units with k % 10 == 9, so layer 10 holds the labels and nothing else.
            e.layer = static_cast<int16_t>(1 + k % kLayers);
            float x = at(rng), y = at(rng);
            float x0 = x, y0 = y, x1 = x, y1 = y;
            QPolygon poly;
            for (int p = 0; p < 5; ++p) {
                e.points.emplace_back(x, y);
                poly << QPoint(static_cast<int>(x / 10), static_cast<int>(kSide - y / 10));
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                // The clamp keeps the walk inside 0 ... 19999, so the coordinates and the box, one
                // unit wider, fit in int16_t.
                x = std::clamp(x + step(rng), 0.0f, kSide * 10.0f - 1);
                y = std::clamp(y + step(rng), 0.0f, kSide * 10.0f - 1);
            }
            // The box must enclose the figure in whole units: the low side is cut down and the
            // high side goes one up, so 1234.7 ... 1300.2 becomes 1234 ... 1301.
            e.box[0] = static_cast<int16_t>(x0), e.box[1] = static_cast<int16_t>(y0);
            e.box[2] = static_cast<int16_t>(x1 + 1), e.box[3] = static_cast<int16_t>(y1 + 1);
            // A label overwrites its first point and takes a box over the whole area. It is not
            // passed to the peer, which therefore draws 90,000 polylines against our 100,000
            // units.
            if (k % 10 == 9) {
                e.type = ZEL_VAS_TEXT;
                e.points[0] = {60, 80};
                e.text = "A-12";
                e.box[0] = e.box[1] = 0, e.box[2] = e.box[3] = 20000;
            } else {
                d.polylines.push_back(poly);
                // The same formula as in the layer table below, so both sides use equal colours:
                // layer 1 is (25, 0, 230), layer 9 is (225, 0, 30).
                d.colours.push_back(QColor(25 * e.layer, 0, 255 - 25 * e.layer));
            }
            files.entities.push_back(e);
        }
        d.vec = d.dir.write("a.vec", files.vector_file());
        d.dat = d.dir.write("a.dat", files.data_file());
        std::vector<_orvane_vector_II_layer_symbol_> layers(kLayers);
        for (int k = 0; k < kLayers; ++k) {
            layers[k].layer = k + 1;
            zel_vas_set_default_layer(&layers[k]);
            // Set after the defaults, so that the call above cannot replace these colours.
            layers[k].red = 25 * (k + 1), layers[k].blue = 255 - 25 * (k + 1);
        }
        _orvane_vector_II_layer_symbols_ list{kLayers, layers.data()};
        d.vld = d.dir.file("a.vld");
        if (pp_write_vas_layers(d.vld.c_str(), &list) != 1) std::abort();
        double** m = dmatrix(0, 2, 0, 3);
        // The mapping the peer's polygons already went through: vector (12340, 5000) lands on
        // pixel (1234, 1500).
        m[0][0] = 0.1, m[0][1] = 0, m[0][2] = 0, m[1][0] = 0, m[1][1] = -0.1, m[1][2] = kSide;
        d.aff = d.dir.file("a.aff");
        if (pp_write_affin_params(d.aff.c_str(), 1, m) != 1) std::abort();
        free_dmatrix(m, 0, 2, 0, 3);
        return true;
    }();
    (void)made;
    return d;
}

// Our drawing target, kept over all rounds. Members are destroyed in reverse order, so the device
// context goes before the bitmap selected into it.
struct Canvas {
    CBitmap bitmap;
    CDC dc;
    Cpp_image_bm_geometry geometry;
    CFont font;
    Canvas()
    {
        bitmap.CreateBitmap(kSide, kSide, 1, 32, nullptr);
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(&bitmap);
        geometry.bitmap_size = Cp_int2(kSide, kSide);
        const Cp_int2 a(0, 0), b(kSide, kSide);
        geometry.pp_get_scale(&a, &b);
        LOGFONT log{};
        std::strcpy(log.lfFaceName, "DejaVu Sans");
        font.CreateFontIndirect(&log);
    }
};

// Clearing is part of the timed work here as it is in peer(). The four files are handed over by
// path on each call, and a result other than 1 counts as failure.
bool ours(Canvas& c)
{
    Data& d = data();
    c.dc.PatBlt(0, 0, kSide, kSide, WHITENESS);
    return pw_plot_vas_entities(d.vec.c_str(), d.dat.c_str(), d.vld.c_str(), d.aff.c_str(), &c.dc, &c.font, &c.geometry,
                                nullptr) == 1;
}

bool peer(QImage& image)
{
    Data& d = data();
    image.fill(Qt::white);
    QPainter p(&image);
    for (size_t k = 0; k < d.polylines.size(); ++k) {
        // Width 0 is Qt's cosmetic pen, one pixel wide. The painter ends when it leaves scope,
        // which is still inside the caller's timing.
        p.setPen(QPen(d.colours[k], 0));
        p.drawPolyline(d.polylines[k]);
    }
    return true;
}

// Takes a copy, so sorting leaves the caller's rounds in order. Nine values give index 4, the
// middle one; an even count gives the upper of the two middle values, and an empty vector gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

std::vector<double> g_ours, g_peer;

void Rounds(benchmark::State& state)
{
    data();
    Canvas canvas;
    QImage image(kSide, kSide, QImage::Format_RGB32);
    ours(canvas), peer(image);
    size_t round = 0;
    for (auto _ : state) {
        double total = 0.0;
        for (int k = 0; k < 2; ++k) {
            // True means this pass is ours, not that it comes first. Round 0 runs ours then the
            // peer, round 1 the peer then ours, so neither side always has the warmer caches.
            const bool first = (round + k) % 2 == 0;
            const auto t0 = std::chrono::steady_clock::now();
            if (!(first ? ours(canvas) : peer(image))) state.SkipWithError("drawing failed");
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            (first ? g_ours : g_peer).push_back(s);
            total += s;
        }
        state.SetIterationTime(total);
        ++round;
    }
}

BENCHMARK(Rounds)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

int main(int argc, char** argv)
{
    // Must precede the QGuiApplication, which reads the variable when it is constructed; a value
    // set by the user is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::vector<double> ratios;
    for (size_t i = 0; i < std::min(g_ours.size(), g_peer.size()); ++i) ratios.push_back(g_ours[i] / g_peer[i]);
    std::printf("\n%d units into %d x %d, median of %zu rounds:\n", kUnits, kSide, kSide, g_ours.size());
    std::printf("  pw_plot_vas_entities (files read, labels too)  %8.1f ms\n", 1e3 * median(g_ours));
    std::printf("  QPainter, the polylines in memory             %8.1f ms\n", 1e3 * median(g_peer));
    // The two figures can differ: ours 10, 30, 20 against 10, 10, 20 gives 20 / 10 = 2 from the
    // medians, but ratios 1, 3, 1 with median 1.
    std::printf("ours / QPainter: %.3f of the medians, %.3f of the rounds (goal <= 1.5)\n",
                median(g_ours) / median(g_peer), median(ratios));
    return 0;
}
