#pragma once
// The library functions the workbench calls, in one place.
#include "zelcommon/jpeg.h"
#include "zelcommon/language.h"
#include "zelcommon/node_files.h"
#include "zelcommon/point_set.h"
#include "zelcommon/tin_construction.h"
#include "zelcommon/tin_driver.h"
#include "zelwincommon/color_map.h"
#include "zelwincommon/message_box.h"
#include "zelwincommon/registry.h"
#include "zelwincommon/symbols.h"
#include "zelwincommon/winutil.h"
