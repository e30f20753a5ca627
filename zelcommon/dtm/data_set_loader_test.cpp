// Loading DTM data sets: a TIN with its derived tables and index (built, stored, read back, rebuilt
// when stale or foreign), image point nodes, refused sets, a lattice as triangles, and the index
// from files.
#include <sys/stat.h>
#include <sys/time.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dtm/tin_testing.h"
#include "test_files.h"
#include "zelcommon/control_points.h"
#include "zelcommon/dtm.h"

namespace {

// Joins seconds and nanoseconds into one integer, so that two writes within the same second still
// compare as different. A file that cannot be examined gives -1.
int64_t mtime(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Moves the file's modification time by seconds.
void age(const std::string& path, int seconds)
{
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // Access and modification time get the same value in whole seconds; the fraction of a second
    // is dropped.
    const struct timeval t[2] = {{st.st_mtim.tv_sec + seconds, 0}, {st.st_mtim.tv_sec + seconds, 0}};
    ASSERT_EQ(utimes(path.c_str(), t), 0);
}

// A data set DIR/hill of a random TIN; its list in *list.
void write_set(const zel_test::TempDir& dir, Cp_tri_list* list, int n = 400)
{
    // The stale-file test calls random_points(400, 7) again to get a second TIN with the same
    // counts, so the arguments here and there must stay in step.
    dtm_test::fill_list(dtm_test::random_points(n, 7), list);
    ASSERT_EQ(pp_write_gcp(dir.file("hill.nod").c_str(), list->point_count, list->points), 1);
    ASSERT_EQ(WriteTriangles(dir.file("hill.tri").c_str(), list->triangle_count, list->triangles), 1);
}

// Loads the set "hill" of the directory. The return value is the text printed during the call, so
// the loader's own code goes out through rc; the capture has ended before a caller's assertion can
// leave the test.
std::string load(const zel_test::TempDir& dir, Cp_tri_list* out, int* rc)
{
    testing::internal::CaptureStdout();
    *rc = ReadAllocDtmData("hill", "", dir.path().c_str(), out);
    return testing::internal::GetCapturedStdout();
}

// Compares entry by entry, so the edges must also be numbered in the same order. The edge counts
// are checked first because they bound the loop over both lists; the triangle counts are not, so a
// caller must know them to be equal.
void expect_same_tables(const Cp_tri_list& a, const Cp_tri_list& b)
{
    ASSERT_EQ(a.edge_count, b.edge_count);
    for (int s = 0; s < 2; ++s)
        for (int e = 0; e < a.edge_count; ++e) {
            ASSERT_EQ(a.edge_nodes[s][e], b.edge_nodes[s][e]);
            ASSERT_EQ(a.edge_triangles[s][e], b.edge_triangles[s][e]);
        }
    for (int k = 0; k < 3; ++k)
        for (int t = 0; t < a.triangle_count; ++t) {
            ASSERT_EQ(a.triangle_edges[k][t], b.triangle_edges[k][t]);
            ASSERT_EQ(a.triangle_neighbours[k][t], b.triangle_neighbours[k][t]);
        }
}

// The expected tables and index are made in memory from the same list that wrote the files. The
// first load finds only nodes and triangles and has to build the rest; the second finds the stored
// tables and index.
TEST(DataSetLoader, TinBuildsStoresAndReadsBackItsTables)
{
    zel_test::TempDir dir;
    Cp_tri_list want;
    write_set(dir, &want);
    ASSERT_EQ(want.set_extended(), 1);
    ASSERT_EQ(dtm_create_index_from_tin_data(&want), 1);

    Cp_tri_list l;
    int rc;
    const std::string said = load(dir, &l, &rc);
    ASSERT_EQ(rc, 1);
    EXPECT_EQ(said, "Loading Nodes........Number of Points: 400.\nLoading Triangles........Number of Triangles: " +
                        std::to_string(want.triangle_count) + ".\nLoading DTM INDEX........\n");
    EXPECT_EQ(l.kind, 210);
    EXPECT_STREQ(l.name, "hill");
    EXPECT_EQ(l.path, dir.path());
    ASSERT_EQ(l.point_count, 400);
    ASSERT_EQ(l.triangle_count, want.triangle_count);
    for (int t = 0; t < l.triangle_count; ++t) ASSERT_EQ(l.tri_orientation[t], want.tri_orientation[t]);
    EXPECT_EQ(l.min_corner.x, want.min_corner.x);
    EXPECT_EQ(l.max_corner.z, want.max_corner.z);
    // A load leaves the hull count at -1.
    EXPECT_EQ(l.hull_count, -1);
    expect_same_tables(l, want);
    ASSERT_NE(l.dtm_index.cells, nullptr);
    // One cell and its class stand for the whole index here; IndexFromFiles compares the cells one
    // by one.
    EXPECT_EQ(l.dtm_index.cells[120][130], want.dtm_index.cells[120][130]);
    EXPECT_EQ(l.dtm_index.value_index[120][130], want.dtm_index.value_index[120][130]);

    // The second load reads both files: a cell changed in the stored index shows, neither file is
    // written again.
    const int64_t tex = mtime(dir.file("hill.tex")), dtx = mtime(dir.file("hill.dtx"));
    // Both times must be real: mtime gives -1 for a missing file, and two missing files would pass
    // the later comparisons as unchanged.
    ASSERT_GT(tex, 0);
    ASSERT_GT(dtx, 0);
    // A rebuild from the points would not bring this height back, so finding it after the load
    // proves that the stored index was read. The number is exact in a float and can be compared
    // with equality.
    want.dtm_index.cells[3][4] = 12345.0f;
    ASSERT_EQ(pp_write_dtm_index(dir.file("hill.dtx").c_str(), &want.dtm_index), 1);
    // Taken after the marked index is written, since it is this version of the file that the load
    // must leave alone.
    const int64_t marked = mtime(dir.file("hill.dtx"));
    Cp_tri_list again;
    load(dir, &again, &rc);
    ASSERT_EQ(rc, 1);
    EXPECT_EQ(again.dtm_index.cells[3][4], 12345.0f);
    EXPECT_EQ(mtime(dir.file("hill.tex")), tex);
    EXPECT_EQ(mtime(dir.file("hill.dtx")), marked);
    expect_same_tables(again, want);
    // Each list gets its own copy of the point, so that a height written for one cannot pass for
    // the other's answer. The tables read back must lead to the same height as those built in
    // memory.
    Cp_dbl3 p(0, 500, 500, 0);
    Cp_dbl3 q = p;
    EXPECT_EQ(again.including_tri(&p), 1);
    EXPECT_EQ(want.including_tri(&q), 1);
    EXPECT_EQ(p.z, q.z);
}

// Stored tables and index older than the node or triangle file, or not of this TIN, are built again.
TEST(DataSetLoader, StaleOrForeignFilesAreRebuilt)
{
    zel_test::TempDir dir;
    Cp_tri_list want;
    write_set(dir, &want);
    ASSERT_EQ(want.set_extended(), 1);
    Cp_tri_list l;
    int rc;
    load(dir, &l, &rc);
    ASSERT_EQ(rc, 1);

    // Older than the triangles: a marked index does not survive.
    l.dtm_index.cells[3][4] = 12345.0f;
    // The marked index is valid and belongs to this TIN, so after the ageing below only its time
    // can be the reason to refuse it.
    ASSERT_EQ(pp_write_dtm_index(dir.file("hill.dtx").c_str(), &l.dtm_index), 1);
    // A hundred seconds back puts both files well before the node and triangle files, which this
    // test has just written.
    age(dir.file("hill.dtx"), -100);
    age(dir.file("hill.tex"), -100);
    load(dir, &l, &rc);
    ASSERT_EQ(rc, 1);
    EXPECT_NE(l.dtm_index.cells[3][4], 12345.0f);
    // The tables were aged too, so a time later than that of the nodes shows that they were
    // written again.
    EXPECT_GT(mtime(dir.file("hill.tex")), mtime(dir.file("hill.nod")));

    // Tables of another TIN with the same counts (each triangle's nodes turned), an index of another
    // extent: current, but not these.
    Cp_tri_list other;
    dtm_test::fill_list(dtm_test::random_points(400, 7), &other);
    for (int t = 0; t < other.triangle_count; ++t) {
        Cp_dtri& d = other.triangles[t];
        // A triangle of nodes 10, 20, 30 becomes 20, 30, 11. The remainder keeps the new node
        // within 0 to 399, so 399 turns into 0. Counts stay as they were, and a check of counts
        // alone could not tell these tables from the right ones.
        d = Cp_dtri(d.id, d.node2, d.node3, (d.node1 + 1) % 400);
    }
    ASSERT_EQ(other.set_extended(), 1);
    ASSERT_EQ(other.write(dir.file("hill.tex").c_str()), 1);
    other.points[0].x = -5000;
    // Has to follow the move of the point, so that the corners kept in the list take in x = -5000
    // before the index is built from it.
    other.extent();
    ASSERT_EQ(dtm_create_index_from_tin_data(&other), 1);
    ASSERT_EQ(pp_write_dtm_index(dir.file("hill.dtx").c_str(), &other.dtm_index), 1);
    load(dir, &l, &rc);
    ASSERT_EQ(rc, 1);
    expect_same_tables(l, want);
    // The bound lies far from the -5000 that the moved point brought into the other index's
    // extent.
    EXPECT_GT(l.dtm_index.value2, -1000);
}

TEST(DataSetLoader, ImagePointNodesAndRefusedSets)
{
    zel_test::TempDir dir;
    Cp_tri_list l;
    int rc;
    // The ids start at 10 while the triangle below names 0, 1 and 2: triangles refer to positions
    // in the point array, not to point ids.
    const Cp_dbl2 image[3] = {{10, 0, 0}, {11, 5, 0}, {12, 0, 5}};
    const Cp_dtri one(0, 0, 1, 2);
    ASSERT_EQ(pp_write_image_coo(dir.file("hill.nod").c_str(), 3, image), 1);
    ASSERT_EQ(WriteTriangles(dir.file("hill.tri").c_str(), 1, &one), 1);
    load(dir, &l, &rc);
    ASSERT_EQ(rc, 1);
    ASSERT_EQ(l.point_count, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(l.points[i].id, 10 + i);
        EXPECT_EQ(l.points[i].x, image[i].x);
        // Image points carry no height, and the loader gives them 0.
        EXPECT_EQ(l.points[i].z, 0);
    }

    const Cp_dtri outside(0, 0, 1, 3);  // node 3 of three
    ASSERT_EQ(WriteTriangles(dir.file("hill.tri").c_str(), 1, &outside), 1);
    load(dir, &l, &rc);
    // With three points the valid nodes are 0 to 2.
    EXPECT_EQ(rc, 48);
    ASSERT_EQ(WriteTriangles(dir.file("hill.nod").c_str(), 1, &one), 1);  // a triangle file
    load(dir, &l, &rc);
    // The triangle file still holds the bad triangle, so 44 instead of 48 shows that the nodes are
    // judged first.
    EXPECT_EQ(rc, 44);
    EXPECT_EQ(l.point_count, -1);
    std::remove(dir.file("hill.nod").c_str());
    load(dir, &l, &rc);
    EXPECT_EQ(rc, 42);
    testing::internal::CaptureStdout();
    // Called directly because load() has a fixed set name. Forty characters do not fit the name
    // field, which is found while the file names are composed.
    EXPECT_EQ(ReadAllocDtmData(std::string(40, 'n').c_str(), "", dir.path().c_str(), &l), 49);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // nothing opened, nothing said
}

// A path names its data set, extension dropped; a definition names it by its fields.
TEST(DataSetLoader, SetsByPathAndDefinition)
{
    zel_test::TempDir dir;
    Cp_tri_list want, l;
    write_set(dir, &want, 50);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ReadAllocDtmData(dir.file("hill.nod").c_str(), &l), 1);
    EXPECT_EQ(l.triangle_count, want.triangle_count);
    pp_dtm_definition d;
    d.kind = 210;
    // The trailing slash is deliberate: a separator is added only when the directory lacks one, so
    // both spellings name the same files.
    std::snprintf(d.directory, sizeof d.directory, "%s/", dir.path().c_str());
    std::snprintf(d.name, sizeof d.name, "hill");
    EXPECT_EQ(ReadAllocDtmData(&d, &l), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(l.point_count, 50);
}

// 3 x 3 lattice rows running south; with and without its centre.
TEST(DataSetLoader, LatticeAsTriangles)
{
    zel_test::TempDir dir;
    // The first node lies at (100, 200), columns step 10 in x and rows step 10 down in y. Node 5
    // is row 1, column 2: x = 100 + 2 * 10 = 120, y = 200 - 10 = 190, and its value is 1 * 3 + 2 =
    // 5.
    Cp_lattice_head h(100, 200, 110, 200, 100, 190, 10, 10, 3, 3);
    ASSERT_EQ(h.alloc(), 1);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) h.values[r][c] = r * 3 + c;
    // Writes the head and then the rows in order, from whatever h holds at the time, so the second
    // call stores the lattice with its centre unset.
    auto write = [&] {
        FILE* f = std::fopen(dir.file("hill.plt").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(h.write(f), 1);
        for (int r = 0; r < 3; ++r) ASSERT_EQ(h.write_row(f, r), 1);
        std::fclose(f);
    };
    write();
    Cp_tri_list l;
    testing::internal::CaptureStdout();
    ASSERT_EQ(ReadAllocDtmDataToLattice("hill", "", dir.path().c_str(), &l), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(l.kind, 211);
    ASSERT_EQ(l.point_count, 9);
    // Nine nodes make 2 x 2 cells of two triangles each.
    EXPECT_EQ(l.triangle_count, 8);
    EXPECT_EQ(l.points[5].id, 5);
    EXPECT_EQ(l.points[5].x, 120);
    EXPECT_EQ(l.points[5].y, 190);
    EXPECT_EQ(l.points[5].z, 5);
    EXPECT_EQ(l.max_corner.z, 8);

    h.values[1][1] = ZEL_UNSET;
    write();
    testing::internal::CaptureStdout();
    ASSERT_EQ(ReadAllocDtmDataToLattice("hill", "", dir.path().c_str(), &l), 1);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(said,
              "Number of Triangles: 2.\nAMONG WHICH\nAMONG WHICH ROTATION CLOCKWISE:  0.\n"
              "ROTATION COUNTER-CLOCKWISE:      2.\nROTATION UNKNOWN:                0.\n");
    ASSERT_EQ(l.point_count, 9);
    // The unset node keeps its place in the list, so that a node's number remains row * 3 +
    // column.
    EXPECT_EQ(l.points[4].z, ZEL_UNSET);
    ASSERT_EQ(l.triangle_count, 2);
    // Each cell is cut from its north-east to its south-west node. Node 4 lies on that cut in the
    // north-east and south-west cells, so both their triangles go; the other two cells keep the
    // half without it, 0-3-1 and 5-7-8.
    const int want[2][3] = {{0, 3, 1}, {5, 7, 8}};
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(l.triangles[t].id, t);
        EXPECT_EQ(l.triangles[t].node1, want[t][0]);
        EXPECT_EQ(l.triangles[t].node2, want[t][1]);
        EXPECT_EQ(l.triangles[t].node3, want[t][2]);
    }
    // The lowest height is that of node 0; the unset centre takes no part in the extent.
    EXPECT_EQ(l.min_corner.z, 0);

    // Values cut short: no triangles of what memory held before; no file at all: 0 and its message.
    const std::string whole = zel_test::slurp(dir.file("hill.plt"));
    // The head still promises 3 x 3 values, but the last row now ends eight bytes early.
    dir.write("hill.plt", whole.substr(0, whole.size() - 8));
    testing::internal::CaptureStdout();
    EXPECT_EQ(ReadAllocDtmDataToLattice("hill", "", dir.path().c_str(), &l), 40);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    pp_dtm_definition d;
    std::snprintf(d.directory, sizeof d.directory, "%s", dir.path().c_str());
    std::snprintf(d.name, sizeof d.name, "none");
    testing::internal::CaptureStdout();
    EXPECT_EQ(ReadAllocDtmDataToLattice(&d, &l), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "LATTICE " + dir.file("none.plt") + " Does NOT EXIST.\n");
    h.release();
}

TEST(DataSetLoader, IndexFromFiles)
{
    zel_test::TempDir dir;
    Cp_tri_list want;
    write_set(dir, &want);
    ASSERT_EQ(dtm_create_index_from_tin_data(&want), 1);
    testing::internal::CaptureStdout();
    // The directory holds a TIN and no lattice, so kind 211 finds nothing to index. This runs
    // before the call with 210, while a stored index would still be a sign of a wrong write.
    EXPECT_EQ(dtm_create_index("hill", "", dir.path().c_str(), 211), 0);
    EXPECT_FALSE(zel_test::names_in(dir.path()).count("hill.dtx"));
    EXPECT_EQ(dtm_create_index("hill", "", dir.path().c_str(), 5), 5);
    EXPECT_EQ(dtm_create_index("hill", "", dir.path().c_str(), 210), 1);
    testing::internal::GetCapturedStdout();
    pp_dtm_index read;
    ASSERT_EQ(pp_read_alloc_dtm_index(dir.file("hill.dtx").c_str(), &read), 1);
    EXPECT_EQ(read.value2, want.dtm_index.value2);
    for (int r = 0; r < 250; ++r)
        for (int c = 0; c < 250; ++c) ASSERT_EQ(read.cells[r][c], want.dtm_index.cells[r][c]);
    // The read allocates the matrices, so they are released before the same variable is filled
    // again further down.
    dtm_index_release_param(&read);

    // A set that cannot be loaded (a triangle of a missing node) still gets the index of its other
    // triangles, streamed from its files.
    std::vector<Cp_dtri> tris(want.triangles, want.triangles + want.triangle_count);
    // The change is made in a copy, so want still has its good triangle until it is marked
    // separately below.
    tris[0].node2 = 99999;
    ASSERT_EQ(WriteTriangles(dir.file("hill.tri").c_str(), static_cast<int>(tris.size()), tris.data()), 1);
    want.triangles[0].node2 = -1;  // skipped by the in-memory build as well
    ASSERT_EQ(dtm_create_index_from_tin_data(&want), 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(dtm_create_index_from_tin_file("hill", "", dir.path().c_str()), 1);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(pp_read_alloc_dtm_index(dir.file("hill.dtx").c_str(), &read), 1);
    int defined = 0;
    for (int r = 0; r < 250; ++r)
        for (int c = 0; c < 250; ++c) {
            ASSERT_EQ(read.cells[r][c], want.dtm_index.cells[r][c]);
            defined += zel_is_present(read.cells[r][c]);
        }
    // Of 250 * 250 = 62500 cells about half must have a height; otherwise two nearly empty indexes
    // would also compare as equal.
    EXPECT_GT(defined, 30000);
    dtm_index_release_param(&read);
}

}  // namespace
