// zel ppf, zel job, zel camera and zel imagefiles on the binary, against the test-side encoder.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "projectfiles/tagged_test_encoder.h"
#include "projectfiles/test_image_headers.h"
#include "test_files.h"

using zeltest::TaggedEncoder;

namespace {

// What run() brings back. code is the exit status, or -1 if the process did not exit normally. out
// and err are copies, since the next run overwrites the files they come from.
struct Result {
    int code;
    std::string out, err;
};

std::string padded(const std::string& s, size_t n)
{
    std::string p = s;
    p.resize(n, '\0');
    return p;
}

std::string bytes_of(const TaggedEncoder& e) { return std::string(e.bytes().begin(), e.bytes().end()); }

// Mixes plain values with ones that are easily lost: -1, 1e-7, nan and minus infinity. The tests
// below rely on its layout: a header of 5 bytes, the end tag at 205 and 209 bytes in total.
TaggedEncoder camera(bool big)
{
    TaggedEncoder e(big);
    e.header(2004).i32(4001).name(padded("RC30", 16).data(), 16, 0x2000).i32(4002).f64(153.124).i32(4003).i32(-1);
    e.i32(4004).i32(2).i32(4005).pnt2(1, 106.0, -106.0).pnt2(2, -0.1, 1e-7).i32(4006).pnt2(-1, 0, 0).i32(4007);
    return e.f64(0.25f).f64(0).f64(NAN).f64(-INFINITY).i32(9999);
}

// A job has neither tags nor an end mark: the image count, the images, the model count, the
// models. Each part is padded to its fixed width, so an empty one takes the same space as a full
// one.
TaggedEncoder job(const std::vector<std::array<std::string, 3>>& images,
                  const std::vector<std::array<std::string, 3>>& models)
{
    TaggedEncoder e(false);
    e.header(2050).i32(static_cast<int32_t>(images.size()));
    for (const auto& i : images)
        for (const std::string& part : i) e.name(padded(part, 256).data(), 256, 0x2000);
    e.i32(static_cast<int32_t>(models.size()));
    for (const auto& m : models)
        e.name(padded(m[0], 32).data(), 32, 0x2000)
            .name(padded(m[1], 256).data(), 256, 0x2000)
            .name(padded(m[2], 256).data(), 256, 0x2000);
    return e;
}

class ZelProjectFiles : public testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running. The check also has to come before
    // the assignment, because a std::string cannot be made from a null pointer.
    void SetUp() override
    {
        const char* bin = std::getenv("ZEL_BIN");
        ASSERT_NE(bin, nullptr) << "ZEL_BIN is not set";
        bin_ = bin;
    }
    std::string path(const std::string& name) const { return tmp_.file(name); }
    // Returns the full path, so that a call can be put straight into a command line.
    std::string save(const TaggedEncoder& e, const std::string& name) const
    {
        e.save(path(name));
        return path(name);
    }
    // Runs the program through the shell with its three streams in files. Input is a file even
    // when empty, so a command that reads it meets the end and does not wait. args are passed on
    // unquoted, so callers put single quotes around paths and backslashes.
    Result run(const std::string& args, const std::string& input = "") const
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the command starts.
        std::ofstream(path("stdin"), std::ios::binary) << input;
        const std::string cmd =
            "'" + bin_ + "' " + args + " <'" + path("stdin") + "' >'" + path("stdout") + "' 2>'" + path("stderr") + "'";
        const int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, zel_test::slurp(path("stdout")),
                zel_test::slurp(path("stderr"))};
    }
    std::string bin_;
    zel_test::TempDir tmp_{"zelppf"};
};

TEST_F(ZelProjectFiles, JsonGivesTheValuesInBothOrders)
{
    // Offsets and values do not depend on the byte order, so one expected text serves both passes,
    // with only the letter exchanged.
    for (bool big : {false, true}) {
        Result r = run("ppf dump --json '" + save(camera(big), "c.cmr") + "'");
        ASSERT_EQ(r.code, 0) << r.err;
        // The offsets follow from the widths: the name record takes 4 + 16 times 4 = 68 bytes, so
        // the next one starts at 5 + 68 = 73. JSON has no numbers for nan and infinity, so they
        // appear as strings.
        EXPECT_EQ(r.out, std::string("{\"file_id\":2004,\"kind\":\"camera information\",\"byte_order\":\"") +
                             (big ? "M" : "I") +
                             "\",\"size\":209,\"records\":[{\"offset\":5,\"tag\":4001,\"values\":[\"RC30\"]},"
                             "{\"offset\":73,\"tag\":4002,\"values\":[153.124]},{\"offset\":85,\"tag\":4003,"
                             "\"values\":[-1]},{\"offset\":93,\"tag\":4004,\"values\":[2]},{\"offset\":101,"
                             "\"tag\":4005,\"values\":[[1,106.0,-106.0],[2,-0.1,1e-07]]},{\"offset\":145,\"tag\":4006,"
                             "\"values\":[[-1,0.0,0.0]]},{\"offset\":169,\"tag\":4007,\"values\":[0.25,0.0,\"nan\","
                             "\"-inf\"]}],\"end\":{\"offset\":205,\"tag\":9999}}\n");
    }
    // Texts are stored in code page 932 and dumped as UTF-8 without their padding. The bytes ff fe
    // cannot be decoded, so the dump gives them as hex and does not fail.
    TaggedEncoder shift_jis(false);
    shift_jis.header(2013).i32(1400).raw(padded("\x83\x4a\x83\x81\x83\x89", 32).data(), 32);
    shift_jis.i32(1401).raw(padded("\xff\xfe", 256).data(), 256).i32(9999);
    Result r = run("ppf dump --json '" + save(shift_jis, "r.prm") + "'");
    EXPECT_NE(r.out.find("\"values\":[\"カメラ\"]"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"values\":[{\"hex\":\"fffe\"}]"), std::string::npos) << r.out;
}

TEST_F(ZelProjectFiles, TheJobFileGivesImagesAndModels)
{
    // The second image has an empty first part, which has to stay in the output as "" so that the
    // other parts keep their places.
    std::string p = save(job({{"c:", "\\img\\", "a"}, {"", "/img/", "b"}}, {{"m1", "a", "b"}}), "s.job");
    Result r = run("ppf dump --json '" + p + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    // The size adds up as 5 for the header, 4 + 2 times 3072 for the images and 4 + 2176 for the
    // one model: 8333.
    EXPECT_EQ(r.out,
              "{\"file_id\":2050,\"kind\":\"job definition\",\"byte_order\":\"I\",\"size\":8333,\"images\":[[\"c:\","
              "\"\\\\img\\\\\",\"a\"],[\"\",\"/img/\",\"b\"]],\"models\":[[\"m1\",\"a\",\"b\"]]}\n");
}

TEST_F(ZelProjectFiles, RewriteAndBuildGiveTheEncodersBytes)
{
    const std::string little = bytes_of(camera(false));
    ASSERT_EQ(run("ppf rewrite '" + save(camera(true), "m.cmr") + "' '" + path("out.cmr") + "'").code, 0);
    EXPECT_EQ(zel_test::slurp(path("out.cmr")), little) << "an M file comes out as its I twin";
    // The dump is taken from the M file, so the build below also shows that a JSON text marked M
    // gives little-endian bytes.
    Result dumped = run("ppf dump --json '" + path("m.cmr") + "'");
    ASSERT_EQ(run("ppf build '" + path("built.cmr") + "'", dumped.out).code, 0);
    EXPECT_EQ(zel_test::slurp(path("built.cmr")), little);
    // Values may be flat.
    const std::string flat =
        "{\"file_id\":2081,\"records\":[{\"tag\":16001,\"values\":[2]},{\"tag\":16002,\"values\":[1,0.5,1,2,3,2,-1,"
        "\"inf\",0,0]}]}";
    std::ofstream(path("flat.json")) << flat;
    // Here the JSON comes from a file named as second argument, where the build above read
    // standard input.
    ASSERT_EQ(run("ppf build '" + path("p.rpl") + "' '" + path("flat.json") + "'").code, 0);
    // The layout of 16002 splits the ten flat numbers into two points of five, takes whole numbers
    // as doubles where needed and reads "inf" as infinity. The JSON named no byte order and no
    // end, yet the file is little-endian and closes with 9999.
    TaggedEncoder points(false);
    points.header(2081).i32(16001).i32(2).i32(16002).i32(1).f64(0.5).f64(1).f64(2).f64(3).i32(2).f64(-1);
    points.f64(INFINITY).f64(0).f64(0).i32(9999);
    EXPECT_EQ(zel_test::slurp(path("p.rpl")), bytes_of(points));

    // An empty model list has to survive as a count of 0. Both names end in .job, which the
    // rewrite of this kind requires.
    std::string j = save(job({{"", "/i/", "a"}}, {}), "j.job");
    ASSERT_EQ(run("ppf rewrite '" + j + "' '" + path("k.job") + "'").code, 0);
    EXPECT_EQ(zel_test::slurp(path("k.job")), zel_test::slurp(j));
}

TEST_F(ZelProjectFiles, SetChangesOneRecord)
{
    std::string p = save(camera(false), "c.cmr");
    ASSERT_EQ(run("ppf set '" + p + "' 4002 152.5").code, 0);
    ASSERT_EQ(run("ppf set '" + p + "' 4001 12").code, 0) << "a text stays a text";
    Result r = run("ppf dump '" + p + "'");
    EXPECT_NE(r.out.find("4002 focal_length         152.5\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("4001 name                 \"12\"\n"), std::string::npos) << r.out;
    const std::string before = zel_test::slurp(p);
    // 4004 says there are two marks, so 4005 needs six numbers and three are refused. The copy
    // taken before shows that the failed command left the file as it was.
    r = run("ppf set '" + p + "' 4005 1 2 3");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(zel_test::slurp(p), before);
}

TEST_F(ZelProjectFiles, DamagedFilesFailWithOffsetAndCodeAndLeaveTheOutput)
{
    const std::string whole = bytes_of(camera(false));
    // The record of 4004 runs from 93 to 101, so a cut at 100 bytes takes its last byte. The error
    // therefore names offset 93, while the record at 85 is still whole.
    std::ofstream(path("cut.cmr"), std::ios::binary) << whole.substr(0, 100);
    // Serves as the output of the rewrite and build cases. Both fail, and the check after the loop
    // shows that an existing file keeps its content then.
    std::ofstream(path("keep"), std::ios::binary) << "keep";
    struct Case {
        std::string args, expected_err;
    };
    TaggedEncoder unknown(false);
    // The header takes 5 bytes and the 4002 record 12, which puts the undescribed tag 4321 at
    // offset 17, as expected below.
    unknown.header(2004).i32(4002).f64(1).i32(4321).i32(9999);
    save(unknown, "unknown.cmr");
    save(TaggedEncoder(false).header(2099).i32(9999), "what.bin");
    Case cases[] = {
        {"ppf dump '" + path("cut.cmr") + "'", "offset 93: 40 "},
        {"ppf dump --json '" + path("unknown.cmr") + "'", "offset 17: 47 "},
        {"ppf rewrite '" + path("cut.cmr") + "' '" + path("keep") + "'", ": 40 "},
        {"ppf dump '" + path("what.bin") + "'", "no description of kind 2099"},
        {"ppf build '" + path("keep") + "'", ": 48 "},
        {"camera show '" + path("cut.cmr") + "'", ": 40 "},
        {"job list '" + path("none.job") + "'", ": 42 "},
        {"job list '" + path("cut.cmr") + "'", "not a job file path"},
        {"imagefiles show '" + path("cut.cmr") + "'", ": 42 "},
    };
    for (const Case& c : cases) {
        // The JSON is there for the build case: 4002 needs one double and gets an empty list,
        // which gives code 48.
        Result r = run(c.args, "{\"file_id\":2004,\"records\":[{\"tag\":4002,\"values\":[]}]}");
        EXPECT_NE(r.code, 0) << c.args;
        EXPECT_NE(r.err.find(c.expected_err), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
    }
    EXPECT_EQ(zel_test::slurp(path("keep")), "keep");
    Result r = run("ppf dump '" + path("cut.cmr") + "'");
    EXPECT_NE(r.out.find("    85   4003 flag                 -1\n"), std::string::npos) << "shown up to the damage";
}

TEST_F(ZelProjectFiles, JobCommandsWriteTheEncodersJob)
{
    const std::string j = path("s.job");
    ASSERT_EQ(run("job create '" + j + "'").code, 0);
    EXPECT_EQ(run("job create '" + j + "'").code, 1) << "an existing job is not overwritten";
    // A path is split into directory and name, and the extension is dropped: /img/a.pp2 becomes
    // "/img/" and "a". A backslash separates as well, and a relative directory stays relative. The
    // first of the three parts is left empty.
    ASSERT_EQ(run("job add-image '" + j + "' /img/a.pp2 rel/b 'c:\\win\\c.pp2' /img/d").code, 0);
    // A model can only name images that are in the job, and zz is not.
    Result r = run("job add-model '" + j + "' m1 a zz");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("no image 'zz'"), std::string::npos) << r.err;
    ASSERT_EQ(run("job add-model '" + j + "' m1 a b").code, 0);
    ASSERT_EQ(run("job add-model '" + j + "' m2 b a").code, 0);
    ASSERT_EQ(run("job add-model '" + j + "' m3 a d").code, 0);
    ASSERT_EQ(run("job remove-model '" + j + "' m2").code, 0);
    // Removing an image does not touch the models that use it: m3 still names d in the expected
    // bytes, and the last check of this test depends on that.
    ASSERT_EQ(run("job remove-image '" + j + "' d").code, 0);
    EXPECT_EQ(run("job remove-image '" + j + "' d").code, 1);
    EXPECT_EQ(zel_test::slurp(j), bytes_of(job({{"", "/img/", "a"}, {"", "rel/", "b"}, {"", "c:\\win\\", "c"}},
                                               {{"m1", "a", "b"}, {"m3", "a", "d"}})));
    r = run("job list '" + j + "' --json");
    EXPECT_EQ(r.out,
              "{\"images\":[[\"\",\"/img/\",\"a\"],[\"\",\"rel/\",\"b\"],[\"\",\"c:\\\\win\\\\\",\"c\"]],\"models\":[["
              "\"m1\",\"a\",\"b\"],[\"m3\",\"a\",\"d\"]]}\n");

    // a and b are already in the job with other directories. After they are added again from here,
    // the files of m1 are found in this directory, and the camera name in the image header gives
    // RC30.cmr.
    zeltest::image_header(2023, 700, 500, "RC30").save(path("a.pp2"));
    zeltest::image_header(2023, 700, 500, "RC30").save(path("b.pp2"));
    ASSERT_EQ(run("job add-image '" + j + "' '" + path("a.pp2") + "' '" + path("b.pp2") + "'").code, 0);
    r = run("job files '" + j + "' m1");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("camera_file[1] " + path("RC30.cmr") + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("rectified_name[0] a_rm1\n"), std::string::npos) << r.out;
    r = run("job files '" + j + "' m3");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(": 0 "), std::string::npos) << "image d is gone: " << r.err;
}

TEST_F(ZelProjectFiles, CameraLinesInAndOut)
{
    // Written exactly as show prints it, so the same string is both the input and the expected
    // output.
    const std::string text =
        "name RC30\nfocal 153.124\nflag 7\nmark 1 106 -106\nmark 2 -0.1 1e-07\nref -1 0 0\n"
        "coefficients 0.25 0 1 2\n";
    ASSERT_EQ(run("camera write '" + path("c.cmr") + "'", text).code, 0);
    Result r = run("camera show '" + path("c.cmr") + "'");
    EXPECT_EQ(r.out, text);
    // With only the focal length given, the rest shows the cleared state: flag -1, four marks at
    // zero and a reference point with id -1.
    ASSERT_EQ(run("camera write '" + path("d.cmr") + "'", "focal 1\n").code, 0);
    r = run("camera show '" + path("d.cmr") + "'");
    EXPECT_EQ(r.out,
              "name \nfocal 1\nflag -1\nmark 1 0 0\nmark 2 0 0\nmark 3 0 0\nmark 4 0 0\nref -1 0 0\n"
              "coefficients 0 0 0 0\n")
        << "what is not given keeps its cleared value";
    // The name is stored in code page 932, which zel ppf and the family's programs read.
    ASSERT_EQ(run("camera write '" + path("k.cmr") + "'", "name カメラ\n").code, 0);
    // The length 8 is needed because the literal contains NUL bytes, at which the string would
    // otherwise stop. 0x83 + 0x2000 is 0x2083, in little-endian order 83 20 00 00.
    EXPECT_NE(zel_test::slurp(path("k.cmr")).find(std::string("\x83\x20\0\0\x4a\x20\0\0", 8)), std::string::npos)
        << "0x83 0x4a widened";
    // 15 bytes are the whole first line: 5 for "name ", 9 for three characters of three UTF-8
    // bytes each, and the newline.
    EXPECT_EQ(run("camera show '" + path("k.cmr") + "'").out.substr(0, 15), "name カメラ\n");
    EXPECT_NE(run("ppf dump --json '" + path("k.cmr") + "'").out.find("\"values\":[\"カメラ\"]"), std::string::npos);
    // Nine characters of two bytes each make 18 bytes in code page 932, two more than the field
    // holds. The limit applies to the encoded bytes and not to the characters.
    r = run("camera write '" + path("k.cmr") + "'", "name カメラカメラカメラ\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("at most 16 bytes in code page 932"), std::string::npos) << r.err;
    std::string many;
    for (int i = 0; i < 25; ++i) many += "mark " + std::to_string(i) + " 0 0\n";
    r = run("camera write '" + path("e.cmr") + "'", many);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("line 25: at most 24 marks"), std::string::npos) << r.err;
}

TEST_F(ZelProjectFiles, ImageFilesTravelTogether)
{
    zeltest::image_header(2023, 1000, 700, "cam").save(path("a.pp2"));
    zeltest::image_header(2022, 1000, 700, "cam").save(path("a.in2"));
    // A quarter of the size of a.pp2 in both directions: 1000 / 4 = 250 and 700 / 4 = 175.
    zeltest::image_header(2023, 250, 175, "cam").save(path("a.ppt"));
    // Any file of the set can be named: asked about a.ppt, the command still finds a.pp2 as the
    // image file. Files of the set that do not exist are listed too, marked as missing.
    Result r = run("imagefiles show '" + path("a.ppt") + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("type 2023\nimage_file " + path("a.pp2") + " present\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("pps_file " + path("a.pps") + " missing\n"), std::string::npos) << r.out;
    ASSERT_EQ(run("imagefiles rename '" + path("a.pp2") + "' b").code, 0);
    // The failed move must leave the files in place, because the same move is repeated once the
    // directory exists.
    ASSERT_EQ(run("imagefiles move '" + path("b.pp2") + "' '" + path("sub") + "'").code, 1) << "no such directory";
    std::filesystem::create_directory(path("sub"));
    ASSERT_EQ(run("imagefiles move '" + path("b.pp2") + "' '" + path("sub") + "'").code, 0);
    r = run("imagefiles show '" + path("sub/b.pp2") + "'");
    EXPECT_NE(r.out.find("ppt_file " + path("sub/b.ppt") + " present\n"), std::string::npos) << r.out;
    ASSERT_EQ(run("imagefiles remove '" + path("sub/b.pp2") + "'").code, 0);
    // Only b.pp2 was named in the command, so an empty directory shows that b.ppt, seen there just
    // before, was removed with it.
    EXPECT_TRUE(std::filesystem::is_empty(path("sub")));
}

}  // namespace
