#pragma once
// The command line of the batch mode: quarnel COMMAND ARGUMENTS.
#include <string>
#include <vector>

#include "zelcommon/tin_driver.h"

enum class BatchKind { None, Help, Construct, Draw, Sample, Soak, PolygonTest };

struct BatchCommand {
    BatchKind kind = BatchKind::None;
    std::string input;        // construct/draw: node file; sample: output; soak: folder
    std::string picture;      // --picture
    std::string sample_kind;  // random | oskel
    bool convex_hull = false;
    bool engine_given = false;
    ZelTinEngine engine = ZelTinEngine::Auto;
    int style = 0;  // draw: 1 ... 5
    bool azimuth_given = false, elevation_given = false, field_given = false;
    double azimuth = 270.0, elevation = 45.0, field_angle = 45.0;
    int width = 600, height = 600;
    bool seed_given = false;
    unsigned seed = 0;
    int passes = 0;
};

// True when argv names a batch command (the window starts otherwise).
bool IsBatchInvocation(int argc, char** argv);
// Parses the arguments after the program name; false with a one-line reason.
bool ParseBatch(const std::vector<std::string>& args, BatchCommand* cmd, std::string* error);
// "2d-nodes" ... "3d-facets" to 1 ... 5; 0 for anything else.
int StyleFromName(const std::string& name);
const char* BatchUsage();
// Every batch option as the option table writes it: "--engine staged|scalable|auto".
std::vector<std::string> BatchOptionSynopses();
