#pragma once
// Everything the core library exports.
#include "zelcommon/platform_types.h"
#include "zelcommon/geometry.h"
#include "zelcommon/strings_matrix.h"
#include "zelcommon/tin.h"
#include "zelcommon/runtime.h"
#include "zelcommon/tagged_file.h"
#include "zelcommon/geodesy.h"
#include "zelcommon/dxf.h"
