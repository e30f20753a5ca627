// zel orient, run as a program on synthetic stereo pairs: the binary comes from ZEL_BIN.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orientation/synthetic_pair.h"
#include "orientation/synthetic_project.h"
#include "run_program.h"
#include "test_files.h"

namespace {

using orient_test::PairSetup;
using orient_test::SyntheticPair;

// Starts the program with the subcommand orient in front of args and hands input to its standard
// input. The quotes keep a binary path with spaces in one word; callers quote the paths inside
// args themselves.
zel_test::ProgramRun orient(const std::string& args, const std::string& input = "")
{
    const char* bin = std::getenv("ZEL_BIN");
    // EXPECT rather than ASSERT, since ASSERT returns without a value and won't compile in a
    // function that returns a ProgramRun. With ZEL_BIN unset the test is marked failed and goes on
    // with plain zel.
    EXPECT_NE(bin, nullptr) << "ZEL_BIN is not set";
    return zel_test::run_program("'" + std::string(bin ? bin : "zel") + "' orient " + args, input);
}

// Seventeen significant digits bring a double back unchanged when it is read again, so the text
// handed to the program carries the same values as the synthetic pair. The longest result has 24
// characters, sign and three-digit exponent included, which fits in the 40 bytes.
std::string g17(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

std::string pairs_text(const SyntheticPair& p)
{
    std::string s = "# name xL yL xR yR\n";
    for (const auto& q : p.pairs)
        s += q.name + " " + g17(q.xl) + " " + g17(q.yl) + " " + g17(q.xr) + " " + g17(q.yr) + "\n";
    return s;
}

// The first n pairs' ground points as control (full points), in another case.
std::string ground_text(const SyntheticPair& p, size_t n)
{
    // n may not exceed the number of pairs, as the index is not checked. Fields are separated by
    // commas here and by spaces in pairs_text, so the runs cover both forms.
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        std::string name = p.pairs[i].name;
        // The pair is called P1 in one file and p1 in the other, so a run succeeds only if the
        // program matches names without regard to case.
        name[0] = 'p';
        const Eigen::Vector3d& g = p.pairs[i].ground;
        s += name + "," + g17(g.x()) + "," + g17(g.y()) + "," + g17(g.z()) + "\n";
    }
    return s;
}

// Output lines by their leading words ("point P3", "exterior left", ...): the numbers after them.
std::map<std::string, std::vector<double>> parse(const std::string& out)
{
    std::map<std::string, std::vector<double>> m;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream w(line);
        std::string a, b;
        w >> a;
        // These words start several lines each, so the second word goes into the key: "point P3"
        // and "point P4" stay apart. Other lines are keyed by their first word alone, and a later
        // line with the same key replaces the earlier one.
        const bool keyed = a == "point" || a == "exterior" || a == "residual" || a == "angles" || a == "model";
        if (keyed) w >> b;
        std::vector<double> v;
        for (std::string t; w >> t;) {
            // Labels are dropped so that an index counts numbers alone: "relative iterations 5
            // rms-y-parallax 1e-14" gives {5, 1e-14}, with the parallax at 1. A new label in the
            // output has to be added here, because strtod would turn it into a 0 and shift the
            // numbers after it.
            if (t == "iterations" || t == "rms-y-parallax" || t == "method" || t == "scale" || t == "plan" ||
                t == "height" || t == "M43" || t == "SVD")
                continue;
            v.push_back(t == "-" ? NAN : std::strtod(t.c_str(), nullptr));
        }
        m[keyed ? a + " " + b : a] = v;
    }
    return m;
}

// Stations, rotations and the ground points of the pairs not used as control against the truth.
void expect_recovered(const SyntheticPair& p, const std::map<std::string, std::vector<double>>& out, double metres,
                      double radians)
{
    for (int side = 0; side < 2; ++side) {
        const auto it = out.find(side ? "exterior right" : "exterior left");
        // ASSERT leaves this helper only, not the test that called it, and needs the function to
        // return void.
        ASSERT_NE(it, out.end());
        const std::vector<double>& v = it->second;
        // Three numbers for the station, then nine for the rotation matrix.
        ASSERT_EQ(v.size(), 12u);
        const orient_test::Camera& c = side ? p.right : p.left;
        EXPECT_LT((Eigen::Vector3d(v[0], v[1], v[2]) - c.centre).norm(), metres) << side;
        Eigen::Matrix3d r;
        // The matrix is printed row by row: i = 5 puts v[8] into row 1, column 2.
        for (int i = 0; i < 9; ++i) r(i / 3, i % 3) = v[3 + i];
        EXPECT_LT(orient_test::rotation_distance(r, c.rotation), radians) << side;
    }
    double worst = 0;
    for (const auto& q : p.pairs) {
        // The loop runs over all pairs, control points included. Looking up q.name also checks
        // that the point lines keep the spelling of the pair file, P1, and not that of the control
        // file, p1.
        const auto it = out.find("point " + q.name);
        ASSERT_NE(it, out.end()) << q.name;
        worst = std::fmax(worst, (Eigen::Vector3d(it->second[0], it->second[1], it->second[2]) - q.ground).norm());
    }
    EXPECT_LT(worst, metres);
}

// The tests repeat these focal lengths as text in --focal 0.15271,0.21034, so both places have to
// change together. The 30 points also enter the line count of the exact test. At a northing of
// about 4.18 million metres neighbouring doubles lie some 5e-10 m apart, far below the 5 mm the
// exact test allows.
PairSetup utm_spec(bool along_y, double relief, unsigned seed)
{
    PairSetup s;
    s.origin = Eigen::Vector3d(523417.25, 4182260.5, 310.0);
    s.along_y = along_y;
    s.relief = relief;
    s.focal_left = 0.15271;
    s.focal_right = 0.21034;
    s.points = 30;
    s.seed = seed;
    return s;
}

// Exact photo coordinates and three control points: stations, rotations and check points within
// 5 mm at map-grid magnitudes, flights along photo x and y, two focal lengths, both methods.
TEST(ZelOrient, PairRecoversTheCamerasOnExactData)
{
    const zel_test::TempDir dir("zelorient");
    for (const bool along_y : {false, true}) {
        // along_y adds 0 or 1, so the two flight directions get the seeds 21 and 22 and hence
        // separate setups.
        const SyntheticPair p = orient_test::make_pair(utm_spec(along_y, 0.1, 21 + along_y));
        const std::string pairs = dir.write("pairs.txt", pairs_text(p));
        // Three full points are the fewest that absolute orientation accepts; FailuresAreOneLine
        // shows two being refused.
        const std::string ground = dir.write("ground.txt", ground_text(p, 3));
        for (const char* method : {"m43", "svd"}) {
            SCOPED_TRACE(std::string(along_y ? "along y, " : "along x, ") + method);
            const zel_test::ProgramRun r = orient(std::string("pair --focal 0.15271,0.21034 --method ") + method +
                                                  " '" + pairs + "' '" + ground + "'");
            ASSERT_EQ(r.status, 0) << r.err;
            const auto out = parse(r.out);
            expect_recovered(p, out, 0.005, 5e-6);
            // The first number of the absolute line is compared with the distance given by base(),
            // to 5 mm.
            EXPECT_NEAR(out.at("absolute")[0], p.base(), 0.005);
            EXPECT_LT(out.at("relative")[1], 1e-12);  // rms y-parallax
            // Residual lines carry the control file's spelling, p1, while point lines carry P1.
            EXPECT_EQ(out.count("residual p1"), 1u);
            EXPECT_LT(std::fabs(out.at("residual p2")[2]), 0.001);
            // Standard output holds the results alone: 1 + 1 + 2 + 30 points + 3 residuals + 1.
            EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 38);
            EXPECT_NE(r.err.find("CONVERGED"), std::string::npos);  // the diagnostics went there
        }
    }
}

// One micrometre of noise, flight along photo y over flat ground: within half a metre.
TEST(ZelOrient, PairOnNoisyFlatGround)
{
    const zel_test::TempDir dir("zelorient");
    PairSetup s = utm_spec(true, 0.0, 31);
    // In metres, like the focal lengths. The limits below are a hundred times those of the exact
    // test: 0.5 m against 5 mm, and 5e-4 against 5e-6 radians.
    s.noise = 1e-6;
    const SyntheticPair p = orient_test::make_pair(s);
    const std::string pairs = dir.write("pairs.txt", pairs_text(p));
    const std::string ground = dir.write("ground.txt", ground_text(p, 3));
    for (const char* method : {"m43", "svd"}) {
        SCOPED_TRACE(method);
        const zel_test::ProgramRun r = orient(std::string("pair --quiet --focal 0.15271,0.21034 --method ") + method +
                                              " '" + pairs + "' '" + ground + "'");
        ASSERT_EQ(r.status, 0) << r.err;
        // With --quiet a successful run leaves standard error empty; the exact test runs without
        // it and looks for the diagnostics there.
        EXPECT_EQ(r.err, "");
        expect_recovered(p, parse(r.out), 0.5, 5e-4);
    }
}

// The files pair writes feed absolute and intersect, which give pair's own lines back; relative
// gives the model the pair was made from.
TEST(ZelOrient, StoredOrientationsReproduceThePair)
{
    const zel_test::TempDir dir("zelorient");
    const SyntheticPair p = orient_test::make_pair(utm_spec(false, 0.1, 41));
    const std::string pairs = dir.write("pairs.txt", pairs_text(p));
    const std::string ground = dir.write("ground.txt", ground_text(p, 5));
    const std::string rel = dir.file("m.rel"), abs = dir.file("m.abs"), ref = dir.file("m.ref");
    // This run has to come first and succeed, as the later ones read the m.rel and m.abs it
    // writes.
    const zel_test::ProgramRun r =
        orient("pair --quiet --focal 0.15271,0.21034 --method svd --write-rel '" + rel + "' --write-abs '" + abs +
               "' --ref '" + ref + "' '" + pairs + "' '" + ground + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_FALSE(zel_test::slurp(ref).empty());

    // The dash takes the pairs from standard input, with the same text that pair read from a file.
    // The relative orientation comes from m.rel instead of being computed again.
    const zel_test::ProgramRun a =
        orient("absolute --quiet --relative '" + rel + "' --focal 0.15271,0.21034 --method svd - '" + ground + "'",
               pairs_text(p));
    ASSERT_EQ(a.status, 0) << a.err;
    // The comparison is character by character, so the stored orientation must lose nothing that
    // would show in the last printed digit.
    EXPECT_EQ(a.out, r.out.substr(r.out.find('\n') + 1));  // all but the relative line

    const zel_test::ProgramRun x =
        orient("intersect --relative '" + rel + "' --absolute '" + abs + "' --focal 0.15271,0.21034", pairs_text(p));
    ASSERT_EQ(x.status, 0) << x.err;
    // Intersect prints its points without the leading word, so "point P3 ..." is cut by the six
    // characters of "point " before comparing. rfind with position 0 tests for a prefix.
    std::string points;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("point ", 0) == 0) points += line.substr(6) + "\n";
    EXPECT_EQ(x.out, points);
    EXPECT_EQ(x.err, "");  // intersecting says nothing

    // No control goes into this run, so its results are in model coordinates and are checked
    // against the model_ functions of the synthetic pair.
    const zel_test::ProgramRun m = orient("relative --quiet --focal 0.15271,0.21034 '" + pairs + "'");
    ASSERT_EQ(m.status, 0) << m.err;
    const auto out = parse(m.out);
    Eigen::Matrix3d rot;
    for (int i = 0; i < 9; ++i) rot(i / 3, i % 3) = out.at("rotation")[i];
    EXPECT_LT(orient_test::rotation_distance(rot, p.model_rotation_right()), 1e-9);
    const std::vector<double>& c = out.at("centre");
    EXPECT_LT((Eigen::Vector3d(c[0], c[1], c[2]) - p.model_centre_right()).norm(), 1e-9);
    // Names count from 1 and the vector from 0, so P7 is pairs[6].
    const std::vector<double>& m7 = out.at("model P7");
    EXPECT_LT((Eigen::Vector3d(m7[0], m7[1], m7[2]) - p.model_point(p.pairs[6].ground)).norm(), 1e-9);
    EXPECT_EQ(out.at("angles left").size(), 3u);
}

// Feeds five marks made from a known affine and expects its six coefficients back. Each mark gives
// two equations, ten for six unknowns, so there is redundancy from which a sigma can be estimated.
// Mark 1 at (-100, -100), for example, maps to X = -100.03 + 1.71 + 12.5 = -85.82.
TEST(ZelOrient, AffineOfMarks)
{
    // X = 1.0003 x - 0.0171 y + 12.5, Y = 0.0169 x + 0.9996 y - 8.25
    std::string marks;
    const double xy[5][2] = {{-100, -100}, {100, 100}, {-100, 100}, {100, -100}, {0, 105}};
    for (int i = 0; i < 5; ++i) {
        const double x = xy[i][0], y = xy[i][1];
        marks += std::to_string(i + 1) + " " + g17(x) + " " + g17(y) + " " + g17(1.0003 * x - 0.0171 * y + 12.5) + " " +
                 g17(0.0169 * x + 0.9996 * y - 8.25) + "\n";
    }
    const zel_test::ProgramRun r = orient("affine", marks);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto out = parse(r.out);
    const std::vector<double> want = {1.0003, -0.0171, 12.5, 0.0169, 0.9996, -8.25};
    ASSERT_EQ(out.at("affine").size(), 6u);
    // The tolerance is relative above 1 and absolute below: 1.25e-11 for the shift 12.5, 1e-12 for
    // 0.0169.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(out.at("affine")[i], want[i], 1e-12 * std::fmax(1, std::fabs(want[i])));
    EXPECT_LT(out.at("sigma")[0], 1e-10);
    // Three marks would fix the six coefficients exactly and leave no redundancy; the program asks
    // for a fourth.
    const zel_test::ProgramRun few = orient("affine", "1 0 0 0 0\n2 1 0 1 0\n3 0 1 0 1\n");
    EXPECT_EQ(few.status, 1);
    EXPECT_EQ(few.err, "zel orient: an affine needs four marks or more, found 3\n");
}

// Each case runs the program once and expects its exit status, its message and an empty standard
// output. Status 1 stands for input that can't be read or solved, status 2 for a faulty command
// line.
TEST(ZelOrient, FailuresAreOneLine)
{
    const zel_test::TempDir dir("zelorient");
    const SyntheticPair p = orient_test::make_pair(utm_spec(false, 0.1, 51));
    const std::string pairs = dir.write("pairs.txt", pairs_text(p));
    struct Case {
        std::string args, input;
        int status;
        // Left empty where the wording is not compared, as for the missing file, whose message
        // ends in the system's own error text. Status and line count are still checked.
        std::string err;
    };
    const std::string g2 = dir.write("g2.txt", ground_text(p, 2));
    // Cutting the text in front of P6 leaves the heading and P1 to P5, one pair short of the six
    // needed.
    const std::string five = dir.write("five.txt", pairs_text(p).substr(0, pairs_text(p).find("P6 ")));
    const std::string bad = dir.write("bad.txt", "A 1 2 3 4\nB 1 x 3 4\n");
    // The first and third names differ in case alone, so they count as the same name; the message
    // quotes the later spelling and the earlier line.
    const std::string twice = dir.write("twice.txt", "A 1 2 3 4\nb 1 2 3 4\na 1 2 3 4\n");
    // The third coordinate is unknown but has a weight of 1. Paired with twice.txt below, where
    // both files are faulty, it pins down that the pairs are reported first.
    const std::string heavy = dir.write("heavy.txt", "A 1 2 - 1 1 1\n");
    const Case cases[] = {
        {"pair --focal 0.15271,0.21034 --method svd '" + pairs + "' '" + g2 + "'", "", 1,
         "zel orient: absolute orientation failed (-1): too few control points (three full points are needed)\n"},
        {"relative --focal 0.153 '" + five + "'", "", 1,
         "zel orient: relative orientation needs 6 pairs or more, found 5\n"},
        {"relative --focal 0.153 '" + bad + "'", "", 1, "zel orient: '" + bad + "' line 2: bad number 'x'\n"},
        {"relative --focal 0.153 -", "A 1 2 3 4\nb 1 2 3 4\na 1 2 3 4\n", 1,
         "zel orient: standard input line 3: the name 'a' is given twice (line 1)\n"},
        {"pair --focal 0.15 --method m43 '" + twice + "' '" + heavy + "'", "", 1,
         "zel orient: '" + twice + "' line 3: the name 'a' is given twice (line 1)\n"},
        {"pair --focal 0.15 --method m43 '" + pairs + "' '" + heavy + "'", "", 1,
         "zel orient: '" + heavy + "' line 1: a weight on an unknown coordinate: '1'\n"},
        {"relative --focal 0.153 '" + dir.file("missing.txt") + "'", "", 1, ""},
        {"pair --focal 0.153 '" + pairs + "' '" + g2 + "'", "", 2,
         "zel orient: pair needs --method (see 'zel orient --help')\n"},
        {"pair --focal 0.153 --method lsq a b", "", 2,
         "zel orient: bad --method 'lsq' (m43 or svd) (see 'zel orient --help')\n"},
        {"relative --focal -1 x", "", 2,
         "zel orient: bad --focal '-1' (F or FL,FR, above 0) (see 'zel orient --help')\n"},
        {"affine --focal 1", "", 2, "zel orient: --focal is not an option of affine (see 'zel orient --help')\n"},
        {"spin", "", 2, "zel orient: unknown operation 'spin' (see 'zel orient --help')\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const zel_test::ProgramRun r = orient(c.args, c.input);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (!c.err.empty()) {
            // Diagnostics may stand before the message, so the comparison starts at the last "zel
            // orient:". The colon matters: the closing hint "(see 'zel orient --help')" contains
            // the same words without it and is not taken for the start.
            EXPECT_EQ(r.err.substr(r.err.rfind("zel orient:")), c.err);
        }
        EXPECT_EQ(std::count(r.err.begin() + r.err.rfind("zel orient:"), r.err.end(), '\n'), 1);
        // This also holds for the first case, which fails as late as the absolute orientation: no
        // partial results are printed.
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(orient("--help").status, 0);
}

// Ground points to pixels and back through a whole model on disk (job, image headers, cameras,
// orientation files): the truth's own projection within 1e-6 pixel, both flight directions.
TEST(ZelOrient, ToImageAndToGroundThroughTheModel)
{
    for (const bool along_y : {false, true}) {
        SCOPED_TRACE(along_y ? "along y" : "along x");
        // A fresh directory for each direction, so the camera file removed at the end of one pass
        // is there again in the next.
        const zel_test::TempDir dir("zelorient");
        orient_test::SyntheticProject p;
        ASSERT_TRUE(orient_test::make_project(dir, utm_spec(along_y, 0.1, 61 + along_y), false, &p));
        std::string ground;
        for (const auto& q : p.pair.pairs)
            ground += g17(q.ground.x()) + " " + g17(q.ground.y()) + " " + g17(q.ground.z()) + "\n";
        const std::string model = "'" + p.job + ".job' m1 left right";
        const zel_test::ProgramRun r = orient("to-image " + model, ground);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        std::istringstream in(r.out);
        std::string pixels;
        double worst = 0;
        for (const auto& q : p.pair.pairs) {
            double v[4];
            // The output has no names, so points are matched by order: one line for each ground
            // point, left x y and then right x y.
            ASSERT_TRUE(in >> v[0] >> v[1] >> v[2] >> v[3]);
            for (int i = 0; i < 2; ++i)
                worst = std::fmax(worst, (Eigen::Vector2d(v[2 * i], v[2 * i + 1]) - p.pixel(i, q.ground)).norm());
            // The way back starts from the true pixels, not from the printed ones, so an error in
            // to-image can't cancel one in to-ground.
            const Eigen::Vector2d a = p.pixel(0, q.ground), b = p.pixel(1, q.ground);
            pixels += g17(a.x()) + " " + g17(a.y()) + " " + g17(b.x()) + " " + g17(b.y()) + "\n";
        }
        EXPECT_LT(worst, 1e-6);
        const zel_test::ProgramRun back = orient("to-ground " + model, pixels);
        ASSERT_EQ(back.status, 0) << back.err;
        std::istringstream gin(back.out);
        double worst_ground = 0;
        for (const auto& q : p.pair.pairs) {
            double g[3];
            ASSERT_TRUE(gin >> g[0] >> g[1] >> g[2]);
            worst_ground = std::fmax(worst_ground, (Eigen::Vector3d(g[0], g[1], g[2]) - q.ground).norm());
        }
        EXPECT_LT(worst_ground, 1e-6);
        // A model that cannot be loaded, and one that is not there.
        std::remove(dir.file("uag-210.cmr").c_str());
        // The same command succeeded above, so the failure comes from the removed camera file
        // alone. This has to stay after both good runs.
        const zel_test::ProgramRun missing = orient("to-image " + model, "1 2 3\n");
        EXPECT_EQ(missing.status, 1);
        EXPECT_EQ(missing.err, "zel orient: model 'm1' of '" + p.job + ".job': a camera file is missing (60)\n");
        EXPECT_EQ(orient("to-ground '" + p.job + "' m2 left right", "1 2 3 4\n").status, 1);
        // With the right image left out, this is a faulty command line and gives 2, where a model
        // that can't be loaded gives 1.
        EXPECT_EQ(orient("to-ground '" + p.job + "' m1 left", "").status, 2);
    }
}

}  // namespace
