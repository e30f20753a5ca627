// The camera file and the orientation files: the cases the kind table does not show.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>

#include "projectfiles/tagged_test_encoder.h"
#include "projectfiles/test_image_headers.h"
#include "test_files.h"
#include "zelcommon/project_files.h"

using zeltest::TaggedEncoder;

namespace {

// Each test gets its own temporary directory. save returns the path it wrote, so an encoded file
// can be passed straight to a reader; without a name, successive saves reuse "file", and only the
// latest content is there.
class CameraAndOrientation : public testing::Test {
protected:
    std::string path(const char* name) const { return tmp_.file(name); }
    std::string save(const TaggedEncoder& e, const char* name = "file") const
    {
        e.save(path(name));
        return path(name);
    }
    static bool exists(const std::string& p) { return ::access(p.c_str(), F_OK) == 0; }
    zel_test::TempDir tmp_{"pfcam"};
};

TEST_F(CameraAndOrientation, TheClearedCameraStoresFourMarks)
{
    _orvane_camera_information_ c;
    ASSERT_EQ(ClearCameraInfo(&c), 1);
    EXPECT_EQ(c.flag, -1);
    EXPECT_EQ(c.ref_point.id, -1);
    ASSERT_EQ(WriteCameraInfo(path("c.cmr").c_str(), &c), 1);
    // header, name, focal length, flag, count, four marks, reference point, coefficients, end tag
    EXPECT_EQ(zel_test::slurp(path("c.cmr")).size(), 5u + 4 + 64 + 12 + 8 + 8 + 4 + 4 * 20 + 4 + 20 + 4 + 32 + 4);
    _orvane_camera_information_ r;
    ClearCameraInfo(&r);
    // Ids 100 to 123 label all 24 slots, so a slot the reader leaves alone can be told from one it
    // sets: marks[3] becomes id 4, marks[4] stays 104.
    for (int i = 0; i < 24; ++i) r.marks[i] = Cp_dbl2(100 + i, 7, 7);
    ASSERT_EQ(ReadCameraInfo(path("c.cmr").c_str(), &r), 1);
    EXPECT_EQ(r.mark_count, 4);
    EXPECT_EQ(r.marks[3].id, 4);
    EXPECT_EQ(r.marks[3].x, 0.0);
    EXPECT_EQ(r.marks[4].id, 104) << "marks beyond the count keep what the record held";
}

TEST_F(CameraAndOrientation, MarkCounts)
{
    // count_before >= 0 puts that many marks ahead of the count record; -1 gives the usual order,
    // the count first and then its marks. A negative count encodes no marks at all.
    auto camera = [](int count_before, int count) {
        TaggedEncoder e(false);
        e.header(2004);
        if (count_before >= 0) e.i32(4005);
        for (int i = 0; i < count_before; ++i) e.pnt2(i + 1, i, -i);
        e.i32(4004).i32(count);
        if (count_before < 0) {
            e.i32(4005);
            for (int i = 0; i < count; ++i) e.pnt2(i + 1, i, -i);
        }
        return e.i32(9999);
    };
    _orvane_camera_information_ c;
    ClearCameraInfo(&c);
    // 4005 before 4004 reads with the count the record held (4 after clearing).
    ASSERT_EQ(ReadCameraInfo(save(camera(4, 2)).c_str(), &c), 1);
    // The count read last lowers mark_count to 2 but clears nothing: the fourth mark, encoded with
    // i = 3, is still there.
    EXPECT_EQ(c.mark_count, 2);
    EXPECT_EQ(c.marks[3].x, 3.0);
    ClearCameraInfo(&c);
    EXPECT_EQ(ReadCameraInfo(save(camera(-1, 0)).c_str(), &c), 1);
    EXPECT_EQ(c.mark_count, 0);
    // 25 is the first count above the capacity of 24 and -1 the first below zero, the two edges of
    // the range.
    EXPECT_EQ(ReadCameraInfo(save(camera(-1, 25)).c_str(), &c), 48);
    EXPECT_EQ(ReadCameraInfo(save(camera(-1, -1)).c_str(), &c), 48);
    // The file itself is well formed; the held count of 30 makes the marks unreadable, since they
    // come before the 2 that would replace it.
    c.mark_count = 30;
    EXPECT_EQ(ReadCameraInfo(save(camera(2, 2)).c_str(), &c), 48) << "marks before a count, the held count impossible";
    c.mark_count = 25;
    EXPECT_EQ(WriteCameraInfo(path("new.cmr").c_str(), &c), 48);
    EXPECT_FALSE(exists(path("new.cmr")));
    EXPECT_EQ(ReadCameraInfo(save(TaggedEncoder(false).header(2005).i32(9999)).c_str(), &c), 44);
    EXPECT_EQ(ReadCameraInfo(save(TaggedEncoder(false).header(2004).i32(4010).i32(9999)).c_str(), &c), 47);
    EXPECT_EQ(ReadCameraInfo(path("none").c_str(), &c), 42);
}

TEST_F(CameraAndOrientation, TheModelsCameraFileIsFoundWithoutRegardToCase)
{
    C_mdl_files m;
    // Image 0 asks for RC30.cmr while the file written below is rc30.CMR; image 1 names rc10.cmr,
    // which has no counterpart in either case.
    std::strcpy(m.camera_file[0], path("RC30.cmr").c_str());
    std::strcpy(m.camera_file[1], path("rc10.cmr").c_str());
    _orvane_camera_information_ c, stored;
    ClearCameraInfo(&stored);
    stored.focal_length = 152.5;
    ASSERT_EQ(WriteCameraInfo(path("rc30.CMR").c_str(), &stored), 1);
    ClearCameraInfo(&c);
    EXPECT_EQ(pp_read_image_camera_data(&m, 0, &c), 1);
    EXPECT_EQ(c.focal_length, 152.5);
    EXPECT_EQ(pp_read_image_camera_data(&m, 0x7000000, &c), 1) << "only the low 24 bits are the index";
    EXPECT_EQ(pp_read_image_camera_data(&m, 1, &c), 60);
    EXPECT_EQ(pp_read_image_camera_data(&m, 2, &c), 12);

    char name[16];
    // The fill shows that all 16 bytes are written: four letters and then twelve zeros, with no x
    // left over.
    std::memset(name, 'x', sizeof name);
    zeltest::image_header(2021, 100, 100, "RC30", true).save(path("i.ppt"));
    ASSERT_EQ(pp_read_image_camera_name(path("i.ppt").c_str(), name), 1);
    EXPECT_EQ(std::string(name, 16), std::string("RC30", 4) + std::string(12, '\0'));
    EXPECT_EQ(pp_read_image_camera_name(path("rc30.CMR").c_str(), name), 85);
    EXPECT_EQ(pp_read_image_camera_name(path("none").c_str(), name), 85);
}

TEST_F(CameraAndOrientation, OldRelativeRecordsChangeNothing)
{
    _Relative_Ori o;
    ASSERT_EQ(ClearRelativeParameters(&o), 1);
    // 32 letters with no terminator fill the name field, so a name taken over would show as 'n' in
    // o.name[0].
    std::string name(32, 'n');
    TaggedEncoder e(false);
    // Of these records, 6005 is the one expected to change a checked field, nominal_depth. The
    // others still have to be consumed at their exact length, or the next tag would be read from
    // the middle of a payload.
    e.header(2005).i32(6005).f64(-2.5).i32(6001).name(name.data(), 32, 0x2000).i32(6002);
    e.name(name.data(), 32, 0x2000).name(name.data(), 32, 0x2000).i32(6011).f64(1).i32(6012).i32(2).i32(6013).i32(3);
    e.i32(6014).i32(2).i32(6016).i32(1).f64(0.5).i32(2).f64(0.25).i32(6015).f64(4).i32(6017).i32(1).i32(6018);
    e.pnt3(1, 2, 3, 4).i32(9999);
    ASSERT_EQ(pp_read_relative_ori(save(e).c_str(), &o), 1);
    EXPECT_EQ(o.nominal_depth, -2.5);
    EXPECT_EQ(o.name[0], '\0');
    EXPECT_EQ(o.phi[0], 0.0);
    ReleaseRelativeParameters(&o);
}

TEST_F(CameraAndOrientation, CountedArraysOutOfPlaceAreMalformed)
{
    auto file = [](int32_t id) { return TaggedEncoder(false).header(id); };
    struct Case {
        const char* what;
        TaggedEncoder bytes;
    };
    // The text's first digit picks the reader further down: 6 relative orientation, 9 reference
    // file, 1 relative points. Repeating a count of 0 after its array shows that order alone is
    // enough to refuse a file, whatever the size.
    Case cases[] = {
        {"6016 before any 6014", file(2005).i32(6016).i32(9999)},
        {"6014 after 6016", file(2005).i32(6014).i32(0).i32(6016).i32(6014).i32(0).i32(9999)},
        {"6018 before any 6017", file(2005).i32(6018).i32(9999)},
        {"6017 beyond the file", file(2005).i32(6017).i32(1000).i32(6018).i32(9999)},
        {"9003 before 9002", file(2008).i32(9003).i32(9999)},
        {"9002 after 9004", file(2008).i32(9002).i32(0).i32(9004).i32(9002).i32(0).i32(9999)},
        {"9002 above the capacity", file(2008).i32(9002).i32(3).raw(std::string(300, '\0').data(), 300)},
        {"9006 above the capacity", file(2008).i32(9006).i32(3).i32(9999)},
        {"16002 before 16001", file(2081).i32(16002).i32(9999)},
        {"16001 after 16002", file(2081).i32(16001).i32(0).i32(16002).i32(16001).i32(0).i32(9999)},
        {"16001 beyond the file", file(2081).i32(16001).i32(2).i32(16002).i32(1).i32(9999)},
    };
    for (Case& c : cases) {
        std::string p = save(c.bytes);
        int rc;
        if (c.what[0] == '6') {
            _Relative_Ori o;
            ClearRelativeParameters(&o);
            rc = pp_read_relative_ori(p.c_str(), &o);
            ReleaseRelativeParameters(&o);
        } else if (c.what[0] == '9') {
            _orvane_ground_control_point_ e[2][2];
            // Room for two points in each list and in the results, so the counts of 3 in the
            // capacity cases are one too many.
            _orvane_ground_control_points_ a{2, e[0]}, b{2, e[1]};
            Cpp_absolute_results r(2);
            char name[32];
            rc = ReadAbsoluteRefference(p.c_str(), name, &a, &b, &r);
            r.release_list();
        } else {
            C_relative_pnts list;
            rc = list.pp_read_alloc_list(p.c_str());
            list.pp_release();
        }
        EXPECT_EQ(rc, 48) << c.what;
    }
}

TEST_F(CameraAndOrientation, OrientationRecordsNeedTheirMatrices)
{
    _Relative_Ori o;  // value-initialised: marker 0, no matrices
    EXPECT_EQ(pp_write_relative_ori(path("m.rel").c_str(), &o), 48);
    EXPECT_FALSE(exists(path("m.rel")));
    ASSERT_EQ(ClearRelativeParameters(&o), 1);
    ASSERT_EQ(pp_write_relative_ori(path("m.rel").c_str(), &o), 1);
    ReleaseRelativeParameters(&o);
    // Release drops the matrices but keeps the marker 1680, so the marker alone does not prove
    // that matrices exist: the read below must still return 48.
    EXPECT_EQ(o.alloc_marker, 1680);
    EXPECT_EQ(o.rectification_left, nullptr);
    ReleaseRelativeParameters(&o);
    EXPECT_EQ(pp_read_relative_ori(path("m.rel").c_str(), &o), 48);

    _orvane_absolute_orientation_params_ p;
    // m.abs is never created, yet the read gives 48 and not 42: the marker is checked before the
    // file is opened.
    EXPECT_EQ(WriteAbsoluteOrientation(path("m.abs").c_str(), &p), 48);
    EXPECT_EQ(ReadAbsoluteOrientation(path("m.abs").c_str(), &p), 48);
    ASSERT_EQ(ClearAbsoluteOrientation(&p), 1);
    p.transformation[2][3] = 7;
    ASSERT_EQ(ClearAbsoluteOrientation(&p), 1) << "a second clear keeps the matrices";
    EXPECT_EQ(p.transformation[2][3], 0.0);
    ReleaseAbsoluteOrientation(&p);
    EXPECT_EQ(p.alloc_marker, 0);
    ReleaseAbsoluteOrientation(&p);
}

TEST_F(CameraAndOrientation, TheEmptyReferenceFileAndShortLists)
{
    _orvane_ground_control_points_ none;
    Cpp_absolute_results results;
    ASSERT_EQ(WriteAbsoluteRefference(path("e.ref").c_str(), "empty", &none, &none, &results), 1);
    TaggedEncoder e(false);
    std::string name = "empty";
    name.resize(32, '\0');
    // Built by hand and compared byte for byte: with empty lists the array tags 9003, 9004 and
    // 9005 still appear, each with nothing behind it.
    e.header(2008).i32(9001).name(name.data(), 32, 0x2000).i32(9002).i32(0).i32(9003).i32(9004).i32(9005);
    e.i32(9006).i32(0).i32(9007).i32(0).i32(9008).f64(0).i32(9009).f64(0).i32(9010).i32(0).i32(9011).f64(0);
    e.i32(9012).f64(0).i32(9013).i32(0).i32(9999);
    EXPECT_EQ(zel_test::slurp(path("e.ref")), std::string(e.bytes().begin(), e.bytes().end()));
    char back[32];
    EXPECT_EQ(ReadAbsoluteRefference(path("e.ref").c_str(), back, &none, &none, &results), 1);
    EXPECT_STREQ(back, "empty");

    _orvane_ground_control_point_ pts[2];
    // Both lists share pts, as only their lengths matter here. The first list sets the length: the
    // second list and the results may not be shorter, though the last write shows that the second
    // may be longer.
    _orvane_ground_control_points_ two{2, pts}, one{1, pts};
    Cpp_absolute_results r2(2), r1(1);
    EXPECT_EQ(WriteAbsoluteRefference(path("s.ref").c_str(), "x", &two, &one, &r2), 48);
    EXPECT_EQ(WriteAbsoluteRefference(path("s.ref").c_str(), "x", &two, &two, &r1), 48);
    EXPECT_FALSE(exists(path("s.ref")));
    EXPECT_EQ(WriteAbsoluteRefference(path("s.ref").c_str(), "x", &one, &two, &r1), 1);
    r2.release_list();
    r1.release_list();
    r1.release_list();
    // A negative size becomes an empty list.
    EXPECT_EQ(Cpp_absolute_results(-3).gcp_count, 0);
}

TEST_F(CameraAndOrientation, AffineKindTwoAndTheInverse)
{
    double rows[2][3] = {{2, 0, 10}, {0, 4, -8}};
    double* m[2] = {rows[0], rows[1]};
    // Kind 2 yields 0, not an error code, and the file holds the kind record but no matrix.
    EXPECT_EQ(pp_write_affin_params(path("k2.afn").c_str(), 2, m), 0);
    EXPECT_EQ(zel_test::slurp(path("k2.afn")),
              zel_test::slurp(save(TaggedEncoder(false).header(2077).i32(27001).i32(2).i32(9999))));
    int kind = 0;
    EXPECT_EQ(pp_read_affin_params(path("k2.afn").c_str(), &kind, m), 0);
    EXPECT_EQ(kind, 2);

    // The read of kind 2 left m as it was, so the matrix written here is still {2, 0, 10}, {0, 4,
    // -8}.
    ASSERT_EQ(pp_write_affin_params(path("a.afn").c_str(), 1, m), 1);
    double inv_rows[2][3] = {};
    double* inv[2] = {inv_rows[0], inv_rows[1]};
    ASSERT_EQ(pp_read_affin_get_invers(path("a.afn").c_str(), &kind, inv), 1);
    // x' = 2x + 10, y' = 4y - 8 inverted: x = x'/2 - 5, y = y'/4 + 2.
    const double expected[2][3] = {{0.5, 0, -5}, {0, 0.25, 2}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_DOUBLE_EQ(inv_rows[r][c], expected[r][c]) << r << c;
    // The determinant becomes 2 * 0 - 0 * 0 = 0. Writing does not test for that; the inversion
    // refuses it.
    rows[1][1] = 0;
    ASSERT_EQ(pp_write_affin_params(path("s.afn").c_str(), 1, m), 1);
    EXPECT_EQ(pp_read_affin_get_invers(path("s.afn").c_str(), &kind, inv), 48);
    EXPECT_EQ(inv_rows[0][0], 0.5) << "a singular matrix leaves the output";
    EXPECT_EQ(pp_read_affin_get_invers(path("none").c_str(), &kind, inv), 42);
}

TEST_F(CameraAndOrientation, RelativePointsAddedReplacedAndRemoved)
{
    const std::string p = path("m.rpl");
    C_relative_pnt a, b;
    a.id = 5;
    a.coords[0] = 1.5;
    b.id = 9;
    ASSERT_EQ(pp_add_relative_pnts(p.c_str(), &a), 1) << "a missing file becomes a list of one";
    ASSERT_EQ(pp_add_relative_pnts(p.c_str(), &b), 1);
    a.coords[0] = -3;
    // Id 5 is already first in the list; replacing keeps its place, which is why items[0] has the
    // -3.
    ASSERT_EQ(pp_add_relative_pnts(p.c_str(), &a), 1);
    C_relative_pnts list;
    ASSERT_EQ(list.pp_read_alloc_list(p.c_str()), 1);
    ASSERT_EQ(list.count, 2) << "an existing id is replaced";
    EXPECT_EQ(list.items[0].coords[0], -3);
    // Only the id of b was set, so its coordinates must come back as ZEL_UNSET.
    EXPECT_EQ(list.items[1].coords[0], ZEL_UNSET);
    list.pp_release();
    C_relative_pnt got;
    EXPECT_EQ(got.pp_read_single_pnt(p.c_str(), 9), 1);
    EXPECT_EQ(got.id, 9);
    // 0 means the list was read but has no such id; deletion reports the same case with 2.
    EXPECT_EQ(got.pp_read_single_pnt(p.c_str(), 4), 0);
    EXPECT_EQ(pp_delete_relative_pnts(p.c_str(), 4), 2);
    ASSERT_EQ(pp_delete_relative_pnts(p.c_str(), 5), 1);
    EXPECT_EQ(got.pp_read_single_pnt(p.c_str(), 5), 0);
    EXPECT_EQ(pp_delete_relative_pnts(path("none").c_str(), 5), 42);

    // Only a file that does not exist starts a new list: a damaged one is reported and kept.
    const std::string damaged = save(TaggedEncoder(false).header(2081).i32(16001), "damaged");
    // The file stops after a header of 5 bytes and a tag of 4, so the count is missing and the
    // read gives 40. The 9 bytes must still be there afterwards.
    EXPECT_EQ(pp_add_relative_pnts(damaged.c_str(), &a), 40);
    EXPECT_EQ(zel_test::slurp(damaged).size(), 9u);
}

}  // namespace
