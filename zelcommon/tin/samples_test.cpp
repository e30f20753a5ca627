// The bundled samples stay what samples/README.md says they are.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_files.h"
#include "zelcommon/node_files.h"

using zel_test::slurp;
using zel_test::source_dir;

// Writes the points listed here with the library's writer and compares the result with the bundled
// file byte for byte, so a change in the number format, the order or the line ends shows up.
TEST(Samples, OskelIsTheBuiltInSampleAsOurWriterWritesIt)
{
    const double pts[52][3] = {
        {0.3, 6.1, 870}, {1.4, 6.2, 793}, {2.4, 6.1, 755}, {3.6, 6.2, 690}, {5.7, 6.2, 800}, {1.6, 5.2, 800},
        {2.9, 5.1, 730}, {3.4, 5.3, 728}, {3.4, 5.7, 710}, {4.8, 5.6, 780}, {5.3, 5, 804},   {6.2, 5.2, 855},
        {0.2, 4.3, 830}, {0.9, 4.2, 813}, {2.3, 4.8, 762}, {2.5, 4.5, 765}, {3, 4.5, 740},   {3.5, 4.5, 765},
        {4.1, 4.6, 760}, {4.9, 4.2, 790}, {6.3, 4.4, 820}, {0.9, 3.3, 855}, {1.7, 3.8, 812}, {2.4, 3.8, 773},
        {3.7, 3.5, 812}, {4.5, 3.2, 827}, {5.2, 3.2, 805}, {6.3, 3.4, 840}, {0.3, 2.4, 890}, {2, 2.7, 820},
        {3.8, 2.3, 873}, {6.3, 2.2, 875}, {0.6, 1.7, 873}, {1.5, 1.8, 865}, {2.1, 1.8, 841}, {2.1, 1.1, 862},
        {3.1, 1.1, 908}, {4.5, 1.8, 855}, {5.5, 1.7, 850}, {5.7, 1, 882},   {6.2, 1, 910},   {0.4, 0.5, 940},
        {1.4, 0.6, 915}, {1.4, 0.1, 890}, {2.1, 0.7, 880}, {2.3, 0.3, 870}, {3.1, 0, 880},   {4.1, 0.8, 960},
        {5.4, 0.4, 890}, {6, 0.1, 860},   {5.7, 3, 830},   {3.6, 6, 705},
    };
    std::vector<Cp_dbl3> list;
    // The index goes in as the first argument but does not appear in the file, whose first line
    // holds just x, y and z.
    for (int i = 0; i < 52; ++i) list.emplace_back(i, pts[i][0], pts[i][1], pts[i][2]);
    zel_test::TempDir dir("samples");
    const std::string out = dir.file("oskel.nod");
    ASSERT_TRUE(bSaveNodeFile_TRI(out.c_str(), list));
    const std::string bundled = slurp(source_dir() + "/samples/oskel.nod");
    EXPECT_EQ(bundled, slurp(out));
    // Pins the first line as literal text: six decimals, commas and no blanks.
    EXPECT_EQ(bundled.substr(0, bundled.find('\n')), "0.300000,6.100000,870.000000");
}

TEST(Samples, RandomSampleCoversItsArea)
{
    std::vector<Cp_dbl3> pts;
    ASSERT_TRUE(bLoadNodeFile_TRI((source_dir() + "/samples/random.nod").c_str(), &pts));
    // Stops the test here when the count is wrong; an empty list would pass all the range checks
    // in the loop.
    ASSERT_EQ(pts.size(), 300u);
    double zmax = 0;
    for (const Cp_dbl3& p : pts) {
        EXPECT_GE(p.x, 49925.0);
        EXPECT_LE(p.x, 54255.0);
        EXPECT_GE(p.y, 9925.0);
        EXPECT_LE(p.y, 12875.0);
        EXPECT_GE(p.z, 9.9);
        zmax = std::max(zmax, p.z);
    }
    // The ranges above set no upper limit on z and would also accept flat ground, so the highest
    // point is tested on its own.
    EXPECT_GT(zmax, 150.0);  // the peak is there
}
