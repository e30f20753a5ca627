// The edit environment against the test-side encoder; defaults, legacy records and the
// initialisation that keeps a file it cannot read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "projectfiles/environment_test_file.h"
#include "projectfiles/file_kind_testing.h"
#include "zelcommon/edit_environment.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
using zeltest::Kind;
using zeltest::Summary;
using zeltest::TaggedEncoder;

namespace {

using zeltest::encode_defaults;

std::string summary(const C_edit_environment& e)
{
    Summary s;
    for (int v :
         {e.setting1,  e.setting2,  e.setting4,  e.setting5,  e.setting6,  e.setting7,  e.setting8,  e.setting9,
          e.setting10, e.setting11, e.setting12, e.setting13, e.setting14, e.setting15, e.setting16, e.setting23,
          e.setting24, e.setting25, e.setting26, e.setting27, e.setting32, e.setting33, e.setting34, e.setting35,
          e.setting36, e.setting37, e.setting38, e.setting39, e.setting40, e.setting41, e.setting42, e.setting43,
          e.setting44, e.setting48, e.setting49, e.setting50, e.setting51})
        s << v;
    for (double v : {e.setting3, e.setting17, e.setting18, e.setting19, e.setting20, e.setting21, e.setting22,
                     e.setting28, e.setting29, e.setting30, e.setting31, e.setting45, e.setting46, e.setting47})
        s << v;
    // Of the list only the count and the first slot are taken, which covers the defaults: their
    // count is 1.
    const _int_match_parameters_& m = e.intmatch;
    for (int v : {m.i1315, m.i1316, m.list_count, m.list[0], m.i1318, m.i1319, m.i1320, m.i1321, m.i1322, m.i1365,
                  m.i1366, m.i1330, m.i1338})
        s << v;
    for (double v : {m.d1329, m.d1363, m.d1364, m.d1332, m.d1333, m.d1334, m.d1335, m.d1336, m.d1337, m.d1339, m.d1340,
                     m.d1341, m.d1362})
        s << v;
    const _zel_pmatch_params_& p = e.pmatch;
    s << p.nstep << p.normalized << p.use_mask;
    return (s << p.lattice_size << p.z_range << p.max_angle << p.average_height << p.z_accuracy).str();
}

C_mdl_files files_at(const std::string& path)
{
    C_mdl_files f;
    std::memset(f.environment_file, 0, sizeof f.environment_file);
    std::strcpy(f.environment_file, path.c_str());
    return f;
}

C_edit_environment defaults()
{
    C_edit_environment e;
    e.func_set_default();
    return e;
}

// Ties the environment to the generic file checks. The expected text comes from func_set_default
// and the encoded file from default_records, so a default changed in only one of the two makes the
// read-back comparison fail.
Kind environment_kind()
{
    return {"edit environment", [](bool big) { return encode_defaults(big); },
            [](const char* path) {
                C_mdl_files f = files_at(path);
                return defaults().func_write_env(&f);
            },
            [](const char* path, std::string* s) {
                C_mdl_files f = files_at(path);
                // func_set_default is not called here, so the defaults in the summary have to come
                // from the file or from construction. The summary is taken even when the read
                // fails; the cut check ignores it.
                C_edit_environment e;
                int rc = e.func_read_env(&f);
                *s = summary(e);
                return rc;
            },
            summary(defaults())};
}

// GoogleTest builds a new fixture object for each test, so each test works in a directory object
// of its own.
class EditEnvironment : public testing::Test {
protected:
    // Returns the path, ready for files_at. With the default name a later save replaces the file
    // of an earlier one, so a file has to be read before the next is saved.
    std::string save(const TaggedEncoder& e, const char* name = "env.pev") const
    {
        return zeltest::save_encoded(e, dir_.file(name));
    }
    zel_test::TempDir dir_{"editenv"};
};

// The three checks run on one kind in one directory under different file names. The cut check
// tries every length from 0 to one byte short of the whole and wants a code that is neither 1 nor
// 0. The full-disk check limits the file size to half of the encoded one and expects 41, the
// default of Kind.
TEST_F(EditEnvironment, WriterGivesTheEncodersBytesAndBothOrdersReadBack)
{
    zeltest::expect_writers_and_readers({environment_kind()}, dir_);
    zeltest::expect_cuts_fail({environment_kind()}, dir_);
    zeltest::expect_full_disk_keeps_old_file({environment_kind()}, dir_);
}

// Each case is a small file with the code its read must return and a test of the settings
// afterwards. Settings without a record do not make a read fail: several cases hold one record and
// still expect 1.
TEST_F(EditEnvironment, RecordsOfOlderAndUnknownKinds)
{
    struct Case {
        const char* what;
        TaggedEncoder file;
        int code;
        std::function<bool(const C_edit_environment&)> check;
    };
    auto nothing = [](const C_edit_environment&) { return true; };
    // Builds a little-endian file: the 2053 header with the given marker, the records of the case,
    // then the closing tag 1999.
    auto with = [](auto add, char marker = 'I') {
        TaggedEncoder e(false);
        e.header(2053, marker);
        add(e);
        return e.i32(1999);
    };
    // In the legacy case 1201 with its integer and 1040 with its double must be passed over at
    // their right widths, or the 1000 after them would not be found and setting1 would not become
    // 5. Record 1106 sets setting43 and also setting44 to twice that: 3 gives 6. The double of
    // 0x6EE3E59F, 3720858430, wraps in 32 bits to -574108866. Six list values are one more than
    // the five slots, hence 48.
    Case cases[] = {
        {"a legacy record", with([](TaggedEncoder& e) { e.i32(1201).i32(9).i32(1040).f64(1).i32(1000).i32(5); }), 1,
         [](const C_edit_environment& e) { return e.setting1 == 5; }},
        {"1106 of 3", with([](TaggedEncoder& e) { e.i32(1106).i32(3); }), 1,
         [](const C_edit_environment& e) { return e.setting43 == 3 && e.setting44 == 6; }},
        {"1106 whose double does not fit", with([](TaggedEncoder& e) { e.i32(1106).i32(0x6EE3E59F); }), 1,
         [](const C_edit_environment& e) { return e.setting43 == 0x6EE3E59F && e.setting44 == -574108866; }},
        {"a lower-case marker", with([](TaggedEncoder& e) { e.i32(1000).i32(8); }, 'i'), 1,
         [](const C_edit_environment& e) { return e.setting1 == 8; }},
        {"an unknown record", with([](TaggedEncoder& e) { e.i32(1998); }), 0, nothing},
        {"six list values", with([](TaggedEncoder& e) { e.i32(1052).i32(6); }), 48, nothing},
        {"another kind", TaggedEncoder(false).header(2014).i32(1999), 44, nothing},
    };
    // A new environment for each case keeps values read by one case from satisfying the check of
    // the next.
    for (Case& c : cases) {
        C_mdl_files f = files_at(save(c.file));
        C_edit_environment e;
        EXPECT_EQ(e.func_read_env(&f), c.code) << c.what;
        EXPECT_TRUE(c.check(e)) << c.what;
    }
    C_mdl_files missing = files_at(dir_.file("none.pev"));
    C_edit_environment e;
    EXPECT_EQ(e.func_read_env(&missing), 42);
}

// Goes through three states of one path in order: no file, a good file, and a file with an unknown
// record. All three must return 1 and leave the defaults in the file.
TEST_F(EditEnvironment, InitializeCreatesOrKeepsWhatItCannotRead)
{
    const std::string path = dir_.file("job.pev");
    C_mdl_files f = files_at(path);
    C_edit_environment e;
    ASSERT_EQ(e.func_initialize(&f), 1);
    const std::vector<unsigned char> bytes = encode_defaults(false).bytes();
    EXPECT_EQ(zel_test::slurp(path), std::string(bytes.begin(), bytes.end()));
    C_edit_environment again;
    // A value other than the default, so that the 167 expected below cannot be one left over from
    // before the call.
    again.setting1 = 1;
    ASSERT_EQ(again.func_initialize(&f), 1);
    EXPECT_EQ(again.setting1, 167);
    EXPECT_EQ(again.setting2, 2500);

    // The valid record 1000 of 42 stands before the unknown 1500, so a reader going in order has
    // met 42 when it fails. The last check of setting1 shows that this half-read value does not
    // survive.
    TaggedEncoder unknown(false);
    unknown.header(2053).i32(1000).i32(42).i32(1500).i32(1).i32(1999);
    save(unknown, "job.pev");
    // Taken before the call, which replaces the file at this path; the bytes are compared with the
    // .bad copy afterwards.
    const std::string damaged = zel_test::slurp(path);
    CaptureStderr();
    ASSERT_EQ(again.func_initialize(&f), 1);
    const std::string said = GetCapturedStderr();
    EXPECT_EQ(zel_test::slurp(path), std::string(bytes.begin(), bytes.end())) << "replaced by the defaults";
    EXPECT_EQ(zel_test::slurp(path + ".bad"), damaged) << "and kept";
    EXPECT_NE(said.find(path + ".bad"), std::string::npos) << said;
    EXPECT_EQ(again.setting1, 167);
}

// The source's own setting44 of 1 must not arrive: the copy computes it from setting43, so 7 gives
// 14.
TEST_F(EditEnvironment, CopyTakesTheSettingsAndTwiceSetting43)
{
    C_edit_environment source = defaults(), copy;
    source.setting43 = 7;
    source.setting44 = 1;
    source.setting46 = 2.5;
    source.intmatch.i1305 = 99;  // not a numeric setting of the copy
    source.pmatch.window_size = 12;
    std::strcpy(source.pmatch.job_name, "j");
    copy.func_copy_env(&source);
    EXPECT_EQ(copy.setting44, 14);
    EXPECT_EQ(copy.setting46, 2.5);
    EXPECT_EQ(copy.intmatch.i1305, 0);
    EXPECT_EQ(copy.intmatch.d1337, 0.5);
    EXPECT_EQ(copy.pmatch.window_size, 12);
    EXPECT_STREQ(copy.pmatch.job_name, "j");
}

}  // namespace
