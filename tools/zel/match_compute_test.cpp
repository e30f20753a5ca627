// zel match's computations on the binary: the correlation search against OpenCV's template
// matching, the grid of the synthetic stereo model, outlines read by ezdxf and json, ground grids
// read by GDAL.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "orientation/synthetic_project.h"
#include "ppf_cli_testing.h"
#include "run_command.h"
#include "zelcommon/matching.h"

using zeltest::q;
using zeltest::zel;

namespace {

// Runs the zel program on small made inputs and holds its output against OpenCV, GDAL, Python
// readers or direct calls to the library. Helpers write seeded textures as PGM pictures and two
// chains of segments as a results file, all in a temporary folder belonging to the fixture. A
// typical test writes its inputs, runs the program, checks the exit status and then compares
// records or files. Some tests need outside programs: ImageMagick's convert, gdalinfo, and python3
// with ezdxf and the GDAL bindings.
class ZelMatchCompute : public testing::Test {
protected:
    std::string path(const std::string& name) const { return dir_.file(name); }
    zel_test::TempDir dir_{"zelmatchc"};
};

void write_pgm(const std::string& path, const cv::Mat& m)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    // A fatal assertion leaves just this helper; the calling test goes on and is marked as failed.
    ASSERT_NE(f, nullptr);
    // The comment line in the header makes the program's PGM parser pass over one, which the
    // one-line headers in RefusalsAreOneLine do not.
    std::fprintf(f, "P5\n# made by the test\n%d %d\n255\n", m.cols, m.rows);
    // Written row by row because the rows of a cv::Mat need not lie directly behind one another.
    for (int r = 0; r < m.rows; ++r) std::fwrite(m.ptr<uint8_t>(r), 1, static_cast<size_t>(m.cols), f);
    std::fclose(f);
}

// Smoothed noise with a gentle gradient: texture a correlation can lock on to.
cv::Mat texture(int w, int h, unsigned seed)
{
    cv::Mat noise(h, w, CV_32F);
    // The fixed seed gives the same picture on each run, so the counts and thresholds below are
    // repeatable.
    cv::RNG rng(seed);
    rng.fill(noise, cv::RNG::UNIFORM, 0, 255);
    cv::Mat smooth;
    // An empty kernel size lets OpenCV derive it from the sigma of 1.6.
    cv::GaussianBlur(noise, smooth, cv::Size(0, 0), 1.6);
    cv::Mat out;
    // The range 10 to 240 leaves room for the noise of 3 either way that shifted adds: the
    // extremes become 7 and 243, so no pixel is cut off at 0 or 255.
    cv::normalize(smooth, smooth, 10, 240, cv::NORM_MINMAX);
    smooth.convertTo(out, CV_8U);
    return out;
}

// The right picture: the left one seen shifted by (dx, dy), with a little noise of its own.
cv::Mat shifted(const cv::Mat& left, int dx, int dy, unsigned seed)
{
    cv::Mat right(left.size(), CV_8U);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-3, 3);
    for (int r = 0; r < left.rows; ++r)
        for (int c = 0; c < left.cols; ++c) {
            // Reading from c - dx moves the content by +dx: with dx = 7, column 100 of the left
            // picture appears at column 107 of the right one. Near the border the clamp repeats
            // edge pixels, so windows there may not show the true shift.
            const int sr = std::clamp(r - dy, 0, left.rows - 1), sc = std::clamp(c - dx, 0, left.cols - 1);
            right.at<uint8_t>(r, c) = static_cast<uint8_t>(std::clamp(left.at<uint8_t>(sr, sc) + noise(rng), 0, 255));
        }
    return right;
}

struct NccLine {
    int c, r, c2, r2;
    double v;
};

// Reading stops at the first record that does not parse, so a malformed line shows up as too few
// records.
std::vector<NccLine> ncc_lines(const std::string& out)
{
    std::vector<NccLine> lines;
    std::istringstream in(out);
    for (NccLine l; in >> l.c >> l.r >> l.c2 >> l.r2 >> l.v;) lines.push_back(l);
    return lines;
}

TEST_F(ZelMatchCompute, NccPicksOpenCvsPlacementAndTheTrueDisparity)
{
    // These repeat the program's default window, search and step, since the command below sets
    // nothing but the threads; a changed default has to be changed here too.
    const int n = 32, reach = 16, step = 32;
    const cv::Mat left = texture(420, 360, 5);
    // The two shifts have opposite signs on both axes and lie within the reach of 16, so a swapped
    // axis or sign would be noticed.
    for (const auto& [dx, dy] : {std::pair{7, -3}, {-12, 5}}) {
        const cv::Mat right = shifted(left, dx, dy, 9);
        write_pgm(path("l.pgm"), left);
        write_pgm(path("r.pgm"), right);
        const auto run = zel("match ncc " + q(path("l.pgm")) + " " + q(path("r.pgm")) + " --threads 3");
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<NccLine> lines = ncc_lines(run.out);
        // First centre 32; the last whose farthest placement ends inside: c + 16 + 16 <= width.
        const int cols = (420 - 32 - 32) / step + 1, rows = (360 - 32 - 32) / step + 1;
        // For 420 by 360 pixels cols is 356 / 32 + 1 = 12 and rows is 296 / 32 + 1 = 10, so 120
        // records are expected.
        ASSERT_EQ(static_cast<int>(lines.size()), cols * rows);
        int truth = 0, decided = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            const NccLine& l = lines[i];
            // Records run along a row first: i = 13 is column 1 of row 1, with its centre at (64,
            // 64).
            EXPECT_EQ(l.c, 32 + static_cast<int>(i % cols) * step);
            EXPECT_EQ(l.r, 32 + static_cast<int>(i / cols) * step);
            const cv::Mat templ = left(cv::Rect(l.c - n / 2, l.r - n / 2, n, n));
            const cv::Mat region =
                right(cv::Rect(l.c - n / 2 - reach, l.r - n / 2 - reach, n + 2 * reach, n + 2 * reach));
            // A 32-pixel template in a 64-pixel region gives 33 by 33 scores, so subtracting reach
            // from the best position yields a shift from -16 to 16.
            cv::Mat score;
            cv::matchTemplate(region, templ, score, cv::TM_CCOEFF_NORMED);
            double best;
            cv::Point at;
            cv::minMaxLoc(score, nullptr, &best, nullptr, &at);
            // Starts below the lowest possible coefficient of -1, so any other placement replaces
            // it.
            float second = -2;
            for (int y = 0; y < score.rows; ++y)
                for (int x = 0; x < score.cols; ++x)
                    if (cv::Point(x, y) != at) second = std::max(second, score.at<float>(y, x));
            EXPECT_NEAR(l.v, best, 2e-4) << l.c << " " << l.r;
            // Where the two best scores are closer than the tolerance, rounding may decide between
            // them, so the placement is compared only when the winner is clear.
            if (best - second > 2e-4) {
                ++decided;
                EXPECT_EQ(l.c2 - l.c, at.x - reach) << l.c << " " << l.r;
                EXPECT_EQ(l.r2 - l.r, at.y - reach) << l.c << " " << l.r;
            }
            truth += l.c2 - l.c == dx && l.r2 - l.r == dy;
        }
        // Of 120 records at least 119 must show the true shift, and by the next check at least 108
        // must have had a clear winner, so the comparison above cannot be skipped for most of
        // them.
        EXPECT_GE(truth * 100, 99 * static_cast<int>(lines.size())) << dx << " " << dy;
        EXPECT_GE(decided * 10, 9 * static_cast<int>(lines.size()));
    }
}

TEST_F(ZelMatchCompute, NccCoefficientsAreTheLibrarysAndTheSearchOrderIsRowMajor)
{
    // A flat right picture: every placement scores 0, the first (dy = dx = -R) is reported.
    const cv::Mat left = texture(80, 70, 2), flat(70, 80, CV_8U, cv::Scalar(90));
    write_pgm(path("l.pgm"), left);
    write_pgm(path("f.pgm"), flat);
    // Window 9 and search 4 put the first centre at 4 + 4 = 8. With step 20 the last one across is
    // 68, whose farthest pixel is 76 in a width of 80.
    auto run = zel("match ncc " + q(path("l.pgm")) + " " + q(path("f.pgm")) + " --window 9 --search 4 --step 20");
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<NccLine> lines = ncc_lines(run.out);
    ASSERT_EQ(lines.size(), 4u * 3u);  // centres 8, 28, 48, 68 across and 8, 28, 48 down
    for (const NccLine& l : lines) {
        // With all scores equal, a shift of -4 on both axes is reported only if a later placement
        // has to be strictly better to replace an earlier one.
        EXPECT_EQ(l.c2, l.c - 4);
        EXPECT_EQ(l.r2, l.r - 4);
        EXPECT_EQ(l.v, 0.0);
    }
    // Against itself with an odd window: 1 at no shift, equal to pm_corr_const0's to 1e-9.
    run =
        zel("match ncc " + q(path("l.pgm")) + " " + q(path("l.pgm")) + " --window 7 --search 3 --step 11 --threads 1");
    ASSERT_EQ(run.status, 0) << run.err;
    lines = ncc_lines(run.out);
    ASSERT_FALSE(lines.empty());
    for (const NccLine& l : lines) {
        EXPECT_EQ(l.c2, l.c);
        EXPECT_EQ(l.r2, l.r);
        // The program prints six decimals, so anything that rounds to 1.000000 reads back as
        // exactly 1.
        EXPECT_EQ(l.v, 1.0);
    }
    // A shifted picture: the reported coefficient is pm_corr_const0's of the chosen placement.
    const cv::Mat right = shifted(left, 2, 1, 4);
    write_pgm(path("r.pgm"), right);
    run = zel("match ncc " + q(path("l.pgm")) + " " + q(path("r.pgm")) + " --window 7 --search 3 --step 11");
    ASSERT_EQ(run.status, 0) << run.err;
    lines = ncc_lines(run.out);
    // The library takes rows of non-const bytes, so it is given a writable copy of the const
    // picture. srows points into rt, which must outlive the calls.
    cv::Mat rt = right.clone();
    std::vector<unsigned char*> srows(rt.rows);
    for (int r = 0; r < rt.rows; ++r) srows[r] = rt.ptr<uint8_t>(r);
    for (const NccLine& l : lines) {
        std::vector<uint8_t> t(49);
        std::vector<unsigned char*> trows(7);
        for (int j = 0; j < 7; ++j) {  // transposed: column j of the window is row j of t
            trows[j] = t.data() + 7 * j;
            // For j = 2 and i = 0, t[14] takes the pixel in the window's top row, third column.
            // The 3 is half of the 7-pixel window, which leads from the centre to the first row
            // and column.
            for (int i = 0; i < 7; ++i) t[7 * j + i] = left.at<uint8_t>(l.r - 3 + i, l.c - 3 + j);
        }
        double mt, st;
        pm_corr_image_stat(trows.data(), 7, 7, &mt, &st);
        // The placement is passed as the corner of the window, so 3 is taken off the printed
        // centre; mt and st are the statistics of the same transposed window.
        const double expect =
            pm_corr_const0(srows.data(), trows.data(), 7, 7, rt.cols, rt.rows, l.c2 - 3, l.r2 - 3, mt, st);
        EXPECT_NEAR(l.v, expect, 5e-7) << l.c << " " << l.r;  // printed with six decimals
    }
}

// 8-bit grey TIFF pictures (made by ImageMagick) match as their PGM originals do.
TEST_F(ZelMatchCompute, TiffPicturesMatchAsTheirPgmOriginals)
{
    const cv::Mat left = texture(150, 120, 6), right = shifted(left, 3, -2, 7);
    write_pgm(path("l.pgm"), left);
    write_pgm(path("r.pgm"), right);
    // LZW loses nothing, so the TIFF holds the same pixels and the two outputs can be compared as
    // text.
    for (const char* name : {"l", "r"})
        run_command("/usr/bin/convert " + q(path(std::string(name) + ".pgm")) + " -depth 8 -compress LZW " +
                    q(path(std::string(name) + ".tif")));
    const auto pgm = zel("match ncc " + q(path("l.pgm")) + " " + q(path("r.pgm")) + " --step 20");
    const auto tif = zel("match ncc " + q(path("l.tif")) + " " + q(path("r.tif")) + " --step 20");
    ASSERT_EQ(tif.status, 0) << tif.err;
    EXPECT_EQ(tif.out, pgm.out);
    // Guards against two empty outputs passing as equal. At step 20 a 150 by 120 picture has 5 by
    // 3 centres, so 15 lines are expected.
    EXPECT_GT(std::count(tif.out.begin(), tif.out.end(), '\n'), 10);
    // A colour TIFF is refused in one line.
    run_command("/usr/bin/convert -size 64x64 xc:red " + q(path("c.tif")));
    const auto colour = zel("match corr " + q(path("c.tif")) + " " + q(path("c.tif")));
    EXPECT_EQ(colour.status, 1);
    EXPECT_NE(colour.err.find("not 8-bit grey"), std::string::npos) << colour.err;
}

TEST_F(ZelMatchCompute, CorrOfTwoPictures)
{
    const cv::Mat a = texture(40, 30, 8);
    // Inverting the picture negates each deviation from the mean, so the coefficient with the
    // means removed is -1, while the nonorm measure stays positive.
    cv::Mat neg = 255 - a;
    write_pgm(path("a.pgm"), a);
    write_pgm(path("n.pgm"), neg);
    auto run = zel("match corr " + q(path("a.pgm")) + " " + q(path("a.pgm")));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "1\n");
    run = zel("match corr " + q(path("a.pgm")) + " " + q(path("n.pgm")));
    EXPECT_EQ(run.out, "-1\n");
    run = zel("match corr " + q(path("a.pgm")) + " " + q(path("n.pgm")) + " --measure nonorm");
    ASSERT_EQ(run.status, 0) << run.err;
    // Works out the measure without removal of the means directly, as the sum of products over the
    // root of the two sums of squares.
    double ab = 0, aa = 0, bb = 0;
    for (int r = 0; r < a.rows; ++r)
        for (int c = 0; c < a.cols; ++c) {
            const double x = a.at<uint8_t>(r, c), y = neg.at<uint8_t>(r, c);
            ab += x * y, aa += x * x, bb += y * y;
        }
    EXPECT_NEAR(std::stod(run.out), ab / std::sqrt(aa * bb), 1e-12);
}

TEST_F(ZelMatchCompute, RefusalsAreOneLine)
{
    const cv::Mat a = texture(40, 30, 8), b = texture(41, 30, 8);
    write_pgm(path("a.pgm"), a);
    write_pgm(path("b.pgm"), b);
    // Holds 100 of the 1200 bytes that a 40 by 30 picture needs.
    const std::string short_pgm = dir_.write("s.pgm", "P5 40 30 255\n" + std::string(100, 'x'));
    // Its 24 bytes are complete for 4 by 3 pixels of two bytes, so the depth is the one thing left
    // to refuse.
    const std::string wide_pgm = dir_.write("w.pgm", "P5 4 3 65535\n" + std::string(24, 'x'));
    // Status 1 goes with faults in files and status 2 with faults in the command line. Several of
    // the latter name inputs that do not exist, such as r or a, which shows that the arguments are
    // judged before a file is opened.
    const struct {
        std::string args;
        int status;
        const char* says;
    } cases[] = {
        {"match ncc " + q(path("a.pgm")) + " " + q(path("b.pgm")), 1, "differ in size"},
        {"match ncc " + q(path("a.pgm")) + " " + q(short_pgm), 1, "short of its pixels"},
        {"match ncc " + q(path("a.pgm")) + " " + q(wide_pgm), 1, "16-bit"},
        {"match ncc " + q(path("a.pgm")) + " " + q(path("missing.pgm")), 1, "cannot open"},
        {"match ncc " + q(path("a.pgm")) + " " + q(path("a.pgm")) + " --window 0", 2, "--window"},
        {"match corr " + q(path("a.pgm")) + " " + q(path("a.pgm")) + " --measure odd", 2, "--measure"},
        {"match grid " + q(path("x")) + " m1 --lower 1 2 3", 2, "--lower needs 4 numbers"},
        {"match ground r --grid 0 0 1 1 2", 2, "--grid needs 6 numbers"},
        {"match ground r --grid 0 0 -1 1 2 2 o.asc", 2, "positive DX"},
        {"match median a b --window 3", 2, "WxH"},
        {"match outlines r", 2, "--geojson"},
        {"match meta " + q(path("missing.txt")), 1, "missing.txt"},
    };
    for (const auto& c : cases) {
        const auto run = zel(c.args);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args << "\n" << run.err;
        // One newline in all means one complete line, and nothing may reach standard output on a
        // refusal.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// The grid of the orientation's synthetic stereo model: the printed record is the library's.
TEST_F(ZelMatchCompute, GridOfTheSyntheticModel)
{
    orient_test::PairSetup shape;
    shape.origin = Eigen::Vector3d(523417.25, 4182260.5, 310.0);
    shape.points = 20;
    orient_test::SyntheticProject project;
    ASSERT_TRUE(orient_test::make_project(dir_, shape, false, &project));
    // The expected numbers come from the library called directly on the same project, so the test
    // shows that the command passes its arguments on unchanged.
    C_mdl_info model;
    ASSERT_EQ(model.initialize_models(project.job.c_str(), "m1", "left", "right"), 1);
    Cp_dbl3 g0(523117.25, 4182060.5, 305.0), g1(523307.25, 4182670.5, 330.0);
    Cp_dbl2 lower[2], upper[2];
    // Each ground point becomes a point in the left and one in the right picture, in the order
    // that --lower and --upper take their four numbers.
    pp_ground_xyz_to_rctd_xy(&model, &g0, &lower[0], &lower[1]);
    pp_ground_xyz_to_rctd_xy(&model, &g1, &upper[0], &upper[1]);
    _zel_pmatch_params_ p;
    set_default_ppp(&p);
    // Lattice 15 and 3 steps must match the options of the command below.
    p.lattice_size = 15;
    p.nstep = 3;
    ASSERT_EQ(zel_pmatch_points(1, lower, upper, &p, &model), 1);
    model.func_release();
    // Seventeen digits let the program parse the very same doubles; a rounded corner could change
    // the average height, which is compared exactly.
    auto num = [](double v) {
        char b[40];
        std::snprintf(b, sizeof b, "%.17g", v);
        return std::string(b);
    };
    const std::string corners = " --lower " + num(lower[0].x) + " " + num(lower[0].y) + " " + num(lower[1].x) + " " +
                                num(lower[1].y) + " --upper " + num(upper[0].x) + " " + num(upper[0].y) + " " +
                                num(upper[1].x) + " " + num(upper[1].y);
    // The job is given as its folder here, which goes through the search for the one job file; the
    // run with lattice 0 below gives the file itself.
    const auto run =
        zel("match grid " + q(dir_.path()) + " m1" + corners + " --lattice 15 --nstep 3 --write " + q(path("g.pmp")));
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream in(run.out);
    int ncols, nrows, npoints, oc, orr;
    double height;
    ASSERT_TRUE(in >> ncols >> nrows >> npoints >> oc >> orr >> height) << run.out;
    EXPECT_EQ(ncols, p.ncols);
    EXPECT_EQ(nrows, p.nrows);
    EXPECT_EQ(npoints, p.npoints);
    EXPECT_EQ(oc, p.orig_ncols);
    EXPECT_EQ(orr, p.orig_nrows);
    EXPECT_EQ(height, p.average_height);
    // Reading the written file back shows that --write stored the computed grid, and model_name
    // shows that the names were copied into it.
    _zel_pmatch_params_ back;
    set_default_ppp(&back);
    ASSERT_EQ(pp_read_zel_pmatch_params(path("g.pmp").c_str(), &back), 1);
    EXPECT_EQ(back.npoints, p.npoints);
    EXPECT_EQ(back.ground_rect[2].x, p.ground_rect[2].x);
    EXPECT_STREQ(back.model_name, "m1");
    // A lattice of 0 makes no grid.
    const auto none = zel("match grid " + q(project.job + ".job") + " m1" + corners + " --lattice 0");
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("no matching grid"), std::string::npos) << none.err;
}

// Polyline results of two chains written by the library, then read by zel.
std::string write_results(const std::string& path)
{
    _int_match_common_interval_ line[5];
    // Each row is one segment, its two ends as x y z. The first three belong to one chain and the
    // last two to the other.
    const double seg[5][6] = {
        {0, 0, 10, 8, 0, 11}, {1, 2, 11, 9, 2, 12}, {2, 4, 12, 9, 4, 13}, {20, 0, 5, 30, 0, 6}, {21, 3, 5, 29, 3, 7}};
    for (int k = 0; k < 5; ++k) {
        ClearCommonInterval(&line[k]);
        line[k].first = k;
        line[k].points[2] = Cp_dbl3(seg[k][0], seg[k][1], seg[k][2]);
        line[k].points[3] = Cp_dbl3(seg[k][3], seg[k][4], seg[k][5]);
    }
    int32_t counts[1] = {5};
    _int_match_common_interval_* lines[1] = {line};
    int32_t l0[3] = {0, 0, 0}, p0[3] = {0, 1, 2}, l1[2] = {0, 0}, p1[2] = {3, 4};
    _auto_poly_pair_ pairs[2] = {{3, l0, p0}, {2, l1, p1}};
    _auto_poly_results_ r;
    // r points at arrays on this stack, so it is not handed to the library's release function.
    r.count = 1, r.counts = counts, r.lines = lines, r.npairs = 2, r.pairs = pairs;
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_EQ(WriteAutopolyResults(path.c_str(), &r), 1);
    return path;
}

TEST_F(ZelMatchCompute, OutlinesAsGeoJsonAndDxf)
{
    const std::string results = write_results(path("r.apr"));
    auto run = zel("match outlines " + q(results) + " --geojson " + q(path("o.geojson")));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "2\n");
    const std::string rings = run_command(
        "/usr/bin/python3 -c \"import json,sys; d=json.load(open(sys.argv[1])); "
        "[print(len(r), ' '.join('%g,%g,%g' % tuple(p) for p in r)) for f in d['features'] "
        "for r in f['geometry']['coordinates']]\" " +
        q(path("o.geojson")));
    // A ring goes along the first ends of the segments and comes back along the second ends in
    // reverse: three segments give 3 + 3 points and the repeated first one, 7 in all; two give 5.
    EXPECT_EQ(rings,
              "7 0,0,10 1,2,11 2,4,12 9,4,13 9,2,12 8,0,11 0,0,10\n"
              "5 20,0,5 21,3,5 29,3,7 30,0,6 20,0,5\n");
    run = zel("match outlines " + q(results) + " --dxf " + q(path("o.dxf")));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string dxf = run_command(
        "/usr/bin/python3 -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); "
        "[print(e.is_closed, ' '.join('%g,%g,%g' % tuple(v) for v in e.points())) for e in d.modelspace()]\" " +
        q(path("o.dxf")));
    // The same chains with 6 and 4 vertices: the first is not repeated, and ezdxf reports the
    // closing from the flag.
    EXPECT_EQ(dxf,
              "True 0,0,10 1,2,11 2,4,12 9,4,13 9,2,12 8,0,11\n"
              "True 20,0,5 21,3,5 29,3,7 30,0,6\n");
}

TEST_F(ZelMatchCompute, GroundGridAndMedianReadByGdal)
{
    const std::string results = write_results(path("r.apr"));
    auto run = zel("match ground " + q(results) + " --grid -0.5 5 1 1 33 7 " + q(path("g.asc")));
    ASSERT_EQ(run.status, 0) << run.err;
    // The library's progress goes to standard error; the record is the count of defined nodes.
    EXPECT_NE(run.err.find("OUT OF 231 ground grids"), std::string::npos) << run.err;
    const int defined = std::stoi(run.out);
    EXPECT_GT(defined, 30);
    const std::string info = run_command("gdalinfo -stats " + q(path("g.asc")) + " 2>&1");
    EXPECT_NE(info.find("Size is 33, 7"), std::string::npos) << info;
    // GDAL gives the outer corner of the first cell while the option gives its node, so half a
    // cell is added on each side: -0.5 - 0.5 = -1 and 5 + 0.5 = 5.5. The rows therefore run down
    // from Y0.
    EXPECT_NE(info.find("Origin = (-1.000000000000000,5.500000000000000)"), std::string::npos) << info;
    EXPECT_NE(info.find("NoData Value=-99999999"), std::string::npos) << info;
    // GDAL finds the same nodes defined, and the heights of the segments' range.
    const std::string count = run_command(
        "/usr/bin/python3 -c \"from osgeo import gdal; import sys; "
        "a=gdal.Open(sys.argv[1]).ReadAsArray(); print((a>-99999989).sum(), "
        "a[a>-99999989].min(), a[a>-99999989].max())\" " +
        q(path("g.asc")));
    std::istringstream in(count);
    int gdal_defined;
    double lo, hi;
    ASSERT_TRUE(in >> gdal_defined >> lo >> hi) << count;
    EXPECT_EQ(gdal_defined, defined);
    // 5 and 13 are the lowest and highest z among the segment ends, so the filled heights must lie
    // between them.
    EXPECT_GE(lo, 5.0);
    EXPECT_LE(hi, 13.0);

    // The median of the grid, by zel match median and by ground --median, agree.
    run = zel("match median " + q(path("g.asc")) + " " + q(path("m.asc")) + " --window 3x3");
    ASSERT_EQ(run.status, 0) << run.err;
    run = zel("match ground " + q(results) + " --grid -0.5 5 1 1 33 7 " + q(path("gm.asc")) + " --median 3x3");
    ASSERT_EQ(run.status, 0) << run.err;
    // One path filters the grid read back from g.asc, the other the grid still in memory. Equal
    // bytes also show that the text form loses nothing that matters to the filter.
    EXPECT_EQ(zel_test::slurp(path("m.asc")), zel_test::slurp(path("gm.asc")));
    EXPECT_NE(run_command("gdalinfo " + q(path("m.asc")) + " 2>&1").find("Size is 33, 7"), std::string::npos);
}

TEST_F(ZelMatchCompute, MetaPolylines)
{
    const std::string file = dir_.write("m.txt",
                                        "# polylines\n4001\n4003,1\n4006,1,2\n4007,5\n4006,3,4\n4002\n"
                                        "9,9\n4001\n4004,3\n4006,1,2,3\n4002\n37151626\n4001\n4006,7,7\n4002\n");
    auto run = zel("match meta " + q(file));
    ASSERT_EQ(run.status, 0) << run.err;
    // The first polyline has no 4004 line and prints dimension 2, the second prints 3. In the
    // first, 4007,5 stands between the points, so the earlier one has z = 0 and the later one z =
    // 5.
    EXPECT_EQ(run.out, "1 2 2\n1 2 0\n3 4 5\n0 3 1\n1 2 3\n");
    // The dimension is set to 3 but the point has two coordinates, so the load fails and the
    // status is 1.
    const std::string bad = dir_.write("b.txt", "4001\n4004,3\n4006,1,2\n4002\n");
    run = zel("match meta " + q(bad));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("short of its fields"), std::string::npos) << run.err;
}

}  // namespace
