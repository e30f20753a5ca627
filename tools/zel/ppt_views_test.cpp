// zel ppt zoom, resample, pyramid, patch, stats, histogram and PNM import/export, run as a program
// (ZEL_BIN), with GDAL as the peer: its resampling of the same picture must give the same pixels.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_files.h"
#include "tiledimage/tiled_test_open.h"

namespace {

// rc is the exit status of the shell line, or -1 when it did not end by a normal exit; out and err
// hold all that was written.
struct Result {
    int rc;
    std::string out, err;
};

Result sh(const zel_test::TempDir& dir, const std::string& command)
{
    // The command is pasted into a shell line that starts in the temporary directory with ZEL set,
    // so tests can write "$ZEL" and bare file names. A missing ZEL_BIN is an EXPECT because
    // gtest's fatal assertions need a function that returns void.
    const char* bin = std::getenv("ZEL_BIN");
    EXPECT_NE(bin, nullptr) << "ZEL_BIN is not set";
    // The next call overwrites both files, so their text is read into the Result before this one
    // returns.
    const std::string out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
    const std::string full = "cd '" + dir.path() + "' && ZEL='" + std::string(bin ? bin : "zel") + "'; " + command +
                             " < /dev/null > '" + out + "' 2> '" + err + "'";
    const int status = std::system(full.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, zel_test::slurp(out), zel_test::slurp(err)};
}

// Our raster against GDAL's: GDAL's cut at (row, col) to ours' size, both trimmed by `trim` pixels a
// side; "exact" equal, "bilinear" GDAL minus ours 0 or 1. Prints "same" or the first difference.
const char kCompare[] =
    "import sys\n"
    "import numpy as np\n"
    "from osgeo import gdal\n"
    "ours = gdal.Open(sys.argv[1]).ReadAsArray().astype(np.int64)\n"
    "peer = gdal.Open(sys.argv[2]).ReadAsArray().astype(np.int64)\n"
    "how, row, col, trim = sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])\n"
    "h, w = ours.shape[-2:]\n"
    "peer = peer[..., row:row + h, col:col + w]\n"
    "if trim:\n"
    "    ours, peer = ours[..., trim:-trim, trim:-trim], peer[..., trim:-trim, trim:-trim]\n"
    "if ours.shape != peer.shape:\n"
    "    print('shapes', ours.shape, peer.shape); sys.exit(0)\n"
    "d = peer - ours\n"
    "bad = (d != 0) if how == 'exact' else ((d < 0) | (d > 1))\n"
    "if bad.any():\n"
    "    at = tuple(int(i) for i in np.argwhere(bad)[0])\n"
    "    print('differ at', at, 'ours', int(ours[at]), 'peer', int(peer[at]), 'count', int(bad.sum()))\n"
    "else:\n"
    "    print('same')\n";

class ZelPptViews : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, and with it a new directory, so the script has to
    // be written each time.
    void SetUp() override { dir.write("compare.py", kCompare); }
    std::string compare(const std::string& ours, const std::string& peer, const char* how = "exact", int row = 0,
                        int col = 0, int trim = 0)
    {
        // The script ends with status 0 even when the pixels differ, so rc shows only whether it
        // could run. The verdict is the text returned, which callers must compare with "same\n".
        Result r = sh(dir, "/usr/bin/python3 compare.py " + ours + " " + peer + " " + how + " " + std::to_string(row) +
                               " " + std::to_string(col) + " " + std::to_string(trim));
        EXPECT_EQ(r.rc, 0) << r.err;
        return r.out;
    }
    void run_ok(const std::string& command)
    {
        Result r = sh(dir, command);
        // A failed ASSERT_EQ leaves run_ok alone: the test is marked as failed but goes on with
        // its next statement.
        ASSERT_EQ(r.rc, 0) << command << "\n" << r.err;
    }
    // An image of noisy pixels (few indices with a colour table, so that modes tie), and its GeoTIFF.
    void make_image(const zeltest::TiledShape& shape)
    {
        zeltest::TiledShape s = shape;
        const bool colours = s.colours;
        // The value is a hash of band, row and column only, so each run sees the same noise.
        // colours is captured by value because the function is kept in s.
        s.values = [colours](int band, int row, int col) -> uint16_t {
            uint32_t v = static_cast<uint32_t>(row) * 2654435761u ^ static_cast<uint32_t>(col) * 40503u ^
                         static_cast<uint32_t>(band) * 977u;
            v ^= v >> 13;
            v *= 0x5bd1e995u;
            v ^= v >> 15;
            // With a colour table only the levels 0 to 3 occur, so a cell of 2 x 2 pixels often
            // holds two levels twice each, and the choice between tied modes is tested too.
            return static_cast<uint16_t>(colours ? v % 4 : v & 0xFF);
        };
        zeltest::save_bytes(dir.file("a.pp2"), zeltest::encode_tiled_image(s));
        // src.tif is the tool's own export, so GDAL resamples the same pixels that the views are
        // made from.
        run_ok("\"$ZEL\" ppt export a.pp2 src.tif");
    }
    zel_test::TempDir dir;
};

struct Shape {
    int cols, rows, bands;
    bool colours;
};
// Most sides are no multiple of 8, which leaves incomplete cells at the edges, and 641 is one
// column more than two blocks of 320.
const Shape kShapes[] = {{1000, 700, 1, false}, {641, 320, 3, false}, {977, 661, 3, false}, {333, 217, 1, true}};

std::string shape_name(const Shape& s)
{
    return std::to_string(s.cols) + "x" + std::to_string(s.rows) + " bands " + std::to_string(s.bands) +
           (s.colours ? " colour table" : "");
}

TEST_F(ZelPptViews, ReducedViewsAndPyramidLevelsEqualGdalCellMeansOrModes)
{
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape_name(shape));
        zeltest::TiledShape s;
        s.ncols = shape.cols;
        s.nrows = shape.rows;
        s.nbands = shape.bands;
        s.colours = shape.colours;
        // The levels of the last shape are no levels of this one: they would be left alone.
        for (const char* level : {"a.pps", "a.ppt", "a.ppu"}) std::remove(dir.file(level).c_str());
        make_image(s);
        for (int code : {21, 22, 23}) {
            // Integer division drops the incomplete cells, as the tool does: 1000 x 700 at code 23
            // gives 125 x 87.
            const int k = 1 << (code - 20), w = shape.cols / k, h = shape.rows / k;
            const std::string c = std::to_string(code);
            run_ok("\"$ZEL\" ppt zoom a.pp2 z" + c + ".pnm --code " + c);
            // The level files were removed above, so the first of these runs has to make them, and
            // the later codes find them there.
            run_ok("\"$ZEL\" ppt zoom a.pp2 p" + c + ".pnm --code " + c + " --pyramid");
            // GDAL gets only the part made of whole cells, 1000 x 696 for 1000 x 700 at code 23,
            // so that each of its output pixels covers exactly k x k source pixels. Images with a
            // colour table use the mode, since a mean of indices would name an unrelated colour.
            run_ok("gdal_translate -q -srcwin 0 0 " + std::to_string(w * k) + " " + std::to_string(h * k) +
                   " -outsize " + std::to_string(w) + " " + std::to_string(h) + " -r " +
                   (shape.colours ? "mode" : "average") + " src.tif g" + c + ".tif");
            EXPECT_EQ(compare("z" + c + ".pnm", "g" + c + ".tif"), "same\n") << code;
            // Both ways of reading must give the same file byte for byte, header included.
            EXPECT_TRUE(zel_test::slurp(dir.file("p" + c + ".pnm")) == zel_test::slurp(dir.file("z" + c + ".pnm")))
                << "the pyramid's view at " << code;
        }
        Result levels = sh(dir, "\"$ZEL\" ppt pyramid a.pp2");
        ASSERT_EQ(levels.rc, 0) << levels.err;
        // For 1000 x 700 the record starts "1/8 a.ppu 125 87 320 320 ": the picture's size, then
        // the stored size, which is one whole block.
        EXPECT_NE(levels.out.find("1/8 a.ppu " + std::to_string(shape.cols / 8) + " " + std::to_string(shape.rows / 8) +
                                  " 320 320 "),
                  std::string::npos)
            << levels.out;
    }
}

TEST_F(ZelPptViews, EnlargedViewsEqualGdalNearestAndBilinear)
{
    // The picture ends one column past its second block and ten rows past its first, so the
    // enlarged views have last blocks that are filled only in part.
    zeltest::TiledShape s;
    s.ncols = 641;
    s.nrows = 330;
    s.nbands = 3;
    make_image(s);
    for (int code : {11, 12, 13}) {
        const int k = 1 << (code - 10);
        const std::string c = std::to_string(code), pct = std::to_string(100 * k) + "%";
        run_ok("gdal_translate -q -outsize " + pct + " " + pct + " -r nearest src.tif n" + c + ".tif");
        run_ok("\"$ZEL\" ppt zoom a.pp2 r" + c + ".pnm --code " + c + " --kind replicate");
        // Replication repeats each pixel k times both ways, which is what nearest sampling does at
        // a whole factor, so equality must be exact.
        EXPECT_EQ(compare("r" + c + ".pnm", "n" + c + ".tif"), "same\n") << code;
    }
    // Bilinear inside a block: ours leaves out samples past the block, GDAL rounds where we truncate.
    run_ok("gdal_translate -q -outsize 200% 200% -r bilinear src.tif b.tif");
    struct Block {
        int row, col, sub_row, sub_col;
    };
    for (const Block b : {Block{0, 0, 0, 0}, Block{0, 1, 1, 0}, Block{0, 0, 1, 1}}) {
        const std::string name = "b" + std::to_string(b.col) + std::to_string(b.sub_row) + std::to_string(b.sub_col);
        run_ok("\"$ZEL\" ppt zoom a.pp2 " + name + ".pnm --code 11 --kind bilinear --block " + std::to_string(b.row) +
               " " + std::to_string(b.col) + " --sub " + std::to_string(b.sub_row) + " " + std::to_string(b.sub_col));
        // Where the view starts in GDAL's doubled picture: blocks are 320 source pixels apart and,
        // at k = 2, sub-blocks 160. Block{0, 1, 1, 0} gives row (0 + 160) * 2 = 320 and column
        // (320 + 0) * 2 = 640.
        const int row = (b.row * 320 + b.sub_row * 160) * 2, col = (b.col * 320 + b.sub_col * 160) * 2;
        // Trimming one pixel a side takes away the ring where a view touches its block's edge and
        // the two methods use different samples.
        EXPECT_EQ(compare(name + ".pnm", "b.tif", "bilinear", row, col, 1), "same\n") << name;
    }
}

TEST_F(ZelPptViews, ResamplingEqualsGdalNearest)
{
    zeltest::TiledShape s;
    s.ncols = 1000;
    s.nrows = 700;
    make_image(s);
    struct Window {
        int col, row, w, h, ow, oh;
    };
    // The windows cover an even halving, sizes that match the window's shape only after rounding
    // (400 * 300 / 700 = 171.4 for 171, 320 * 77 / 640 = 38.5 for 38) and an enlargement by 3.
    for (const Window w : {Window{0, 0, 1000, 700, 500, 350}, Window{37, 51, 700, 400, 300, 171},
                           Window{300, 200, 333, 333, 999, 999}, Window{5, 7, 640, 320, 77, 38}}) {
        const std::string win =
            std::to_string(w.col) + " " + std::to_string(w.row) + " " + std::to_string(w.w) + " " + std::to_string(w.h);
        const std::string size = std::to_string(w.ow) + " " + std::to_string(w.oh);
        run_ok("\"$ZEL\" ppt resample a.pp2 r.pnm --window " + win + " --size " + size);
        run_ok("gdal_translate -q -srcwin " + win + " -outsize " + size + " -r nearest src.tif g.tif");
        EXPECT_EQ(compare("r.pnm", "g.tif"), "same\n") << win << " -> " << size;
    }
    // A square window into 50 x 20 is not of the same shape. The command line itself is well
    // formed, so the status is 1 and not 2.
    Result off = sh(dir, "\"$ZEL\" ppt resample a.pp2 r.pnm --window 0 0 100 100 --size 50 20");
    EXPECT_EQ(off.rc, 1);
    EXPECT_NE(off.err.find("similar"), std::string::npos) << off.err;
}

TEST_F(ZelPptViews, PnmAndPatchesRoundTripThroughGdal)
{
    // A PPM written by GDAL imports to the same pixels, at the map position given.
    const char make[] =
        "import numpy as np\n"
        "from osgeo import gdal\n"
        "r, c = np.mgrid[0:300, 0:401]\n"
        "ds = gdal.GetDriverByName('MEM').Create('', 401, 300, 3, gdal.GDT_Byte)\n"
        "for b in range(3):\n"
        "    ds.GetRasterBand(b + 1).WriteArray(((r * 7 + c * 3 + b * 91) % 256).astype(np.uint8))\n"
        "gdal.GetDriverByName('PNM').CreateCopy('in.ppm', ds)\n";
    // The pixel formula gives each band its own offset, b * 91, so bands in the wrong order would
    // not compare equal.
    dir.write("make.py", make);
    run_ok("/usr/bin/python3 make.py");
    run_ok("\"$ZEL\" ppt import in.ppm b.pp2 --ulmap 100.5 200.25 --dim 0.5 0.25");
    run_ok("\"$ZEL\" ppt export b.pp2 out.pnm");
    EXPECT_EQ(compare("out.pnm", "in.ppm"), "same\n");
    Result info = sh(dir, "\"$ZEL\" ppt info b.pp2");
    EXPECT_NE(info.out.find("100.5"), std::string::npos) << info.out;

    // A patch cut out of it, exported, is GDAL's window of the source.
    run_ok("\"$ZEL\" ppt patch cut b.pp2 c.pat --window 17 33 150 90");
    run_ok("\"$ZEL\" ppt patch export c.pat c.pnm");
    run_ok("gdal_translate -q -srcwin 17 33 150 90 in.ppm w.tif");
    EXPECT_EQ(compare("c.pnm", "w.tif"), "same\n");
    Result pinfo = sh(dir, "\"$ZEL\" ppt patch info c.pat");
    // The cut moves the map position by whole pixels: 100.5 + 17 * 0.5 = 109 across and 200.25 -
    // 33 * 0.25 = 192 down. The pixel size stays as it was.
    EXPECT_NE(pinfo.out.find("columns 150\nrows 90\nbands 3\nulmap 109 192\ndim 0.5 0.25\n"), std::string::npos)
        << pinfo.out;

    // Statistics of the patch and of the image agree with numpy's.
    const char stats[] =
        "import numpy as np\n"
        "from osgeo import gdal\n"
        "a = gdal.Open('w.tif').ReadAsArray().reshape(3, -1)\n"
        "print('MIN:  %4d, %4d, %4d' % tuple(a.min(axis=1)))\n"
        "print('MAX:  %4d, %4d, %4d' % tuple(a.max(axis=1)))\n"
        "print('MEAN: %4d, %4d, %4d' % tuple(a.astype(np.int64).sum(axis=1) // a.shape[1]))\n";
    dir.write("stats.py", stats);
    Result want = sh(dir, "/usr/bin/python3 stats.py");
    Result got = sh(dir, "\"$ZEL\" ppt stats c.pat");
    ASSERT_EQ(got.rc, 0) << got.err;
    // The script's lines must appear as they stand, widths and commas included. Its mean is an
    // integer division, so the tool's is expected to be rounded down as well.
    EXPECT_NE(got.out.find(want.out), std::string::npos) << got.out << "\nwant\n" << want.out;
    run_ok("gdal_translate -q -b 1 in.ppm grey.pgm");
    run_ok("\"$ZEL\" ppt import grey.pgm g.pp2");
    // The deviation is that of the whole population, sqrt(n * sum of squares - square of sum) / n.
    // The sums are taken in int64, where they stay exact: for 401 x 300 bytes the first product is
    // at most about 9.4e14.
    const char grey_stats[] =
        "import numpy as np\n"
        "from osgeo import gdal\n"
        "a = gdal.Open('grey.pgm').ReadAsArray().astype(np.int64).ravel()\n"
        "n = a.size\n"
        "print('MIN VALUE: %4d\\nMAX VALUE: %4d\\nMEAN:      %4d\\nST.DEV:    %f' % (a.min(), a.max(), a.sum() // n,\n"
        "      np.sqrt(float(n * (a * a).sum() - a.sum() ** 2)) / n))\n";
    dir.write("grey.py", grey_stats);
    want = sh(dir, "/usr/bin/python3 grey.py");
    got = sh(dir, "\"$ZEL\" ppt stats g.pp2");
    ASSERT_EQ(got.rc, 0) << got.err;
    EXPECT_NE(got.out.find(want.out), std::string::npos) << got.out << "\nwant\n" << want.out;

    // Histograms: 256 lines on standard output (the commentary elsewhere), numpy's shares.
    const char hist[] =
        "import numpy as np\n"
        "from osgeo import gdal\n"
        "a = gdal.Open('grey.pgm').ReadAsArray()[::3, ::3].ravel()\n"
        "h = np.bincount(a, minlength=256) / a.size\n"
        "got = np.loadtxt('h.txt')\n"
        "print(got.shape == (256, 2) and bool((got[:, 0] == np.arange(256)).all()) and bool(np.allclose(got[:, 1], h, "
        "rtol=0, atol=1e-15)))\n";
    dir.write("hist.py", hist);
    // Step 3 takes rows and columns 0, 3, 6 and so on, 100 x 134 = 13400 pixels, and the shares
    // are fractions of that number, as in the script's [::3, ::3].
    run_ok("\"$ZEL\" ppt histogram g.pp2 --step 3 -o h.txt");
    EXPECT_EQ(sh(dir, "/usr/bin/python3 hist.py").out, "True\n");
    // An image matched to itself must map each level onto itself; the two ends of the table are
    // looked at.
    Result table = sh(dir, "\"$ZEL\" ppt histogram g.pp2 --match g.pp2");
    ASSERT_EQ(table.rc, 0) << table.err;
    EXPECT_NE(table.out.find("0 0\n1 1\n"), std::string::npos);
    EXPECT_NE(table.out.find("\n255 255\n"), std::string::npos);
}

TEST_F(ZelPptViews, QuadraticPixelsAndFailures)
{
    zeltest::TiledShape s;
    s.ncols = 641;
    s.ulmap_x = 0;
    s.ulmap_y = 0;
    s.dim_x = 1;
    s.dim_y = 1;
    // With the map origin at 0 0 and pixels of size 1, x is the column and -y the row, so the
    // expected value can be worked out by hand for points between pixels too.
    s.values = [](int, int row, int col) -> uint16_t { return static_cast<uint16_t>(row + 2 * col); };
    zeltest::save_bytes(dir.file("q.pp2"), zeltest::encode_tiled_image(s));
    dir.write("points.txt", "10 -20\n10.5 -20.25\n");
    // A plane is interpolated exactly: 20 + 2 * 10 = 40, then 20.25 + 21 = 41.25 -> 41.
    Result r = sh(dir, "\"$ZEL\" ppt pixel q.pp2 points.txt --quadratic");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "10 -20 40\n10.5 -20.25 41\n");
    // The corner pixel has no neighbours above or to the left, so the quadratic read must refuse
    // it and name the border.
    dir.write("edge.txt", "0 0\n");
    r = sh(dir, "\"$ZEL\" ppt pixel q.pp2 edge.txt --quadratic");
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("border"), std::string::npos) << r.err;

    struct Case {
        const char* args;
        int rc;
        const char* says;
    };
    // Status 2 stands for a wrong command line, 1 for a job that failed. Display block 0 9 is a
    // failure of the second kind: a picture 641 pixels wide has only block columns 0 to 2, but
    // that is known only once the image is open.
    const Case cases[] = {
        {"zoom q.pp2 o.pnm --code 5", 2, "--code"},
        {"zoom q.pp2 o.pnm", 2, "--code"},
        {"zoom q.pp2 o.pnm --code 11 --sub 2 0 --block 0 0", 2, "sub-block"},
        {"zoom q.pp2 o.pnm --code 11 --kind cubic", 2, "--kind"},
        {"zoom q.pp2 o.pnm --code 0 --block 0 9", 1, "display block"},
        {"zoom none.pp2 o.pnm --code 0", 1, "none.pp2"},
        {"resample q.pp2 o.pnm --window 0 0 10", 2, "--window"},
        {"patch cut q.pp2 o.pat --window 600 0 100 10", 2, "reaches past"},
        {"patch info q.pp2", 1, "no patch image"},
        {"patch glue q.pp2", 2, "glue"},
        {"histogram q.pp2 --step 0", 2, "--step"},
        {"import q.pp2 o.pp2", 1, ""},
        {"pyramid", 2, "pyramid needs"},
    };
    for (const Case& c : cases) {
        Result f = sh(dir, std::string("\"$ZEL\" ppt ") + c.args);
        EXPECT_EQ(f.rc, c.rc) << c.args << "\n" << f.err;
        EXPECT_NE(f.err.find(c.says), std::string::npos) << c.args << "\n" << f.err;
        // A failure must be told in exactly one line, so library text that reached standard error
        // beside the tool's message would show up here.
        EXPECT_EQ(std::count(f.err.begin(), f.err.end(), '\n'), 1) << c.args << "\n" << f.err;
    }
}

}  // namespace
