// zel ppt, run as a program (ZEL_BIN); GDAL, python3-gdal and libtiff judge what it writes and
// reads, and the tests decode the images it writes from the layout themselves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "test_files.h"
#include "tiledimage/tiled_test_open.h"
#include "zelcommon/tiled_image.h"

namespace {

struct Result {
    // The exit status, or -1 when the shell did not exit normally, for instance when a signal
    // ended it.
    int rc;
    std::string out, err;
};

// Runs shell text with "$ZEL" the program; standard input from input.
Result sh(const zel_test::TempDir& dir, const std::string& command, const std::string& input = "")
{
    const char* bin = std::getenv("ZEL_BIN");
    EXPECT_NE(bin, nullptr) << "ZEL_BIN is not set";
    // The three files have fixed names and the next run overwrites them, so their contents are
    // read into the Result before returning.
    const std::string in = dir.write("stdin.txt", input), out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
    // The redirections are appended to the text, so in "a && b" they belong to b alone: output and
    // errors of a are not captured. The paths stand in single quotes and so must not contain one.
    const std::string full = "cd '" + dir.path() + "' && ZEL='" + std::string(bin ? bin : "zel") + "'; " + command +
                             " < '" + in + "' > '" + out + "' 2> '" + err + "'";
    int status = std::system(full.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, zel_test::slurp(out), zel_test::slurp(err)};
}

Result zel(const zel_test::TempDir& dir, const std::string& args, const std::string& input = "")
{
    return sh(dir, "\"$ZEL\" ppt " + args, input);
}

// A source picture written by GDAL: samples (b * 10007 + r * 131 + c * 7) scaled to fill the type.
const char kMakeSource[] =
    "import sys\n"
    "import numpy as np\n"
    "from osgeo import gdal\n"
    "path, w, h, bands, kind = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]\n"
    "t = gdal.GDT_Byte if kind == 'byte' else gdal.GDT_UInt16\n"
    "ds = gdal.GetDriverByName('GTiff').Create(path, w, h, bands, t)\n"
    "ds.SetGeoTransform((-35000.5, 0.25, 0, 120000.75, 0, -0.5))\n"
    "for b in range(bands):\n"
    "    r, c = np.mgrid[0:h, 0:w]\n"
    "    v = b * 10007 + r * 131 + c * 7\n"
    "    v = (v % 251) if kind == 'byte' else (v * 40503) % 65536\n"
    "    ds.GetRasterBand(b + 1).WriteArray(v.astype(np.uint8 if kind == 'byte' else np.uint16))\n"
    "ds = None\n";

// Compares a raster GDAL reads (a window of it) with the source, and prints its geotransform.
const char kCompare[] =
    "import sys\n"
    "import numpy as np\n"
    "from osgeo import gdal\n"
    "a = gdal.Open(sys.argv[1]).ReadAsArray()\n"
    "ds = gdal.Open(sys.argv[2])\n"
    "col, row, w, h = (int(v) for v in sys.argv[3].split(','))\n"
    "b = ds.ReadAsArray()\n"
    "a = a[..., row:row + h, col:col + w]\n"
    "srs = ds.GetSpatialRef()\n"
    "gt = tuple(v + 0.0 for v in ds.GetGeoTransform())  # ENVI's rotation terms read as -0.0\n"
    "print(a.shape == b.shape and bool((a == b).all()), b.dtype, gt,\n"
    "      srs.GetAuthorityCode(None) if srs else None)\n";

// GoogleTest builds a new fixture for each test, so each starts with its own folder holding just
// the two scripts, and files of the same name in different tests do not meet.
class ZelPpt : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.write("make.py", kMakeSource);
        dir.write("compare.py", kCompare);
    }
    // ASSERT_EQ needs a function returning void, and its failure leaves only this function: the
    // calling test goes on without a usable source.
    void make_source(const std::string& name, int w, int h, int bands, const char* kind)
    {
        ASSERT_EQ(sh(dir, "/usr/bin/python3 make.py " + name + " " + std::to_string(w) + " " + std::to_string(h) + " " +
                              std::to_string(bands) + " " + kind)
                      .rc,
                  0);
    }
    // The window is "col,row,w,h" in pixels of the source. The result is the one line the script
    // prints, such as "True uint8 (...) 6677" with its line end, which callers compare as a whole.
    std::string compare(const std::string& source, const std::string& raster, const std::string& window)
    {
        Result r = sh(dir, "/usr/bin/python3 compare.py " + source + " " + raster + " " + window);
        EXPECT_EQ(r.rc, 0) << r.err;
        return r.out;
    }
    zel_test::TempDir dir;
};

// The test's own reader: sample (band, row, col) of a 1995 image from the layout.
uint16_t decoded(const std::vector<unsigned char>& file, const Cp_ppt_head& h, int band, int row, int col)
{
    // Block columns are rounded up: 700 columns give (700 + 319) / 320 = 3.
    const int sb = h.nbits / 8, bc = (h.original_ncols + 319) / 320;
    const int64_t block = int64_t{row / 320} * bc + col / 320;
    // Whole blocks come first, then the pixel within its block, then the band, since a pixel's
    // bands lie side by side. For 8 bits, 3 bands and 700 columns, band 1 at row 333, column 5 is
    // in block 3: 3 * 307200 + (13 * 320 + 5) * 3 + 1 = 934096 bytes after index_loc.
    const int64_t at = h.index_loc + block * 320 * 320 * h.nbands * sb +
                       (int64_t{row % 320} * 320 + col % 320) * h.nbands * sb + int64_t{band} * sb;
    // at() throws when the offset lies past the end, so a file that is too short fails the test
    // instead of giving stray values.
    if (sb == 1) return file.at(static_cast<size_t>(at));
    // With byte_order 17 the high byte comes first; with other values the low byte does.
    return h.byte_order == 17 ? static_cast<uint16_t>(file.at(at) << 8 | file.at(at + 1))
                              : static_cast<uint16_t>(file.at(at + 1) << 8 | file.at(at));
}

uint16_t source_sample(int band, int row, int col, bool byte)
{
    // This must stay the same formula as in kMakeSource. Band 1, row 2, column 3 gives 10007 + 262
    // + 21 = 10290, which becomes 250 as a byte and 32446 as 16 bits.
    uint32_t v =
        static_cast<uint32_t>(band) * 10007 + static_cast<uint32_t>(row) * 131 + static_cast<uint32_t>(col) * 7;
    return byte ? static_cast<uint16_t>(v % 251) : uint16_t(uint64_t{v} * 40503 % 65536);
}

TEST_F(ZelPpt, ImportOfGdalEnviOfEveryInterleaveDecodesToTheSourcePixels)
{
    struct Case {
        int w, h, bands;
        const char* kind;
        const char* interleave;
    };
    // The sizes end just past block borders: 641 columns need a third block column for a single
    // column of pixels, and 321 rows a second block row for a single row.
    for (Case c : {Case{700, 500, 3, "byte", "BSQ"}, Case{700, 500, 3, "byte", "BIL"},
                   Case{641, 330, 1, "uint16", "BIP"}, Case{330, 321, 3, "uint16", "BSQ"}}) {
        make_source("src.tif", c.w, c.h, c.bands, c.kind);
        ASSERT_EQ(
            sh(dir, std::string("gdal_translate -q -of ENVI -co INTERLEAVE=") + c.interleave + " src.tif in.raw").rc,
            0);
        Result r = zel(dir, "import in.raw out.pp2");
        ASSERT_EQ(r.rc, 0) << r.err;
        EXPECT_EQ(r.err, "");
        Cp_ppt_head h;
        ASSERT_EQ(h.read(dir.file("out.pp2").c_str()), 1);
        EXPECT_EQ(h.version, 2023);
        EXPECT_EQ(h.nbands, c.bands);
        EXPECT_EQ(h.nbits, std::string(c.kind) == "byte" ? 8 : 16);
        EXPECT_EQ(h.original_ncols, c.w);
        // The stored width is a whole number of blocks: 700 and 641 become 960, 330 becomes 640.
        EXPECT_EQ(h.ncols, (c.w + 319) / 320 * 320);
        EXPECT_EQ(h.ulmap_x, -35000.375f);  // the upper-left pixel's centre
        // Half of the 0.5 row height below the source's corner at 120000.75. These values are
        // exact in single precision, so they can be compared for equality.
        EXPECT_EQ(h.ulmap_y, 120000.5f);
        EXPECT_EQ(h.dim_x, 0.25f);
        EXPECT_EQ(h.dim_y, 0.5f);
        EXPECT_NE(std::strstr(h.input_path, "/in.raw"), nullptr);
        EXPECT_EQ(Cp_ppt_head::sCheckInputInfo(dir.file("out.pp2").c_str(), dir.file("in.raw").c_str()), 1);
        std::string bytes = zel_test::slurp(dir.file("out.pp2"));
        std::vector<unsigned char> file(bytes.begin(), bytes.end());
        // Differences are counted rather than asserted one by one: a 700 x 500 picture with 3
        // bands has 1050000 samples, and a fault in the layout would report a great many of them.
        int wrong = 0;
        for (int b = 0; b < c.bands; ++b)
            for (int row = 0; row < c.h; ++row)
                for (int col = 0; col < c.w; ++col)
                    wrong += decoded(file, h, b, row, col) != source_sample(b, row, col, std::string(c.kind) == "byte");
        EXPECT_EQ(wrong, 0) << c.interleave << " " << c.kind;
        // Past the picture the blocks hold 0.
        int64_t padding = 0;
        const int sb = h.nbits / 8;
        // Beside the picture the check starts at the picture's width, below it at column 0, so the
        // two loops visit just the pixels that the source does not have.
        for (int row = 0; row < h.nrows; ++row)
            for (int col = row < c.h ? c.w : 0; col < h.ncols; ++col)
                for (int b = 0; b < c.bands; ++b) padding += decoded(file, h, b, row, col) != 0;
        EXPECT_EQ(padding, 0);
        // Nothing may follow the last block: for 700 x 500 with 3 bands of 8 bits the blocks take
        // 640 * 960 * 3 = 1843200 bytes.
        EXPECT_EQ(file.size(), size_t(h.index_loc) + size_t(h.nrows) * h.ncols * c.bands * sb);
        // The index made on the way is the one made from the file.
        const std::string index = zel_test::slurp(dir.file("out.in2"));
        // The index from the import was read into memory above because this command replaces it;
        // --force is given since the file already exists.
        ASSERT_EQ(zel(dir, "index out.pp2 --force").rc, 0);
        EXPECT_EQ(index, zel_test::slurp(dir.file("out.in2")));
        h.release();
    }
}

TEST_F(ZelPpt, ImportWritesTheSameFilePastThePageCacheAndThroughIt)
{
    // The test folder's file system takes direct writes; a tmpfs does not, and takes the rows
    // through the cache.
    char shm_template[] = "/dev/shm/zelppt.XXXXXX";
    // mkdtemp fills in the X's of the array itself, so shm_template holds the real folder name
    // only after this call.
    ASSERT_NE(mkdtemp(shm_template), nullptr) << "the test needs a tmpfs at /dev/shm";
    // The folder lies outside the fixture's own, so it needs its own removal. A destructor does
    // that even when a failed ASSERT leaves the test early.
    struct RemovedAtEnd {
        std::string path;
        ~RemovedAtEnd() { std::filesystem::remove_all(path); }
        std::string file(const std::string& name) const { return path + "/" + name; }
    } shm_dir{shm_template};
    // A block row here is 4 * 307200 = 1228800 bytes, exactly 300 units of 4096. With units of
    // that size, a header that does not fill whole units leaves each row starting inside one, so
    // BlockRowWriter has to carry a part of a unit from row to row and write the last part in
    // finish().
    make_source("src.tif", 1000, 700, 3, "byte");
    ASSERT_EQ(sh(dir, "gdal_translate -q -of ENVI src.tif in.raw").rc, 0);
    ASSERT_EQ(zel(dir, "import in.raw disk.pp2").rc, 0);
    Result r = zel(dir, "import in.raw '" + shm_dir.file("shm.pp2") + "'");
    ASSERT_EQ(r.rc, 0) << r.err;
    Cp_ppt_head a, b;
    ASSERT_EQ(a.read(dir.file("disk.pp2").c_str()), 1);
    ASSERT_EQ(b.read(shm_dir.file("shm.pp2").c_str()), 1);
    EXPECT_EQ(a.index_loc, b.index_loc);
    // Headers are compared too. Both files come from the same in.raw, so what they record about
    // their input agrees.
    EXPECT_EQ(zel_test::slurp(dir.file("disk.pp2")), zel_test::slurp(shm_dir.file("shm.pp2")));
    a.release();
    b.release();
}

TEST_F(ZelPpt, BigEndianEnviWithAHeaderOffsetImportsTheSame)
{
    make_source("src.tif", 400, 330, 3, "uint16");
    ASSERT_EQ(sh(dir, "gdal_translate -q -of ENVI -co INTERLEAVE=BIP src.tif in.raw").rc, 0);
    // The same samples big-endian after 100 bytes of something else.
    dir.write("swap.py",
              "import numpy as np\n"
              "a = np.fromfile('in.raw', dtype='<u2')\n"
              "open('be.raw', 'wb').write(b'x' * 100 + a.astype('>u2').tobytes())\n"
              "t = open('in.hdr').read().replace('byte order = 0', 'byte order = 1')\n"
              "open('be.hdr', 'w').write(t.replace('header offset = 0', 'header offset = 100'))\n");
    // The script makes be.hdr by replacing phrases in the header GDAL wrote. A phrase spelled
    // differently would stay as it is, and be.raw would then be described wrongly.
    ASSERT_EQ(sh(dir, "/usr/bin/python3 swap.py").rc, 0);
    ASSERT_EQ(zel(dir, "import in.raw a.pp2").rc, 0);
    Result r = zel(dir, "import be.raw b.pp2");
    ASSERT_EQ(r.rc, 0) << r.err;
    std::string a = zel_test::slurp(dir.file("a.pp2")), b = zel_test::slurp(dir.file("b.pp2"));
    Cp_ppt_head ha, hb;
    ASSERT_EQ(ha.read(dir.file("a.pp2").c_str()), 1);
    ASSERT_EQ(hb.read(dir.file("b.pp2").c_str()), 1);
    // Only the blocks are compared, each file from its own index_loc, because the headers record
    // different input files.
    EXPECT_EQ(a.substr(ha.index_loc), b.substr(hb.index_loc));
    ha.release();
    hb.release();
}

TEST_F(ZelPpt, ExportsReadByGdalEqualTheImageWithItsGeotransform)
{
    for (const char* kind : {"byte", "uint16"}) {
        make_source("src.tif", 700, 500, std::string(kind) == "byte" ? 3 : 1, kind);
        ASSERT_EQ(sh(dir, "gdal_translate -q -of ENVI src.tif in.raw").rc, 0);
        ASSERT_EQ(zel(dir, "import in.raw img.pp2").rc, 0);
        // This is the source's corner again, although the header keeps the centre of the first
        // pixel: the export has to go back half a pixel, from -35000.375 to -35000.5 and from
        // 120000.5 to 120000.75.
        const std::string gt = "(-35000.5, 0.25, 0.0, 120000.75, 0.0, -0.5)";
        const std::string type = std::string(kind) == "byte" ? "uint8" : "uint16";
        Result r = zel(dir, "export img.pp2 all.tif --epsg 6677");
        ASSERT_EQ(r.rc, 0) << r.err;
        EXPECT_EQ(compare("src.tif", "all.tif", "0,0,700,500"), "True " + type + " " + gt + " 6677\n");
        ASSERT_EQ(zel(dir, "export img.pp2 all.raw").rc, 0);
        EXPECT_EQ(compare("src.tif", "all.raw", "0,0,700,500"), "True " + type + " " + gt + " None\n");
        // A window across block borders: its corner moves by whole pixels.
        const std::string wgt = "(-34998.75, 0.25, 0.0, 120000.75, 0.0, -0.5)";
        // Columns 7 to 406 and rows 0 to 332 both cross the border at 320. The corner moves by 7 *
        // 0.25 = 1.75 to the east.
        ASSERT_EQ(zel(dir, "export img.pp2 win.tif --window 7,0,400,333").rc, 0);
        EXPECT_EQ(compare("src.tif", "win.tif", "7,0,400,333"), "True " + type + " " + wgt + " None\n");
        // Starting at row 300 also moves the corner south by 300 * 0.5 = 150, from 120000.75 to
        // 119850.75.
        ASSERT_EQ(zel(dir, "export img.pp2 win.raw --window 7,300,400,33").rc, 0);
        EXPECT_EQ(compare("src.tif", "win.raw", "7,300,400,33"),
                  "True " + type + " (-34998.75, 0.25, 0.0, 119850.75, 0.0, -0.5) None\n");
        std::string info = sh(dir, "tiffinfo all.tif 2>/dev/null").out;
        EXPECT_NE(info.find("Tile Width: 320 Tile Length: 320"), std::string::npos) << info;
        EXPECT_NE(info.find("Compression Scheme: None"), std::string::npos) << info;
    }
}

// A 1995 image written by the test's encoder, in either byte order.
std::string save_encoded(const zel_test::TempDir& dir, const std::string& name, const zeltest::TiledShape& s)
{
    // An existing file of that name is replaced, which the loops that reuse one name rely on. The
    // full path is returned for reading the header directly.
    std::string path = dir.file(name);
    zeltest::save_bytes(path, zeltest::encode_tiled_image(s));
    return path;
}

TEST_F(ZelPpt, GdalReadsTheImageInPlaceThroughAnEnviHeaderAndAgreesWithPixel)
{
    for (bool big : {false, true})
        for (int bits : {8, 16}) {
            zeltest::TiledShape s;
            s.ncols = 700;
            s.nrows = 500;
            s.nbands = 3;
            s.nbits = bits;
            s.big = big;
            std::string path = save_encoded(dir, "view.pp2", s);
            Cp_ppt_head h;
            ASSERT_EQ(h.read(path.c_str()), 1);
            // 700 x 500 pixels take 3 block columns and 2 block rows.
            const int blocks = 3 * 2;
            // The blocks follow each other without gaps, so GDAL can read them as one picture 320
            // pixels wide with the blocks stacked from top to bottom, here 1920 lines.
            dir.write("view.hdr", "ENVI\nsamples = 320\nlines = " + std::to_string(320 * blocks) +
                                      "\nbands = 3\nheader offset = " + std::to_string(h.index_loc) +
                                      "\ndata type = " + (bits == 8 ? "1" : "12") +
                                      "\ninterleave = bip\nbyte order = " + (big ? "1" : "0") + "\n");
            h.release();
            std::string points, expected;
            // The points are the first and last pixel of the picture and pixels close to block
            // borders; (640, 319) is the first column of the third block and the last row of the
            // first block row.
            for (auto [col, row] : {std::pair{0, 0}, {699, 499}, {321, 10}, {5, 333}, {640, 319}}) {
                points += std::to_string(col) + " " + std::to_string(row) + "\n";
                const int block = (row / 320) * 3 + col / 320;
                Result g = sh(dir, "gdallocationinfo -valonly view.pp2 " + std::to_string(col % 320) + " " +
                                       std::to_string(block * 320 + row % 320));
                ASSERT_EQ(g.rc, 0) << g.err;
                std::istringstream values(g.out);
                std::string v0, v1, v2;
                values >> v0 >> v1 >> v2;
                expected += std::to_string(col) + " " + std::to_string(row) + " " + v0 + " " + v1 + " " + v2 + "\n";
                // A check against the encoder's pattern, so that GDAL and zel cannot merely agree
                // on the same wrong value.
                EXPECT_EQ(v2, std::to_string(zeltest::tiled_pattern(s, 2, row, col)));
            }
            // The points go in as one input, so the comparison also covers the order of the
            // answers.
            Result r = zel(dir, "pixel view.pp2", points);
            ASSERT_EQ(r.rc, 0) << r.err;
            EXPECT_EQ(r.out, expected) << "big " << big << " bits " << bits;
        }
}

TEST_F(ZelPpt, BigEndianSixteenBitAndOldImagesExportAsTheyAre)
{
    zeltest::TiledShape s;
    s.ncols = 641;
    s.nrows = 330;
    s.nbands = 3;
    s.nbits = 16;
    s.big = true;
    save_encoded(dir, "m.pp2", s);
    // The script works out the encoder's pattern anew in 64 bits, reduces it to 32 and keeps the
    // upper 16. The array's own rows and columns start at the window's corner, so a window shifted
    // by a single pixel fails.
    dir.write("check.py",
              "import sys\n"
              "import numpy as np\n"
              "from osgeo import gdal\n"
              "col, row, w, h = (int(v) for v in sys.argv[2].split(','))\n"
              "a = gdal.Open(sys.argv[1]).ReadAsArray().astype(np.int64)\n"
              "b, r, c = np.mgrid[0:3, row:row + h, col:col + w]\n"
              "v = (r * 977 + c * 31 + b * 12345) * 2654435761 % 4294967296 // 65536\n"
              "print(a.shape == v.shape and bool((a == v).all()))\n");
    // The first window is the whole picture and is exported without the option. The second,
    // columns 300 to 329 and rows 3 to 322, draws on four blocks.
    for (std::string window : {"0,0,641,330", "300,3,30,320"}) {
        Result r = zel(dir, "export m.pp2 m.tif" + (window == "0,0,641,330" ? std::string() : " --window " + window));
        ASSERT_EQ(r.rc, 0) << r.err;
        EXPECT_EQ(sh(dir, "/usr/bin/python3 check.py m.tif " + window).out, "True\n") << window;
    }

    // A 1994 image: 500-pixel blocks in tiles with margins, cut into 320-pixel tiles.
    s.version = 2021;
    // The shape keeps its 3 bands and its byte order from above. 1001 x 520 pixels make 3 x 2
    // blocks of 500, the last column of them holding one column of pixels, but 4 x 2 tiles of 320,
    // so output tiles have to be put together from several blocks.
    s.nbits = 8;
    s.ncols = 1001;
    s.nrows = 520;
    save_encoded(dir, "old.ppt", s);
    dir.write("check94.py",
              "import sys\n"
              "import numpy as np\n"
              "from osgeo import gdal\n"
              "a = gdal.Open(sys.argv[1]).ReadAsArray().astype(np.int64)\n"
              "b, r, c = np.mgrid[0:3, 0:520, 0:1001]\n"
              "v = (r * 977 + c * 31 + b * 12345) % 4294967296\n"
              "print(a.shape == v.shape and bool((a == (v ^ (v >> 8)) % 256).all()))\n");
    for (const char* out : {"old.tif", "old.raw"}) {
        Result r = zel(dir, std::string("export old.ppt ") + out);
        ASSERT_EQ(r.rc, 0) << r.err;
        EXPECT_EQ(sh(dir, std::string("/usr/bin/python3 check94.py ") + out).out, "True\n") << out;
    }
}

TEST_F(ZelPpt, CreateInfoPixelEditAndIndex)
{
    // 4660 is 0x1234: its two bytes differ, so a swapped sample would show as 13330.
    Result r = zel(dir, "create c.pp2 --size 1000x500 --bands 3 --bits 16 --fill 4660 --ul 10,20 --dim 0.5,0.25");
    ASSERT_EQ(r.rc, 0) << r.err;
    r = zel(dir, "info c.pp2");
    ASSERT_EQ(r.rc, 0) << r.err;
    // The figures follow from the options. 4 x 2 blocks of 320 * 320 * 3 * 2 = 614400 bytes and a
    // header of 297 make 4915497. The extent runs from half a pixel outside the centre at 10, 20:
    // 10 - 0.25 = 9.75 and 20 + 0.125 = 20.125, then 1000 * 0.5 to the east and 500 * 0.25 to the
    // south.
    for (const char* line :
         {"size:         1000 x 500 pixels (stored 1280 x 640)\n", "bits:         16 (little-endian)\n",
          "blocks:       4 x 2 of 320 x 320 pixels, 614400 bytes each\n",
          "file:         4915497 bytes, holds all its blocks\n", "ulmap:        10 20\n",
          "extent:       9.75 -104.875 509.75 20.125\n", "index:        c.in2 (present)\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
    dir.write("info.py",
              "import json, sys\n"
              "j = json.load(open(sys.argv[1]))\n"
              "print(j['columns'], j['stored_rows'], j['bits'], j['byte_order'], j['blocks_held'], j['ulmap'],\n"
              "      j['affine'], j['index']['present'])\n");
    r = sh(dir, "\"$ZEL\" ppt info --json c.pp2 > info.json && /usr/bin/python3 info.py info.json");
    EXPECT_EQ(r.out, "1000 640 16 I 8 [10.0, 20.0] None True\n") << r.err;
    // Comments and empty lines come back unchanged, so the output keeps step with the input line
    // by line.
    r = zel(dir, "pixel c.pp2", "0 0\n# a comment\n\n999 499\n");
    EXPECT_EQ(r.out, "0 0 4660 4660 4660\n# a comment\n\n999 499 4660 4660 4660\n");
    // The map position falls in pixel 0 0: (10.2 - 9.75) / 0.5 and (20.125 - 19.9) / 0.25 are both
    // 0.9 and are cut to 0. The answer names the pixel, not the map position.
    r = zel(dir, "pixel c.pp2 --map", "10.2 19.9\n");
    EXPECT_EQ(r.out, "0 0 4660 4660 4660\n");
    // Columns count from 0, so 1000 is the first one outside. The message gives the line of the
    // input, here the second.
    r = zel(dir, "pixel c.pp2", "0 0\n1000 0\n");
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.err, "zel ppt: line 2: pixel 1000 0 lies outside the 1000 x 500 picture\n");

    r = zel(dir, "edit c.pp2 --ul 100.5,200.5 --camera CAM-9 --affine 1,2,3,4,5,6");
    ASSERT_EQ(r.rc, 0) << r.err;
    r = zel(dir, "info c.pp2");
    EXPECT_NE(r.out.find("ulmap:        100.5 200.5\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("affine:       1 2 3 4 5 6\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("camera:       CAM-9\n"), std::string::npos) << r.out;
    // An edit has to reach the header of the index beside the image as well, or the two would
    // describe different pictures.
    Cp_ppt_head index;
    ASSERT_EQ(index.read(dir.file("c.in2").c_str()), 1);
    EXPECT_STREQ(index.camera, "CAM-9");
    EXPECT_EQ(index.ulmap_x, 100.5f);
    index.release();
    // The edit put an affine record and a camera into the header; the last pixel still reads
    // right, so the blocks are still found where the header says.
    EXPECT_EQ(zel(dir, "pixel c.pp2", "999 499\n").out, "999 499 4660 4660 4660\n");

    r = zel(dir, "index c.pp2");
    EXPECT_EQ(r.rc, 0);
    // Without --force an index that is already there is reported and is not an error.
    EXPECT_NE(r.out.find("exists"), std::string::npos);
    EXPECT_EQ(zel(dir, "index c.pp2 --force").rc, 0);

    // Fill 0: the blocks are holes.
    ASSERT_EQ(zel(dir, "create s.pp2 --size 16000x16000 --bands 3").rc, 0);
    struct stat st;
    ASSERT_EQ(::stat(dir.file("s.pp2").c_str(), &st), 0);
    // 50 x 50 blocks of 307200 bytes are 768000000, and the header comes on top. st_blocks counts
    // units of 512 bytes, so the next check limits the space really taken to 4 MiB.
    EXPECT_GT(st.st_size, int64_t{768000000});
    EXPECT_LT(int64_t{st.st_blocks} * 512, int64_t{4} << 20);
    EXPECT_EQ(zel(dir, "pixel s.pp2", "15999 15999\n").out, "15999 15999 0 0 0\n");
}

TEST_F(ZelPpt, WindowOfASparseImagePastFourGigabytesExportsRight)
{
    // 40000 pixels make 125 blocks each way. Block (112, 3) is number 112 * 125 + 3 = 14003 and
    // starts 4301721600 bytes after the header, past the 4294967296 that 32 bits can count.
    ASSERT_EQ(zel(dir, "create big.pp2 --size 40000x40000 --bands 3 --ul 0.5,-0.5").rc, 0);
    {
        // The inner scope ends the life of img before the program opens the same file.
        zeltest::OpenTiled img(dir.file("big.pp2"), "r+b");
        ASSERT_EQ(img.status, 1);
        ASSERT_GT(img.access.block_offset[112][3], int64_t{1} << 32);
        std::vector<unsigned char> block(img.access.block_bytes);
        // k % 3 is the band and k / 960 the row within the block, as a row is 320 * 3 bytes. The
        // largest value, 2 * 80 + 49 = 209, fits a byte.
        for (size_t k = 0; k < block.size(); ++k) block[k] = static_cast<unsigned char>(k % 3 * 80 + k / 960 % 50);
        ASSERT_EQ(ppt_write_block(img.stream, &img.access, 112, 3, block.data(), 0), 1);
    }
    // The written block covers columns 960 to 1279 and starts at row 35840. The window therefore
    // has 10 rows above it and 20 columns to its right that come from holes and must read 0.
    Result r = zel(dir, "export big.pp2 w.tif --window 1200,35830,100,20");
    ASSERT_EQ(r.rc, 0) << r.err;
    dir.write("w.py",
              "import numpy as np\n"
              "from osgeo import gdal\n"
              "ds = gdal.Open('w.tif')\n"
              "a = ds.ReadAsArray().astype(np.int64)\n"
              "b, r, c = np.mgrid[0:3, 35830:35850, 1200:1300]\n"
              "v = np.where((r >= 35840) & (c < 1280), b * 80 + (r - 35840) % 50, 0)\n"
              "print(bool((a == v).all()), ds.GetGeoTransform())\n");
    EXPECT_EQ(sh(dir, "/usr/bin/python3 w.py").out, "True (1200.0, 1.0, 0.0, -35830.0, 0.0, -1.0)\n");
    // Holes count as held blocks, since the file has its full length.
    r = zel(dir, "info big.pp2");
    EXPECT_NE(r.out.find("holds all its blocks"), std::string::npos);
}

TEST_F(ZelPpt, FailuresSayWhatWentWrong)
{
    zeltest::TiledShape s;
    s.nbands = 3;
    // With 8 bits the three blocks take 307200 bytes each, so cutting 400000 removes block 2 and
    // the last 92800 bytes of block 1.
    std::vector<unsigned char> bytes = zeltest::encode_tiled_image(s);
    // Cut inside block (0, 1): blocks 1 and 2 cannot be read whole.
    zeltest::save_bytes(dir.file("cut.pp2"), bytes, bytes.size() - 400000);
    Result r = zel(dir, "export cut.pp2 cut.tif");
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("holds 1 of its 3 blocks"), std::string::npos) << r.err;
    EXPECT_NE(zel(dir, "export cut.pp2 cut.raw").err.find("2 blocks of"), std::string::npos);
    EXPECT_EQ(::access(dir.file("cut.tif").c_str(), F_OK), -1) << "nothing is left of a failed export";
    r = zel(dir, "index cut.pp2");
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("1 blocks of"), std::string::npos) << r.err;  // the index samples no column of block 2
    r = zel(dir, "info cut.pp2");
    EXPECT_NE(r.out.find("holds 1 of its 3 blocks"), std::string::npos) << r.out;

    dir.write("two.hdr", "ENVI\nsamples = 4\nlines = 4\nbands = 2\ndata type = 1\n");
    // 32 bytes are just what 4 x 4 pixels of 2 bands need, so the number of bands is the only
    // reason to refuse the file.
    dir.write("two.raw", std::string(32, '\0'));
    EXPECT_EQ(zel(dir, "import two.raw t.pp2").err, "zel ppt: two.raw has 2 bands; a tiled image holds 1 or 3\n");
    dir.write("short.hdr", "ENVI\nsamples = 40\nlines = 4\nbands = 1\ndata type = 1\n");
    // The header describes 40 * 4 = 160 bytes and the file has 32.
    dir.write("short.raw", std::string(32, '\0'));
    EXPECT_NE(zel(dir, "import short.raw t.pp2").err.find("fewer than its header describes"), std::string::npos);
    EXPECT_EQ(zel(dir, "import none.raw t.pp2").rc, 1);
    // Covers the three failed imports above, which all name t.pp2 as their output.
    EXPECT_EQ(::access(dir.file("t.pp2").c_str(), F_OK), -1);

    // From here on the command itself is refused and the status is 2, unlike the 1 of work that
    // failed: an output type not offered, a window wider than the picture, 2 bands, a name ending
    // in .ppt for a new image, an edit that changes nothing and an unknown command.
    EXPECT_EQ(zel(dir, "export cut.pp2 out.png").rc, 2);
    EXPECT_EQ(zel(dir, "export cut.pp2 out.tif --window 0,0,1000,10").rc, 2);
    EXPECT_EQ(zel(dir, "create x.pp2 --size 10x10 --bands 2").rc, 2);
    EXPECT_EQ(zel(dir, "create x.ppt --size 10x10").rc, 2);
    EXPECT_EQ(zel(dir, "edit cut.pp2").rc, 2);
    EXPECT_EQ(zel(dir, "frobnicate").rc, 2);

    // A georeference that single precision cannot keep to a hundredth of a pixel is said so.
    dir.write("far.hdr",
              "ENVI\nsamples = 4\nlines = 4\nbands = 1\ndata type = 1\nmap info = {UTM, 1, 1, 123456789.125, 5.0, "
              "0.001, 0.001}\n");
    dir.write("far.raw", std::string(16, '\0'));
    r = zel(dir, "import far.raw far.pp2");
    // Near 123456789 neighbouring single-precision numbers lie 8 apart, so the easting becomes
    // 123456792, thousands of pixels of 0.001 away. The import still succeeds and only warns.
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.err.find("warning: the header keeps the georeference"), std::string::npos) << r.err;
}

TEST_F(ZelPpt, PpfKnowsTheFourGenerationsAndRewritesImagesWhole)
{
    Result r = sh(dir, "\"$ZEL\" ppf kinds");
    for (const char* kind : {"2020 tiled image index (1994)\n", "2021 tiled image (1994)\n",
                             "2022 tiled image index (1995)\n", "2023 tiled image (1995)\n"})
        EXPECT_NE(r.out.find(kind), std::string::npos) << r.out;

    zeltest::TiledShape s;
    s.nbands = 3;
    s.nbits = 16;
    s.big = true;
    s.colours = false;
    s.input_path = "/scans/a.tif";
    save_encoded(dir, "m.pp2", s);
    r = sh(dir, "\"$ZEL\" ppf dump m.pp2");
    ASSERT_EQ(r.rc, 0) << r.err;
    for (const char* line :
         {"kind tiled image (1995)\n", "byte_order M\n", "20013 original_ncols       641\n",
          "20008 camera               \"RC30-153\"\n", "20040 input_path           \"/scans/a.tif\"\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
    // Read and written again: the little-endian twin, pixels and all.
    r = sh(dir, "\"$ZEL\" ppf rewrite m.pp2 i.pp2");
    ASSERT_EQ(r.rc, 0) << r.err;
    // The expected file is the same shape encoded little-endian, and the whole file has to match,
    // header included.
    zeltest::TiledShape little = s;
    little.big = false;
    std::vector<unsigned char> expected = zeltest::encode_tiled_image(little);
    EXPECT_EQ(zel_test::slurp(dir.file("i.pp2")), std::string(expected.begin(), expected.end()));
    // Changing a single record of a tiled image is refused here, and the message points to the
    // command that does it.
    r = sh(dir, "\"$ZEL\" ppf set m.pp2 20002 5.5");
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("zel ppt edit"), std::string::npos) << r.err;

    // One-byte samples have no byte order, so here it can matter only for the header's numbers.
    // The comparison of whole files also covers the margins, which copy_blocks carries over as
    // stored.
    s.version = 2021;
    s.nbits = 8;
    save_encoded(dir, "old.ppt", s);
    ASSERT_EQ(sh(dir, "\"$ZEL\" ppf rewrite old.ppt old2.ppt").rc, 0);
    little = s;
    little.big = false;
    expected = zeltest::encode_tiled_image(little);
    EXPECT_EQ(zel_test::slurp(dir.file("old2.ppt")), std::string(expected.begin(), expected.end()));

    // The create also leaves sparse.in2 beside the image, which the second rewrite below reads.
    ASSERT_EQ(zel(dir, "create sparse.pp2 --size 9600x9600 --bands 3").rc, 0);
    r = sh(dir, "\"$ZEL\" ppf rewrite sparse.pp2 sparse2.pp2 && \"$ZEL\" ppf rewrite sparse.in2 sparse2.in2");
    ASSERT_EQ(r.rc, 0) << r.err;
    struct stat st;
    ASSERT_EQ(::stat(dir.file("sparse2.pp2").c_str(), &st), 0);
    // The length is that of 30 x 30 full blocks plus the header, although copy_blocks writes none
    // of them; the next check shows that they stayed holes.
    EXPECT_EQ(st.st_size, int64_t{30} * 30 * 307200 + 297);
    EXPECT_LT(int64_t{st.st_blocks} * 512, int64_t{4} << 20);
    EXPECT_EQ(zel_test::slurp(dir.file("sparse2.in2")), zel_test::slurp(dir.file("sparse.in2")));
}

}  // namespace
