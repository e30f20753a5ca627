/*
 * Supplies fixed and random input and drives the construction with it for development. The soak
 * run writes a random node file for a pass, hands it to RunConstruct with the convex hull on, and
 * reports the outcome before the next pass begins. The polygon test skips the files and calls the
 * triangulation directly.
 */
#include "dev_commands.h"

#include <cstdio>

#include "library_deps.h"

std::vector<Cp_dbl3> OskelSamplePoints()
{
    static const double xyz[52][3] = {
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
    std::vector<Cp_dbl3> p;
    p.reserve(52);
    // The row index becomes the id, so reordering the table renumbers the nodes.
    for (int i = 0; i < 52; ++i) p.emplace_back(i, xyz[i][0], xyz[i][1], xyz[i][2]);
    return p;
}

std::vector<Cp_dbl2> BuiltInPolygon()
{
    static const double xy[18][2] = {{0, 0},   {10, 7},  {12, 3}, {20, 8}, {13, 17}, {10, 12},
                                     {12, 14}, {13, 11}, {7, 11}, {6, 14}, {10, 15}, {6, 18},
                                     {-1, 15}, {1, 13},  {4, 14}, {5, 10}, {-2, 9},  {5, 5}};
    std::vector<Cp_dbl2> p;
    p.reserve(18);
    for (int i = 0; i < 18; ++i) p.emplace_back(i, xy[i][0], xy[i][1]);
    return p;
}

bool WriteOskelSample(const std::string& path) { return bSaveNodeFile_TRI(path.c_str(), OskelSamplePoints()); }

std::string SoakNodePath(const std::string& folder, int k)
{
    char name[64];
    // Eight padded digits keep name order equal to pass order: k = 3 gives
    // DeruRiraTest00000003.nod.
    std::snprintf(name, sizeof name, "DeruRiraTest%08d.nod", k);
    // An empty folder yields a bare relative name; a slash in front would point to the root.
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

int RunSoak(const std::string& folder, int passes, const ZelTinOptions& options, ConstructObserver* observer,
            StatusSink* sink, const std::function<bool()>& keep_going,
            const std::function<void(const SoakPass&)>& after_pass)
{
    // A copy, so the caller's options keep their own hull setting.
    ZelTinOptions hull = options;
    hull.convex_hull = true;
    int done = 0;
    for (int k = 0; k < passes; ++k) {
        // Asked before the pass writes anything; an empty function lets all passes run.
        if (keep_going && !keep_going()) break;
        SoakPass pass;
        pass.pass = k;
        pass.node_path = SoakNodePath(folder, k);
        GenerateRandomSample_TRI(pass.node_path.c_str());
        pass.outcome = RunConstruct(pass.node_path, TrianglePathFor(pass.node_path), hull, observer, sink);
        // Counts a pass whatever its outcome; after_pass receives that outcome to judge it.
        ++done;
        if (after_pass) after_pass(pass);
    }
    return done;
}

int RunPolygonTest(std::vector<Cp_dtri>* triangles)
{
    std::vector<Cp_dbl2> polygon = BuiltInPolygon();
    // Drops triangles from an earlier call, so the returned size covers this polygon alone.
    triangles->clear();
    iTriangulatePolygon_TRI(&polygon, triangles);
    std::fflush(stdout);
    return static_cast<int>(triangles->size());
}
