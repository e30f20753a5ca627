// The names of a data set's files and the kinds of data a text names.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "zelcommon/dtm.h"

namespace {

TEST(DataSetNames, EveryFileOfTheSet)
{
    pp_dtm_filnam f;
    std::strcpy(f.name, "hill");
    std::strcpy(f.directory, "/data/dtm");
    std::memset(f.node_path, 'x', sizeof f.node_path);  // cleared, not appended to
    ASSERT_EQ(ppf_dtm_data_names(&f), 1);
    EXPECT_STREQ(f.node_path, "/data/dtm/hill.nod");
    EXPECT_STREQ(f.triangle_path, "/data/dtm/hill.tri");
    EXPECT_STREQ(f.point_path, "/data/dtm/hill.pnt");
    EXPECT_STREQ(f.lattice_path, "/data/dtm/hill.plt");
    EXPECT_STREQ(f.correction_path, "/data/dtm/hill_corr.plt");
    EXPECT_STREQ(f.pmatch_path, "/data/dtm/hill.pmp");
    EXPECT_STREQ(f.index_path, "/data/dtm/hill.dtx");
    EXPECT_STREQ(f.extended_path, "/data/dtm/hill.tex");
    // A byte far behind the text is zero, so the rest of the buffer was cleared and not merely
    // terminated.
    EXPECT_EQ(f.node_path[200], '\0');
    std::strcpy(f.directory, "C:\\jobs\\a\\");  // as stored on Windows
    ASSERT_EQ(ppf_dtm_data_names(&f), 1);
    EXPECT_STREQ(f.index_path, "C:/jobs/a/hill.dtx");
    f.directory[0] = '\0';
    ASSERT_EQ(ppf_dtm_data_names(&f), 1);
    EXPECT_STREQ(f.extended_path, "hill.tex");

    // The directory fits its own field, but 250 characters, a slash, "hill" and ".nod" make 259,
    // more than a 256-byte path can hold.
    std::memset(f.directory, 'd', 250);
    f.directory[250] = '\0';
    EXPECT_EQ(ppf_dtm_data_names(&f), 49);  // never a cut path
    // The first and the last path of the set stand for all of them being emptied.
    EXPECT_STREQ(f.node_path, "");
    EXPECT_STREQ(f.extended_path, "");
}

TEST(DataSetNames, KindsByText)
{
    // An array, not a literal, because the char* overload writes the capitals back into it.
    char tin[] = "tin";
    EXPECT_EQ(ppu_dtm_data_type(tin), 210);
    EXPECT_STREQ(tin, "TIN");
    char lat[] = "Lat-2";
    EXPECT_EQ(ppu_dtm_data_type(lat), 211);
    EXPECT_STREQ(lat, "LAT-2");
    char grid[] = "GRID";
    EXPECT_EQ(ppu_dtm_data_type(grid), -1);
    // The const pointer selects the overload that leaves its text alone.
    const char* model = "tin_model";
    EXPECT_EQ(ppu_dtm_data_type(model), 210);  // read only
    EXPECT_EQ(ppu_dtm_data_type("la"), -1);
    // The cast picks one of the two pointer overloads; a bare nullptr would be ambiguous.
    EXPECT_EQ(ppu_dtm_data_type(static_cast<const char*>(nullptr)), -1);
}

}  // namespace
