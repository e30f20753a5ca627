// The reader against libtiff's tiffdump and GDAL on files of other tools: strips and tiles, every
// codec, 1 to 16 bits, grey, palette and RGB, both byte orders, classic and BigTIFF.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "run_command.h"
#include "test_files.h"
#include "zelwincommon/tiff.h"

namespace {

// Checks the TIFF reader against independent tools: header members against tiffdump's text, pixels
// against raw files from GDAL. SetUpTestSuite runs a Python script once into a temporary directory
// and reads index.txt, whose lines become the Fixture list that the tests walk through. Whole
// images go through LoadInputBuff, windows through read_block, tile_read_block and read_tile2. The
// expected bytes come from gdal_pixels, cut to size by window_of where needed. The tests need
// python3 at /usr/bin and tiffdump on the command path.
struct Fixture {
    std::string name, kind;
    int width, height, samples, bits;
};

// One tiffdump entry: its type, count and the values shown (tiffdump cuts long lists).
struct DumpEntry {
    int count = 0;
    std::vector<unsigned long long> values;
};

struct Dump {
    unsigned long long directory = 0;
    std::map<int, DumpEntry> entries;
};

// Runs the tool and parses its text into entries keyed by tag number; lines of another shape are
// skipped.
Dump tiffdump(const std::string& path)
{
    Dump d;
    std::istringstream in(run_command("tiffdump '" + path + "'"));
    std::string line;
    while (std::getline(in, line)) {
        // "Directory 0: offset 2458 (0x99a) next 0 (0)" and "ImageWidth (256) SHORT (3) 1<67>".
        if (line.rfind("Directory 0: offset ", 0) == 0) d.directory = std::stoull(line.substr(20));
        // In the sample entry above, tag + 2 is where 256 starts and open is the bracket before
        // 67. The last space before that bracket then leads to the count, 1.
        const size_t tag = line.find(" ("), type = line.find(") ", tag), open = line.find('<');
        // The directory line has no angle bracket and drops out here, after its offset has been
        // taken.
        if (tag == std::string::npos || type == std::string::npos || open == std::string::npos) continue;
        const size_t count = line.rfind(' ', open);
        if (!std::isdigit(static_cast<unsigned char>(line[tag + 2]))) continue;
        DumpEntry& e = d.entries[std::stoi(line.substr(tag + 2))];
        e.count = std::stoi(line.substr(count + 1));
        std::istringstream values(line.substr(open + 1));
        std::string v;
        // stoull stops at the closing bracket, so "67>" reads as 67, and base 0 accepts
        // hexadecimal too. Words that do not start with a digit, such as the dots of a cut list,
        // are passed over.
        while (values >> v)
            if (std::isdigit(static_cast<unsigned char>(v[0]))) e.values.push_back(std::stoull(v, nullptr, 0));
    }
    return d;
}

class TiffPeerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new zel_test::TempDir("tiffpeer");
        run_command("/usr/bin/python3 " + zel_test::source_dir() + "/zelwincommon/mapfiles/tiff_fixtures.py " +
                    dir_->path());
        std::ifstream index(dir_->file("index.txt"));
        Fixture f;
        while (index >> f.name >> f.kind >> f.width >> f.height >> f.samples >> f.bits) fixtures_.push_back(f);
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    static std::string tif(const Fixture& f) { return dir_->file(f.name + ".tif"); }
    // GDAL's pixels: rows, columns, samples; a sample is 1 byte, or 2 (little-endian) for 16 bits.
    static std::string gdal_pixels(const Fixture& f) { return zel_test::slurp(dir_->file(f.name + ".raw")); }

    // Static, because gtest builds a new TiffPeerTest object for each test while the images are
    // made once for all.
    static zel_test::TempDir* dir_;
    static std::vector<Fixture> fixtures_;
};

zel_test::TempDir* TiffPeerTest::dir_ = nullptr;
std::vector<Fixture> TiffPeerTest::fixtures_;

// Closes the stream in the destructor, so it is also closed when a failed ASSERT returns early
// from the test. It should not be copied, as both copies would close the same stream.
struct File {
    explicit File(const std::string& path) : f(std::fopen(path.c_str(), "rb")) {}
    ~File()
    {
        if (f) std::fclose(f);
    }
    FILE* f;
};

// GDAL's window: pixels outside the image 0.
std::string window_of(const std::string& whole, const Fixture& f, int row0, int col0, int cols, int rows)
{
    const int px = f.samples * (f.bits == 16 ? 2 : 1);
    // Starts as zeros, so positions outside the image need only be skipped below.
    std::string out(static_cast<size_t>(cols * rows * px), '\0');
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int ir = row0 + r, ic = col0 + c;
            if (ir < 0 || ic < 0 || ir >= f.height || ic >= f.width) continue;
            // Both offsets count whole pixels times px: row 10, column 13 of a 67-wide image with
            // one byte per pixel is byte 683.
            out.replace(static_cast<size_t>((r * cols + c) * px), static_cast<size_t>(px), whole,
                        static_cast<size_t>((ir * f.width + ic) * px), static_cast<size_t>(px));
        }
    return out;
}

}  // namespace

// The other tests loop over the fixtures and would pass on an empty list; this count exposes a
// script that failed or stopped early.
TEST_F(TiffPeerTest, EveryKindIsMade) { EXPECT_EQ(fixtures_.size(), 200u); }

TEST_F(TiffPeerTest, HeaderMembersAgreeWithTiffdump)
{
    for (const Fixture& f : fixtures_) {
        SCOPED_TRACE(f.name);
        CDT_TifHead h;
        ASSERT_EQ(h.read(tif(f).c_str()), 1);
        const Dump d = tiffdump(tif(f));
        // The expected version and byte order come from the fixture's name, not from a tool.
        const bool big = f.name.find("-big") != std::string::npos;
        EXPECT_EQ(h.version, big ? 43 : 42);
        EXPECT_EQ(h.byte_order, f.name.find("-MM-") != std::string::npos ? 'M' : 'I');
        EXPECT_EQ(static_cast<unsigned long long>(h.directory_offset), d.directory);
        EXPECT_EQ(h.entry_count, static_cast<int>(d.entries.size()));
        EXPECT_EQ(h.width, d.entries.at(256).values.at(0));
        EXPECT_EQ(h.height, d.entries.at(257).values.at(0));
        EXPECT_EQ(h.compression, d.entries.at(259).values.at(0));
        EXPECT_EQ(h.photometric, d.entries.at(262).values.at(0));
        EXPECT_EQ(h.samples_per_pixel, f.samples);
        EXPECT_EQ(h.bits_per_sample[0], f.bits);
        EXPECT_EQ(h.bits_per_sample[2], f.samples == 3 ? f.bits : 0);
        EXPECT_EQ(h.color_map_flag, f.kind == "palette" ? 1 : 0);
        // Tag 322, the tile width, is present only in tiled files and decides which pair of tags
        // and members is compared.
        const bool tiled = d.entries.count(322) > 0;
        EXPECT_EQ(h.strip_flag, tiled ? 0 : 1);
        const int offsets_tag = tiled ? 324 : 273, counts_tag = tiled ? 325 : 279;
        const DumpEntry& offsets = d.entries.at(offsets_tag);
        const DumpEntry& counts = d.entries.at(counts_tag);
        const uint32_t* our_offsets = tiled ? h.tile_offsets : h.strip_offsets;
        const uint32_t* our_counts = tiled ? h.tile_byte_counts : h.strip_byte_counts;
        // The full count is compared here; the loops below reach only the values tiffdump printed.
        EXPECT_EQ(tiled ? h.tile_offset_count : h.strip_count, offsets.count);
        for (size_t i = 0; i < offsets.values.size(); ++i) EXPECT_EQ(our_offsets[i], offsets.values[i]) << i;
        for (size_t i = 0; i < counts.values.size(); ++i) EXPECT_EQ(our_counts[i], counts.values[i]) << i;
        if (tiled) {
            EXPECT_EQ(h.tile_width, 16u);
            // 67 by 45 pixels in tiles of 16 need 5 across and 3 down, the last ones only partly
            // filled: 5 * 16 = 80 and 3 * 16 = 48.
            EXPECT_EQ(h.tiles_across, 5);
            EXPECT_EQ(h.tiles_down, 3);
            EXPECT_EQ(h.tile_total, 15);
        } else {
            EXPECT_EQ(h.rows_per_strip, static_cast<int>(d.entries.at(278).values.at(0)));
        }
    }
}

TEST_F(TiffPeerTest, WholeImagesAgreeWithGdal)
{
    for (const Fixture& f : fixtures_) {
        SCOPED_TRACE(f.name);
        CDT_TifHead h;
        ASSERT_EQ(h.read(tif(f).c_str()), 1);
        CDT_Matrix<unsigned char> m;
        ASSERT_EQ(m.Alloc(f.height, f.width), 1);
        const int rc = h.LoadInputBuff(tif(f).c_str(), m, nullptr);
        // LoadInputBuff delivers one byte per pixel, so RGB and 16-bit files must be refused with
        // 44; their pixels are checked through read_block instead.
        if (f.samples != 1 || f.bits > 8) {
            EXPECT_EQ(rc, 44);
        } else {
            ASSERT_EQ(rc, 1);
            const std::string want = gdal_pixels(f);
            std::string got;
            // Appended row by row, so the comparison does not depend on the matrix rows being
            // adjacent in memory.
            for (int r = 0; r < f.height; ++r) got.append(reinterpret_cast<char*>(m.data[r]), f.width);
            EXPECT_TRUE(got == want) << "pixels differ";
        }
        m.Release();
    }
}

TEST_F(TiffPeerTest, WindowsAgreeWithGdal)
{
    struct Window {
        // The size has columns before rows: {10, 13, 20, 9} starts at row 10, column 13 and is 20
        // wide and 9 high.
        int row, col, cols, rows;
    };
    // Inside, across strip and tile borders, reaching outside on each side, wholly outside.
    const Window windows[] = {{0, 0, 67, 45}, {10, 13, 20, 9}, {-3, -5, 12, 8}, {40, 60, 12, 9}, {50, 0, 4, 4}};
    for (const Fixture& f : fixtures_) {
        SCOPED_TRACE(f.name);
        CDT_TifHead h;
        ASSERT_EQ(h.read(tif(f).c_str()), 1);
        const std::string whole = gdal_pixels(f);
        // One stream serves all the reads of a fixture, so this also checks that a read does not
        // depend on the file position left by the one before.
        File file(tif(f));
        for (const Window& w : windows) {
            const std::string want = window_of(whole, f, w.row, w.col, w.cols, w.rows);
            // Filled with a value other than 0, so that a pixel outside the image that read_block
            // fails to clear shows up as a difference.
            std::string got(want.size(), '?');
            ASSERT_EQ(h.read_block(file.f, got.data(), w.row, w.col, static_cast<unsigned>(w.cols),
                                   static_cast<unsigned>(w.rows)),
                      1);
            EXPECT_TRUE(got == want) << "window " << w.row << "," << w.col;
            // What follows in this loop applies to tiled files only.
            if (h.strip_flag) continue;
            // tile_read_block is compared for single samples of up to 8 bits and must give the
            // same bytes as read_block.
            if (f.samples == 1 && f.bits <= 8) {
                std::string tile(want.size(), '?');
                ASSERT_EQ(h.tile_read_block(file.f, reinterpret_cast<unsigned char*>(tile.data()), w.row, w.col,
                                            static_cast<unsigned>(w.cols), static_cast<unsigned>(w.rows)),
                          1);
                EXPECT_TRUE(tile == want);
            }
        }
        if (!h.strip_flag && f.samples == 1 && f.bits <= 8) {
            // The bottom-right tile: its part outside the image is 0.
            std::vector<unsigned char> tile(16 * 16, '?');
            // read_tile2 takes row pointers, here into one contiguous 16 by 16 block that can be
            // compared as a whole.
            std::vector<unsigned char*> rows;
            for (int r = 0; r < 16; ++r) rows.push_back(tile.data() + 16 * r);
            // Tile row 2, column 4 starts at pixel row 32, column 64. The image ends after row 44
            // and column 66, so 13 rows of 3 pixels carry data and the rest must be 0.
            ASSERT_EQ(h.read_tile2(file.f, rows.data(), 2, 4), 1);
            const std::string want = window_of(whole, f, 32, 64, 16, 16);
            EXPECT_TRUE(std::string(tile.begin(), tile.end()) == want);
            // Tile rows run from 0 to 2, so row 3 must be refused with 0.
            EXPECT_EQ(h.read_tile2(file.f, rows.data(), 3, 0), 0);
        }
    }
}
