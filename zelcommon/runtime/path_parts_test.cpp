/*
 * Exercises the path functions on Linux and backslash paths: splitting, joining, extension checks,
 * name sorting and the path list classes. A shared table gives the expected parts, and the free
 * functions and CDT_File are held to the same row, so the two must agree. Other tests go to the
 * edge of the fixed-size buffers and look for three things: the refusal code, an emptied result
 * and untouched bytes behind the buffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "zelcommon/files.h"
#include "zelcommon/language.h"

namespace {

// The parts as the splitter gives them: the directory keeps its final separator and the extension
// its dot, so directory, name and extension put together give the path again. The entry is the
// name cut at its last dot.
struct SplitCase {
    const char* path;
    const char* directory;
    const char* name;
    const char* extension;
    const char* entry;
};

// Linux paths, and backslash paths as project files written on Windows hold them.
const SplitCase kSplits[] = {
    {"/home/survey/job1/left.pp2", "/home/survey/job1/", "left", ".pp2", "left"},
    {"relative/a.b.c", "relative/", "a.b", ".c", "a"},
    {"img", "", "img", "", "img"},
    {"/data/.hidden", "/data/", "", ".hidden", ""},
    {"/data/.x.y", "/data/", ".x", ".y", ""},
    {"/dir.with.dots/file", "/dir.with.dots/", "file", "", "file"},
    {"/trailing/", "/trailing/", "", "", ""},
    {"C:\\jobs\\model 1\\right.ppt", "C:\\jobs\\model 1\\", "right", ".ppt", "right"},
    {"..\\mixed/dir\\cam.cmr", "..\\mixed/dir\\", "cam", ".cmr", "cam"},
    {"", "", "", "", ""},
};

TEST(PathParts, SplitLinuxAndStoredPaths)
{
    for (const SplitCase& c : kSplits) {
        char out[ZEL_PATH_PART_SIZE];
        EXPECT_EQ(pp_file_dir(c.path, out), 1);
        EXPECT_STREQ(out, c.directory) << c.path;
        EXPECT_EQ(pp_path_file(c.path, out), 1);
        EXPECT_STREQ(out, c.name) << c.path;
        // No return code shows here, only the text, which must equal what pp_path_file delivered.
        EXPECT_STREQ(pp_progname(c.path), c.name);
        EXPECT_EQ(pp_file_escape(c.path, out), 1);
        EXPECT_STREQ(out, c.extension) << c.path;
        // The return value is the length of the entry, so an empty entry yields 0, distinct from
        // the -1 of a failure.
        EXPECT_EQ(pp_file_entry(c.path, out), static_cast<int>(std::strlen(c.entry)));
        EXPECT_STREQ(out, c.entry) << c.path;

        CDT_File f(c.path);
        EXPECT_STREQ(f.drive, "");
        EXPECT_STREQ(f.directory, c.directory);
        EXPECT_STREQ(f.name, c.name);
        EXPECT_STREQ(f.extension, c.extension);
        char joined[ZEL_PATH_SIZE];
        ASSERT_NE(f.file_name(joined), nullptr);
        // No separator or dot may be added or lost on the way, even for the empty path or one with
        // mixed separators.
        EXPECT_STREQ(joined, c.path) << "split and joined back";
    }
}

TEST(PathParts, APartLongerThanItsFieldIsRefused)
{
    // The directory part has 302 characters with its two slashes, more than a part field takes,
    // while "name" and ".ext" are short.
    std::string dir = "/" + std::string(300, 'd') + "/";
    std::string path = dir + "name.ext";
    // The 8 extra bytes, filled with 'x', serve as a guard zone: a write past the field would
    // change the first of them, which is checked below.
    char out[ZEL_PATH_PART_SIZE + 8];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(pp_file_dir(path.c_str(), out), ZEL_NAME_TOO_LONG);
    EXPECT_EQ(out[0], '\0');
    EXPECT_EQ(out[ZEL_PATH_PART_SIZE], 'x');
    EXPECT_EQ(pp_path_file(path.c_str(), out), 1);  // the other parts still fit
    EXPECT_STREQ(out, "name");
    std::string long_name = "/d/" + std::string(256, 'n');
    EXPECT_EQ(pp_path_file(long_name.c_str(), out), ZEL_NAME_TOO_LONG);
    // The same name that gives ZEL_NAME_TOO_LONG above gives -1 here, because this function's
    // normal result is a length.
    EXPECT_EQ(pp_file_entry(long_name.c_str(), out), -1);
    EXPECT_STREQ(pp_progname(long_name.c_str()), "");

    CDT_File f;
    // Only the directory is too long, yet the whole set must fail and leave the name empty as
    // well.
    EXPECT_EQ(f.set(path.c_str()), ZEL_NAME_TOO_LONG);
    EXPECT_STREQ(f.name, "");  // cleared, not half set
}

TEST(PathParts, FormFileNameIsBounded)
{
    char out[ZEL_PATH_SIZE + 8];
    EXPECT_EQ(pp_form_file_name(out, "p3_0", "/work/job", ".prm"), 1);
    EXPECT_STREQ(out, "/work/job/p3_0.prm");
    // Fills the buffer exactly: directory, slash, "name" and ".ext" make ZEL_PATH_SIZE - 1
    // characters, and the NUL takes the last byte.
    std::string dir(ZEL_PATH_SIZE - 1 - 1 - 4 - 4, 'd');  // 4 + 4 + "/" + NUL
    EXPECT_EQ(pp_form_file_name(out, "name", dir.c_str(), ".ext"), 1);
    EXPECT_EQ(std::strlen(out), static_cast<size_t>(ZEL_PATH_SIZE - 1));
    std::memset(out, 'x', sizeof out);
    // One more character in the directory pushes the NUL out of the buffer, so the call must fail,
    // empty the result and leave the guard byte alone.
    EXPECT_EQ(pp_form_file_name(out, "name", (dir + "d").c_str(), ".ext"), ZEL_NAME_TOO_LONG);
    EXPECT_EQ(out[0], '\0');
    EXPECT_EQ(out[ZEL_PATH_SIZE], 'x');
}

TEST(PathParts, ExtensionChecks)
{
    char path[ZEL_PATH_SIZE] = "a";
    EXPECT_EQ(pp_check_file_escape(path, ".txt"), 0);
    EXPECT_STREQ(path, "a.txt");
    // The second call finds the ending in place and must not append it again.
    EXPECT_EQ(pp_check_file_escape(path, ".txt"), 1);
    EXPECT_STREQ(path, "a.txt");
    EXPECT_EQ(pp_only_check_file_escape("b.nod", ".nod"), 1);
    // The ending must stand at the very end; ".nod" inside ".nodx" does not count.
    EXPECT_EQ(pp_only_check_file_escape("b.nodx", ".nod"), 0);

    char full[ZEL_PATH_SIZE];
    // A string of ZEL_PATH_SIZE - 1 characters leaves no room for even one more, and its length
    // afterwards shows that nothing was appended.
    std::memset(full, 'f', sizeof full - 1);
    full[ZEL_PATH_SIZE - 1] = '\0';
    EXPECT_EQ(pp_check_file_escape(full, ".txt"), ZEL_NAME_TOO_LONG);
    EXPECT_EQ(std::strlen(full), static_cast<size_t>(ZEL_PATH_SIZE - 1));

    struct {
        const char* path;
        const char* ext;
        unsigned char result;
        const char* after;
    } cases[] = {
        {"tri", "tri", 1, "tritri"},  // no dot: the text is appended unchanged
        {"a.tri", "tri", 1, "a.tri"},
        {"a.TRI", "tri", 0, "a.TRI"},
        {"a.tri.bak", "tri", 0, "a.tri.bak"},
        {"/home/me/.config/nodes", ".nod", 1, "/home/me/.config/nodes.nod"},  // a dot in a directory is no extension
    };
    for (const auto& c : cases) {
        char p[ZEL_PATH_SIZE];
        // ExtenChk may append to its argument, so each case works on a writable copy of full path
        // size.
        std::strcpy(p, c.path);
        EXPECT_EQ(ExtenChk(p, c.ext), c.result) << c.path;
        EXPECT_STREQ(p, c.after);
    }
    EXPECT_EQ(ExtenChk(full, ".x"), 0);  // would not fit
}

TEST(PathParts, SortNameRows)
{
    char rows[4][256] = {"beta", "Alpha", "alpha", "beta2"};
    // Uppercase letters have lower byte values than lowercase ones, which puts "Alpha" before
    // "alpha", and a shorter name comes before its own continuation, "beta" before "beta2".
    SortFNameList(4, rows, 1);
    EXPECT_STREQ(rows[0], "Alpha");
    EXPECT_STREQ(rows[1], "alpha");
    EXPECT_STREQ(rows[2], "beta");
    EXPECT_STREQ(rows[3], "beta2");
    SortFNameList(4, rows, 0);
    EXPECT_STREQ(rows[0], "beta2");
    EXPECT_STREQ(rows[3], "Alpha");
    // A full row without a NUL is compared within the row only.
    char full[2][256];
    std::memset(full[0], 'b', 256);
    std::memset(full[1], 'a', 256);
    SortFNameList(2, full, 1);
    // The last byte shows that the exchange moved all 256 bytes of the row, not only a part of it.
    EXPECT_EQ(full[0][255], 'a');
}

TEST(SplitPathList, AddGetAndCopy)
{
    CDT_Files list;
    EXPECT_EQ(list.get_count(), 0);
    EXPECT_EQ(list.add("/job/left.pp2"), 1);
    EXPECT_EQ(list.add(std::string("D:\\job\\right.pp2")), 1);
    EXPECT_EQ(list.add(CDT_File("cam.cmr")), 1);
    // A path whose directory does not fit is refused with 0 and must not take a slot, so the count
    // stays at 3.
    EXPECT_EQ(list.add(("/" + std::string(300, 'x') + "/a").c_str()), 0);
    EXPECT_EQ(list.get_count(), 3);
    char out[ZEL_PATH_SIZE];
    EXPECT_STREQ(list.get_file(1, out), "D:\\job\\right.pp2");
    EXPECT_STREQ(list.get_file(0), "/job/left.pp2");
    // The valid indices run from 0 to 2; the count itself and -1 both give null.
    EXPECT_EQ(list.get_file(3, out), nullptr);
    EXPECT_EQ(list.get_file(-1), nullptr);

    CDT_Files copy(list);
    CDT_Files assigned;
    assigned = list;
    // Growing the source after both copies were made shows that they do not follow it.
    list.add("more");
    EXPECT_EQ(copy.get_count(), 3);
    EXPECT_STREQ(copy.get_file(2), "cam.cmr");
    EXPECT_EQ(assigned.get_count(), 3);

    CDT_File a("/x/y.z"), b;
    // Setting from another CDT_File takes over its parts without a path string in between.
    b.set(a);
    EXPECT_STREQ(b.name, "y");
    b.clear();
    EXPECT_STREQ(b.directory, "");
}

}  // namespace
