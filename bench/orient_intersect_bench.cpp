// Space intersection of 1,000,000 photo-coordinate pairs into ground points: the coordinate chain
// of a loaded model (zel_mcoord_abs, then model -> ground) against OpenCV's cv::triangulatePoints
// with the projection matrices of the same exterior orientation, in one run. The model is a
// synthetic project written to a temporary folder and loaded through initialize_models; the pairs
// are the exact projections of ground points over terrain of 10 % relief at map-grid magnitudes.
// Both results' errors against the true ground points are printed beside the times.
#include <benchmark/benchmark.h>

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "orientation/synthetic_project.h"
#include "test_files.h"
#include "zelcommon/orientation.h"

namespace {

// Takes the same photo-coordinate pairs to ground coordinates by two routes and measures both
// against the points the pairs were projected from. data() builds one shared scene, first called
// from main and so before any timing; the benchmarks read their inputs from it and leave their
// results and mean seconds in it. Both time the same span by hand, from photo coordinates to
// finished ground points. main then turns the stored results into errors and a time ratio, for
// which both benchmarks must have run.
constexpr size_t kPairs = 1000000;

struct Data {
    orient_test::SyntheticProject project;
    // Our route uses the loaded model directly, and the OpenCV matrices are built from its
    // absolute part, so both work from one orientation.
    C_mdl_info model;
    // Index i means the same pair here, in the coordinate arrays, in the columns of cv_left and
    // cv_right, and in both result vectors.
    std::vector<Eigen::Vector3d> truth;
    std::vector<double> xl, yl, xr, yr;  // photo coordinates
    cv::Mat p_left, p_right;             // 3 x 4 projection matrices
    cv::Mat cv_left, cv_right;           // 2 x N image points in OpenCV's frame
    std::vector<Eigen::Vector3d> ours, theirs;
    // Mean seconds per pass. Zero means the benchmark has not run, which main tests before it
    // prints.
    double ours_seconds = 0, theirs_seconds = 0;
};

// P = K F M^T [I | -C]: OpenCV's cameras look along +z with y down (F = diag(1, -1, -1)), K = diag(f, f, 1).
cv::Mat projection(double** rotation, const double* station, double focal)
{
    Eigen::Matrix3d m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m(i, j) = rotation[i][j];
    // K and F folded into one diagonal: (f, f, 1) times (1, -1, -1) is (f, -f, -1). There is no
    // principal point offset, so image coordinates are measured from the principal point.
    const Eigen::Matrix3d kf = Eigen::Vector3d(focal, -focal, -1).asDiagonal();
    const Eigen::Matrix3d a = kf * m.transpose();
    // With t = -A C the station C maps to A C - A C = 0, as a projection centre must.
    const Eigen::Vector3d t = -a * Eigen::Vector3d(station[0], station[1], station[2]);
    cv::Mat p(3, 4, CV_64F);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) p.at<double>(i, j) = a(i, j);
        p.at<double>(i, 3) = t(i);
    }
    return p;
}

Data& data()
{
    static Data d = [] {
        Data d;
        // Static so that the directory outlasts this lambda. It is complete before the outer d, so
        // at exit it is destroyed after it.
        static const zel_test::TempDir dir("zel_orient_bench");
        orient_test::PairSetup shape;
        shape.origin = Eigen::Vector3d(523417.25, 4182260.5, 310.0);
        // The focal lengths differ, so each projection matrix below has to get the value of its
        // own side.
        shape.focal_left = 0.15271;
        shape.focal_right = 0.21034;
        if (!orient_test::make_project(dir, shape, false, &d.project)) std::abort();
        const std::string job = d.project.job + ".job";
        if (d.model.initialize_models(job.c_str(), "m1", "left", "right") != 1) std::abort();
        const orient_test::SyntheticPair& s = d.project.pair;
        std::mt19937_64 rng(20261221);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        const Eigen::Vector3d mid = (s.left.centre + s.right.centre) / 2;
        const Eigen::Vector3d along = (s.right.centre - s.left.centre).normalized();
        // The base direction turned a quarter circle in plan: (1, 0, 0) gives (0, 1, 0). If the
        // base is inclined this is slightly shorter than 1, as along was normalised in three
        // dimensions.
        const Eigen::Vector3d across(-along.y(), along.x(), 0);
        d.cv_left.create(2, kPairs, CV_64F);
        d.cv_right.create(2, kPairs, CV_64F);
        for (size_t i = 0; i < kPairs; ++i) {
            const double a = 400 * u(rng), b = 700 * u(rng);
            Eigen::Vector3d g = mid + a * along + b * across;
            // Replaces the height that came with mid and along by a terrain height, which stays
            // within 75 * 1.3 = 97.5 of the origin's.
            g.z() = shape.origin.z() + 75 * (std::sin(a / 300) * std::cos(b / 250) + 0.3 * u(rng));
            const Eigen::Vector2d l = orient_test::project(s.left, g), r = orient_test::project(s.right, g);
            d.truth.push_back(g);
            d.xl.push_back(l.x()), d.yl.push_back(l.y()), d.xr.push_back(r.x()), d.yr.push_back(r.y());
            d.cv_left.at<double>(0, static_cast<int>(i)) = l.x();
            // OpenCV's image y points down, so a photo y of 0.02 is stored as -0.02. This sign and
            // the -focal in projection() belong together; changing one alone would mirror the
            // image.
            d.cv_left.at<double>(1, static_cast<int>(i)) = -l.y();
            d.cv_right.at<double>(0, static_cast<int>(i)) = r.x();
            d.cv_right.at<double>(1, static_cast<int>(i)) = -r.y();
        }
        d.p_left = projection(d.model.absolute.rotation_left, d.model.absolute.station_left, shape.focal_left);
        d.p_right = projection(d.model.absolute.rotation_right, d.model.absolute.station_right, shape.focal_right);
        // Sized in advance so that the timed loops assign results without growing a vector.
        d.ours.resize(kPairs);
        d.theirs.resize(kPairs);
        return d;
    }();
    return d;
}

void Ours(benchmark::State& state)
{
    Data& d = data();
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (size_t i = 0; i < kPairs; ++i) {
            double m[3], y_parallax;
            zel_mcoord_abs(d.xl[i], d.yl[i], d.xr[i], d.yr[i], m, &y_parallax, &d.model);
            Cp_dbl3 mp(m[0], m[1], m[2]);
            // The first call yields model coordinates; this second step carries them to the ground
            // and is timed with it.
            const Cp_dbl3 g = pp_model_to_ground_xyz(&mp, &d.model.absolute);
            d.ours[i] = {g.x, g.y, g.z};
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // UseManualTime makes this the reported time. The sum is kept as well, because main needs
        // the mean after the run.
        state.SetIterationTime(s);
        total += s;
    }
    d.ours_seconds = total / state.iterations();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPairs));
}

void OpenCv(benchmark::State& state)
{
    Data& d = data();
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // Created inside the timed span, so the allocation of the 4 x N result counts.
        cv::Mat h;
        cv::triangulatePoints(d.p_left, d.p_right, d.cv_left, d.cv_right, h);
        for (size_t i = 0; i < kPairs; ++i) {
            const int c = static_cast<int>(i);
            // The result is homogeneous, so (4, 6, 2, 2) stands for the point (2, 3, 1). The
            // division is timed because our route also ends in plain ground coordinates.
            const double w = h.at<double>(3, c);
            d.theirs[i] = {h.at<double>(0, c) / w, h.at<double>(1, c) / w, h.at<double>(2, c) / w};
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        total += s;
    }
    d.theirs_seconds = total / state.iterations();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPairs));
}

BENCHMARK(Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
// One pass here against five for ours. Each total is divided by its own count, so the means stay
// comparable.
BENCHMARK(OpenCv)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void errors(const std::vector<Eigen::Vector3d>& got, const std::vector<Eigen::Vector3d>& truth, double* rms,
            double* worst)
{
    double sum = 0;
    *worst = 0;
    // Errors are 3-D distances: 3 and 4 give an rms of sqrt(25 / 2) = 3.54 and a largest of 4. A
    // NaN result would show in the rms but not in the largest, since fmax passes over NaN. got
    // must not be empty.
    for (size_t i = 0; i < got.size(); ++i) {
        const double e = (got[i] - truth[i]).norm();
        sum += e * e;
        *worst = std::fmax(*worst, e);
    }
    *rms = std::sqrt(sum / got.size());
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Data& d = data();
    // Our loop runs on one thread, so OpenCV is held to one too and the ratio compares work rather
    // than cores.
    cv::setNumThreads(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A filter may have left one benchmark out; its results would then be unset and the ratio
    // meaningless.
    if (d.ours_seconds <= 0 || d.theirs_seconds <= 0) return 0;
    double rms_ours, worst_ours, rms_theirs, worst_theirs;
    errors(d.ours, d.truth, &rms_ours, &worst_ours);
    errors(d.theirs, d.truth, &rms_theirs, &worst_theirs);
    std::printf("\n%zu pairs intersected to ground (one thread):\n", kPairs);
    std::printf("  ours (zel_mcoord_abs + model -> ground)  %9.3f s   error rms %.3g m, largest %.3g m\n",
                d.ours_seconds, rms_ours, worst_ours);
    std::printf("  cv::triangulatePoints                    %9.3f s   error rms %.3g m, largest %.3g m\n",
                d.theirs_seconds, rms_theirs, worst_theirs);
    std::printf("  ratio ours / OpenCV: %.4f (target 0.05 or less)\n", d.ours_seconds / d.theirs_seconds);
    d.model.func_release();
    return 0;
}
