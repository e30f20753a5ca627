// The job file and the records built on it: lists, counts, model paths and the file set of an image.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "projectfiles/tagged_test_encoder.h"
#include "projectfiles/test_image_headers.h"
#include "test_files.h"
#include "zelcommon/project_files.h"

using zeltest::TaggedEncoder;

namespace {

// Passed to the encoder with each name; the byte comparison of whole files below holds only if the
// job writer widens names the same way.
constexpr int32_t kOffset = 0x2000;

TaggedEncoder& name_of(TaggedEncoder& e, const std::string& text, size_t n)
{
    // Pads the text with NULs to the field's full width, as the job file stores it. Returning the
    // encoder lets calls be nested, and the innermost is written first.
    std::string s = text;
    s.resize(n, '\0');
    return e.name(s.data(), n, kOffset);
}

// googletest builds a new fixture for each test, so each has its own temporary directory and no
// job file carries over.
class JobFiles : public testing::Test {
protected:
    // Ends in a slash because the job path is directory and name simply joined, with no separator
    // added.
    std::string dir() const { return tmp_.path() + "/"; }
    // Only names the job: the lists are empty and no file is read or made.
    C_job_data job(const char* name = "survey") const { return C_job_data("", dir().c_str(), name); }
    std::string job_path(const char* name = "survey") const { return dir() + name + ".job"; }
    void save(const TaggedEncoder& e, const std::string& path) const { e.save(path); }
    static C_img_data image(const char* name, const char* directory = "/img/")
    {
        return C_img_data("", directory, name);
    }
    // A job file of these images and models, from the encoder.
    void save_job(std::initializer_list<std::array<const char*, 3>> images,
                  std::initializer_list<std::array<const char*, 3>> models, const char* name = "survey") const
    {
        // Building the file with the encoder keeps these tests independent of the job writer. The
        // argument false selects little-endian.
        TaggedEncoder e(false);
        e.header(2050).i32(static_cast<int32_t>(images.size()));
        // Nested from the inside out, this writes drive, directory and name, each 256 wide; models
        // below have a first name of 32.
        for (const auto& i : images) name_of(name_of(name_of(e, i[0], 256), i[1], 256), i[2], 256);
        e.i32(static_cast<int32_t>(models.size()));
        for (const auto& m : models) name_of(name_of(name_of(e, m[0], 32), m[1], 256), m[2], 256);
        save(e, job_path(name));
    }
    zel_test::TempDir tmp_{"pfjob"};
};

TEST_F(JobFiles, TheEmptyJobIsThirteenBytesAndReadsBackEmpty)
{
    C_job_data j = job();
    ASSERT_EQ(j.func_write_job_data(), 1);
    EXPECT_EQ(zel_test::slurp(job_path()), std::string("\x02\x08\0\0I\0\0\0\0\0\0\0\0", 13));
    C_job_data back = job();
    ASSERT_EQ(back.func_read_job_data(), 1);
    EXPECT_EQ(back.image_count, 0);
    EXPECT_EQ(back.model_count, 0);
    // A count of zero allocates nothing, so the pointers stay null.
    EXPECT_EQ(back.images, nullptr);
    EXPECT_EQ(back.models, nullptr);
}

// More entries than one write buffer holds (a megabyte: 341 images, 481 models), each entry told
// apart, so that an entry lost, doubled or cut at a buffer's edge shows.
TEST_F(JobFiles, AJobOfManyEntriesIsWrittenAsTheEncoderWritesIt)
{
    std::vector<C_img_data> images;
    std::vector<C_mdl_data> models;
    TaggedEncoder e(false);
    // With 1000 images and 700 models the writer needs three buffers for the images (341, 341,
    // 318) and two for the models (481, 219), so both full and partial buffers are covered.
    e.header(2050).i32(1000);
    for (int i = 0; i < 1000; ++i) {
        const std::string n = "photo" + std::to_string(i), d = "/strip" + std::to_string(i % 7) + "/";
        images.emplace_back("c:", d.c_str(), n.c_str());
        name_of(name_of(name_of(e, "c:", 256), d, 256), n, 256);
    }
    e.i32(700);
    for (int i = 0; i < 700; ++i) {
        const std::string n = "m" + std::to_string(i);
        // Model i refers to images i and i + 1, at most image 700, which the 1000 images cover.
        // Neighbouring models thus differ in all three fields.
        models.emplace_back(n.c_str(), images[i].name, images[i + 1].name);
        name_of(name_of(name_of(e, n, 32), images[i].name, 256), images[i + 1].name, 256);
    }
    C_job_data j = job();
    j.image_count = 1000;
    // The arrays belong to the vectors, so this record must not be released or added to: free and
    // realloc accept only memory from their own family.
    j.images = images.data();
    j.model_count = 700;
    j.models = models.data();
    ASSERT_EQ(j.func_write_job_data(), 1);
    const std::vector<unsigned char> expected = e.bytes();
    // Compares the whole file, 9 + 1000 * 3072 + 4 + 700 * 2176 = 4595213 bytes, not just the
    // entries at the buffer edges.
    EXPECT_EQ(zel_test::slurp(job_path()), std::string(expected.begin(), expected.end()));
}

TEST_F(JobFiles, ListsReplaceInPlaceAndRemoveKeepingTheOrder)
{
    C_job_data j = job();
    // Images and models get the same names on purpose: the two lists are searched separately.
    for (const char* n : {"a", "b", "c"}) {
        C_img_data i = image(n);
        ASSERT_EQ(j.func_add_image(&i), 1);
        C_mdl_data m(n, "a", "b");
        ASSERT_EQ(j.func_add_model(&m), 1);
    }
    C_img_data moved = image("b", "/elsewhere/");
    // The name b is already at index 1, so it is replaced there: the count stays 3 and only the
    // directory changes.
    ASSERT_EQ(j.func_add_image(&moved), 1);
    EXPECT_EQ(j.image_count, 3);
    EXPECT_STREQ(j.images[1].directory, "/elsewhere/");
    ASSERT_EQ(j.func_remove_model("b"), 1);
    ASSERT_EQ(j.model_count, 2);
    EXPECT_STREQ(j.models[0].name, "a");
    // Model c has moved from index 2 to 1, which shows that the gap was closed in order.
    EXPECT_STREQ(j.models[1].name, "c");
    // The second removal finds nothing and gives ZEL_NOTHING_TO_REMOVE, not an error that would
    // suggest a damaged list.
    EXPECT_EQ(j.func_remove_model("b"), 2);
    EXPECT_EQ(j.func_find_image("c"), 2);
    EXPECT_EQ(j.func_find_image("C"), -1) << "names match exactly";
    C_img_data left, right;
    C_mdl_data m("x", "a", "zz");
    // The left image a exists but zz does not; one missing side is enough for ZEL_NO_IMAGE.
    EXPECT_EQ(j.func_read_job_model_image(&m, &left, &right), 12);
    m = C_mdl_data("x", "c", "a");
    ASSERT_EQ(j.func_read_job_model_image(&m, &left, &right), 1);
    EXPECT_STREQ(left.name, "c");
    // Index 3 equals the count and is the first one out of range; the next line tries the other
    // end with -1.
    EXPECT_EQ(j.func_copy_image_data(3, &left), 12);
    EXPECT_EQ(j.func_copy_model_data(-1, &m), 11);
    C_job_data shared = j;  // copies share the arrays
    j.func_release_job_data();
    // The second release must do nothing, which depends on the first having set the pointers to
    // null. The arrays held by shared are gone by now, so it is not used again.
    j.func_release_job_data();
    EXPECT_EQ(j.images, nullptr);
    EXPECT_EQ(j.image_count, 0);
    (void)shared;
}

TEST_F(JobFiles, FileOperationsReadChangeAndWriteTheJob)
{
    // Starts with two images and three models; adding one image and removing one model must then
    // give 3 and 2 in the file.
    save_job({{"c:", "\\img\\", "a"}, {"", "/img/", "b"}}, {{"m1", "a", "b"}, {"m2", "b", "a"}, {"m3", "a", "a"}});
    C_job_data j = job();
    C_img_data c = image("c");
    ASSERT_EQ(j.func_add_image_to_file(&c), 1);
    ASSERT_EQ(j.func_remove_model_from_file("m2"), 1);
    // A failed removal must leave the file alone; the counts read below confirm that the three
    // images are still there.
    EXPECT_EQ(j.func_remove_image_from_file("nobody"), 2);
    EXPECT_EQ(j.image_count, 0) << "the file operations leave the record's lists alone";
    EXPECT_EQ(j.func_read_job_image_number(), 3);
    EXPECT_EQ(j.func_read_job_model_number(), 2);
    C_img_data nth;
    // The image added last stands at index 2, after the two that the file already had.
    EXPECT_EQ(nth.func_read_job_nth_image(job_path().c_str(), 2), 1);
    EXPECT_STREQ(nth.name, "c");
    EXPECT_EQ(nth.func_read_job_nth_image(job_path().c_str(), 3), 12) << "index = count";
    EXPECT_EQ(nth.func_read_job_nth_image(job_path().c_str(), -1), 12);
    // The first argument is the drive, which plays no part in the path, so a directory can stand
    // there. A job file that does not exist gives ZEL_CANNOT_OPEN.
    EXPECT_EQ(nth.func_read_job_nth_image(dir().c_str(), dir().c_str(), "missing", 0), 42);
    EXPECT_EQ(nth.func_image_with_name("", dir().c_str(), "survey", "a"), 1);
    EXPECT_STREQ(nth.drive, "c:");
    // This lookup reports an unknown name as 0, unlike the lookups by index, which give 12.
    EXPECT_EQ(nth.func_image_with_name("", dir().c_str(), "survey", "zz"), 0);
    C_mdl_data m;
    // With m2 removed, m3 has moved up to index 1, and index 2 is past the end.
    EXPECT_EQ(m.func_read_job_nth_model("", dir().c_str(), "survey", 1), 1);
    EXPECT_STREQ(m.name, "m3");
    EXPECT_EQ(m.func_read_job_nth_model("", dir().c_str(), "survey", 2), 11);
    EXPECT_EQ(m.func_read_job_model("", dir().c_str(), "survey", "m1"), 1);
    EXPECT_EQ(m.func_read_job_model("", dir().c_str(), "survey", "m2"), 11);
}

TEST_F(JobFiles, ImpossibleCountsAreRefusedBeforeAllocating)
{
    struct Case {
        const char* what;
        TaggedEncoder file;
        // Expected results of reading the whole job, the image count and the model count. They are
        // listed separately because a damaged model part still lets the image count be read.
        int read, images, models;
    };
    auto head = [](bool big = false) { return TaggedEncoder(big).header(2050); };
    TaggedEncoder one_image = head();
    // A sound job up to the end of its single image. Three cases copy it and differ only in what
    // follows, so the failure lies in the model count.
    name_of(name_of(name_of(one_image.i32(1), "", 256), "/d/", 256), "a", 256);
    // A million images would take 3072000000 bytes where only four follow. The short entry has
    // 3071 bytes, one fewer than an image needs, so its count is refused without reading it. A
    // negative model count gives 11 where a negative image count gives 48.
    Case cases[] = {
        {"negative image count", head().i32(-1).i32(0), 48, -1, -1},
        {"image count beyond the file", head().i32(1000000).i32(0), 48, -1, -1},
        {"image count beyond the file, big-endian", head(true).i32(2).i32(0), 48, -1, -1},
        {"negative model count", TaggedEncoder(one_image).i32(-1), 11, 1, -1},
        {"model count beyond the file", TaggedEncoder(one_image).i32(INT32_MAX), 48, 1, -1},
        {"no model count", TaggedEncoder(one_image), -1, 1, -1},
        {"another kind of file", TaggedEncoder(false).header(2004).i32(0).i32(0), -1, -1, -1},
        {"short entry", head().i32(1).raw(std::string(3071, 'x').data(), 3071), 48, -1, -1},
    };
    for (Case& c : cases) {
        save(c.file, job_path());
        C_job_data j = job();
        EXPECT_EQ(j.func_read_job_data(), c.read) << c.what;
        EXPECT_EQ(j.func_read_job_image_number(), c.images) << c.what;
        EXPECT_EQ(j.func_read_job_model_number(), c.models) << c.what;
        // Cases that fail at the model count have already allocated their image, so the release is
        // needed after a failed read.
        j.func_release_job_data();
    }
    C_job_data missing = job("nothing");
    EXPECT_EQ(missing.func_read_job_data(), -1);
}

TEST_F(JobFiles, FieldsTooLongAreRefusedAndFullOnesUsedWhole)
{
    // One name fills the 256-byte field exactly, leaving no room for a NUL; the other is one
    // character longer.
    std::string full(256, 'n'), too_long(257, 'n');
    C_img_data i;
    EXPECT_EQ(i.func_set_image_data("", "/d/", too_long.c_str()), 49);
    // The refused call must not have stored a shortened name.
    EXPECT_EQ(i.name[0], '\0');
    ASSERT_EQ(i.func_set_image_data("", "", full.c_str()), 1);
    char path[256];
    EXPECT_EQ(i.func_image_data_file(path), 49) << "256 + \".pp2\" does not fit";
    C_job_data j = job();
    ASSERT_EQ(j.func_add_image(&i), 1);
    ASSERT_EQ(j.func_write_job_data(), 1);
    C_job_data back = job();
    ASSERT_EQ(back.func_read_job_data(), 1);
    // Built with an explicit length, since a full field has no terminator to end it as a C string.
    EXPECT_EQ(std::string(back.images[0].name, 256), full);
    EXPECT_EQ(back.func_find_image(full.c_str()), 0);
    back.func_release_job_data();
    j.func_release_job_data();
    C_mdl_data m;
    // A model's name field is only 32 wide, so 33 characters are already too many although an
    // image name may have 256.
    EXPECT_EQ(m.func_set_model_data(std::string(33, 'm').c_str(), "a", "b"), 49);
}

TEST_F(JobFiles, TheListingNamesEveryEntry)
{
    C_job_data j("c:", "/jobs/", "survey");
    C_img_data a = image("a");
    // Image b is not in the job; the listing prints the model's stored names without looking them
    // up.
    C_mdl_data m("m1", "a", "b");
    j.func_add_image(&a);
    j.func_add_model(&m);
    char* text = nullptr;
    size_t size = 0;
    // The listing takes any FILE, so it is captured in memory. text and size are valid only after
    // a flush or close, hence the fclose before the comparison, and the buffer must be freed by
    // the test.
    FILE* out = open_memstream(&text, &size);
    j.func_print_job_definition(out);
    std::fclose(out);
    EXPECT_EQ(std::string(text),
              "JOB DRIVE    : c:.\nJOB DIRECTORY: /jobs/.\nJOB NAME     : survey.\nNUMBER OF IMAGE( S ): 1.\n"
              "\nIMAGE         : 1 / 1.\nIMAGE DRIVE   : .\nIMAGE DIR     : /img/.\nIMAGE NAME    : a.\n"
              "NUMBER OF MODEL( S ): 1.\n\nMODEL       : 1 / 1.\nMODEL NAME  : m1.\nLEFT IMAGE  : a.\n"
              "RIGHT IMAGE : b.\n");
    std::free(text);
    j.func_release_job_data();
}

TEST_F(JobFiles, ModelPathsFollowTheNameRules)
{
    std::string img = dir() + "img/";
    std::filesystem::create_directory(img);
    zeltest::image_header(2023, 700, 500, "RC30").save(img + "p1.pp2");
    zeltest::image_header(2023, 700, 500, "RC30").save(img + "p2.pp2");
    std::string stored_img = img;
    // Only the last separator is changed. The composed file paths below must still use a slash,
    // while image_directory keeps the stored text.
    stored_img.back() = '\\';  // a stored Windows separator
    // The model bad names p3, which is not an image of this job; it serves the failure cases
    // further down.
    save_job({{"c:", stored_img.c_str(), "p1"}, {"c:", img.c_str(), "p2"}}, {{"m12", "p1", "p2"}, {"bad", "p1", "p3"}});

    C_mdl_files m("c:", dir().c_str(), "survey", "m12");
    ASSERT_EQ(m.status, 1);
    const std::string d = dir();
    EXPECT_EQ(m.job_file, d + "survey.job");
    EXPECT_EQ(m.gcp_file, d + "survey.gcp");
    EXPECT_EQ(m.environment_file, d + "survey.pev");
    EXPECT_EQ(m.obj_file, d + "survey.obj");
    // dir() already ends in a slash, so the expected path contains two in a row.
    EXPECT_EQ(m.data_directory, d + "/data") << "the directory's own separator is kept";
    EXPECT_EQ(m.rpt_file, d + "m12.rpt");
    EXPECT_EQ(m.relative_file, d + "m12.rel");
    EXPECT_EQ(m.absolute_file, d + "m12.abs");
    EXPECT_EQ(m.reference_file, d + "m12.ref");
    EXPECT_STREQ(m.image_drive[0], "c:");
    EXPECT_EQ(m.image_directory[0], stored_img);
    for (int i = 0; i < 2; ++i) {
        std::string n = i == 0 ? "p1" : "p2";
        EXPECT_EQ(m.image_file[i], img + n + ".pp2");
        EXPECT_EQ(m.index_file[i], img + n + ".in2");
        EXPECT_EQ(m.fdl_file[i], d + n + ".fdl");
        EXPECT_EQ(m.icp_file[i], d + n + ".icp");
        EXPECT_EQ(m.igc_file[i], d + n + ".igc");
        // RC30 comes from the image header written above, not from the job, and the camera file is
        // expected in the job's directory.
        EXPECT_EQ(m.camera_file[i], d + "RC30.cmr");
        // For model m12, image p1 becomes p1_rm12; the rectified files stay in the image's
        // directory and not in the job's.
        EXPECT_EQ(m.rectified_name[i], n + "_rm12");
        EXPECT_EQ(m.rectified_file[i], img + n + "_rm12.pp2");
        EXPECT_EQ(m.rectified_index_file[i], img + n + "_rm12.in2");
    }
    EXPECT_TRUE(m.pp_check_model_name("survey", "m12"));
    EXPECT_FALSE(m.pp_check_model_name("survey", "m1"));
    EXPECT_EQ(m.pp_is_model_rectified(), 0);
    zeltest::image_header(2023, 700, 500, "RC30").save(img + "p1_rm12.pp2");
    // One of the two rectified images is not enough; the answer turns to 1 only when the second
    // exists as well.
    EXPECT_EQ(m.pp_is_model_rectified(), 0);
    zeltest::image_header(2023, 700, 500, "RC30").save(img + "p2_rm12.pp2");
    EXPECT_EQ(m.pp_is_model_rectified(), 1);

    struct Case {
        const char* job;
        const char* model;
        int rc;
    };
    // Replaces the header of p1 by one whose camera name contains path parts. As that name becomes
    // part of a file path, the model must be refused with 48.
    zeltest::image_header(2023, 700, 500, "../../etc/x").save(img + "p1.pp2");
    // In turn: the camera name just written, a model whose image p3 is not in the job, an unknown
    // model, a job file that does not exist, and a job name of 36 characters.
    Case cases[] = {{"survey", "m12", 48},
                    {"survey", "bad", 0},
                    {"survey", "none", 11},
                    {"nojob", "m12", -1},
                    {"a-job-name-longer-than-32-characters", "m12", 49}};
    for (const Case& c : cases) {
        C_mdl_files f;
        EXPECT_EQ(f.pp_set_model_related_files("", dir().c_str(), c.job, c.model), c.rc) << c.job << " " << c.model;
        // Whatever the return code, status is 2 after a failure, so a caller can test it alone.
        EXPECT_EQ(f.status, 2);
    }
    ::unlink((img + "p1.pp2").c_str());
    C_mdl_files f;
    EXPECT_EQ(f.pp_set_model_related_files("", dir().c_str(), "survey", "m12"), 0) << "image header unreadable";
}

class ImageFiles : public JobFiles {
protected:
    // An image with its index and three levels; the 1/4 level a real one unless told otherwise.
    void make_image(const std::string& base, bool quarter_is_1994 = false)
    {
        // Each level halves the size of the one before, rounding down: 1000 x 700, 500 x 350, 250
        // x 175, 125 x 87.
        zeltest::image_header(2023, 1000, 700, "cam").save(base + ".pp2");
        zeltest::image_header(2022, 1000, 700, "cam").save(base + ".in2");
        zeltest::image_header(2023, 500, 350, "cam").save(base + ".pps");
        if (quarter_is_1994)
            zeltest::image_header(2021, 250, 175, "cam").save(base + ".ppt");
        else
            zeltest::image_header(2023, 250, 175, "cam").save(base + ".ppt");
        zeltest::image_header(2023, 125, 87, "cam").save(base + ".ppu");
    }
    static bool exists(const std::string& p) { return ::access(p.c_str(), F_OK) == 0; }
};

TEST_F(ImageFiles, ThePathsAndTheKindComeFromTheImagesOwnHeader)
{
    make_image(dir() + "a");
    Cpp_img_files f;
    // No type is taken from the extension given: the .ppt path leads to the .pp2 file and its
    // header.
    ASSERT_EQ(f.set_image_file_names((dir() + "a.ppt").c_str()), 1) << "a .ppt path reads the .pp2 header";
    EXPECT_EQ(f.type, 2023);
    EXPECT_EQ(f.image_file, dir() + "a.pp2");
    EXPECT_EQ(f.index_file, dir() + "a.in2");
    EXPECT_EQ(f.pps_file, dir() + "a.pps");
    EXPECT_EQ(f.ppt_file, dir() + "a.ppt");
    EXPECT_EQ(f.ppu_file, dir() + "a.ppu");
    zeltest::image_header(2021, 10, 10, "old", true).save(dir() + "old.pp2");
    EXPECT_EQ(f.set_image_file_names((dir() + "old").c_str()), 1);
    EXPECT_EQ(f.type, 2021);
    // The id in the header decides, not the extension: 2021 was accepted above, while 2022 and
    // 2004 in a .pp2 file give 44.
    zeltest::image_header(2022, 10, 10, "idx").save(dir() + "idx.pp2");
    EXPECT_EQ(f.set_image_file_names((dir() + "idx.pp2").c_str()), 44);
    TaggedEncoder(false).header(2004).i32(9999).save(dir() + "cam.pp2");
    EXPECT_EQ(f.set_image_file_names((dir() + "cam.pp2").c_str()), 44);
    // The id is right but the file ends after one more number, which gives a code different from
    // that for a wrong kind.
    TaggedEncoder(false).header(2023).i32(20001).save(dir() + "cut.pp2");
    EXPECT_EQ(f.set_image_file_names((dir() + "cut.pp2").c_str()), 40);
    EXPECT_EQ(f.set_image_file_names((dir() + "none.pp2").c_str()), 42);
}

TEST_F(ImageFiles, RemovingTouchesTheQuarterLevelOnlyWhenItIsOurs)
{
    // Runs once with each kind of .ppt. With id 2021 the file counts as an image in its own right
    // and must survive, though the removal still returns 1.
    for (bool quarter_is_1994 : {false, true}) {
        make_image(dir() + "a", quarter_is_1994);
        Cpp_img_files f((dir() + "a.pp2").c_str());
        ASSERT_EQ(f.remove_all_files(), 1);
        for (const char* ext : {".pp2", ".in2", ".pps", ".ppu"}) EXPECT_FALSE(exists(dir() + "a" + ext)) << ext;
        EXPECT_EQ(exists(dir() + "a.ppt"), quarter_is_1994);
        ::unlink((dir() + "a.ppt").c_str());
    }
}

TEST_F(ImageFiles, RenamingReplacesInPlaceAndToItselfDoesNothing)
{
    make_image(dir() + "a");
    Cpp_img_files f((dir() + "a.pp2").c_str());
    // If the target were cleared first, renaming to the same name would delete the image itself.
    EXPECT_EQ(f.rename_all_files("a"), 1);
    EXPECT_TRUE(exists(dir() + "a.pp2")) << "renaming to the present name keeps the image";
    // Both files are in the way of the new name, but only b.pp2 may be replaced; b.ppt has id 2021
    // and must be kept.
    zeltest::image_header(2023, 9, 9, "other").save(dir() + "b.pp2");
    zeltest::image_header(2021, 9, 9, "old").save(dir() + "b.ppt");  // a 1994 image of that name
    // A new name may not lead into another directory.
    EXPECT_EQ(f.rename_all_files("../b"), 48);
    ASSERT_EQ(f.rename_all_files("b"), 1);
    EXPECT_STREQ(f.name, "b");
    char camera[16];
    // The camera name tells the files apart: cam comes from the renamed image, other from the one
    // that stood there before.
    ASSERT_EQ(pp_read_image_camera_name((dir() + "b.pp2").c_str(), camera), 1);
    EXPECT_STREQ(camera, "cam") << "the old b.pp2 was replaced";
    for (const char* ext : {".pp2", ".in2", ".pps", ".ppu"}) EXPECT_FALSE(exists(dir() + "a" + ext)) << ext;
    EXPECT_TRUE(exists(dir() + "a.ppt")) << "the level stays where a 1994 image would be lost";
    ASSERT_EQ(pp_read_image_camera_name((dir() + "b.ppt").c_str(), camera), 1);
    EXPECT_STREQ(camera, "old");
}

TEST_F(ImageFiles, MovingTakesEveryFileAcrossDirectories)
{
    make_image(dir() + "a");
    // Given without a closing slash; the expected path below shows that the move adds the
    // separator.
    std::string to = dir() + "moved";
    std::filesystem::create_directory(to);
    Cpp_img_files f((dir() + "a.pp2").c_str());
    ASSERT_EQ(f.move_all_files("", to.c_str()), 1);
    EXPECT_EQ(f.image_file, to + "/a.pp2");
    // The .ppt here has id 2023, so unlike the case of a 2021 file it moves with the rest.
    for (const char* ext : {".pp2", ".in2", ".pps", ".ppt", ".ppu"}) {
        EXPECT_FALSE(exists(dir() + "a" + ext)) << ext;
        EXPECT_TRUE(exists(to + "/a" + ext)) << ext;
    }
    // Across file systems (here /dev/shm, a tmpfs) the files are copied, then removed.
    std::string shm = "/dev/shm/pfmove." + std::to_string(::getpid());
    // A plain rename cannot cross file systems, which makes this the copying path. The process id
    // keeps runs at the same time apart.
    ASSERT_TRUE(std::filesystem::create_directory(shm));
    // Starts from the directory of the first move, so it also shows that f was updated to the new
    // place.
    ASSERT_EQ(f.move_all_files("", shm.c_str()), 1);
    EXPECT_FALSE(exists(to + "/a.pp2"));
    EXPECT_EQ(pp_read_image_camera_name((shm + "/a.pp2").c_str(), std::array<char, 16>().data()), 1);
    // This directory lies outside the fixture's temporary one, so the test removes it itself.
    std::filesystem::remove_all(shm);
}

}  // namespace
