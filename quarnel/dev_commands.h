#pragma once
// The development commands: the built-in sample, the random sample, the soak test and the
// polygon triangulation test. Reachable from the batch mode; the window keeps their handlers.
#include <functional>
#include <string>
#include <vector>

#include "construct_job.h"
#include "zelcommon/value_types.h"

// The 52 points of the built-in sample, ids 0 ... 51.
std::vector<Cp_dbl3> OskelSamplePoints();
// The 18 vertices of the built-in polygon, counter-clockwise, ids 0 ... 17.
std::vector<Cp_dbl2> BuiltInPolygon();

bool WriteOskelSample(const std::string& path);

// Node and triangle paths of soak pass k inside folder: DeruRiraTest%08d.nod / .tri.
std::string SoakNodePath(const std::string& folder, int k);

struct SoakPass {
    int pass = 0;
    std::string node_path;
    ConstructOutcome outcome;
};

// Runs up to passes passes (random sample, construct with the convex hull, triangle file);
// stops early when keep_going returns false. Calls after_pass after each pass.
int RunSoak(const std::string& folder, int passes, const ZelTinOptions& options, ConstructObserver* observer,
            StatusSink* sink, const std::function<bool()>& keep_going,
            const std::function<void(const SoakPass&)>& after_pass);

// Triangulates the built-in polygon; returns the number of triangles.
int RunPolygonTest(std::vector<Cp_dtri>* triangles);
