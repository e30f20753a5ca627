// The batch mode as a user runs it: the built program, without any display.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dev_commands.h"
#include "jpeg_judge.h"
#include "library_deps.h"
#include "run_command.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

// What one run leaves behind; code stays -1 when the program did not end by a normal exit.
struct RunResult {
    int code = -1;
    std::string out;
    std::string err;
};

// Reads a file byte for byte. One that cannot be opened reads as empty text, so two missing files
// would compare equal; the tests first assert that the step writing them succeeded.
std::string Slurp(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Each test gets a new fixture with its own folder for inputs, outputs and captured streams, and
// runs once for each platform value in the list at the end of the file.
class BatchRun : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        // The path of the program comes from the environment. A failed ASSERT in SetUp keeps the
        // test body from running, so no command is ever built from an empty program name.
        const char* bin = std::getenv("QUARNEL_BIN");
        ASSERT_TRUE(bin) << "QUARNEL_BIN names the program";
        bin_ = bin;
        dir_ = tmp_.path();
    }

    // Runs quarnel ARGS with no display; GetParam() is the QT_QPA_PLATFORM value ("" = unset).
    // With a file size limit (in the shell's ulimit -f blocks) every file it writes hits a full disk.
    RunResult Quarnel(const std::string& args, int file_size_limit = 0)
    {
        const std::string platform = GetParam();
        const fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
        std::string cmd;
        // A write past the limit normally kills the process with SIGXFSZ. Ignoring the signal,
        // which the program inherits from the shell, makes the write fail with "File too large"
        // instead, so its own error handling runs. The limit also holds for the two captured
        // streams.
        if (file_size_limit > 0) cmd = "trap '' XFSZ; ulimit -f " + std::to_string(file_size_limit) + "; ";
        // Takes out whatever display settings the test process itself inherited, so a desktop
        // session and a bare server give the same run.
        cmd += "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ";
        if (!platform.empty()) cmd += "QT_QPA_PLATFORM=" + platform + " ";
        // Settings go to a file in the test's folder, which keeps the user's own settings from
        // changing a result and from being changed.
        cmd += "ZEL_SETTINGS_FILE='" + (dir_ / "settings.txt").string() + "' ";
        // Single quotes let the paths hold spaces; args goes in as it is, so paths within it must
        // be quoted by the caller, which is what P does.
        cmd += "'" + bin_ + "' " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
        RunResult r;
        // std::system returns a wait status, not the exit code, so it has to be decoded before it
        // is compared with 1 or 2.
        const int status = std::system(cmd.c_str());
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Slurp(out);
        r.err = Slurp(err);
        return r;
    }

    // P gives a path quoted for the shell command, F the bare path for use in C++; a path from P
    // would not open, as the quotes would be part of the name.
    std::string P(const char* name) const { return "'" + (dir_ / name).string() + "'"; }
    fs::path F(const char* name) const { return dir_ / name; }

    std::string bin_;
    zel_test::TempDir tmp_{"quarnel_batch"};
    fs::path dir_;
};

// Counts line ends, so text without a final newline counts one less: "error" gives 0 and "error\n"
// gives 1. A count of 1 on stderr therefore also shows that the line was finished.
int Lines(const std::string& s)
{
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

// Compares red, green and blue only; the mask drops the alpha byte, which may differ between image
// formats for the same visible colour.
int CountColour(const QImage& img, QRgb c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF);
    return n;
}

TEST_P(BatchRun, HelpListsTheCommands)
{
    const RunResult r = Quarnel("--help");
    EXPECT_EQ(r.code, 0);
    for (const char* c : {"construct", "draw", "sample random|oskel", "soak --passes", "polygon-test", "--engine"})
        EXPECT_NE(r.out.find(c), std::string::npos) << c;
}

// The exit code tells two kinds of failure apart: 2 for a command line that is refused, 1 for a
// job that could not be done.
TEST_P(BatchRun, FailuresGiveACodeAndOneLine)
{
    ASSERT_TRUE(WriteOskelSample(F("site.nod").string()));
    // A folder with a node file's name: it exists, so it needs a reason other than the one for a
    // missing file.
    fs::create_directories(F("folder.nod"));
    const struct {
        std::string args;
        int code;
        const char* reason;
    } cases[] = {
        {"construct " + P("missing.nod"), 1, "cannot open node file"},
        {"construct " + P("folder.nod"), 1, "is a folder"},
        {"construct " + P("site.nod") + " --engine quick", 2, "bad --engine"},
        {"construct " + P("site.nod") + " --picture " + P("no/such/dir/m.png"), 1, "cannot write picture"},
        {"draw " + P("site.nod") + " --style 3d-facets --picture " + P("f.png"), 1, "cannot open triangle file"},
        {"draw " + P("site.nod") + " --style 3d-facets", 2, "needs --picture"},
        {"sample oskel " + P("no/such/dir/x.nod"), 1, "cannot write"},
        {"sample random " + P("no/such/dir/x.nod"), 1, "cannot write"},
        {"soak " + P("s"), 2, "needs --passes"},
        {"triangulate " + P("site.nod"), 2, "unknown command"},
    };
    // The order of the cases matters. The construct with an unwritable picture runs before the
    // draw that expects no triangle file, so that draw also shows that the failed construct left
    // no site.tri behind.
    for (const auto& c : cases) {
        const RunResult r = Quarnel(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        EXPECT_EQ(Lines(r.err), 1) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.args << "\n" << r.err;
    }
}

// Builds the same TIN here through the library and expects the program's triangle file to match it
// byte for byte, then checks the printed report and the picture.
TEST_P(BatchRun, ConstructWritesTheDriversTriangleFileAndTheMonitor)
{
    ASSERT_TRUE(WriteOskelSample(F("oskel.nod").string()));
    const RunResult r = Quarnel("construct " + P("oskel.nod") + " --picture " + P("monitor.png"));
    ASSERT_EQ(r.code, 0) << r.err;

    std::vector<Cp_dbl3> spatial;
    ASSERT_TRUE(bLoadNodeFile_TRI(F("oskel.nod").c_str(), &spatial));
    std::vector<Cp_dbl2> planar;
    ConvertPntList(&spatial, &planar);
    std::vector<Cp_dtri> expected;
    ZelTinReport report;
    // Default options and no observer, to match a command line that gives neither --convex-hull
    // nor --engine.
    ASSERT_TRUE(bConstructTin_TRI(&planar, &expected, ZelTinOptions(), nullptr, &report));
    // Saved through the library's own writer, so the comparison covers the file format as well as
    // the triangles.
    ASSERT_TRUE(bSaveTriFile_TRI(F("reference.tri").c_str(), &expected));
    EXPECT_EQ(Slurp(F("oskel.tri")), Slurp(F("reference.tri")));

    // The newline belongs to the search text: without it "points read: 52" would also be found in
    // "points read: 520".
    EXPECT_NE(r.out.find("points read: 52\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("duplicates removed: 0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("triangles written: " + std::to_string(expected.size()) + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("engine: " + report.engine + "\n"), std::string::npos) << r.out;

    // An independent reader sees a 600 x 600 PNG.
    const std::string identify = "identify -format '%m %w %h' " + P("monitor.png") + " > " + P("id.txt");
    ASSERT_EQ(std::system(identify.c_str()), 0);
    EXPECT_EQ(Slurp(F("id.txt")), "PNG 600 600");
    QImage img(QString::fromStdString(F("monitor.png").string()));
    ASSERT_FALSE(img.isNull());
    // The thresholds are lower bounds, not exact counts, so small changes in line drawing do not
    // break the test.
    EXPECT_GT(CountColour(img, qRgb(155, 155, 0)), 200) << "the hull";
    // 52 points at 12 pixels each ask for more than 624 red pixels.
    EXPECT_GT(CountColour(img, qRgb(255, 0, 0)), 52 * 12) << "points and star edges";
    // More than half of the 360000 pixels, that is over 180000, must be plain background.
    EXPECT_GT(CountColour(img, qRgb(255, 255, 255)), 600 * 600 / 2) << "on white";
}

TEST_P(BatchRun, ConstructReportsDuplicatesAndTheForcedEngine)
{
    // The 52 sample points have the indices 0 to 51, so the appended copy of point 10 is read as
    // the 53rd point with index 52. It is the copy that must go: no triangle may name 52.
    std::vector<Cp_dbl3> p = OskelSamplePoints();
    p.push_back(p[10]);
    ASSERT_TRUE(bSaveNodeFile_TRI(F("dup.nod").c_str(), p));
    const RunResult r = Quarnel("construct " + P("dup.nod") + " --convex-hull --engine scalable");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("points read: 53\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("duplicates removed: 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("engine: scalable\n"), std::string::npos) << r.out;
    std::vector<Cp_dtri> t;
    ASSERT_TRUE(bLoadTriFile_TRI(F("dup.tri").c_str(), &t));
    EXPECT_FALSE(t.empty());
    for (const Cp_dtri& tri : t)
        for (int n : {tri.node1, tri.node2, tri.node3}) EXPECT_NE(n, 52) << "the duplicate is not a node";
}

TEST_P(BatchRun, DrawFacetsPaintsTheColourMapOnWhite)
{
    ASSERT_TRUE(WriteOskelSample(F("oskel.nod").string()));
    // Draw reads the triangle file that construct leaves beside the node file, so this step has to
    // come first.
    ASSERT_EQ(Quarnel("construct " + P("oskel.nod")).code, 0);
    const RunResult r = Quarnel("draw " + P("oskel.nod") +
                                " --style 3d-facets --elevation 60 --size 320x240 --picture " + P("facets.png"));
    ASSERT_EQ(r.code, 0) << r.err;
    // The angle from the command line must reach the camera, whose status text is printed with one
    // decimal: 60 becomes 60.0.
    EXPECT_NE(r.out.find("Elevation Angle:60.0(DEG)-Up/Down Key"), std::string::npos) << r.out;
    QImage img(QString::fromStdString(F("facets.png").string()));
    ASSERT_EQ(img.size(), QSize(320, 240));
    // The corner pixel lies outside the drawn surface and shows the background.
    EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    int coloured = 0, palette_like = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            if ((c & 0xFFFFFF) == 0xFFFFFF) continue;
            ++coloured;
            // Tests for the character of the colour map rather than exact colours: blue is the
            // weakest of the three channels.
            palette_like += qBlue(c) < qRed(c) && qBlue(c) < qGreen(c);
        }
    // At least a fifth of the picture, over 15360 of 76800 pixels, must be covered, so an almost
    // empty picture cannot pass the share test that follows.
    EXPECT_GT(coloured, 320 * 240 / 5);
    EXPECT_GT(palette_like, coloured * 9 / 10);
}

// A picture named .jpg or .jpeg is a baseline 4:4:4 JPEG of quality 100 of what the PNG shows.
TEST_P(BatchRun, JpegPicturesShowWhatThePngsShow)
{
    ASSERT_TRUE(WriteOskelSample(F("oskel.nod").string()));
    // Both commands end in "--picture ", so the loop only appends a file name and the PNG and the
    // JPEG come from otherwise equal command lines.
    const std::string construct = "construct " + P("oskel.nod") + " --size 300x200 --picture ";
    const std::string draw = "draw " + P("oskel.nod") + " --style 3d-facets --size 320x240 --picture ";
    const struct {
        std::string command;
        // The upper-case .JPEG ending is deliberate: it shows that the format is chosen without
        // regard to case.
        const char *png, *jpeg;
        int width, height;
    } cases[] = {{construct, "monitor.png", "monitor.JPEG", 300, 200}, {draw, "facets.png", "facets.jpg", 320, 240}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jpeg);
        ASSERT_EQ(Quarnel(c.command + P(c.png)).code, 0);
        const RunResult r = Quarnel(c.command + P(c.jpeg));
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find("picture: " + F(c.jpeg).string()), std::string::npos) << r.out;

        const std::string jpeg = F(c.jpeg).string();
        // A sampling factor of 1x1 for all three components means 4:4:4, with colour kept at full
        // resolution.
        EXPECT_EQ(run_command("identify -format '%m %[jpeg:sampling-factor] %Q %w %h' '" + jpeg + "'"),
                  "JPEG 1x1,1x1,1x1 100 " + std::to_string(c.width) + " " + std::to_string(c.height));
        // Marker 0xc0 is the baseline frame header; a progressive file would carry 0xc2.
        EXPECT_NE(zel_test::djpeg_markers(jpeg).find("Start Of Frame 0xc0: width=" + std::to_string(c.width) +
                                                     ", height=" + std::to_string(c.height) + ", components=3"),
                  std::string::npos);
        const QImage png = QImage(QString::fromStdString(F(c.png).string())).convertToFormat(QImage::Format_RGB888);
        zel_test::RgbImage shown{png.width(), png.height(), {}};
        // QImage aligns each scan line to four bytes, so the rows are joined one by one with
        // exactly 3 * width bytes. A width of 300 gives 900 bytes and needs no padding, but 301
        // would give 903 and be padded to 904.
        for (int y = 0; y < png.height(); ++y)
            shown.rgb.append(reinterpret_cast<const char*>(png.constScanLine(y)), 3 * static_cast<size_t>(png.width()));
        const zel_test::SampleDifference d = zel_test::sample_difference(zel_test::djpeg_pixels(jpeg), shown);
        // Images of different size give a negative max, which would pass the upper limit below;
        // this check has to stand beside it.
        EXPECT_GE(d.max, 0) << "djpeg decoded another size";
        EXPECT_LE(d.max, 5);
        // The mean limit catches a slight shift over the whole picture, which the limit on the
        // largest single difference would let through.
        EXPECT_LE(d.mean, 0.75);
    }
}

// Runs the remaining commands, which need no input file, and checks what they write or print.
TEST_P(BatchRun, SamplesSoakAndPolygon)
{
    ASSERT_EQ(Quarnel("sample random " + P("a.nod") + " --seed 11").code, 0);
    ASSERT_EQ(Quarnel("sample random " + P("b.nod") + " --seed 11").code, 0);
    EXPECT_EQ(Lines(Slurp(F("a.nod"))), 1350);
    // The same seed must give the same file to the byte, so a sample can be made again from its
    // seed.
    EXPECT_EQ(Slurp(F("a.nod")), Slurp(F("b.nod")));
    ASSERT_EQ(Quarnel("sample oskel " + P("o.nod")).code, 0);
    const std::string oskel = Slurp(F("o.nod"));
    EXPECT_EQ(Lines(oskel), 52);
    EXPECT_EQ(oskel.substr(0, oskel.find('\n')), "0.300000,6.100000,870.000000");

    const RunResult soak = Quarnel("soak --passes 2 " + P("soak"));
    ASSERT_EQ(soak.code, 0) << soak.err;
    for (const char* f : {"DeruRiraTest00000000.nod", "DeruRiraTest00000000.tri", "DeruRiraTest00000001.nod",
                          "DeruRiraTest00000001.tri"})
        EXPECT_TRUE(fs::exists(F("soak") / f)) << f;
    // Passes are numbered from 0, so two passes end at 00000001 and a file numbered 2 would mean
    // one pass too many.
    EXPECT_FALSE(fs::exists(F("soak") / "DeruRiraTest00000002.nod"));
    EXPECT_GT(Lines(Slurp(F("soak") / "DeruRiraTest00000001.tri")), 2000);

    const RunResult poly = Quarnel("polygon-test");
    ASSERT_EQ(poly.code, 0) << poly.err;
    EXPECT_NE(poly.out.find("16 triangles"), std::string::npos);
    EXPECT_NE(poly.out.find("triangle 0: 1,2,3\n"), std::string::npos) << poly.out;
}

// Outputs are replaced whole or not at all, and a refusal says why before any work is done.
TEST_P(BatchRun, OutputsAreReplacedWholeOrKept)
{
    ASSERT_TRUE(WriteOskelSample(F("oskel.nod").string()));
    ASSERT_EQ(Quarnel("construct " + P("oskel.nod")).code, 0);
    const std::string old = "old contents\n";
    for (const char* name : {"pic.png", "keep.nod", "ro.png"}) std::ofstream(F(name)) << old;
    // Taken before the permissions change, as the reference for the check after the loop.
    const std::string tri = Slurp(F("oskel.tri"));
    // Only the files are read-only, the folder stays writable. A rename over them would still
    // succeed, so the program has to look at the file's own permission to refuse.
    fs::permissions(F("oskel.tri"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(F("ro.png"), fs::perms::owner_read);
    const struct {
        std::string args;
        // 0 means no limit. Two blocks are at most 2048 bytes, while the random sample has 1350
        // lines of at least six bytes each, over 8000 in all, so its write must fail midway.
        int limit;
        std::string reason;
        // Names a file that must still hold the old text; null for the triangle file, whose
        // contents are real and are compared after the loop.
        const char* kept;
    } cases[] = {
        // A full disk: the old picture and sample stay whole, the cause is named.
        {"draw " + P("oskel.nod") + " --style 3d-facets --picture " + P("pic.png"), 2, "File too large", "pic.png"},
        {"sample random " + P("keep.nod") + " --seed 3", 2, "File too large", "keep.nod"},
        // Read-only outputs are refused.
        {"construct " + P("oskel.nod"), 0, "triangle file '" + F("oskel.tri").string() + "': it is read-only", nullptr},
        {"draw " + P("oskel.nod") + " --style 2d-nodes --picture " + P("ro.png"), 0,
         "picture '" + F("ro.png").string() + "': it is read-only", "ro.png"},
    };
    for (const auto& c : cases) {
        const RunResult r = Quarnel(c.args, c.limit);
        EXPECT_EQ(r.code, 1) << c.args << "\n" << r.err;
        EXPECT_EQ(Lines(r.err), 1) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.args << "\n" << r.err;
        if (c.kept) {
            EXPECT_EQ(Slurp(F(c.kept)), old) << c.args;
        }
    }
    EXPECT_EQ(Slurp(F("oskel.tri")), tri);
    // A temporary file left by a failed write would show up as a dot file beside the outputs.
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_NE(e.path().filename().string()[0], '.') << "left behind: " << e.path();
}

// Test name suffixes may not be empty, so the parameter is turned into a word instead of being
// used directly.
INSTANTIATE_TEST_SUITE_P(Platform, BatchRun, ::testing::Values("", "offscreen"),
                         [](const auto& info) { return std::string(*info.param ? "offscreen" : "unset"); });

}  // namespace
