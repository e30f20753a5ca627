// The terrain files against the test-side encoder: triangles, the grid header, the TIN's cell
// index, 3-D polylines and render parameters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "projectfiles/file_kind_testing.h"
#include "zelcommon/strings_matrix.h"
#include "zelcommon/terrain_files.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;
using zeltest::Kind;
using zeltest::padded;
using zeltest::Summary;
using zeltest::TaggedEncoder;

namespace {

// ---- triangles ----

const std::vector<Cp_dtri> kTriangles = {{1, 0, 1, 2}, {2, 2, 1, 3}, {-7, 3, 0, 2}};

// Flattens the triangles to text, the form in which a Kind states its expected result and its
// reader delivers the actual one.
std::string summary(const Cp_dtri* t, int n)
{
    Summary s;
    for (int i = 0; i < n; ++i) s << t[i].id << t[i].node1 << t[i].node2 << t[i].node3;
    return s.str();
}

// The count stands under 11001, one 11002 opens all the records, and 9999 ends the file. Three
// triangles of 16 bytes give 17 + 48 + 4 = 69 bytes.
TaggedEncoder encode_triangles(bool big, const std::vector<Cp_dtri>& v = kTriangles)
{
    TaggedEncoder e(big);
    e.header(2010).i32(11001).i32(static_cast<int32_t>(v.size())).i32(11002);
    for (const Cp_dtri& t : v) e.i32(t.id).i32(t.node1).i32(t.node2).i32(t.node3);
    return e.i32(9999);
}

// A Kind bundles a name, the encoder, a writer, a reader that also fills in a summary, and the
// summary a good read must give. The shared checks run on these parts, so writer and reader both
// return the library's code, with 1 for success.
Kind triangles_kind()
{
    return {"triangles", [](bool big) { return encode_triangles(big); },
            [](const char* path) { return WriteTriangles(path, 3, kTriangles.data()); },
            [](const char* path, std::string* s) {
                Cp_dtri t[3];
                int rc = ReadTriangles(path, t, 3);
                *s = summary(t, 3);
                return rc;
            },
            summary(kTriangles.data(), 3)};
}

// ---- grid DTM header ----

_grid_dtm_head_ sample_head()
{
    _grid_dtm_head_ h;
    // The pitches differ, and so do the row and column counts, so that swapped fields show.
    h.origin_x = -35000.5, h.origin_y = 12000.25, h.pitch_x = 2.5, h.pitch_y = 5.0, h.ncols = 400, h.nrows = 300;
    return h;
}

// Five header bytes, four doubles with their tags (48), two integers with theirs (16) and the bare
// tag 4006 (4) make 73 bytes, the data offset expected below. No 9999 follows, because the header
// ends at 4006.
TaggedEncoder encode_head(bool big)
{
    const _grid_dtm_head_ h = sample_head();
    TaggedEncoder e(big);
    e.header(2041).i32(4000).f64(h.pitch_x).i32(4001).f64(h.pitch_y).i32(4002).f64(h.origin_x);
    return e.i32(4003).f64(h.origin_y).i32(4004).i32(h.nrows).i32(4005).i32(h.ncols).i32(4006);
}

std::string summary(const _grid_dtm_head_& h)
{
    return (Summary() << h.origin_x << h.origin_y << h.pitch_x << h.pitch_y << h.ncols << h.nrows << h.data_offset)
        .str();
}

Kind head_kind()
{
    _grid_dtm_head_ expected = sample_head();
    // The offset is no record of the file: reader and writer both have to derive it as the
    // position just after tag 4006.
    expected.data_offset = 73;
    return {"grid DTM header", encode_head,
            [](const char* path) {
                _grid_dtm_head_ h = sample_head();
                int rc = WriteGridDtmHead(path, &h);
                // Success also requires that the writer set the offset. The result -73 marks a
                // write that returned 1 with a wrong offset; other codes pass through.
                return rc == 1 && h.data_offset == 73 ? 1 : rc == 1 ? -73 : rc;
            },
            [](const char* path, std::string* s) {
                _grid_dtm_head_ h;
                int rc = ReadGridDtmHead(path, &h);
                *s = summary(h);
                return rc;
            },
            summary(expected)};
}

// ---- DTM index ----

const float kCells[2][3] = {{1.5f, -1e8f, 7.0f}, {2.0f, 2.0f, 9.25f}};

// The row count (3002) precedes the column count (3001), and the cells follow row by row under
// 3006. The classes are not stored, so the reader has to derive them.
TaggedEncoder encode_index(bool big)
{
    TaggedEncoder e(big);
    e.header(2051).i32(3002).i32(2).i32(3001).i32(3).i32(3003).f64(0.42).i32(3004).f64(-2.5).i32(3005).f64(-2.25);
    e.i32(3006);
    for (const auto& row : kCells)
        for (float v : row) e.f32(v);
    return e.i32(9999);
}

// Walks nrows by ncols entries of both cells and value_index, so it may only be called on an index
// that was read successfully.
std::string summary(const pp_dtm_index& x)
{
    Summary s;
    s << x.nrows << x.ncols << x.value1 << x.value2 << x.value3;
    for (int r = 0; r < x.nrows; ++r)
        for (int c = 0; c < x.ncols; ++c) s << static_cast<double>(x.cells[r][c]) << x.value_index[r][c];
    return s.str();
}

Kind index_kind()
{
    // Five defined values 1.5, 2, 2, 7, 9.25: bound j is the sorted value at trunc(5/11 * j), so 2 is
    // first below bound 3, 7 below bound 7 and 9.25 below bound 9.
    const int classes[2][3] = {{0, -1, 7}, {3, 3, 9}};
    Summary s;
    // Follows the order of summary for an index: counts, the three doubles, then value and class
    // of each cell. The undefined cell, -1e8, has class -1 and does not count among the sorted
    // values.
    s << 2 << 3 << 0.42 << -2.5 << -2.25;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) s << static_cast<double>(kCells[r][c]) << classes[r][c];
    return {"DTM index", encode_index,
            [](const char* path) {
                pp_dtm_index x;
                x.nrows = 2, x.ncols = 3, x.value1 = 0.42, x.value2 = -2.5, x.value3 = -2.25;
                // The matrix belongs to x from here on and is freed by dtm_index_release_param
                // below. value_index stays unset, as the file does not hold it.
                x.cells = fmatrix(2, 3);
                for (int r = 0; r < 2; ++r)
                    for (int c = 0; c < 3; ++c) x.cells[r][c] = kCells[r][c];
                int rc = pp_write_dtm_index(path, &x);
                dtm_index_release_param(&x);
                return rc;
            },
            [](const char* path, std::string* out) {
                pp_dtm_index x;
                int rc = pp_read_alloc_dtm_index(path, &x);
                *out = rc == 1 ? summary(x) : "";
                // Runs after a failed read as well, so the reader must leave x fit for release;
                // the summary is skipped in that case.
                dtm_index_release_param(&x);
                return rc;
            },
            s.str()};
}

// ---- 3-D polylines ----

struct SampleLines {
    // The second polyline has a name but no points, and the third has a point but is given no
    // name, to cover both edge cases. The type has no record in encode_lines and is not compared.
    SampleLines()
    {
        lines[0].add(1, 0, 0, 10), lines[0].add(2, 5, 0, 11), lines[0].add(3, 5, 5, 12.5);
        std::strcpy(lines[0].name, "contour 10");
        std::strcpy(lines[1].name, "empty");
        lines[2].add(9, -1, -2, -3);
        lines[2].type = 1;
    }
    ~SampleLines()
    {
        for (Cp_list_dbl3& l : lines) l.release();
    }
    Cp_list_dbl3 lines[3];
};

// The set opens with its count under 7004 and the tag 7005. Each polyline then gives its count
// (7001), its name in a 32-byte field (7003) and its points (7002). The empty one still writes
// 7002, with nothing after it.
TaggedEncoder encode_lines(bool big)
{
    SampleLines s;
    TaggedEncoder e(big);
    e.header(2046).i32(7004).i32(3).i32(7005);
    for (const Cp_list_dbl3& l : s.lines) {
        e.i32(7001).i32(l.count).i32(7003).raw(padded(l.name, 32).data(), 32).i32(7002);
        for (int i = 0; i < l.count; ++i) e.pnt3(l.points[i].id, l.points[i].x, l.points[i].y, l.points[i].z);
    }
    return e.i32(9999);
}

std::string summary(const Cp_list_dbl3* lines, int n)
{
    Summary s;
    s << n;
    for (int i = 0; i < n; ++i) {
        s.text(lines[i].name, 32) << lines[i].count;
        for (int k = 0; k < lines[i].count; ++k) s.point(lines[i].points[k]);
        // An empty polyline has no extent, so its min and max stay out of the text.
        if (lines[i].count > 0) s.point(lines[i].min).point(lines[i].max);
    }
    return s.str();
}

Kind lines_kind()
{
    SampleLines sample;
    // The file stores no extents, so the expected ones are computed here and the reader must work
    // out its own. The box of the whole set runs from (-1, -2, -3), the only point of the third
    // polyline, to (5, 5, 12.5), the last point of the first, both with id 0.
    for (Cp_list_dbl3& l : sample.lines) l.minimax();
    return {"3-D polylines", encode_lines,
            [](const char* path) {
                SampleLines s;
                return pp_write_3d_polylines(path, 3, s.lines);
            },
            [](const char* path, std::string* out) {
                Cpp_3d_plines set;
                int rc = pp_read_3d_polylines(path, &set);
                *out = summary(set.lines, set.count);
                if (rc == 1) *out += Summary().point(set.min).point(set.max).str();
                set.release();
                return rc;
            },
            summary(sample.lines, 3) + Summary().point(Cp_dbl3(0, -1, -2, -3)).point(Cp_dbl3(0, 5, 5, 12.5)).str()};
}

// ---- render parameters ----

struct SampleRender {
    SampleRender()
    {
        std::strcpy(names.job_name, "kanto");
        std::strcpy(names.job_directory, "/jobs/kanto");
        std::strcpy(names.model_name, "m0102");
        dtm.kind = 210;
        std::strcpy(dtm.drive, "c:");
        std::strcpy(dtm.directory, "/jobs/kanto/dtm");
        std::strcpy(dtm.name, "tin1");
        v.theta = 0.5, v.phi = -0.25, v.radius = 1500;
        v.vref = Cp_dbl3(1, 100, 200, 30);
        v.vref_z = 31.5, v.angle = 30, v.z_magnif = 2, v.exp_distance = 9.5, v.screen_size = 1024;
        v.light_src = Cp_dbl3(2, -1, -1, 1);
        v.shade_factor[0] = 0.2, v.shade_factor[1] = 0.7, v.shade_factor[2] = 0.1;
        v.shade_nvalue = 64, v.block_mode = 1;
    }
    _zel_model_names_ names;
    pp_dtm_definition dtm;
    // encode_render repeats these two points as literals, so a change here has to be made there
    // too.
    Cp_dbl3 pmin{0, -10, -20, 0}, pmax{0, 10, 20, 99.5};
    _render_view_params_ v;
};

std::string summary(const SampleRender& r)
{
    Summary s;
    s.text(r.names.job_name, 32).text(r.names.job_directory, 256).text(r.names.model_name, 32) << r.dtm.kind;
    s.text(r.dtm.directory, 256).text(r.dtm.name, 32).point(r.pmin).point(r.pmax);
    const _render_view_params_& v = r.v;
    s << v.theta << v.phi << v.radius;
    s.point(v.vref) << v.vref_z << v.angle << v.z_magnif << v.exp_distance << v.screen_size;
    s.point(v.light_src) << v.shade_factor[0] << v.shade_factor[1] << v.shade_factor[2];
    return (s << v.shade_nvalue << v.block_mode).str();
}

// Without names the records 26001 to 26006 are absent, those of the DTM included, and 26007
// follows the header directly. This is the file expected for an empty job name together with a DTM
// kind of -1.
TaggedEncoder encode_render(bool big, bool with_names)
{
    SampleRender r;
    TaggedEncoder e(big);
    e.header(2044);
    if (with_names) {
        e.i32(26001).raw(padded(r.names.job_name, 32).data(), 32);
        e.i32(26002).raw(padded(r.names.job_directory, 256).data(), 256);
        e.i32(26003).raw(padded(r.names.model_name, 32).data(), 32);
        e.i32(26004).i32(r.dtm.kind).i32(26005).raw(padded(r.dtm.name, 32).data(), 32);
        e.i32(26006).raw(padded(r.dtm.directory, 256).data(), 256);
    }
    const _render_view_params_& v = r.v;
    e.i32(26007).pnt3(0, -10, -20, 0).pnt3(0, 10, 20, 99.5).i32(26008).f64(v.theta).f64(v.phi).f64(v.radius);
    e.i32(26009).pnt3(v.vref.id, v.vref.x, v.vref.y, v.vref.z).f64(v.vref_z).i32(26010).f64(v.angle);
    e.i32(26011).f64(v.z_magnif).i32(26012).f64(v.exp_distance).i32(26013).f64(v.screen_size);
    e.i32(26014).pnt3(v.light_src.id, v.light_src.x, v.light_src.y, v.light_src.z).i32(26015);
    e.f64(v.shade_factor[0]).f64(v.shade_factor[1]).f64(v.shade_factor[2]);
    return e.i32(26016).i32(v.shade_nvalue).i32(26017).i32(v.block_mode).i32(9999);
}

// The library echoes the parameters to stdout, and the capture keeps them out of the test log.
// googletest allows one stdout capture at a time, so a caller must not hold one open.
int read_render(const char* path, SampleRender* r)
{
    CaptureStdout();
    int rc = pp_read_render_params(path, &r->names, &r->dtm, &r->pmin, &r->pmax, &r->v);
    GetCapturedStdout();
    return rc;
}

Kind render_kind()
{
    SampleRender expected;
    std::memset(expected.dtm.drive, 0, sizeof expected.dtm.drive);
    return {"render parameters", [](bool big) { return encode_render(big, true); },
            [](const char* path) {
                SampleRender r;
                CaptureStdout();
                int rc = pp_write_render_params(path, &r.names, &r.dtm, &r.pmin, &r.pmax, &r.v);
                GetCapturedStdout();
                return rc;
            },
            [](const char* path, std::string* s) {
                SampleRender r;
                int rc = read_render(path, &r);
                *s = summary(r);
                return rc;
            },
            summary(expected)};
}

// A kind added to this list takes part in the shared round-trip, truncation and full-disk tests.
std::vector<Kind> all_kinds() { return {triangles_kind(), head_kind(), index_kind(), lines_kind(), render_kind()}; }

class TerrainFiles : public testing::Test {
protected:
    // Returns the path, so that a call can stand directly in a reader's argument: the c_str() of
    // the temporary stays valid until the end of the full expression. Calls that omit the name get
    // the same path.
    std::string save(const TaggedEncoder& e, const char* name = "t.bin") const
    {
        return zeltest::save_encoded(e, dir_.file(name));
    }
    zel_test::TempDir dir_{"terrain"};
};

TEST_F(TerrainFiles, WritersGiveTheEncodersBytesAndBothOrdersReadBack)
{
    zeltest::expect_writers_and_readers(all_kinds(), dir_);
}

TEST_F(TerrainFiles, TruncatedAtAnyByteFails) { zeltest::expect_cuts_fail(all_kinds(), dir_); }

TEST_F(TerrainFiles, AFullDiskFailsTheWriterAndKeepsTheOldFile)
{
    zeltest::expect_full_disk_keeps_old_file(all_kinds(), dir_);
}

TEST_F(TerrainFiles, TrianglesWholeAndOneByOne)
{
    const std::string empty = dir_.file("empty.tri");
    ASSERT_EQ(WriteTriangles(empty.c_str(), 0, nullptr), 1);
    // Spelled out by hand, apart from the encoder: 5 header bytes, then 11001, the count 0, 11002
    // and 9999 at 4 bytes each make 21. The length is passed because the text contains NULs.
    EXPECT_EQ(zel_test::slurp(empty), std::string("\xda\x07\0\0I\xf9\x2a\0\0\0\0\0\0\xfa\x2a\0\0\x0f\x27\0\0", 21));
    EXPECT_EQ(ReadTriangleNumber(empty.c_str()), 0);

    const std::string path = save(encode_triangles(true), "t.tri");
    EXPECT_EQ(ReadTriangleNumber(path.c_str()), 3);
    Cp_dtri t;
    // Indices count from 0, so 2 is the last of three triangles, while 3 and -1 give code 3.
    EXPECT_EQ(pp_read_nth_triangle(path.c_str(), 2, &t), 1);
    EXPECT_EQ(summary(&t, 1), summary(&kTriangles[2], 1));
    EXPECT_EQ(pp_read_nth_triangle(path.c_str(), 3, &t), 3);
    EXPECT_EQ(pp_read_nth_triangle(path.c_str(), -1, &t), 3);

    // -1 for every failure of the count, whatever the reason.
    for (const std::string& p : {dir_.file("none.tri"), save(TaggedEncoder(false).header(2003).i32(7001).i32(1)),
                                 save(TaggedEncoder(false).header(2010).i32(11002))})
        EXPECT_EQ(ReadTriangleNumber(p.c_str()), -1) << p;

    // The nodes of a triangle come from the 3-D point list at its node positions.
    std::vector<Cp_dbl3> nodes = {{10, 0, 0, 1}, {11, 1, 0, 2}, {12, 0, 1, 3}, {13, 1, 1, 4}};
    const std::string nod = dir_.file("n.nod");
    ASSERT_EQ(pp_write_gcp(nod.c_str(), 4, nodes.data()), 1);
    Cp_dbl3 a, b, c;
    // Index 1 is the triangle {2, 2, 1, 3}. Its nodes are positions 2, 1 and 3 in the list, not
    // ids, and the points there have the ids 12, 11 and 13.
    ASSERT_EQ(pp_read_nth_triinfo(path.c_str(), nod.c_str(), 1, &t, &a, &b, &c), 1);
    EXPECT_EQ(std::vector<int>({a.id, b.id, c.id}), std::vector<int>({12, 11, 13}));
    // Four nodes allow positions 0 to 3, so a node of 4 is the first value outside.
    const std::string outside = save(encode_triangles(false, {{1, 0, 1, 4}}), "o.tri");
    EXPECT_EQ(pp_read_nth_triinfo(outside.c_str(), nod.c_str(), 0, &t, &a, &b, &c), 3) << "node 4 of 4";
    EXPECT_EQ(pp_read_nth_triinfo(path.c_str(), dir_.file("none").c_str(), 0, &t, &a, &b, &c), 42);

    // The file holds three triangles and the array has room for two; the reader must refuse rather
    // than fill what fits.
    Cp_dtri two[2];
    EXPECT_EQ(ReadTriangles(path.c_str(), two, 2), 48) << "more than the capacity";
}

TEST_F(TerrainFiles, GridHeaderEndsAtItsOwnTag)
{
    TaggedEncoder with_data = encode_head(false);
    with_data.f64(1).f64(2);  // the grid's values follow the header
    _grid_dtm_head_ h;
    ASSERT_EQ(ReadGridDtmHead(save(with_data).c_str(), &h), 1);
    EXPECT_EQ(h.data_offset, 73);
    TaggedEncoder nine(false);
    nine.header(2041).i32(4000).f64(1).i32(9999);
    EXPECT_EQ(ReadGridDtmHead(save(nine).c_str(), &h), 40) << "9999 is no tag of the header";
    // h still held 73 from the good read above, so -1 shows that the failed read reset it.
    EXPECT_EQ(h.data_offset, -1);
}

TEST_F(TerrainFiles, DtmIndexCountsAndClasses)
{
    struct Case {
        const char* what;
        TaggedEncoder file;
        int code;
    };
    // Puts the header in front of the records that add appends and 9999 behind them, so that a
    // case spells out only what is special about it.
    auto index = [](auto add) {
        TaggedEncoder e(false);
        e.header(2051);
        add(e);
        return e.i32(9999);
    };
    // 100 by 100 cells would need 40000 bytes, but only the 4 of the end tag follow. With 0 rows
    // the product of the counts is 0 and hides the huge column count, so the columns need a check
    // of their own: 1073741826 times 4 bytes is 4294967304, which would wrap to 8 in 32 bits.
    Case cases[] = {
        {"cells before the counts", index([](TaggedEncoder& e) { e.i32(3002).i32(1).i32(3006).f32(1); }), 40},
        {"no cells", index([](TaggedEncoder& e) { e.i32(3002).i32(1).i32(3001).i32(1); }), 48},
        {"cells beyond the file", index([](TaggedEncoder& e) { e.i32(3002).i32(100).i32(3001).i32(100).i32(3006); }),
         48},
        {"no rows but more columns than the file could hold",
         index([](TaggedEncoder& e) { e.i32(3002).i32(0).i32(3001).i32(1073741826).i32(3006); }), 48},
        {"a count after the cells",
         index([](TaggedEncoder& e) { e.i32(3002).i32(1).i32(3001).i32(1).i32(3006).f32(1).i32(3001).i32(1); }), 48},
    };
    for (Case& c : cases) {
        pp_dtm_index x;
        EXPECT_EQ(pp_read_alloc_dtm_index(save(c.file).c_str(), &x), c.code) << c.what;
        dtm_index_release_param(&x);
    }

    // Twelve values 1 ... 12: each in a class of its own; all equal: class 0; none defined: -1.
    struct Classes {
        std::vector<float> values;
        std::vector<int> classes;
    } tables[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {{5, 5, -99999999.0f, 5}, {0, 0, -1, 0}},
        {{-99999999.0f, -1e8f}, {-1, -1}},
    };
    for (const Classes& t : tables) {
        // No file is involved: the index is built in memory and classed directly. A float cannot
        // hold -99999999 and rounds it to -1e8, so both spellings in the table are the same
        // undefined value.
        pp_dtm_index x;
        x.nrows = 1, x.ncols = static_cast<int>(t.values.size());
        x.cells = fmatrix(x.nrows, x.ncols);
        std::copy(t.values.begin(), t.values.end(), x.cells[0]);
        ASSERT_EQ(dtm_index_set_value_index(&x), 1);
        EXPECT_EQ(std::vector<int>(x.value_index[0], x.value_index[0] + x.ncols), t.classes);
        dtm_index_release_param(&x);
        // A second release must do no harm, which requires the first to leave x empty.
        dtm_index_release_param(&x);
    }
}

TEST_F(TerrainFiles, PolylineRecordsInOrder)
{
    // The first three files each break the record order once. The tag 7005 before the count 7004,
    // or the points 7002 before their count 7001, gives 48; 7004 where a polyline's own records
    // belong gives 47.
    TaggedEncoder before(false);
    before.header(2046).i32(7005).i32(7004).i32(0).i32(9999);
    TaggedEncoder points_first(false);
    points_first.header(2046).i32(7004).i32(1).i32(7005).i32(7002).i32(7001).i32(0).i32(9999);
    TaggedEncoder other(false);
    other.header(2046).i32(7004).i32(1).i32(7005).i32(7004).i32(9999);
    // Only 2 of the name's 32 bytes are there, and no 9999 is added, because the file has to end
    // inside the field. This gives 41, not the 48 of a misplaced record.
    TaggedEncoder name_cut(false);
    name_cut.header(2046).i32(7004).i32(1).i32(7005).i32(7001).i32(0).i32(7003).raw("ab", 2);
    Cpp_3d_plines set;
    EXPECT_EQ(pp_read_3d_polylines(save(before).c_str(), &set), 48);
    EXPECT_EQ(pp_read_3d_polylines(save(points_first).c_str(), &set), 48);
    EXPECT_EQ(pp_read_3d_polylines(save(other).c_str(), &set), 47);
    EXPECT_EQ(pp_read_3d_polylines(save(name_cut).c_str(), &set), 41);
    set.release();
}

TEST_F(TerrainFiles, RenderParametersWithoutNamesOrDtm)
{
    SampleRender r;
    // An empty job_name and a kind of -1 make the writer leave out 26001 to 26006, although the
    // job directory, the model name and the DTM's name still hold text.
    r.names.job_name[0] = 0;
    r.dtm.kind = -1;
    const std::string path = dir_.file("r.rnd");
    CaptureStdout();
    ASSERT_EQ(pp_write_render_params(path.c_str(), &r.names, &r.dtm, &r.pmin, &r.pmax, &r.v), 1);
    const std::string written = GetCapturedStdout();
    // Position 0 means that the echo starts with this line, so nothing about names or the DTM came
    // before it.
    EXPECT_EQ(written.find("W_RENDER --> pmin = 0 -10.000000 -20.000000 0.000000\n"), 0u) << written;
    EXPECT_EQ(written.find("job_name"), std::string::npos);
    const std::vector<unsigned char> expected = encode_render(false, false).bytes();
    EXPECT_EQ(zel_test::slurp(path), std::string(expected.begin(), expected.end()));
    // Starts with the sample's names and DTM, so the empty strings and the -1 checked below prove
    // that the reader clears what the file does not contain.
    SampleRender back;
    CaptureStdout();
    ASSERT_EQ(pp_read_render_params(path.c_str(), &back.names, &back.dtm, &back.pmin, &back.pmax, &back.v), 1);
    const std::string read = GetCapturedStdout();
    EXPECT_EQ(read.find("R_RENDER---->\njob_name = \njob_directory = \nmodel_name = \ndtm_type = -1\n"), 0u) << read;
    EXPECT_EQ(back.names.job_directory[0], 0);
    EXPECT_EQ(back.dtm.kind, -1);
    EXPECT_EQ(back.dtm.name[0], 0);
}

}  // namespace
