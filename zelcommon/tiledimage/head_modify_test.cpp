/*
 * Tests rewriting the header of a tiled image or index file on disk while its pixel data must
 * survive. A test saves an encoded image in a temporary directory, reads its header, edits fields
 * and passes the header to the modify call, then reads the file back. The inode tells which path
 * was taken: it stays when the header keeps its size and changes when the file is written anew.
 * The bytes after the header are compared before and after, so lost or shifted blocks show up.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "test_files.h"
#include "tiledimage/tiled_test_open.h"

using zeltest::TiledShape;

namespace {

// Gives 0 when the file cannot be examined. Comparing two results tells whether a path still names
// the same file or one that was put in its place.
ino_t inode_of(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Gives the bytes from the header's end to the end of the file, or an empty vector when the header
// cannot be read.
std::vector<unsigned char> body_of(const std::string& path)
{
    Cp_ppt_head h;
    int rc = h.read(path.c_str());
    // Releasing frees the affine matrix and colour tables only, so index_loc can still be used
    // below.
    h.release();
    std::vector<unsigned char> bytes = zeltest::file_bytes(path);
    if (rc != 1) return {};
    return std::vector<unsigned char>(bytes.begin() + h.index_loc, bytes.end());
}

class HeadModifyTest : public ::testing::Test {
protected:
    // The file lies in this fixture's own temporary directory, so the fixed default name cannot
    // clash between tests.
    std::string save(const TiledShape& s, const std::string& name = "img.pp2")
    {
        std::string path = dir.file(name);
        zeltest::save_bytes(path, zeltest::encode_tiled_image(s));
        return path;
    }
    zel_test::TempDir dir;
};

TEST_F(HeadModifyTest, SameSizeIsWrittenInPlaceAndTheBlocksStay)
{
    TiledShape s;
    s.nbands = 3;
    std::string path = save(s);
    std::vector<unsigned char> body = body_of(path);
    ino_t inode = inode_of(path);
    Cp_ppt_head h;
    ASSERT_EQ(h.read(path.c_str()), 1);
    // The numbers set here are exact in binary, so plain equality holds after the trip through the
    // file.
    h.ulmap_x = -5.5f;
    h.dim_y = 3.0f;
    // The text fills 16 bytes with no terminator among them, which is why it is compared with
    // memcmp and not as a string.
    std::memcpy(h.camera, "OTHER CAMERA 16c", 16);
    h.affin[0][0] = 7.25;
    ASSERT_EQ(ppt_modify_ppt_head(path.c_str(), &h), 1);
    EXPECT_EQ(inode_of(path), inode);
    Cp_ppt_head back;
    ASSERT_EQ(back.read(path.c_str()), 1);
    EXPECT_EQ(back.ulmap_x, -5.5f);
    EXPECT_EQ(back.dim_y, 3.0f);
    EXPECT_EQ(std::memcmp(back.camera, "OTHER CAMERA 16c", 16), 0);
    EXPECT_EQ(back.affin[0][0], 7.25);
    EXPECT_EQ(back.index_loc, h.index_loc);
    // The body must match byte for byte, not merely have the same length.
    EXPECT_EQ(body_of(path), body);
    h.release();
    back.release();
}

TEST_F(HeadModifyTest, LargerOrSmallerHeaderRewritesTheImageKeepingBlocksAndSource)
{
    TiledShape s;
    s.ncols = 700;
    s.nrows = 500;
    s.input_path = "/scans/photo.tif";
    std::string path = save(s);
    std::vector<unsigned char> body = body_of(path);
    ino_t inode = inode_of(path);
    // An unusual mode, so that a new file made with default permissions would be noticed further
    // down.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    Cp_ppt_head h;
    ASSERT_EQ(h.read(path.c_str()), 1);
    // Kept aside because the alloc below clears index_loc along with the other fields.
    const int64_t before = h.index_loc;
    ASSERT_EQ(h.alloc(PPT_COLOR_TABLE), 1);  // a colour table: the header grows by 772 bytes
    // alloc makes the colour tables but clears the header, so the file's values have to be read
    // again before the flag is set.
    ASSERT_EQ(h.read(path.c_str()), 1);
    h.color_table = PPT_COLOR_TABLE;
    // Halving gives each level a value that can be checked: 201 / 2 is 100, the number expected
    // after reading back.
    for (int v = 0; v < 256; ++v) h.green[v] = static_cast<unsigned char>(v / 2);
    PPT_IMAGE_Head plain;  // a plain header has no source record to give
    ASSERT_EQ(h.to_head(&plain), 1);
    ASSERT_EQ(ppt_modify_ppt_head(path.c_str(), &plain), 1);
    EXPECT_NE(inode_of(path), inode);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    Cp_ppt_head back;
    ASSERT_EQ(back.read(path.c_str()), 1);
    EXPECT_EQ(back.index_loc, before + 772);
    EXPECT_EQ(back.green[201], 100);
    // The plain header carried no source path, so this value can only have come from the file
    // being replaced.
    EXPECT_STREQ(back.input_path, "/scans/photo.tif");
    EXPECT_EQ(back.input_mtime, 1234567);
    EXPECT_EQ(body_of(path), body);

    // Turning the flag off shrinks the header by the same 772 bytes. The tables themselves stay
    // allocated in plain until its release.
    plain.color_table = 0;
    ASSERT_EQ(ppt_modify_ppt_head(path.c_str(), &plain), 1);
    ASSERT_EQ(back.read(path.c_str()), 1);
    EXPECT_EQ(back.index_loc, before);
    EXPECT_EQ(body_of(path), body);
    // Growing and shrinking again must end at the very bytes first saved, header included.
    EXPECT_EQ(zeltest::file_bytes(path), zeltest::encode_tiled_image(s));
    h.release();
    back.release();
    ppt_relse_img_head(&plain);
    // Nothing is left beside it.
    int entries = 0;
    // The bool adds 1 for each regular file, so a leftover temporary file would make the sum 2.
    for (auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.is_regular_file();
    EXPECT_EQ(entries, 1);
}

TEST_F(HeadModifyTest, LayoutChangesAreRefusedAndTheImageStaysAsItWas)
{
    TiledShape s;
    std::string path = save(s);
    std::vector<unsigned char> bytes = zeltest::file_bytes(path);
    Cp_ppt_head h;
    ASSERT_EQ(h.read(path.c_str()), 1);
    // The plus sign turns each lambda into a plain function pointer. Without it the lambdas would
    // have different types and could not share one list.
    for (auto change : {+[](Cp_ppt_head& x) { x.nbands = 3; }, +[](Cp_ppt_head& x) { x.nbits = 16; },
                        +[](Cp_ppt_head& x) { x.version = 2021; }, +[](Cp_ppt_head& x) { x.original_ncols = 600; },
                        +[](Cp_ppt_head& x) { x.ncols = 2000; }}) {
        Cp_ppt_head changed;
        // Each round starts from a fresh copy of the header as read, so one changed field alone
        // must cause the refusal.
        ASSERT_EQ(changed.copy(&h), 1);
        change(changed);
        EXPECT_EQ(ppt_modify_ppt_head(path.c_str(), &changed), 48);
        changed.release();
    }
    // Compared once after the loop, which is enough: a write by one of the refused calls would
    // show here.
    EXPECT_EQ(zeltest::file_bytes(path), bytes);
    EXPECT_EQ(ppt_modify_ppt_head(dir.file("none.pp2").c_str(), &h), 42);
    h.release();
}

// Changing one field of a big-endian file must also swap its 16-bit samples, because the header
// then declares little-endian order. The expected blocks come from encoding the same shape as
// little-endian.
TEST_F(HeadModifyTest, BigEndianSixteenBitSamplesTurnLittleWithTheMarker)
{
    TiledShape s;
    s.nbits = 16;
    s.nbands = 3;
    s.big = true;
    std::string path = save(s);
    Cp_ppt_head h;
    ASSERT_EQ(h.read(path.c_str()), 1);
    h.rectified = 0;
    ASSERT_EQ(ppt_modify_ppt_head(path.c_str(), &h), 1);
    TiledShape little = s;
    little.big = false;
    std::vector<unsigned char> expected = zeltest::encode_tiled_image(little);
    std::vector<unsigned char> got = zeltest::file_bytes(path);
    ASSERT_EQ(got.size(), expected.size());
    // The comparison starts after the header, since the rectified field was edited and the two
    // headers need not agree.
    const size_t head = zeltest::encode_tiled_head(little).bytes().size();
    EXPECT_TRUE(std::equal(got.begin() + head, got.end(), expected.begin() + head));
    zeltest::OpenTiled img(path);
    ASSERT_EQ(img.status, 1);
    EXPECT_EQ(img.head.byte_order, 16);
    uint16_t v[3];
    // The reader takes 640 before 300 while the pattern function takes them the other way round.
    ASSERT_EQ(ppt_read_single_pixel(img.stream, 640, 300, &img.access, &v[0], &v[1], &v[2]), 1);
    EXPECT_EQ(v[2], zeltest::tiled_pattern(s, 2, 300, 640));
    h.release();
}

TEST_F(HeadModifyTest, SparseImageStaysSparse)
{
    // 100 blocks of RGB (30 MB) of which one holds data; the rest are holes.
    Cp_ppt_head h;
    ASSERT_EQ(h.alloc(0), 1);
    h.version = 2023;
    h.nbands = 3;
    h.nbits = 8;
    h.nrows = h.ncols = h.original_nrows = h.original_ncols = 3200;
    std::string path = dir.file("sparse.pp2");
    FILE* f = std::fopen(path.c_str(), "w+b");
    ASSERT_EQ(h.write(f), 1);
    Cp_blk_access a;
    ASSERT_EQ(a.set(&h), 1);
    // Extending the file without writing leaves holes that read as zeros, so the 100 blocks take
    // up hardly any disk space.
    ASSERT_EQ(::ftruncate(fileno(f), h.index_loc + 100 * int64_t{a.stored_block_bytes}), 0);
    // A value other than zero tells the one written block from the holes.
    std::vector<unsigned char> block(a.block_bytes, 200);
    ASSERT_EQ(ppt_write_block(f, &a, 5, 5, block.data(), 0), 1);
    std::fclose(f);

    ASSERT_EQ(h.alloc(PPT_COLOR_TABLE), 1);
    ASSERT_EQ(h.read(path.c_str()), 1);
    std::strcpy(h.exposure, "E1");
    h.color_table = PPT_COLOR_TABLE;  // grows the header: the image is written anew
    ASSERT_EQ(ppt_modify_ppt_head(path.c_str(), &h), 1);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // h was read before the change, so its index_loc is the old one and the growth of 772 is
    // added.
    EXPECT_EQ(st.st_size, h.index_loc + 772 + 100 * int64_t{a.stored_block_bytes});
    // st_blocks counts units of 512 bytes. The limit is 4 MiB, far below the 30 MB that a copy
    // with the holes filled in would occupy.
    EXPECT_LT(int64_t{st.st_blocks} * 512, 4 << 20) << "holes stayed holes";
    zeltest::OpenTiled img(path);
    ASSERT_EQ(img.status, 1);
    ASSERT_EQ(ppt_read_block(img.stream, &img.access, 5, 5, block.data(), 0), 1);
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](unsigned char v) { return v == 200; }));
    // The neighbour of the written block was a hole and must still read as zeros.
    ASSERT_EQ(ppt_read_block(img.stream, &img.access, 5, 6, block.data(), 0), 1);
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](unsigned char v) { return v == 0; }));
    h.release();
}

TEST_F(HeadModifyTest, IndexFileTakesTheNewHeaderAndKeepsItsRaster)
{
    TiledShape s;
    s.nbands = 3;
    std::string image = save(s, "i.pp2");
    ASSERT_EQ(ppt_create_index(image.c_str(), nullptr), 1);
    std::string index = dir.file("i.in2");
    std::vector<unsigned char> before(320 * 320 * 3), after(320 * 320 * 3);
    FILE* f = std::fopen(index.c_str(), "rb");
    ASSERT_EQ(ppt_read_index(f, before.data(), int64_t(before.size())), 1);
    std::fclose(f);
    Cp_ppt_head h;
    ASSERT_EQ(h.read(index.c_str()), 1);
    // Four bytes include the terminator, so the field can be compared as a string later.
    std::memcpy(h.camera, "NEW", 4);
    ASSERT_EQ(ppt_modify_inf_head(index.c_str(), &h), 1);
    // Another version is refused with 48. The raster is read again only after this call, so the
    // comparison covers the refused change as well as the accepted one.
    h.version = 2023;
    EXPECT_EQ(ppt_modify_inf_head(index.c_str(), &h), 48);
    f = std::fopen(index.c_str(), "rb");
    ASSERT_EQ(ppt_read_index(f, after.data(), int64_t(after.size())), 1);
    std::fclose(f);
    EXPECT_EQ(after, before);
    Cp_ppt_head back;
    ASSERT_EQ(back.read(index.c_str()), 1);
    EXPECT_STREQ(back.camera, "NEW");
    h.release();
    back.release();
}

}  // namespace
