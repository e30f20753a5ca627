// Both construction engines on the same node lists: for points in general position the
// scalable engine writes the staged engine's triangle file byte for byte, in both modes;
// on degenerate sets (where the staged result may be refused) its TIN is exactly Delaunay.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "test_files.h"
#include "tin_check.h"
#include "zelcommon/node_files.h"
#include "zelcommon/tin_driver.h"

namespace {

std::vector<Cp_dbl2> Random(size_t n, unsigned seed, double x0, double y0, double w, double h)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> ux(x0, x0 + w), uy(y0, y0 + h);
    std::vector<Cp_dbl2> pts;
    for (size_t i = 0; i < n; ++i) {
        const double x = ux(rng);
        pts.emplace_back(static_cast<int32_t>(i + 1), x, uy(rng));
    }
    return pts;
}

struct Built {
    bool ok = false;
    std::vector<Cp_dtri> triangles;
    ZelTinReport report;
};

Built Construct(std::vector<Cp_dbl2> pts, bool hull, ZelTinEngine engine)
{
    Built b;
    ZelTinOptions o;
    o.convex_hull = hull;
    o.engine = engine;
    b.ok = bConstructTin_TRI(&pts, &b.triangles, o, nullptr, &b.report);
    return b;
}

std::string TriFile(const zel_test::TempDir& dir, const std::string& name, std::vector<Cp_dtri> tris)
{
    const std::string path = dir.file(name);
    EXPECT_TRUE(bSaveTriFile_TRI(path.c_str(), &tris));
    return zel_test::slurp(path);
}

TEST(ScalableVersusStaged, GeneralPositionGivesIdenticalTriangleFiles)
{
    struct Case {
        size_t n;
        unsigned seed;
        double x0, y0, w, h;
    } cases[] = {
        {3, 1, 0, 0, 10, 10},      {7, 2, 0, 0, 10, 10},
        {60, 3, 0, 0, 1000, 1000}, {400, 4, -50000, 120000, 300, 300},
        {900, 5, 0, 0, 1000, 40},  {1500, 6, 3.5e5, 4.1e6, 2000, 2000},
        {2500, 7, 0, 0, 1, 1},
    };
    zel_test::TempDir dir("scalable_diff");
    for (const Case& c : cases) {
        std::vector<Cp_dbl2> pts = Random(c.n, c.seed, c.x0, c.y0, c.w, c.h);
        // A few repeated locations: both engines see the same list after duplicate removal.
        if (c.n > 50)
            for (int k = 0; k < 5; ++k) pts.push_back(pts[static_cast<size_t>(k) * 7]);
        for (bool hull : {false, true}) {
            const Built staged = Construct(pts, hull, ZelTinEngine::Staged);
            const Built scalable = Construct(pts, hull, ZelTinEngine::Scalable);
            ASSERT_TRUE(staged.ok) << c.n << " " << staged.report.note;
            ASSERT_TRUE(scalable.ok) << c.n << " " << scalable.report.note;
            EXPECT_EQ(staged.report.engine, "staged");
            EXPECT_EQ(scalable.report.engine, "scalable");
            EXPECT_EQ(scalable.triangles.empty(), staged.triangles.empty());
            const std::string a = TriFile(dir, "staged.tri", staged.triangles);
            const std::string b = TriFile(dir, "scalable.tri", scalable.triangles);
            EXPECT_EQ(a.size(), b.size()) << c.n << " points, hull " << hull;
            EXPECT_TRUE(a == b) << c.n << " points, seed " << c.seed << ", hull " << hull;
            // The working ids (not in the file) agree as well.
            for (size_t i = 0; i < staged.triangles.size() && i < scalable.triangles.size(); ++i)
                ASSERT_EQ(staged.triangles[i].id, scalable.triangles[i].id) << c.n << " #" << i;
            EXPECT_EQ(staged.report.pocket_start, scalable.report.pocket_start);
        }
    }
}

TEST(ScalableVersusStaged, DegenerateSetsGiveExactDelaunayTins)
{
    std::vector<std::pair<std::string, std::vector<Cp_dbl2>>> sets;
    {
        std::vector<Cp_dbl2> grid;
        for (int j = 0; j < 40; ++j)
            for (int i = 0; i < 30; ++i) grid.emplace_back(0, 1000.0 + i * 2.0, 2000.0 + j * 2.0);
        sets.push_back({"grid", grid});
    }
    {
        // A grid with spacing 0.1: the rounded coordinates are only nearly regular.
        std::vector<Cp_dbl2> grid;
        for (int j = 0; j < 25; ++j)
            for (int i = 0; i < 25; ++i) grid.emplace_back(0, i * 0.1, j * 0.1);
        sets.push_back({"decimal grid", grid});
    }
    {
        // Lattice points on concentric circles (co-circular quadruples everywhere).
        std::vector<Cp_dbl2> rings;
        const int reps[][2] = {{3, 4}, {5, 12}, {8, 15}, {7, 24}, {20, 21}, {12, 35}, {9, 40}, {28, 45}};
        for (auto& r : reps)
            for (int sx : {-1, 1})
                for (int sy : {-1, 1}) {
                    rings.emplace_back(0, sx * r[0], sy * r[1]);
                    rings.emplace_back(0, sx * r[1], sy * r[0]);
                }
        rings.emplace_back(0, 0, 0);
        sets.push_back({"lattice circles", rings});
    }
    {
        // Collinear runs inside random points.
        std::vector<Cp_dbl2> mixed = Random(300, 9, 0, 0, 100, 100);
        for (int i = 1; i < 100; ++i) mixed.emplace_back(0, i * 1.0, 50.0);
        for (int i = 1; i < 50; ++i) mixed.emplace_back(0, 30.0, i * 2.0 + 0.5);
        sets.push_back({"collinear runs", mixed});
    }
    // So elongated that its box cells are too many to count: the engine numbers it otherwise.
    sets.push_back({"elongated", Random(600, 10, 0, 0, 1e6, 50)});
    for (auto& [name, pts] : sets)
        for (bool hull : {false, true}) {
            const Built scalable = Construct(pts, hull, ZelTinEngine::Scalable);
            ASSERT_TRUE(scalable.ok) << name << " " << scalable.report.note;
            // The TIN is Delaunay; in convex-hull mode the pockets (ear clipping, not
            // Delaunay) complete it to the whole hull.
            const auto pocket = static_cast<size_t>(scalable.report.pocket_start);
            const std::vector<Cp_dtri> tin(scalable.triangles.begin(),
                                           scalable.triangles.begin() + static_cast<long>(pocket));
            EXPECT_EQ(zel_test::CheckTriangulation(pts, tin), "") << name << ", hull " << hull;
            if (hull) {
                zel_test::TinCheckOptions check;
                check.clockwise_count = pocket;
                check.delaunay = false;
                check.cover_hull = true;
                EXPECT_EQ(zel_test::CheckTriangulation(pts, scalable.triangles, check), "") << name;
            }
            // Same on every run.
            const Built again = Construct(pts, hull, ZelTinEngine::Scalable);
            ASSERT_EQ(again.triangles.size(), scalable.triangles.size());
            for (size_t i = 0; i < again.triangles.size(); ++i)
                ASSERT_TRUE(again.triangles[i].node1 == scalable.triangles[i].node1 &&
                            again.triangles[i].node2 == scalable.triangles[i].node2 &&
                            again.triangles[i].node3 == scalable.triangles[i].node3);
            // Where the staged engine's result is accepted, the auto engine gives it.
            const Built autoed = Construct(pts, hull, ZelTinEngine::Auto);
            EXPECT_TRUE(autoed.ok) << name;
        }
}

}  // namespace
