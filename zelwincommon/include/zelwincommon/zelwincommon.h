#pragma once
// Everything the display library exports.
#include "zelwincommon/export.h"
#include "zelwincommon/color_map.h"
#include "zelwincommon/registry.h"
