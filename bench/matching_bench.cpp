// The correlation search of zel match ncc against OpenCV's template matching on the same regions,
// and the median filter of a height grid against scipy.ndimage's, each pair in one run.
//
// NCC: a 4096 x 4096 textured pair, window 32, search +-16, step 32 (125 x 125 points); OpenCV
// computes cv::matchTemplate(TM_CCOEFF_NORMED) and cv::minMaxLoc over each point's region. One
// thread each (cv::setNumThreads(1), threads 1), then eight each (OpenCV's own threads over its
// result; ours over grid rows). Median: 2000 x 2000 heights, 5 x 5, with python3's scipy timed
// inside its own process on the same grid.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "match_ncc.h"
#include "test_files.h"
#include "zelcommon/matching.h"

namespace {

using Clock = std::chrono::steady_clock;

// A template is 32 pixels square and its search region 32 + 2 * 16 = 64, so a score map holds 33 x
// 33 placements, one for each offset from -16 to 16 in both directions.
constexpr int kSide = 4096, kWindow = 32, kReach = 16, kStep = 32;

// The same two pictures in the form each side takes, so that no conversion falls inside a timed
// section.
struct Pair {
    cv::Mat left, right;
    zelmatch_cli::GrayImage l, r;
};

const Pair& pair()
{
    // Built once, on the first call. The benchmarks call this before they start their clocks, so
    // the construction is not measured.
    static const Pair p = [] {
        Pair q;
        cv::Mat noise(kSide, kSide, CV_32F);
        cv::RNG rng(7);
        rng.fill(noise, cv::RNG::UNIFORM, 0, 255);
        cv::Mat smooth;
        // The zero size makes OpenCV derive the kernel size from the sigma of 1.6. Blurring turns
        // independent pixel noise into texture that spans neighbouring pixels.
        cv::GaussianBlur(noise, smooth, cv::Size(0, 0), 1.6);
        // Leaves headroom for the jitter below: 10 to 240 with up to 3 either way stays within 7
        // to 243, so nothing is clipped at 0 or 255.
        cv::normalize(smooth, smooth, 10, 240, cv::NORM_MINMAX);
        smooth.convertTo(q.left, CV_8U);
        // The right picture: shifted by (5, -3) with noise of its own.
        const cv::Mat shift = (cv::Mat_<double>(2, 3) << 1, 0, 5, 0, 1, -3);
        // warpAffine reads the matrix as source to destination, so the left pixel (x, y) lands at
        // (x + 5, y - 3) on the right and the expected match is dx = 5, dy = -3.
        cv::warpAffine(q.left, q.right, shift, q.left.size(), cv::INTER_NEAREST, cv::BORDER_REPLICATE);
        cv::Mat jitter(kSide, kSide, CV_8S);
        // The upper bound is exclusive, which gives whole numbers from -3 to 3.
        rng.fill(jitter, cv::RNG::UNIFORM, -3, 4);
        // The operands differ in type, unsigned against signed bytes, so the output type has to be
        // named.
        cv::add(q.right, jitter, q.right, cv::noArray(), CV_8U);
        for (auto [m, g] : {std::pair{&q.left, &q.l}, {&q.right, &q.r}}) {
            g->width = m->cols, g->height = m->rows;
            // Copies one byte per pixel in a single run. That holds for these single-channel 8-bit
            // matrices, which own their continuous storage; a view into a larger matrix would have
            // gaps between its rows.
            g->pixels.assign(m->data, m->data + static_cast<size_t>(m->total()));
        }
        return q;
    }();
    return p;
}

zelmatch_cli::NccSettings settings(int threads)
{
    zelmatch_cli::NccSettings s;
    s.step = kStep, s.window = kWindow, s.search = kReach, s.threads = threads;
    return s;
}

// Returns one match per grid point, row by row. NccOurs compares by index, so this order and the
// count must stay in step with ncc_grid.
std::vector<zelmatch_cli::NccMatch> opencv_grid(const Pair& p)
{
    // The first centre is 32 / 2 + 16 = 32, the smallest at which the search region still starts
    // inside the picture: 32 - 16 - 16 = 0.
    const int count = zelmatch_cli::ncc_grid_count(kSide, settings(1)), first = kWindow / 2 + kReach;
    std::vector<zelmatch_cli::NccMatch> out(static_cast<size_t>(count) * count);
    cv::Mat score;
    for (int gr = 0; gr < count; ++gr)
        for (int gc = 0; gc < count; ++gc) {
            const int c = first + gc * kStep, r = first + gr * kStep;
            const cv::Mat templ = p.left(cv::Rect(c - kWindow / 2, r - kWindow / 2, kWindow, kWindow));
            const cv::Mat region = p.right(cv::Rect(c - kWindow / 2 - kReach, r - kWindow / 2 - kReach,
                                                    kWindow + 2 * kReach, kWindow + 2 * kReach));
            cv::matchTemplate(region, templ, score, cv::TM_CCOEFF_NORMED);
            double best;
            cv::Point at;
            cv::minMaxLoc(score, nullptr, &best, nullptr, &at);
            // The peak is a position in the score map, whose zero offset lies at (16, 16). A peak
            // at (21, 13) therefore becomes dx = 5, dy = -3.
            out[static_cast<size_t>(gr) * count + gc] = {c, r, at.x - kReach, at.y - kReach, best};
        }
    return out;
}

// Filled by the benchmarks and read by main once they have all run. Figures of a benchmark that
// was filtered out stay 0.
struct Figures {
    double ours[2] = {}, theirs[2] = {};  // seconds per run: one thread, eight threads
    int points = 0, agree = 0;
    double median_ours = 0, median_scipy = 0;
} figures;

void NccOurs(benchmark::State& state)
{
    const Pair& p = pair();
    const int threads = static_cast<int>(state.range(0));
    double total = 0;
    std::vector<zelmatch_cli::NccMatch> m;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        m = zelmatch_cli::ncc_grid(p.l, p.r, settings(threads));
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        total += s;
    }
    // The comparison serves as the index: 0 for one thread, 1 for more. The stored value is the
    // mean over the iterations, not the best or the median.
    figures.ours[threads > 1] = total / static_cast<double>(state.iterations());
    figures.points = static_cast<int>(m.size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * m.size()));
    // The check runs after the loop, so it costs no measured time, and uses the matches of the
    // last iteration. Only the displacements have to agree; the scores are not compared.
    if (threads == 1) {
        const auto theirs = opencv_grid(p);
        for (size_t i = 0; i < m.size(); ++i) figures.agree += m[i].dx == theirs[i].dx && m[i].dy == theirs[i].dy;
    }
}

void NccOpenCv(benchmark::State& state)
{
    const Pair& p = pair();
    const int threads = static_cast<int>(state.range(0));
    // This setting holds for the whole process, so it is put back at the end of the function.
    cv::setNumThreads(threads);
    double total = 0;
    size_t n = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (threads == 1) {
            n = opencv_grid(p).size();
        } else {
            // Grid rows shared out over OpenCV's own thread pool.
            const int count = zelmatch_cli::ncc_grid_count(kSide, settings(1)), first = kWindow / 2 + kReach;
            std::vector<zelmatch_cli::NccMatch> out(static_cast<size_t>(count) * count);
            // Each range of rows has its own score map, because matchTemplate overwrites it for
            // every point. The rows write to separate elements of out, so no lock is needed.
            cv::parallel_for_(cv::Range(0, count), [&](const cv::Range& rows) {
                cv::Mat score;
                for (int gr = rows.start; gr < rows.end; ++gr)
                    for (int gc = 0; gc < count; ++gc) {
                        const int c = first + gc * kStep, r = first + gr * kStep;
                        const cv::Mat templ = p.left(cv::Rect(c - kWindow / 2, r - kWindow / 2, kWindow, kWindow));
                        const cv::Mat region = p.right(cv::Rect(c - kWindow / 2 - kReach, r - kWindow / 2 - kReach,
                                                                kWindow + 2 * kReach, kWindow + 2 * kReach));
                        cv::matchTemplate(region, templ, score, cv::TM_CCOEFF_NORMED);
                        double best;
                        cv::Point at;
                        cv::minMaxLoc(score, nullptr, &best, nullptr, &at);
                        out[static_cast<size_t>(gr) * count + gc] = {c, r, at.x - kReach, at.y - kReach, best};
                    }
            });
            n = out.size();
        }
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        total += s;
    }
    figures.theirs[threads > 1] = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
    // A negative count restores OpenCV's default number of threads.
    cv::setNumThreads(-1);
}

constexpr int kGrid = 2000;

// The fixed seed gives both median benchmarks the same heights although each makes its own grid.
// The file holds the raw doubles row by row, without a header, so the reader must know the type
// and the shape.
std::string median_grid_file(std::vector<double>* values)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0, 1);
    values->resize(static_cast<size_t>(kGrid) * kGrid);
    for (int r = 0; r < kGrid; ++r)
        for (int k = 0; k < kGrid; ++k) (*values)[static_cast<size_t>(r) * kGrid + k] = 100 + 0.01 * r + 5 * u(rng);
    const std::string path = zel_test::temp_path("median_grid.f64");
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(values->data(), sizeof(double), values->size(), f);
    std::fclose(f);
    return path;
}

void MedianOurs(benchmark::State& state)
{
    std::vector<double> in;
    median_grid_file(&in);
    std::vector<double> out(in.size());
    // The filter takes arrays of row pointers; these point into the flat vectors, which must not
    // be resized while the pointers are in use.
    std::vector<double*> ri(kGrid), ro(kGrid);
    for (int r = 0; r < kGrid; ++r)
        ri[r] = in.data() + static_cast<size_t>(r) * kGrid, ro[r] = out.data() + static_cast<size_t>(r) * kGrid;
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        dtm_median_filter(kGrid, kGrid, ri.data(), ro.data(), 5, 5);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        total += s;
    }
    figures.median_ours = total / static_cast<double>(state.iterations());
}

void MedianScipy(benchmark::State& state)
{
    std::vector<double> in;
    // np.fromfile reads 64-bit floats by default, which matches the file, and the path arrives as
    // sys.argv[1]. The Python text sits inside double quotes for the shell, so it must not contain
    // any itself.
    const std::string path = median_grid_file(&in);
    // scipy timed in its own process, the grid loaded before the clock starts.
    const std::string command =
        "/usr/bin/python3 -c \"import sys, time, numpy as np; from scipy import ndimage; "
        "a = np.fromfile(sys.argv[1]).reshape(" +
        std::to_string(kGrid) + ", " + std::to_string(kGrid) +
        "); t = time.perf_counter(); "
        "ndimage.median_filter(a, size=5); print(time.perf_counter() - t)\" " +
        path;
    double total = 0;
    for (auto _ : state) {
        // The child prints the seconds of the filter call alone, and that number becomes the
        // iteration time. Starting the interpreter, importing scipy and loading the grid are thus
        // left out. Without a readable number the benchmark is marked as failed.
        FILE* p = ::popen(command.c_str(), "r");
        double s = 0;
        if (!p || std::fscanf(p, "%lf", &s) != 1) state.SkipWithError("python3 with scipy did not run");
        if (p) ::pclose(p);
        state.SetIterationTime(s);
        total += s;
    }
    figures.median_scipy = total / static_cast<double>(state.iterations());
}

// Manual time makes the framework report what SetIterationTime was given instead of its own clock,
// so both sides are measured over the same kind of section.
BENCHMARK(NccOurs)->Arg(1)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(NccOpenCv)->Arg(1)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MedianOurs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MedianScipy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // A mistyped option ends the program here, before the long runs start.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Microseconds per point for each second of a run: 125 x 125 = 15,625 points give 64, so a run
    // of 0.5 s is 32 us a point. The lower bound of 1 avoids a division by zero when NccOurs did
    // not run.
    const double us = 1e6 / std::max(figures.points, 1);
    std::printf("\nNCC grid, %d points (4096^2, window 32, search +-16, step 32):\n", figures.points);
    for (int t = 0; t < 2; ++t)
        std::printf("  %s: ours %.3f s (%.1f us a point), OpenCV %.3f s (%.1f us a point), ratio %.3f (target 0.5)\n",
                    t ? "8 threads" : "1 thread ", figures.ours[t], figures.ours[t] * us, figures.theirs[t],
                    figures.theirs[t] * us, figures.ours[t] / figures.theirs[t]);
    std::printf("  placements equal to OpenCV's: %d of %d\n", figures.agree, figures.points);
    std::printf("median 2000^2, 5 x 5: ours %.3f s, scipy %.3f s, ratio %.3f (target 0.5)\n", figures.median_ours,
                figures.median_scipy, figures.median_ours / figures.median_scipy);
    return 0;
}
