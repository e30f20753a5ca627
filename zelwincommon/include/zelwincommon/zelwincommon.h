#pragma once
// Everything the display library exports.
#include "zelwincommon/color_map.h"
#include "zelwincommon/export.h"
#include "zelwincommon/gdi.h"
#include "zelwincommon/message_box.h"
#include "zelwincommon/printer_dc.h"
#include "zelwincommon/profile.h"
#include "zelwincommon/progress.h"
#include "zelwincommon/registry.h"
#include "zelwincommon/symbols.h"
#include "zelwincommon/tiff.h"
#include "zelwincommon/window.h"
#include "zelwincommon/winutil.h"
