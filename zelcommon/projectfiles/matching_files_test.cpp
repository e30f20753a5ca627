// The matching files against the test-side encoder; defaults, echoes, the dump and work files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "projectfiles/file_kind_testing.h"
#include "zelcommon/matching_files.h"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;
using zeltest::Kind;
using zeltest::padded;
using zeltest::Summary;
using zeltest::TaggedEncoder;

namespace {

// ---- point matching parameters ----

_zel_pmatch_params_ sample_pmatch()
{
    // Starts from the defaults, so members not set below, such as nstep and max_angle, keep what
    // set_default_ppp gives. The encoder, the writer and the expected summary all start from this
    // one sample.
    _zel_pmatch_params_ p;
    set_default_ppp(&p);
    std::strcpy(p.job_directory, "/jobs/kanto");
    std::strcpy(p.job_name, "kanto");
    std::strcpy(p.model_name, "m0102");
    std::strcpy(p.data_name, "dtm1");
    std::memset(p.data_directory, 'd', sizeof p.data_directory);  // full, no NUL
    std::strcpy(p.fphoto[0], "/jobs/kanto/ppp1_2_pht0.pch");
    std::strcpy(p.fmasks[1], "/jobs/kanto/ppp1_2_msk1.pch");
    // The ids run 0 to 3, 10 to 13 and 20 to 23, so a reader that swaps two corner sets or two
    // corners changes the summary.
    for (int i = 0; i < 4; ++i) {
        p.photo_left[i] = Cp_dbl2(i, 10.0 * i, -5.5 * i);
        p.photo_right[i] = Cp_dbl2(i + 10, 1e3 + i, 2e3 - i);
        p.ground_rect[i] = Cp_dbl2(i + 20, -35000.25 + i, 12000.5 * i);
    }
    // The original sizes (21 and 19) differ from the current ones (20 and 20) and from each other,
    // so records mixed up among them show.
    p.npoints = 400, p.nrows = 20, p.ncols = 20, p.orig_nrows = 21, p.orig_ncols = 19;
    p.lattice_size = 7.5, p.average_height = 123.25;
    return p;
}

// Two parameter sets count as equal here when these texts are equal. A new member goes unchecked
// until it is added here as well as to the sample and the encoder. rectangle is left out because
// it has no record in the file.
std::string summary(const _zel_pmatch_params_& p)
{
    Summary s;
    s.text(p.job_directory, 256).text(p.job_name, 32).text(p.model_name, 32).text(p.data_name, 32);
    s.text(p.data_directory, 256);
    for (int i = 0; i < 2; ++i) s.text(p.fphoto[i], 256).text(p.fmasks[i], 256);
    for (int i = 0; i < 4; ++i) s.point(p.photo_left[i]).point(p.photo_right[i]).point(p.ground_rect[i]);
    s << p.npoints << p.nrows << p.ncols << p.orig_nrows << p.orig_ncols << p.nstep << p.window_size << p.normalized;
    return (s << p.lattice_size << p.use_mask << p.z_range << p.max_angle << p.average_height << p.z_accuracy).str();
}

// Spells out the file record by record without calling the writer under test, so the two can be
// held against each other. A change of record order in the writer has to be repeated here.
TaggedEncoder encode_pmatch(bool big)
{
    const _zel_pmatch_params_ p = sample_pmatch();
    TaggedEncoder e(big);
    // Writes the tag and then the field at its full width of n bytes, whatever the length of the
    // text in it.
    auto text = [&](int32_t tag, const char* field, size_t n) { e.i32(tag).raw(padded(field, n).data(), n); };
    e.header(2014);
    text(14001, p.job_directory, 256);
    text(14002, p.job_name, 32);
    text(14003, p.model_name, 32);
    text(14004, p.data_name, 32);
    text(14005, p.data_directory, 256);
    text(14006, p.fphoto[0], 256);
    // The second photo name follows the first without a tag of its own: 14006 covers 512 bytes.
    // 14007 does the same for the two masks.
    e.raw(padded(p.fphoto[1], 256).data(), 256);
    text(14007, p.fmasks[0], 256);
    e.raw(padded(p.fmasks[1], 256).data(), 256);
    // Each corner tag is followed by exactly four points of id, x and y, with no count in front.
    for (auto [tag, corners] : {std::pair{14008, p.photo_left}, {14009, p.photo_right}, {14010, p.ground_rect}}) {
        e.i32(tag);
        for (int i = 0; i < 4; ++i) e.pnt2(corners[i].id, corners[i].x, corners[i].y);
    }
    e.i32(14012).i32(p.nstep).i32(14013).i32(p.window_size).i32(14016).i32(p.normalized);
    e.i32(14017).f64(p.lattice_size).i32(14018).i32(p.use_mask).i32(14019).f64(p.z_range);
    // The records do not go by rising tag: 14026 stands before 14022.
    e.i32(14020).f64(p.max_angle).i32(14021).f64(p.average_height).i32(14026).f64(p.z_accuracy);
    e.i32(14022).i32(p.npoints).i32(14023).i32(p.nrows).i32(14024).i32(p.ncols);
    return e.i32(14027).i32(p.orig_nrows).i32(14028).i32(p.orig_ncols).i32(9999);
}

Kind pmatch_kind()
{
    return {"point matching parameters", encode_pmatch,
            [](const char* path) {
                _zel_pmatch_params_ p = sample_pmatch();
                return pp_write_zel_pmatch_params(path, &p);
            },
            [](const char* path, std::string* s) {
                _zel_pmatch_params_ p;
                set_default_ppp(&p);
                // The reader echoes the parameters to stdout. The capture keeps that out of the
                // test log and has to be ended even when the read fails, since gtest allows only
                // one stdout capture at a time.
                CaptureStdout();
                int rc = pp_read_zel_pmatch_params(path, &p);
                GetCapturedStdout();
                *s = summary(p);
                return rc;
            },
            summary(sample_pmatch())};
}

// ---- point matching results ----

_auto_dtm_point_ sample_point(int i, int k)
{
    // Both indices go into the members, so a swapped row and column shows. For i = 1 and k = 2 the
    // ground point is id 102 at (3, -2, 10.25) and the value is 0.855.
    _auto_dtm_point_ p;
    p.ground = Cp_dbl3(100 * i + k, 1.5 * k, -2.0 * i, 10.25);
    p.photo[0] = Cp_dbl2(i, 0.5, k);
    p.photo[1] = Cp_dbl2(k, -0.5, i);
    p.pixel[0] = Cp_int2(1, 2 * k, 3 * i);
    p.pixel[1] = Cp_int2(-1, -k, i);
    p.value = 0.875 - 0.01 * k;
    return p;
}

// Walks count rows of ncols points each, so it may only be given results whose rows are really
// there.
std::string summary(const _auto_dtm_results_& r)
{
    Summary s;
    s << r.count << r.ncols;
    for (int i = 0; i < r.count; ++i)
        for (int k = 0; k < r.ncols; ++k) {
            const _auto_dtm_point_& p = r.rows[i][k];
            s.point(p.ground).point(p.photo[0]).point(p.photo[1]).point(p.pixel[0]).point(p.pixel[1]) << p.value;
        }
    return s.str();
}

// Results built on arrays inside the object itself. r.rows points into this object, so a copy
// would still refer to the original's rows, and r must not be given to ReleaseZelPmatchResults,
// which is for what the reader allocated.
struct SampleResults {
    SampleResults()
    {
        for (int i = 0; i < 2; ++i)
            for (int k = 0; k < 3; ++k) points[i][k] = sample_point(i, k);
        rows[0] = points[0], rows[1] = points[1];
        r.count = 2, r.ncols = 3, r.rows = rows;
    }
    _auto_dtm_point_ points[2][3];
    _auto_dtm_point_* rows[2];
    _auto_dtm_results_ r;
};

// One point as a run of tagged records closed by 15007. Both photo points share tag 15004 and both
// pixel points share 15005.
void encode_point(TaggedEncoder& e, const _auto_dtm_point_& p)
{
    e.i32(15003).pnt3(p.ground.id, p.ground.x, p.ground.y, p.ground.z);
    e.i32(15004).pnt2(p.photo[0].id, p.photo[0].x, p.photo[0].y).pnt2(p.photo[1].id, p.photo[1].x, p.photo[1].y);
    e.i32(15005).pnt_int2(p.pixel[0].id, p.pixel[0].x, p.pixel[0].y);
    e.pnt_int2(p.pixel[1].id, p.pixel[1].x, p.pixel[1].y);
    e.i32(15006).f64(p.value).i32(15007);
}

TaggedEncoder encode_results(bool big)
{
    TaggedEncoder e(big);
    // Both counts, 15011 for rows and 15012 for columns, have to stand before 15002, which opens
    // the points. CountsBeforeArrays checks that the reader refuses another order.
    e.header(2015).i32(15011).i32(2).i32(15012).i32(3).i32(15002);
    // The points follow row by row with no mark between rows; only the column count of 3 tells the
    // reader where the second row begins.
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 3; ++k) encode_point(e, sample_point(i, k));
    return e.i32(9999);
}

Kind results_kind()
{
    return {"point matching results", encode_results,
            [](const char* path) {
                SampleResults s;
                return WriteZelPmatchResults(path, &s.r);
            },
            [](const char* path, std::string* s) {
                _auto_dtm_results_ r;
                // Only a return of 1 promises complete rows, so the summary is taken only then.
                // The release below runs in both cases, which means a failed read must also leave
                // r in a state that can be released.
                int rc = ReadZelPmatchResults(path, &r);
                *s = rc == 1 ? summary(r) : "";
                ReleaseZelPmatchResults(&r);
                return rc;
            },
            summary(SampleResults().r)};
}

// ---- interval matching parameters ----

_int_match_parameters_ sample_intmatch()
{
    _int_match_parameters_ p;
    IntmatchParameters(&p);
    p.i1305 = 3, p.i1308 = -8, p.i1309 = 9;
    std::strcpy(p.job_directory, "/jobs/kanto");
    std::strcpy(p.job_name, "kanto");
    std::strcpy(p.model_name, "m0102");
    std::strcpy(p.photo_files[1], "/jobs/kanto/IM1_2_photo1.tmp");
    std::strcpy(p.mask_files[0], "/jobs/kanto/IM1_2_vmask0.tmp");
    std::strcpy(p.ground_file, "g");
    std::strcpy(p.vector_file, "v");
    // Only the count is changed. The values stay those of IntmatchParameters, and the encoder
    // writes the first three as 80, 60 and 40, so a change of those defaults has to be made there
    // too.
    p.list_count = 3;
    p.points_1360[0] = Cp_dbl3(1, 1, 2, 3);
    p.points_1360[1] = Cp_dbl3(2, -1, -2, -3);
    // The ids spell out the indices: 21 is pair 1, element 0. This makes the element order in the
    // file checkable.
    p.pairs_1361[0][0] = Cp_dbl2(11, 0.5, 0.25);
    p.pairs_1361[0][1] = Cp_dbl2(12, 1.5, 1.25);
    p.pairs_1361[1][0] = Cp_dbl2(21, 2.5, 2.25);
    p.pairs_1361[1][1] = Cp_dbl2(22, 3.5, 3.25);
    return p;
}

std::string summary(const _int_match_parameters_& p)
{
    Summary s;
    s << p.i1305;
    s.text(p.job_directory, 256).text(p.job_name, 32).text(p.model_name, 32);
    for (int i = 0; i < 2; ++i) s.text(p.photo_files[i], 256).text(p.mask_files[i], 256);
    s.text(p.ground_file, 256).text(p.vector_file, 256);
    s << p.i1308 << p.i1309 << p.i1315 << p.i1316 << p.i1319 << p.i1320 << p.i1321 << p.list_count;
    // Only the first list_count entries are compared; what lies behind them in the list does not
    // matter.
    for (int i = 0; i < p.list_count; ++i) s << p.list[i];
    s << p.i1318 << p.i1322 << p.i1330 << p.square_1318 << p.i1365 << p.i1366;
    for (double d : {p.d1329, p.d1363, p.d1364, p.d1332, p.d1333, p.d1334, p.d1335, p.d1336, p.d1337}) s << d;
    s << p.i1338 << p.d1339 << p.d1340 << p.d1341 << p.d1362;
    s.point(p.points_1360[0]).point(p.points_1360[1]);
    for (const auto& pair : p.pairs_1361) s.point(pair[0]).point(pair[1]);
    return s.str();
}

TaggedEncoder encode_intmatch(bool big)
{
    const _int_match_parameters_ p = sample_intmatch();
    TaggedEncoder e(big);
    // Unlike its namesake in encode_pmatch, this helper writes no tag; the lines below put the tag
    // in front with a comma expression.
    auto text = [&](const char* field, size_t n) { e.raw(padded(field, n).data(), n); };
    e.header(2012).i32(1305).i32(p.i1305).i32(1308).i32(p.i1308).i32(1309).i32(p.i1309);
    e.i32(1310), text(p.photo_files[0], 256), text(p.photo_files[1], 256);
    e.i32(1311), text(p.mask_files[0], 256), text(p.mask_files[1], 256);
    e.i32(1328), text(p.ground_file, 256);
    e.i32(1314), text(p.vector_file, 256);
    e.i32(1325), text(p.job_directory, 256);
    e.i32(1326), text(p.job_name, 32);
    e.i32(1327), text(p.model_name, 32);
    // Record 1317 carries its own length: the count 3, then that many values.
    e.i32(1315).i32(p.i1315).i32(1316).i32(p.i1316).i32(1317).i32(3).i32(80).i32(60).i32(40);
    e.i32(1318).i32(p.i1318).i32(1319).i32(p.i1319).i32(1320).i32(p.i1320).i32(1321).i32(p.i1321);
    e.i32(1322).i32(p.i1322).i32(1365).i32(p.i1365).i32(1366).i32(p.i1366);
    e.i32(1329).f64(p.d1329).i32(1363).f64(p.d1363).i32(1364).f64(p.d1364).i32(1332).f64(p.d1332);
    e.i32(1333).f64(p.d1333).i32(1334).f64(p.d1334).i32(1335).f64(p.d1335).i32(1336).f64(p.d1336);
    e.i32(1337).f64(p.d1337).i32(1338).i32(p.i1338).i32(1339).f64(p.d1339).i32(1340).f64(p.d1340);
    e.i32(1341).f64(p.d1341).i32(1330).i32(p.i1330).i32(1360);
    for (const Cp_dbl3& q : p.points_1360) e.pnt3(q.id, q.x, q.y, q.z);
    e.i32(1362).f64(p.d1362).i32(1361);
    // The file runs through the first index fastest, so the ids come out as 11, 21, 12, 22 and not
    // in memory order.
    for (const Cp_dbl2* q : {&p.pairs_1361[0][0], &p.pairs_1361[1][0], &p.pairs_1361[0][1], &p.pairs_1361[1][1]})
        e.pnt2(q->id, q->x, q->y);
    return e.i32(9999);
}

Kind intmatch_kind()
{
    _int_match_parameters_ expected = sample_intmatch();
    // square_1318 has no record of its own. The reader derives it from record 1318, where 5 gives
    // 25, so the expected text must carry the derived value and not the one in the sample.
    expected.square_1318 = 25.0;
    return {"interval matching parameters", encode_intmatch,
            [](const char* path) {
                _int_match_parameters_ p = sample_intmatch();
                return WriteIntmatchInfo(path, &p);
            },
            [](const char* path, std::string* s) {
                _int_match_parameters_ p;
                // The summary is taken whatever the read returns, so list_count must stay within
                // the list after a failed read too.
                int rc = ReadIntmatchInfo(path, &p);
                *s = summary(p);
                return rc;
            },
            summary(expected)};
}

// ---- automatic polyline results ----

_int_match_common_interval_ sample_interval(int line, int k)
{
    _int_match_common_interval_ v;
    v.first = line, v.second = k;
    for (int j = 1; j < 4; ++j) v.intervals[0].values[j] = 10 * line + j, v.intervals[1].values[j] = -j;
    v.kind = 7;
    v.value = 0.125 * k;
    for (int j = 0; j < 4; ++j) v.points[j] = Cp_dbl3(j, line, k, j * 0.5);
    v.extras[0] = 1.5, v.extras[1] = -2.5;
    return v;
}

// Three lines with 2, 0 and 1 intervals and two pairs, the second one empty with null arrays. The
// pointers lead into the object itself, so it must not be copied, nor its r released.
struct SamplePolylines {
    SamplePolylines()
    {
        for (int k = 0; k < 2; ++k) line0[k] = sample_interval(0, k);
        line2[0] = sample_interval(2, 0);
        // The member initialisers below have run before this body, so counts, lines and pairs are
        // already filled when r is pointed at them.
        r.count = 3, r.counts = counts, r.lines = lines, r.npairs = 2, r.pairs = pairs;
    }
    _int_match_common_interval_ line0[2], line2[1];
    int32_t counts[3] = {2, 0, 1};  // the middle line has no interval
    _int_match_common_interval_* lines[3] = {line0, nullptr, line2};
    int32_t a[2] = {1, 2}, b[2] = {-1, -2};
    _auto_poly_pair_ pairs[2] = {{2, a, b}, {0, nullptr, nullptr}};
    _auto_poly_results_ r;
};

std::string summary(const _auto_poly_results_& r)
{
    Summary s;
    s << r.count << r.npairs;
    for (int i = 0; i < r.count; ++i) {
        s << r.counts[i];
        // The count guards the pointer: a line with count 0 may have a null entry in lines, which
        // is then not followed. The pairs below work the same way.
        for (int k = 0; k < r.counts[i]; ++k) {
            const _int_match_common_interval_& v = r.lines[i][k];
            s << v.first << v.second;
            for (const auto& iv : v.intervals)
                for (int j = 1; j < 4; ++j) s << iv.values[j];
            s << v.kind << v.value;
            for (const Cp_dbl3& p : v.points) s.point(p);
            s << v.extras[0] << v.extras[1];
        }
    }
    for (int i = 0; i < r.npairs; ++i) {
        s << r.pairs[i].count;
        for (int k = 0; k < r.pairs[i].count; ++k) s << r.pairs[i].first[k] << r.pairs[i].second[k];
    }
    return s.str();
}

TaggedEncoder encode_polylines(bool big)
{
    SamplePolylines sp;
    TaggedEncoder e(big);
    // The sizes come first: 1540 with 3 lines, 1542 with 2 pairs, then 1541 with one count per
    // line (2, 0, 1). 1502 opens the intervals.
    e.header(2017).i32(1540).i32(3).i32(1542).i32(2).i32(1541).i32(2).i32(0).i32(1).i32(1502);
    for (const _int_match_common_interval_* v : {&sp.line0[0], &sp.line0[1], &sp.line2[0]}) {
        e.i32(1503).i32(v->first).i32(1504).i32(v->second).i32(1505);
        for (int j = 1; j < 4; ++j) e.i32(v->intervals[0].values[j]);
        e.i32(1506);
        for (int j = 1; j < 4; ++j) e.i32(v->intervals[1].values[j]);
        e.i32(1507).i32(v->kind).i32(1508).f64(v->value);
        // Each of the four points has its own tag, 1509 to 1512.
        for (int j = 0; j < 4; ++j)
            e.i32(1509 + j).pnt3(v->points[j].id, v->points[j].x, v->points[j].y, v->points[j].z);
        e.i32(1513).f64(v->extras[0]).i32(1514).f64(v->extras[1]).i32(1530);
    }
    // Each pair is its count followed by first and second values in turn: 2, then 1, -1, 2, -2.
    // The empty pair is just a 0.
    return e.i32(1544).i32(2).i32(1).i32(-1).i32(2).i32(-2).i32(0).i32(9999);
}

Kind polylines_kind()
{
    return {"automatic polyline results", encode_polylines,
            [](const char* path) {
                SamplePolylines sp;
                return WriteAutopolyResults(path, &sp.r);
            },
            [](const char* path, std::string* s) {
                _auto_poly_results_ r;
                int rc = ReadAutopolyResults(path, &r);
                *s = rc == 1 ? summary(r) : "";
                ReleaseAutopolyResults(&r);
                ReleaseAutopolyResults(&r);  // twice: nothing is freed twice
                return rc;
            },
            summary(SamplePolylines().r)};
}

// The three tests on writing, truncation and a full disk run over this list, so a new file kind
// gets them by being added here.
std::vector<Kind> all_kinds() { return {pmatch_kind(), results_kind(), intmatch_kind(), polylines_kind()}; }

class MatchingFiles : public testing::Test {
protected:
    // Without a name each call writes to the same m.bin, so a file has to be read before the next
    // one is saved.
    std::string save(const TaggedEncoder& e, const char* name = "m.bin") const
    {
        return zeltest::save_encoded(e, dir_.file(name));
    }
    zel_test::TempDir dir_{"matching"};
};

TEST_F(MatchingFiles, WritersGiveTheEncodersBytesAndBothOrdersReadBack)
{
    zeltest::expect_writers_and_readers(all_kinds(), dir_);
}

TEST_F(MatchingFiles, TruncatedAtAnyByteFails) { zeltest::expect_cuts_fail(all_kinds(), dir_); }

TEST_F(MatchingFiles, AFullDiskFailsTheWriterAndKeepsTheOldFile)
{
    zeltest::expect_full_disk_keeps_old_file(all_kinds(), dir_);
}

TEST_F(MatchingFiles, DefaultPointMatchingParametersEchoAndDump)
{
    _zel_pmatch_params_ p;
    set_default_ppp(&p);
    // No record holds rectangle, so the 9 is lost on reading back; only the dump further down
    // prints it.
    p.rectangle = 9;
    const std::string path = dir_.file("d.pmp");
    ASSERT_EQ(pp_write_zel_pmatch_params(path.c_str(), &p), 1);
    _zel_pmatch_params_ back;
    CaptureStdout();
    ASSERT_EQ(pp_read_zel_pmatch_params(path.c_str(), &back), 1);
    const std::string echo = GetCapturedStdout();
    back.rectangle = 9;
    EXPECT_EQ(summary(back), summary(p)) << "every member but rectangle";
    // Nine lines for the text fields, 12 for three sets of four corners and 13 for the numbers:
    // there are 14 number records, but the maximum angle is not echoed.
    EXPECT_EQ(std::count(echo.begin(), echo.end(), '\n'), 7 + 2 + 12 + 13) << echo;
    EXPECT_EQ(echo.find("JOB DIRECTORY: .\nJOB NAME: .\n"), 0u) << echo;
    EXPECT_NE(echo.find("AREA GROUND  3: -99999999.00 -99999999.00.\nステップ数: 4.\n"), std::string::npos) << echo;
    EXPECT_NE(echo.find("格子（地上）間隔: 20.000000.\n"), std::string::npos) << echo;
    // 0.785398 is a quarter of pi. The angle is held in radians, and the dump below shows it as
    // 45.00 degrees.
    EXPECT_EQ(echo.find("0.785398"), std::string::npos) << "no echo of the maximum angle";

    CaptureStdout();
    pmatch_print_pmp_para(&p);
    const std::string dump = GetCapturedStdout();
    const std::string hyphens(60, '-');
    EXPECT_EQ(dump.find(hyphens + "\n** ZEL PMATCH PARAMETERS:\n" + hyphens + "\n** job_directory  = .\n"), 0u);
    EXPECT_NE(dump.find("** MAX_ANGLE  deg =    45.00.\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("** NORMALIZED     = TRUE.\n** USE_MASK       = FALSE.\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("** RECTANGLE      =    9.\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("** 0: -99999999.00,-99999999.00: -99999999.00,-99999999.00: -99999999.00,-99999999.00.\n"),
              std::string::npos)
        << dump;

    // A full text field is printed bounded by its field.
    _zel_pmatch_params_ full = sample_pmatch();
    CaptureStdout();
    pmatch_print_pmp_para(&full);
    EXPECT_NE(GetCapturedStdout().find("** data_directory = " + std::string(256, 'd') + ".\n"), std::string::npos);

    CaptureStdout();
    CaptureStderr();
    // This one returns 0 on failure and not the reader's error code; the reason appears only on
    // stderr.
    EXPECT_EQ(pmatch_print_pmp_file(dir_.file("none.pmp").c_str()), 0);
    GetCapturedStdout();
    EXPECT_EQ(GetCapturedStderr(), "FAILED IN READING " + dir_.file("none.pmp") + ".\n");
}

TEST_F(MatchingFiles, IntervalMatchingRecords)
{
    struct Case {
        const char* what;
        TaggedEncoder file;
        int code;
    };
    // Wraps the given records in the header for 2012 and the closing 9999, so each case shows only
    // what is special about it.
    auto with = [](auto add) {
        TaggedEncoder e(false);
        e.header(2012);
        add(e);
        return e.i32(9999);
    };
    Case cases[] = {
        {"six list values",
         with([](TaggedEncoder& e) { e.i32(1317).i32(6).i32(1).i32(2).i32(3).i32(4).i32(5).i32(6); }), 48},
        {"dropped records", with([](TaggedEncoder& e) { e.i32(1306).i32(1).i32(1307).i32(2).i32(1331).f64(3); }), 1},
        {"caller texts without a block",
         with([](TaggedEncoder& e) { e.i32(1312).raw(std::string(512, 'a').data(), 512); }), 1},
        {"caller points without arrays", with([](TaggedEncoder& e) { e.i32(1324).i32(1).pnt2(1, 0, 0).pnt2(2, 0, 0); }),
         1},
        {"caller points beyond the file", with([](TaggedEncoder& e) { e.i32(1324).i32(1000).pnt2(1, 0, 0); }), 48},
    };
    for (Case& c : cases) {
        // Made anew for each case, so no caller buffers are attached and nothing carries over from
        // the case before.
        _int_match_parameters_ p;
        EXPECT_EQ(ReadIntmatchInfo(save(c.file).c_str(), &p), c.code) << c.what;
    }

    // Without 1360 both point ids stay -1; 1318 of 5 gives the square 25.
    _int_match_parameters_ p;
    ASSERT_EQ(ReadIntmatchInfo(save(with([](TaggedEncoder& e) { e.i32(1318).i32(5); })).c_str(), &p), 1);
    EXPECT_EQ(p.points_1360[0].id, -1);
    EXPECT_EQ(p.points_1360[1].id, -1);
    EXPECT_EQ(p.pairs_1361[1][1].id, -1);
    EXPECT_EQ(p.square_1318, 25.0);

    // The caller's buffers.
    Cp_dbl2 left[2], right[2];
    char texts[4][256] = {};
    p.caller_points[0] = left, p.caller_points[1] = right, p.caller_texts = texts;
    // caller_count is the room in each of the two point arrays, not in both together.
    p.caller_count = 2;
    const std::string path = save(with([](TaggedEncoder& e) {
        // 1313 fills the third and fourth texts. The file has no 1312, so the first text stays
        // empty.
        e.i32(1313).raw(padded("third", 256).data(), 256).raw(padded("fourth", 256).data(), 256);
        // The count 2 means two points per side, stored left and right in turn: ids 1 and 3 go to
        // left, 2 and 4 to right.
        e.i32(1324).i32(2).pnt2(1, 1, 1).pnt2(2, 2, 2).pnt2(3, 3, 3).pnt2(4, 4, 4);
    }));
    ASSERT_EQ(ReadIntmatchInfo(path.c_str(), &p), 1);
    EXPECT_STREQ(texts[2], "third");
    EXPECT_STREQ(texts[3], "fourth");
    EXPECT_EQ(texts[0][0], 0);
    EXPECT_EQ(left[1].id, 3);
    EXPECT_EQ(right[1].id, 4);
    p.caller_count = 1;
    EXPECT_EQ(ReadIntmatchInfo(path.c_str(), &p), 48) << "more points than the arrays hold";

    _int_match_parameters_ source = sample_intmatch(), copy;
    // The list has room for five. Copying cuts the 9 down to 5, while writing refuses it with 48
    // before a file is created.
    source.list_count = 9;
    // 2.5 is not the square of a whole number, so finding it in the copy shows that the member is
    // copied and not worked out again from i1318.
    source.square_1318 = 2.5;
    CopyIntmatchParameters(&copy, &source);
    EXPECT_EQ(copy.list_count, 5);
    EXPECT_EQ(copy.square_1318, 2.5);
    EXPECT_EQ(copy.i1305, 0) << "not copied";
    EXPECT_EQ(copy.job_name[0], 0);
    EXPECT_EQ(copy.d1337, 0.5);
    EXPECT_EQ(WriteIntmatchInfo(dir_.file("w.imp").c_str(), &source), 48);
    EXPECT_NE(::access(dir_.file("w.imp").c_str(), F_OK), 0) << "nothing created";
}

TEST_F(MatchingFiles, CountsBeforeArrays)
{
    TaggedEncoder results_first(false);
    // Here 15002 comes while the column count is still unknown, which gives 48.
    results_first.header(2015).i32(15011).i32(1).i32(15002).i32(15007).i32(15012).i32(1).i32(9999);
    TaggedEncoder results_beyond(false);
    // Three rows of three promise nine points, but none follows.
    results_beyond.header(2015).i32(15011).i32(3).i32(15012).i32(3).i32(15002).i32(15007).i32(9999);
    TaggedEncoder unknown_inside(false);
    unknown_inside.header(2015).i32(15011).i32(1).i32(15012).i32(1).i32(15002).i32(4242).i32(15006).f64(0.5);
    unknown_inside.i32(15007).i32(9999);
    _auto_dtm_results_ r;
    EXPECT_EQ(ReadZelPmatchResults(save(results_first).c_str(), &r), 48);
    ReleaseZelPmatchResults(&r);
    EXPECT_EQ(ReadZelPmatchResults(save(results_beyond).c_str(), &r), 48);
    ReleaseZelPmatchResults(&r);
    ASSERT_EQ(ReadZelPmatchResults(save(unknown_inside).c_str(), &r), 1) << "unknown tags inside a point are passed";
    EXPECT_EQ(r.rows[0][0].value, 0.5);
    ReleaseZelPmatchResults(&r);

    struct Case {
        const char* what;
        TaggedEncoder file;
        int code;
    };
    // The same wrapping as in the interval test, for files of kind 2017.
    auto poly = [](auto add) {
        TaggedEncoder e(false);
        e.header(2017);
        add(e);
        return e.i32(9999);
    };
    Case cases[] = {
        {"counts before their count", poly([](TaggedEncoder& e) { e.i32(1541).i32(1540).i32(0); }), 48},
        {"intervals before the counts", poly([](TaggedEncoder& e) { e.i32(1540).i32(1).i32(1502).i32(1541).i32(0); }),
         48},
        {"pairs before their count", poly([](TaggedEncoder& e) { e.i32(1544).i32(1542).i32(0); }), 48},
        {"a count after its array", poly([](TaggedEncoder& e) { e.i32(1540).i32(0).i32(1541).i32(1540).i32(0); }), 48},
        {"intervals beyond the file",
         poly([](TaggedEncoder& e) { e.i32(1540).i32(2).i32(1541).i32(1000).i32(1000).i32(1502); }), 48},
        {"a tag of no interval",
         poly([](TaggedEncoder& e) { e.i32(1540).i32(1).i32(1541).i32(1).i32(1502).i32(1540).i32(1530); }), 47},
        {"a line without intervals", poly([](TaggedEncoder& e) { e.i32(1540).i32(1).i32(1541).i32(0).i32(1502); }), 1},
        {"counts and pairs twice: the second replace the first", poly([](TaggedEncoder& e) {
             // The first counts promise 2 intervals, the second set them to 0. The read succeeds
             // with none after 1502 only because the later record holds.
             e.i32(1540).i32(1).i32(1541).i32(2).i32(1541).i32(0).i32(1542).i32(1).i32(1544).i32(1).i32(5).i32(6);
             e.i32(1544).i32(0).i32(1502);
         }),
         1},
    };
    for (Case& c : cases) {
        _auto_poly_results_ p;
        EXPECT_EQ(ReadAutopolyResults(save(c.file).c_str(), &p), c.code) << c.what;
        if (c.code == 1) {
            // Both cases that succeed end with a single line of no intervals.
            EXPECT_EQ(p.counts[0], 0);
        }
        ReleaseAutopolyResults(&p);
    }
    _auto_poly_results_ p;
    EXPECT_EQ(ReadAutopolyResults(dir_.file("none").c_str(), &p), 40) << "an unopenable file";

    // One interval from an open stream: another tag leaves the stream open.
    TaggedEncoder one(false);
    // No header and no 9999: the single-interval reader starts at the stream's current position.
    // It takes kind 4, then stops at 1540, which is no tag of an interval, and what it has read
    // stays in v.
    one.i32(1507).i32(4).i32(1540);
    FILE* f = std::fopen(save(one).c_str(), "rb");
    _int_match_common_interval_ v;
    EXPECT_EQ(ReadAutopolySingleResults(f, &v, 16), 47);
    EXPECT_EQ(v.kind, 4);
    EXPECT_EQ(std::fclose(f), 0);
}

TEST_F(MatchingFiles, WorkFilesAreNamedAndOnlyTheirsRemoved)
{
    C_mdl_files files;
    std::strcpy(files.job_directory, dir_.path().c_str());
    std::strcpy(files.job_name, "job");
    std::strcpy(files.model_name, "m1");
    _zel_pmatch_params_ p;
    set_default_ppp(&p);
    ASSERT_EQ(pmatch_file_names(&files, &p, 3, 4), 1);
    EXPECT_EQ(std::string(p.fphoto[1]), dir_.path() + "/ppp3_4_pht1.pch");
    EXPECT_EQ(std::string(p.fmasks[0]), dir_.path() + "/ppp3_4_msk0.pch");
    EXPECT_STREQ(p.model_name, "m1");
    // Adding the directory's length and 1 skips the path and its slash, leaving the bare name that
    // write is given.
    for (const char* f : {p.fphoto[0], p.fphoto[1], p.fmasks[0]}) dir_.write(f + dir_.path().size() + 1, "x");
    const std::string precious = dir_.write("survey.dat", "keep");
    // An existing file whose name lacks the form ppp#_#_msk#.pch. Removal must leave it, name it
    // on stderr and still return 1.
    std::strcpy(p.fmasks[1], precious.c_str());
    CaptureStderr();
    EXPECT_EQ(pmatch_remove_files(&p), 1);
    const std::string said = GetCapturedStderr();
    EXPECT_EQ(::access(p.fphoto[0], F_OK), -1);
    EXPECT_EQ(::access(p.fmasks[0], F_OK), -1);
    EXPECT_EQ(zel_test::slurp(precious), "keep");
    EXPECT_NE(said.find(precious), std::string::npos) << said;

    _int_match_parameters_ im;
    CaptureStderr();
    ASSERT_EQ(IntmatchFileNames(&files, &im, 1, 2), 1);
    EXPECT_NE(GetCapturedStderr().find("Model m1.\n"), std::string::npos);
    EXPECT_EQ(std::string(im.mask_files[1]), dir_.path() + "/IM1_2_vmask1.tmp");
    EXPECT_EQ(std::string(im.vector_file), dir_.path() + "/orvane1_2.im_vctr");
    // Of the interval matching work files only this one is created. Missing files are passed over
    // without a message.
    dir_.write("orvane1_2.im_grnd", "x");
    std::strcpy(im.photo_files[0], precious.c_str());
    CaptureStderr();
    RemoveIntmatchFileNames(&im);
    GetCapturedStderr();
    EXPECT_EQ(::access(im.ground_file, F_OK), -1);
    EXPECT_EQ(zel_test::slurp(precious), "keep");

    // A name that does not fit stays cleared.
    std::memset(files.job_directory, 'j', 250);
    // 250 characters of directory plus the 24 of "/ppp12345_67890_pht0.pch" make 274, more than
    // the 255 that fit in a field beside the NUL. The 18 of "/orvane1_2.im_grnd" are too many as
    // well.
    files.job_directory[250] = 0;
    EXPECT_EQ(pmatch_file_names(&files, &p, 12345, 67890), 49);
    EXPECT_EQ(p.fphoto[0][0], 0);
    CaptureStderr();
    EXPECT_EQ(IntmatchFileNames(&files, &im, 1, 2), 49);
    GetCapturedStderr();
    EXPECT_EQ(im.ground_file[0], 0);

    char out[256];
    // These two return 0 on success, unlike the functions above that name the work files and
    // return 1. They clear ZEL_MATCH_TEXT_SIZE bytes of out first, so the buffer must be at least
    // that large.
    EXPECT_EQ(pmatch_info_file_name(dir_.path().c_str(), 7, out), 0);
    EXPECT_EQ(std::string(out), dir_.path() + "/zel_match7_0.pmp");
    EXPECT_EQ(IntmatchInfoFile(dir_.path().c_str(), 7, out), 0);
    EXPECT_EQ(std::string(out), dir_.path() + "/orvane7_0.im_para");
}

}  // namespace
