/*
 * Runs the meta file loaders on small text files written to a temporary directory. The stream
 * tests look at the list and dimension that meta_load_poly leaves behind and at where it stops
 * reading. The file test checks only the return codes of meta_load_file, as that function hands no
 * polyline back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "test_files.h"
#include "zelcommon/matching.h"

namespace {

struct OpenFile {
    FILE* f;
    explicit OpenFile(const std::string& path) : f(std::fopen(path.c_str(), "r")) {}
    ~OpenFile()
    {
        if (f) std::fclose(f);
    }
};

TEST(MetaPolylines, CodesSetTypeDimensionHeightAndPoints)
{
    zel_test::TempDir dir("zelmeta");
    // A comment of 402 characters must be taken as one line, without its tail being read as
    // another.
    const std::string long_comment = "# " + std::string(400, 'x') + "\n";
    const std::string path = dir.write("a.txt",
                                       "4003,1\n"
                                       "4006,1.5,2.5\n"  // dimension 2 at the start, height 0
                                       "4007,12.25\r\n"
                                       "4006,3,4\n" +
                                           long_comment +
                                           "4004,3\n"
                                           "4006,5,6,7,ignored\n"
                                           "4005,1,2\n"  // other codes are passed over
                                           "4004,2\n"
                                           "4006, 8 , 9\n"
                                           "4002\n"
                                           "4006,100,100\n");
    OpenFile in(path);
    Cp_list_dbl3 list;
    int dimension = 0;
    ASSERT_EQ(meta_load_poly(in.f, &list, &dimension), 1);
    EXPECT_EQ(list.type, 1);
    EXPECT_EQ(dimension, 2);
    ASSERT_EQ(list.count, 4);
    // The first point comes before any height line and gets 0. The last gets 12.25 again, because
    // the height outlives the switch to dimension 3 and back.
    const double expect[4][3] = {{1.5, 2.5, 0}, {3, 4, 12.25}, {5, 6, 7}, {8, 9, 12.25}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list.points[i].id, i);
        EXPECT_EQ(list.points[i].x, expect[i][0]);
        EXPECT_EQ(list.points[i].y, expect[i][1]);
        EXPECT_EQ(list.points[i].z, expect[i][2]);
    }
    // The rest of the file is the next polyline's, read to its end.
    ASSERT_EQ(meta_load_poly(in.f, &list), 1);
    // The same list is reused: its count goes from 4 back to 0, then the one point after the end
    // code is added.
    EXPECT_EQ(list.count, 1);
    list.release();
}

TEST(MetaPolylines, APointShortOfItsFieldsCannotBeAdded)
{
    zel_test::TempDir dir("zelmeta");
    // A point needs its code plus one field per dimension: 2 fields of 3, 3 of 4, and 1 of 3.
    for (const char* text : {"4006,1\n", "4004,3\n4006,1,2\n", "4006\n"}) {
        OpenFile in(dir.write("short.txt", text));
        Cp_list_dbl3 list;
        EXPECT_EQ(meta_load_poly(in.f, &list), 0) << text;
        EXPECT_EQ(list.count, 0);
        list.release();
    }
}

TEST(MetaPolylines, FileReadsThroughToItsStopCode)
{
    zel_test::TempDir dir("zelmeta");
    EXPECT_EQ(meta_load_file(dir.file("missing.txt").c_str(), 0), 42);
    EXPECT_EQ(meta_load_file(dir.write("ok.txt", "# x\n1,2\n4001\n4006,1,2\n4002\n4001\n4006,3,4\n").c_str(), 0), 1);
    // Reading stops at 37151626: the broken polyline after it is never read.
    EXPECT_EQ(meta_load_file(dir.write("stop.txt", "4001\n4006,1,2\n4002\n37151626\n4001\n4006,1\n").c_str(), 0), 1);
    EXPECT_EQ(meta_load_file(dir.write("bad.txt", "4001\n4006,1\n4002\n").c_str(), 0), 0);
}

}  // namespace
