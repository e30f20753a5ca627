/*
 * Checks the viewer from three sides: the batch program run as a separate process, a real window
 * driven by simulated mouse and key events, and damaged files sent through the view path in this
 * process. Images are written from a known pattern, so expected works out each pixel on its own
 * and count_mismatches compares it with what was shown. The window tests need the Qt application
 * made by the global environment, and the event loop must run, as it does inside wait_loaded, for
 * loading and status changes to arrive. Window pictures are also held against batch pictures at
 * the same origin.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include "run_program.h"
#include "test_files.h"
#include "tiled_image_writer.h"
#include "view_path.h"
#include "viewer_window.h"

namespace {

using tiled_writer::ImageShape;
using tiled_writer::pattern;

// Widgets need a QApplication for their whole life, so one is made before the first test and
// deleted after the last.
class QtApp : public testing::Environment {
public:
    void SetUp() override
    {
        // QApplication keeps references to argc and argv, so they must live as long as it does;
        // hence the static storage.
        static int argc = 1;
        static char name[] = "zelview_test";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
    }
    void TearDown() override { delete app_; }

private:
    QApplication* app_ = nullptr;
};
const testing::Environment* const kQt = testing::AddGlobalTestEnvironment(new QtApp);

zel_test::ProgramRun run_zelview(const std::vector<std::string>& args)
{
    const char* bin = std::getenv("ZELVIEW_BIN");
    std::string command = std::string("'") + (bin ? bin : "zelview") + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    return zel_test::run_program(command);
}

// What the view shows at zoomed pixel (u, v) of code 0: the picture, 128 in the blocks' padding,
// (1, 1, 1) beyond the block grid; at 16 bits in 5-5-5.
QRgb expected(const ImageShape& s, int u, int v, int depth)
{
    // The size rounded up to whole blocks: 1500 columns give 1819 / 320 = 5 blocks, so 1600, and
    // columns 1500 to 1599 are padding.
    const int grid_cols = (s.ncols + 319) / 320 * 320, grid_rows = (s.nrows + 319) / 320 * 320;
    int r = 1, g = 1, b = 1;
    if (u >= 0 && v >= 0 && u < grid_cols && v < grid_rows) {
        if (u < s.ncols && v < s.nrows) {
            r = pattern(0, v, u);
            g = s.nbands == 3 ? pattern(1, v, u) : r;
            b = s.nbands == 3 ? pattern(2, v, u) : r;
        } else {
            r = g = b = 128;
        }
    }
    if (depth == 16) {
        // 5 bits a channel, widened back as the picture writer does.
        auto w = [](int c) { return (c >> 3) * 255 / 31; };
        // 200 becomes 25 of 31, then 25 * 255 / 31 = 205; the padding's 128 becomes 131.
        return qRgb(w(r), w(g), w(b));
    }
    return qRgb(r, g, b);
}

int count_mismatches(const QImage& picture, const ImageShape& s, int u0, int v0, int depth, std::string* first)
{
    int bad = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb got = picture.pixel(x, y) | 0xFF000000u;
            const QRgb want = expected(s, u0 + x, v0 + y, depth) | 0xFF000000u;
            // At 5 bits a step is 255 / 31, about 8, so a channel may be off by that much; other
            // depths must match exactly.
            const bool close = depth == 16 ? std::abs(qRed(got) - qRed(want)) <= 8 &&
                                                 std::abs(qGreen(got) - qGreen(want)) <= 8 &&
                                                 std::abs(qBlue(got) - qBlue(want)) <= 8
                                           : got == want;
            // bad grows for each mismatch, and the text is written for the first alone; with no
            // mismatch *first is left as it was.
            if (!close && bad++ == 0)
                *first = std::to_string(x) + "," + std::to_string(y) + " got " + std::to_string(got) + " want " +
                         std::to_string(want);
        }
    return bad;
}

QImage batch_picture(const std::string& image, const std::string& out, int u, int v, int w, int h, int depth,
                     const std::string& mosaic, const std::string& zoom = "0")
{
    const zel_test::ProgramRun r =
        run_zelview({image, "--picture", out, "--origin", std::to_string(u), std::to_string(v), "--size",
                     std::to_string(w) + "x" + std::to_string(h), "--depth", std::to_string(depth), "--mosaic", mosaic,
                     "--zoom", zoom});
    // A fatal ASSERT cannot be used in a function that returns a value. If no file was written the
    // result is a null image of size 0, which fails the callers' comparisons.
    EXPECT_EQ(r.status, 0) << r.err;
    return QImage(QString::fromStdString(out));
}

TEST(ZelviewBatch, PicturesShowTheImagePixelsThroughEveryMosaicAndDepth)
{
    zel_test::TempDir dir;
    struct Case {
        int bands, depth;
        std::string mosaic;
        int u, v, w, h;
    } cases[] = {
        {1, 32, "3", 100, 50, 300, 200},      // inside one block
        {3, 24, "5", 500, 330, 320, 320},     // across four blocks
        {3, 16, "auto", 0, 0, 900, 700},      // a larger window
        {1, 32, "auto", 600, 400, 400, 300},  // past the picture and the block grid
        {3, 32, "3", -50, -20, 200, 100},     // before the first block
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bands " << c.bands << " depth " << c.depth << " mosaic " << c.mosaic
                                        << " at " << c.u << "," << c.v);
        ImageShape s;
        s.nbands = c.bands;
        const std::string image = dir.file("img" + std::to_string(c.bands) + ".pp2");
        ASSERT_EQ(tiled_writer::write_image(image, s), 1);
        const QImage picture = batch_picture(image, dir.file("out.png"), c.u, c.v, c.w, c.h, c.depth, c.mosaic);
        ASSERT_EQ(picture.width(), c.w);
        ASSERT_EQ(picture.height(), c.h);
        std::string first;
        EXPECT_EQ(count_mismatches(picture, s, c.u, c.v, c.depth, &first), 0) << first;
    }
}

// Enlarged codes replicate image pixels; reduced codes show the mean of each k x k cell, rounded half
// up, per band; with the pyramid's levels present the same pixels come from the levels.
TEST(ZelviewBatch, ZoomCodesShowEnlargedAndReducedPixels)
{
    zel_test::TempDir dir;
    ImageShape s;
    s.ncols = 1500;
    s.nrows = 1100;
    s.nbands = 3;
    const std::string image = dir.file("zoom.pp2");
    ASSERT_EQ(tiled_writer::write_image(image, s), 1);
    // The windows stay inside the zoomed picture, because expected_at knows no padding: at code 23
    // the picture is 1500 / 8 = 187 columns wide and the window ends before column 160.
    struct Case {
        int code, u, v, w, h;
    } cases[] = {{11, 50, 40, 300, 200},
                 {12, 700, 610, 200, 150},
                 {21, 30, 20, 300, 200},
                 {22, 20, 20, 300, 200},
                 {23, 10, 10, 150, 100}};
    auto expected_at = [&](int code, int u, int v, int band) {
        if (code >= 11 && code <= 13) {
            // k is 2, 4 or 8, and each image pixel fills k x k zoomed ones: at code 12 column 700
            // shows image column 700 / 4 = 175.
            const int k = 1 << (code - 10);
            return static_cast<int>(pattern(band, v / k, u / k));
        }
        const int k = 1 << (code - 20);
        int sum = 0;
        for (int y = 0; y < k; ++y)
            for (int x = 0; x < k; ++x) sum += pattern(band, v * k + y, u * k + x);
        // Adding half the cell count rounds halves up: a 2 x 2 cell with sum 10 has mean 2.5 and
        // gives (10 + 2) / 4 = 3.
        return (sum + k * k / 2) / (k * k);
    };
    std::map<int, QImage> without_levels;
    // The run without levels must come first, since nothing here removes them once they are made;
    // its pictures are the reference for the second run.
    for (bool levels : {false, true}) {
        if (levels) {
            ASSERT_EQ(ppt_create_compressed(image.c_str(), nullptr), 1);
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "code " << c.code << (levels ? " with levels" : " without levels"));
            const std::string out = dir.file("z" + std::to_string(c.code) + (levels ? "l" : "") + ".png");
            const zel_test::ProgramRun r =
                run_zelview({image, "--picture", out, "--zoom", std::to_string(c.code), "--origin", std::to_string(c.u),
                             std::to_string(c.v), "--size", std::to_string(c.w) + "x" + std::to_string(c.h)});
            ASSERT_EQ(r.status, 0) << r.err;
            const QImage picture = QImage(QString::fromStdString(out)).convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(picture.width(), c.w);
            int bad = 0;
            // Samples every third pixel each way; one pixel at code 23 costs 64 pattern calls per
            // band. The comparison between the two runs below takes whole pictures.
            for (int y = 0; y < c.h; y += 3)
                for (int x = 0; x < c.w; x += 3) {
                    const QRgb got = picture.pixel(x, y);
                    const int want[3] = {expected_at(c.code, c.u + x, c.v + y, 0),
                                         expected_at(c.code, c.u + x, c.v + y, 1),
                                         expected_at(c.code, c.u + x, c.v + y, 2)};
                    if ((qRed(got) != want[0] || qGreen(got) != want[1] || qBlue(got) != want[2]) && bad++ < 3)
                        ADD_FAILURE() << "at " << x << "," << y << " got " << qRed(got) << " " << qGreen(got) << " "
                                      << qBlue(got) << " want " << want[0] << " " << want[1] << " " << want[2];
                }
            EXPECT_EQ(bad, 0);
            if (!levels) without_levels[c.code] = picture;
            if (levels) {
                EXPECT_EQ(picture, without_levels[c.code]);
            }
        }
    }
}

TEST(ZelviewBatch, FailuresSayWhyInOneLine)
{
    zel_test::TempDir dir;
    ImageShape s;
    const std::string image = dir.file("img.pp2");
    ASSERT_EQ(tiled_writer::write_image(image, s), 1);
    // Status 1 stands for a file that cannot be read or written, 2 for a wrong argument; says must
    // appear in the error text.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    } cases[] = {
        {{dir.file("none.pp2"), "--picture", dir.file("a.png")}, 1, "cannot open"},
        {{image, "--picture", dir.file("a.png"), "--size", "10by10"}, 2, "--size"},
        {{image, "--picture", dir.file("a.png"), "--depth", "17"}, 2, "--depth"},
        {{image, "--picture", dir.file("a.png"), "--mosaic", "4"}, 2, "--mosaic"},
        {{image, "--picture", dir.file("a.png"), "--origin", "1"}, 2, "--origin"},
        {{image, "--picture", "/nonexistent-dir/a.png"}, 1, "cannot write"},
        {{dir.write("junk.pp2", "junk"), "--picture", dir.file("a.png")}, 1, "junk.pp2"},
    };
    for (const Case& c : cases) {
        const zel_test::ProgramRun r = run_zelview(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    const zel_test::ProgramRun help = run_zelview({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--picture"), std::string::npos);
}

bool wait_loaded(zelview::ViewerWindow& w)
{
    // A pass of 0 alone is not enough, as it also holds before the loader has begun, so the status
    // text must agree. The word loaded is the English text; in Japanese this would time out after
    // 20 seconds.
    return QTest::qWaitFor([&] { return w.view()->loading_pass() == 0 && w.status_text().contains("loaded"); }, 20000);
}

TEST(ZelviewWindow, DragKeysAndStatusAsAPersonUsesIt)
{
    zel_test::TempDir dir;
    ImageShape s;
    s.ncols = 1500;
    s.nrows = 1100;
    s.nbands = 3;
    const std::string image = dir.file("big.pp2");
    ASSERT_EQ(tiled_writer::write_image(image, s), 1);
    zelview::ViewerWindow w;
    w.show();
    // The fixed size makes the numbers below exact: half the window is 200 by 150.
    w.view()->setFixedSize(400, 300);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // false keeps a failure from opening a message box, which would block the test.
    ASSERT_EQ(w.open_image(QString::fromStdString(image), false), "");
    ASSERT_TRUE(wait_loaded(w));
    std::string first;
    EXPECT_EQ(count_mismatches(w.view()->picture(), s, 0, 0, 32, &first), 0) << first;
    // The missing pyramid is made meanwhile on a worker thread, and the view goes on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.building_pyramid(); }, 30000));
    for (const char* level : {"big.pps", "big.ppt", "big.ppu"})
        EXPECT_FALSE(zel_test::slurp(dir.file(level)).empty()) << level;
    // The finished pyramid makes the window show the image anew, so the blocks are loaded a second
    // time.
    ASSERT_TRUE(wait_loaded(w));
    EXPECT_EQ(count_mismatches(w.view()->picture(), s, 0, 0, 32, &first), 0) << first;

    // Drag 130 pixels left and 70 up: the image moves with the mouse.
    QTest::mousePress(w.view(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    QTest::mouseMove(w.view(), QPoint(235, 165));
    QTest::mouseMove(w.view(), QPoint(170, 130));
    QTest::mouseRelease(w.view(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 130));
    EXPECT_EQ(w.view()->mosaic().origin_u(), 130);
    EXPECT_EQ(w.view()->mosaic().origin_v(), 70);
    ASSERT_TRUE(wait_loaded(w));
    const QImage after_drag = w.view()->picture();
    EXPECT_EQ(count_mismatches(after_drag, s, 130, 70, 32, &first), 0) << first;
    // The window equals the batch picture at that origin.
    const QImage batch = batch_picture(image, dir.file("b.png"), 130, 70, 400, 300, 32, "auto");
    EXPECT_EQ(after_drag.convertToFormat(QImage::Format_RGB32), batch.convertToFormat(QImage::Format_RGB32));

    // Keys: far to the right and down, past several blocks (the mosaic shifts on the way).
    w.view()->setFocus();
    for (int i = 0; i < 20; ++i) QTest::keyClick(w.view(), Qt::Key_Right);
    for (int i = 0; i < 3; ++i) QTest::keyClick(w.view(), Qt::Key_Down, Qt::ShiftModifier);
    // Each plain arrow key moves 40 pixels and each with Shift a whole block of 320, giving (930,
    // 1030).
    EXPECT_EQ(w.view()->mosaic().origin_u(), 130 + 20 * 40);
    EXPECT_EQ(w.view()->mosaic().origin_v(), 70 + 3 * 320);
    ASSERT_TRUE(wait_loaded(w));
    // The window now reaches to row 1329, past the picture's 1100 rows and the block grid's 1280,
    // so padding and the outside are compared as well.
    EXPECT_EQ(count_mismatches(w.view()->picture(), s, 930, 1030, 32, &first), 0) << first;

    // The status line names the map point and the pixel under the cursor.
    QTest::mouseMove(w.view(), QPoint(10, 20));
    // ulmap is the centre of the upper-left pixel, so half a pixel goes off to reach the corner
    // and 940.5 pixels are added: column 930 + 10, row 1030 + 20. y falls as rows go down.
    const Cp_dbl2 map(s.ulmap_x - s.dim_x / 2 + (940 + 0.5) * s.dim_x,
                      s.ulmap_y + s.dim_y / 2 - (1050 + 0.5) * s.dim_y);
    EXPECT_TRUE(w.status_text().contains("940, 1050")) << w.status_text().toStdString();
    EXPECT_TRUE(w.status_text().contains(QString::number(map.x, 'f', 3))) << w.status_text().toStdString();
    EXPECT_TRUE(w.status_text().contains(QString::number(map.y, 'f', 3))) << w.status_text().toStdString();

    // Going to a map point centres it.
    w.go_to_map(s.ulmap_x + 100 * s.dim_x, s.ulmap_y - 50 * s.dim_y);
    EXPECT_EQ(w.view()->mosaic().origin_u(), 100 - 200);
    EXPECT_EQ(w.view()->mosaic().origin_v(), 50 - 150);

    // The wheel zooms in about the cursor: the image point under it stays under it.
    const QPoint at(100, 80);
    const QPointF before = w.view()->zoomed_at(at);
    // An angle of 120 is one notch of a usual wheel.
    QWheelEvent wheel(QPointF(at), QPointF(w.view()->mapToGlobal(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.view(), &wheel);
    ASSERT_EQ(w.view()->code(), 11);
    const QPointF after = w.view()->zoomed_at(at);
    // Code 11 doubles the zoomed coordinates; the origin is a whole pixel, so the match is within
    // 2.
    EXPECT_NEAR(after.x(), 2 * before.x(), 2.0);
    EXPECT_NEAR(after.y(), 2 * before.y(), 2.0);
    ASSERT_TRUE(wait_loaded(w));
    const int u11 = w.view()->mosaic().origin_u(), v11 = w.view()->mosaic().origin_v();
    const QImage zoomed = batch_picture(image, dir.file("z.png"), u11, v11, 400, 300, 32, "auto", "11");
    EXPECT_EQ(w.view()->picture().convertToFormat(QImage::Format_RGB32), zoomed.convertToFormat(QImage::Format_RGB32));
    QTest::keyClick(&w, Qt::Key_Minus);
    EXPECT_EQ(w.view()->code(), 0);

    // Export writes what the window shows.
    ASSERT_TRUE(wait_loaded(w));
    ASSERT_EQ(w.export_view(QString::fromStdString(dir.file("view.png"))), "");
    EXPECT_EQ(QImage(QString::fromStdString(dir.file("view.png"))).convertToFormat(QImage::Format_RGB32),
              w.view()->picture().convertToFormat(QImage::Format_RGB32));
}

TEST(ZelviewWindow, ClosingWhileLoadingAndOpeningFailures)
{
    zel_test::TempDir dir;
    ImageShape s;
    s.ncols = 3000;
    s.nrows = 2000;
    const std::string image = dir.file("img.pp2");
    ASSERT_EQ(tiled_writer::write_image(image, s), 1);
    for (int i = 0; i < 3; ++i) {
        // Made with new so that delete ends it at a chosen moment, right after the moves, with
        // loading and, the first time, the pyramid build perhaps still going; the destructor waits
        // for the build.
        auto* w = new zelview::ViewerWindow;
        w->resize(500, 400);
        w->show();
        ASSERT_EQ(w->open_image(QString::fromStdString(image), false), "");
        for (int k = 0; k < 10; ++k) w->view()->pan(97, 61);
        delete w;  // the loader stops and joins, whatever it was doing
    }
    zelview::ViewerWindow w;
    EXPECT_NE(w.open_image(QString::fromStdString(dir.file("none.pp2")), false), "");
    EXPECT_FALSE(w.view()->has_image());
    EXPECT_TRUE(w.status_text().contains("No image"));
}

// Damaged images through the whole view path: never a crash, a read outside a buffer or a hang;
// a file cut inside its blocks still shows its header's views.
TEST(ZelviewHostile, DamagedImagesThroughTheViewPath)
{
    zel_test::TempDir dir;
    ImageShape s;
    s.nbands = 3;
    const std::string good = dir.file("good.pp2");
    ASSERT_EQ(tiled_writer::write_image(good, s), 1);
    EXPECT_EQ(zelview::show_every_code(good, 100, 80), 7 * 4);  // every code, four origins each
    const std::string bytes = zel_test::slurp(good);
    Cp_blk_access a;
    ASSERT_EQ(ppt_load_block_access(good.c_str(), &a), 1);
    // The place where block (0, 0) starts; the damage below stays in the bytes before it.
    const size_t head = static_cast<size_t>(a.block_offset[0][0]);
    a.release();
    // A fixed seed makes this generator give the same damage on each run, so a failure can be
    // repeated.
    std::mt19937 gen(2026);
    const std::string path = dir.file("bad.pp2");
    for (int k = 0; k < 16; ++k) {
        std::string bad = bytes;
        const int flips = 1 + static_cast<int>(gen() % 4);
        // One to four bytes are hit; about a third become 0xFF, the others a random value.
        for (int f = 0; f < flips; ++f) bad[gen() % head] = static_cast<char>(gen() % 3 == 0 ? 0xFF : gen());
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(bad.data(), 1, bad.size(), out);
        std::fclose(out);
        // The count is not checked, as a damaged header may be refused or still open; coming back
        // at all is the test.
        zelview::show_every_code(path, 100, 80);
    }
    for (int k = 0; k < 3; ++k) {
        // The cut leaves the header whole and removes at least the last byte. A view is counted
        // even if its blocks fail to load, so all 28 are expected.
        const size_t cut = head + gen() % (bytes.size() - head);
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, cut, out);
        std::fclose(out);
        EXPECT_EQ(zelview::show_every_code(path, 100, 80), 7 * 4) << cut;
    }
}

}  // namespace
