#pragma once
// Everything the display library exports.
#include "zelwincommon/export.h"
