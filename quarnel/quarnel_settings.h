#pragma once
// The workbench's values in the settings store, key "Software\Tepnor\Quarnel".
#include <string>

#include "zelcommon/tin_driver.h"

namespace quarnel_settings {

inline constexpr const char* kKey = "Software\\Tepnor\\Quarnel";

struct Placement {
    int left = 100;
    int top = 50;
    int width = 600;
    int height = 600;
};

// Missing values (or values that are not 32-bit integers) take the defaults above.
Placement LoadPlacement();
void SavePlacement(const Placement& p);

// "SampleFolder": where the development commands write (default ~/agent).
std::string SampleFolder();
// "SoakPasses": passes of the soak test in the window (default 10).
int SoakPasses();
// "Engine" (auto, staged, scalable) and "StagedTableLimitMiB" (default 64): the construction
// engine settings. A malformed Engine value is reported in *warning and taken as auto.
ZelTinOptions EngineOptions(std::string* warning);

}  // namespace quarnel_settings
