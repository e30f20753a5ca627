// The lattice file: header and value block, reads straight from the file, the file checks.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "projectfiles/tagged_test_encoder.h"
#include "test_files.h"
#include "zelcommon/dtm.h"

namespace {

using zeltest::TaggedEncoder;

// The header as the format gives it, for a kind-12 lattice.
TaggedEncoder encoded_header(bool big, int columns, int rows, double dx, double dy, int order_code)
{
    // The flag sets the order of the tags and header fields. The order code is a record of its own
    // that speaks for the values, so a test can let the two differ or pass a bad code.
    TaggedEncoder e(big);
    e.header(2042);
    // The column point lies 10 east of the origin (100, 200) and the row point 10 south of it. The
    // records stand in the order in which write() puts them, since a test compares the two byte
    // for byte.
    e.i32(24001).f64(100).i32(24002).f64(200).i32(24003).f64(110).i32(24004).f64(200);
    e.i32(24012).f64(100).i32(24013).f64(190);
    e.i32(24005).f64(dx).i32(24006).f64(dy).i32(24007).i32(columns).i32(24008).i32(rows);
    e.i32(24014).i32(12).i32(24017).i32(order_code).i32(24018).f32(0.5f).i32(9999);
    return e;
}

// The value of node (r, c) in the test lattices.
double height(int r, int c) { return 100 + 3.5 * r - 0.25 * c; }

// The header goes first because write() sets the data_offset that write_row() needs. The head
// comes by pointer so that the caller keeps this offset and can read the file without a read() of
// the header.
std::string write_lattice(const zel_test::TempDir& dir, const char* name, Cp_lattice_head* h)
{
    const std::string path = dir.file(name);
    FILE* fp = std::fopen(path.c_str(), "w+b");
    EXPECT_NE(fp, nullptr);
    EXPECT_EQ(h->write(fp), 1);
    std::vector<double> row(static_cast<size_t>(h->columns));
    for (int r = 0; r < h->rows; ++r) {
        for (int c = 0; c < h->columns; ++c) row[static_cast<size_t>(c)] = height(r, c);
        EXPECT_EQ(h->write_row(fp, r, row.data()), 1);
    }
    std::fclose(fp);
    return path;
}

TEST(LatticeFile, HeaderMatchesTheFormatAndRoundTrips)
{
    const zel_test::TempDir dir("lattice");
    Cp_lattice_head h(100, 200, 110, 200, 100, 190, 2.5, 1.5, 4, 3);
    h.extra_float = 0.5f;
    const std::string path = write_lattice(dir, "a.plt", &h);
    const TaggedEncoder want = encoded_header(false, 4, 3, 2.5, 1.5, 16);
    const std::string bytes = zel_test::slurp(path);
    // The twelve values of eight bytes follow the end tag without any gap.
    ASSERT_EQ(bytes.size(), want.bytes().size() + 4 * 3 * 8);
    EXPECT_EQ(bytes.substr(0, want.bytes().size()), std::string(want.bytes().begin(), want.bytes().end()));
    EXPECT_EQ(h.data_offset, static_cast<int>(want.bytes().size()));

    Cp_lattice_head back;
    ASSERT_EQ(back.read(path.c_str()), 1);
    EXPECT_EQ(back.data_offset, h.data_offset);
    EXPECT_EQ(back.columns, 4);
    EXPECT_EQ(back.rows, 3);
    EXPECT_EQ(back.dx, 2.5);
    EXPECT_EQ(back.row_y, 190);
    EXPECT_EQ(back.extra_float, 0.5f);
    EXPECT_EQ(back.value_kind, 12);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(back.read_pixel(path.c_str(), r, c), height(r, c));
    ASSERT_EQ(back.read_all(path.c_str()), 1);
    EXPECT_EQ(back.data(2, 3), height(2, 3));
    double lo, hi;
    EXPECT_EQ(back.data_range(path.c_str(), &lo, &hi), 12);
    // Heights rise by 3.5 a row and fall by 0.25 a column, so the lowest is at row 0, column 3
    // (99.25) and the highest at row 2, column 0 (107).
    EXPECT_EQ(lo, height(0, 3));
    EXPECT_EQ(hi, height(2, 0));
    back.release();
}

TEST(LatticeFile, BigEndianValuesAndKindElevenExtras)
{
    const zel_test::TempDir dir("lattice");
    // Values stored big-endian, as the header's code says, whatever the tags' order.
    TaggedEncoder e = encoded_header(true, 2, 1, 1, 1, 17);
    // The same encoder writes the values, so they are big-endian like the tags and agree with code
    // 17.
    e.f64(-3.25).f64(8.5);
    const std::string big = dir.file("big.plt");
    e.save(big);
    Cp_lattice_head h;
    ASSERT_EQ(h.read(big.c_str()), 1);
    EXPECT_EQ(h.byte_order, 17);
    double row[2];
    ASSERT_EQ(h.read_row(big.c_str(), 0, row), 1);
    EXPECT_EQ(row[0], -3.25);
    EXPECT_EQ(row[1], 8.5);

    // A head read big-endian writes its rows big-endian too, so header and block agree.
    Cp_lattice_head k(0, 0, 1, 0, 0, 1, 1, 1, 2, 1);
    k.value_kind = 11;
    k.extra_value1 = 1.5f;
    k.extra_value2 = -2.0f;
    k.byte_order = 17;
    const std::string path = write_lattice(dir, "k.plt", &k);
    const std::string bytes = zel_test::slurp(path);
    // Looks for the tag's four bytes as they lie in memory, which are the file's little-endian
    // bytes when the host is little-endian too.
    const auto has_tag = [&](int32_t tag) {
        const std::string t(reinterpret_cast<const char*>(&tag), 4);
        return bytes.find(t) != std::string::npos;
    };
    EXPECT_TRUE(has_tag(24015));
    EXPECT_TRUE(has_tag(24016));
    Cp_lattice_head back;
    ASSERT_EQ(back.read(path.c_str()), 1);
    EXPECT_EQ(back.value_kind, 11);
    EXPECT_EQ(back.extra_value2, -2.0f);
    EXPECT_EQ(back.read_pixel(path.c_str(), 0, 1), height(0, 1));
    // The counterpart: a head left at its default kind gets no extra records, so the bytes of tag
    // 24015 must not turn up anywhere in the file.
    Cp_lattice_head plain(0, 0, 1, 0, 0, 1, 1, 1, 2, 1);
    const std::string p2 = write_lattice(dir, "p.plt", &plain);
    const std::string b2 = zel_test::slurp(p2);
    const int32_t t15 = 24015;
    EXPECT_EQ(b2.find(std::string(reinterpret_cast<const char*>(&t15), 4)), std::string::npos);
}

TEST(LatticeFile, ReadsOutsideTheGridGiveUnsetValues)
{
    const zel_test::TempDir dir("lattice");
    Cp_lattice_head h(0, 0, 1, 0, 0, 1, 1, 1, 4, 3);
    const std::string path = write_lattice(dir, "o.plt", &h);
    std::vector<double> row(4, 0.0);
    // These are the rows just before and just behind a grid of three.
    for (const int r : {-1, 3}) {
        EXPECT_EQ(h.read_row(path.c_str(), r, row.data()), 1);
        for (double v : row) EXPECT_EQ(v, ZEL_UNSET);
    }
    double buff[6];
    // Six columns from -2 on are columns -2 to 3: two undefined nodes, then the four values of the
    // row, so buff[2] is column 0.
    ASSERT_EQ(h.read_row_buff(path.c_str(), 1, -2, 6, buff), 1);
    EXPECT_EQ(buff[0], ZEL_UNSET);
    EXPECT_EQ(buff[1], ZEL_UNSET);
    EXPECT_EQ(buff[2], height(1, 0));
    EXPECT_EQ(buff[5], height(1, 3));
    double r0[3], r1[3];
    double* window[2] = {r0, r1};
    // The window covers rows 2 to 3 and columns 2 to 4. Column 4 and row 3 are past the last node,
    // so the end of r0 and the start of r1 come back unset.
    ASSERT_EQ(h.read_matrix(path.c_str(), 2, 2, 2, 3, window), 1);
    EXPECT_EQ(r0[0], height(2, 2));
    EXPECT_EQ(r0[2], ZEL_UNSET);
    EXPECT_EQ(r1[0], ZEL_UNSET);
    EXPECT_EQ(h.read_pixel(path.c_str(), 0, 4), ZEL_UNSET);
    // A read that returns a height has no place for an error code, so a missing file looks like an
    // undefined node. The row read below does report it, as 42.
    EXPECT_EQ(h.read_pixel(dir.file("missing.plt").c_str(), 0, 0), ZEL_UNSET);
    EXPECT_EQ(h.read_row(dir.file("missing.plt").c_str(), 0, row.data()), 42);
}

// Heights at map positions: bilinear inside, the nodes' own values on every node (border nodes
// included), nothing next to an undefined node; the nearest node otherwise.
TEST(LatticeFile, HeightsAtMapPositions)
{
    const zel_test::TempDir dir("lattice");
    const double t = 0.3;  // a turned lattice, rows running to the right of the columns
    // The row point is turned 90 degrees clockwise from the column point. The spacings 2 and 3
    // differ, so a mix-up of the two axes would show.
    Cp_lattice_head h(50, 60, 50 + std::cos(t), 60 + std::sin(t), 50 + std::sin(t), 60 - std::cos(t), 2, 3, 5, 4);
    const std::string path = write_lattice(dir, "c.plt", &h);
    for (int r = 0; r < h.rows; ++r)
        for (int c = 0; c < h.columns; ++c) {
            const Cp_dbl2 p = h.loc_xy(r, c);
            // A node's position carries rounding from the sine and cosine, so the interpolated
            // height is compared within 1e-9. The nearest node's height is the stored value itself
            // and must match exactly.
            EXPECT_NEAR(h.read_coo(path.c_str(), &p, ZEL_LATTICE_BILINEAR), height(r, c), 1e-9) << r << " " << c;
            EXPECT_EQ(h.read_coo(path.c_str(), &p, 0), height(r, c));
        }
    std::mt19937_64 rng(5);
    // The last node of five columns and four rows has the grid coordinates (4, 3).
    std::uniform_real_distribution<double> fu(0, 4), fv(0, 3);
    for (int i = 0; i < 50; ++i) {
        const double gu = fu(rng), gv = fv(rng);  // grid coordinates inside
        // coo_xy() takes distances and not node numbers, hence the factors 2 and 3, the spacings.
        const Cp_dbl2 p = h.coo_xy(gu * 2, gv * 3);
        // height() is linear in row and column, so bilinear interpolation reproduces it.
        EXPECT_NEAR(h.read_coo(path.c_str(), &p, ZEL_LATTICE_BILINEAR), 100 + 3.5 * gv - 0.25 * gu, 1e-9);
    }
    // Column 4.2 is past the last column, 4, so no cell encloses it, although the nearest node
    // would still be in the grid.
    const Cp_dbl2 beyond = h.coo_xy(4.2 * 2, 1 * 3);
    EXPECT_EQ(h.read_coo(path.c_str(), &beyond, ZEL_LATTICE_BILINEAR), ZEL_UNSET);

    // An undefined node spoils the four cells around it.
    FILE* fp = std::fopen(path.c_str(), "r+b");
    std::vector<double> row(5);
    for (int c = 0; c < 5; ++c) row[static_cast<size_t>(c)] = c == 2 ? ZEL_UNSET : height(1, c);
    // Replaces row 1 in place: the mode "r+b" keeps the rest of the file, and h still has the
    // data_offset from write_lattice().
    ASSERT_EQ(h.write_row(fp, 1, row.data()), 1);
    std::fclose(fp);
    // Row 0.5, column 2.5 lies in the cell whose corner is the undefined node (1, 2). The position
    // after it, row 2.5, column 3.5, lies in a cell without that node and keeps its height,
    // 107.875.
    const Cp_dbl2 near = h.coo_xy(2.5 * 2, 0.5 * 3);
    EXPECT_EQ(h.read_coo(path.c_str(), &near, ZEL_LATTICE_BILINEAR), ZEL_UNSET);
    const Cp_dbl2 clear = h.coo_xy(3.5 * 2, 2.5 * 3);
    EXPECT_NEAR(h.read_coo(path.c_str(), &clear, ZEL_LATTICE_BILINEAR), 100 + 3.5 * 2.5 - 0.25 * 3.5, 1e-9);
}

TEST(LatticeFile, DamagedHeadersGiveCodes)
{
    const zel_test::TempDir dir("lattice");
    // Each case but the last spoils one item of a sound 4 x 3 header. All are complete up to the
    // end tag, so the answer is 48 for a malformed head and not 40 for a failed read.
    struct Case {
        const char* what;
        int columns, rows;
        double dx, dy;
        int order;
        int code;
    } cases[] = {
        {"no columns", 0, 3, 1, 1, 16, 48},
        {"negative rows", 4, -3, 1, 1, 16, 48},
        {"zero spacing", 4, 3, 0, 1, 16, 48},
        {"NaN spacing", 4, 3, 1, std::nan(""), 16, 48},
        {"infinite", 4, 3, INFINITY, 1, 16, 48},
        {"order code", 4, 3, 1, 1, 5, 48},
        {"sound", 4, 3, 1, 1, 16, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string path = dir.file("h.plt");
        encoded_header(false, k.columns, k.rows, k.dx, k.dy, k.order).save(path);
        Cp_lattice_head h;
        EXPECT_EQ(h.read(path.c_str()), k.code);
    }
    // Cut anywhere in the header: 40.
    const TaggedEncoder whole = encoded_header(false, 4, 3, 1, 1, 16);
    // n is the number of bytes kept. It stays below the full size, so the end tag is incomplete in
    // every file, and the cuts fall both inside records and between them.
    for (size_t n = 0; n < whole.bytes().size(); ++n) {
        const std::string path = dir.file("cut.plt");
        whole.save(path, n);
        Cp_lattice_head h;
        EXPECT_EQ(h.read(path.c_str()), 40) << n;
    }
    TaggedEncoder other(false);
    // The header is complete but has the id of another kind of file, which gets a code of its own,
    // 44.
    other.header(2041).i32(9999);
    other.save(dir.file("other.plt"));
    Cp_lattice_head h;
    EXPECT_EQ(h.read(dir.file("other.plt").c_str()), 44);
    EXPECT_EQ(h.read(dir.file("none.plt").c_str()), 42);

    // An unknown tag keeps what was read before it.
    TaggedEncoder unknown(false);
    unknown.header(2042).i32(24001).f64(5).i32(24005).f64(2).i32(24099).i32(0);
    unknown.save(dir.file("unknown.plt"));
    Cp_lattice_head u;
    EXPECT_EQ(u.read(dir.file("unknown.plt").c_str()), 47);
    EXPECT_EQ(u.origin_x, 5);
    EXPECT_EQ(u.dx, 2);
    // Five bytes of file header, two records of 4 + 8 bytes and the unknown tag's own 4 bytes make
    // 33; the number behind that tag is not consumed.
    EXPECT_EQ(u.data_offset, 5 + 12 + 12 + 4);

    // A value block shorter than the grid is refused before anything is allocated.
    TaggedEncoder short_block = encoded_header(false, 4, 3, 1, 1, 16);
    // Eleven values for twelve nodes, so only node (2, 3) is lacking. The value stored is the
    // node's running number: node (2, 2) holds 2 * 4 + 2 = 10 and can still be read alone.
    for (int i = 0; i < 11; ++i) short_block.f64(i);
    short_block.save(dir.file("short.plt"));
    Cp_lattice_head s;
    ASSERT_EQ(s.read(dir.file("short.plt").c_str()), 1);
    EXPECT_EQ(s.read_all(dir.file("short.plt").c_str()), 40);
    EXPECT_EQ(s.values, nullptr);
    EXPECT_EQ(s.read_pixel(dir.file("short.plt").c_str(), 2, 3), ZEL_UNSET);
    EXPECT_EQ(s.read_pixel(dir.file("short.plt").c_str(), 2, 2), 10.0);
    double lo, hi;
    EXPECT_EQ(s.data_range(dir.file("short.plt").c_str(), &lo, &hi), -1);
}

// Value offsets past 2 GiB: a sparse file of 25,000 x 12,000 nodes (2.4 GB of values), whose last
// row is written and read back.
TEST(LatticeFile, OffsetsBeyondTwoGigabytes)
{
    const zel_test::TempDir dir("lattice");
    const std::string path = dir.file("huge.plt");
    Cp_lattice_head h(0, 0, 1, 0, 0, 1, 1, 1, 12000, 25000);
    FILE* fp = std::fopen(path.c_str(), "w+b");
    ASSERT_NE(fp, nullptr);
    ASSERT_EQ(h.write(fp), 1);
    // The first factor makes the product 64 bits wide; 2,400,000,000 bytes would not fit in an
    // int.
    const int64_t end = h.data_offset + int64_t{12000} * 25000 * 8;
    // Extending the file this way leaves a hole that reads as zero bytes. Row 24998 is never
    // written, so it gives 0.0 below and not ZEL_UNSET.
    ASSERT_EQ(ftruncate(fileno(fp), end), 0);
    std::vector<double> row(12000);
    // Halves are exact in binary, so the row read back can be compared for equality.
    for (int c = 0; c < 12000; ++c) row[static_cast<size_t>(c)] = c * 0.5;
    ASSERT_EQ(h.write_row(fp, 24999, row.data()), 1);
    std::fclose(fp);
    Cp_lattice_head back;
    ASSERT_EQ(back.read(path.c_str()), 1);
    EXPECT_EQ(back.read_pixel(path.c_str(), 24999, 11999), 11999 * 0.5);
    EXPECT_EQ(back.read_pixel(path.c_str(), 24998, 11999), 0.0);
    std::vector<double> got(12000);
    ASSERT_EQ(back.read_row(path.c_str(), 24999, got.data()), 1);
    EXPECT_EQ(got, row);
}

}  // namespace
