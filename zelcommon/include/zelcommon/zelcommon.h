#pragma once
// Everything the core library exports.
#include "zelcommon/dtm.h"
#include "zelcommon/dxf.h"
#include "zelcommon/geodesy.h"
#include "zelcommon/geometry.h"
#include "zelcommon/jpeg.h"
#include "zelcommon/object.h"
#include "zelcommon/platform_types.h"
#include "zelcommon/project_files.h"
#include "zelcommon/runtime.h"
#include "zelcommon/strings_matrix.h"
#include "zelcommon/tagged_file.h"
#include "zelcommon/tin.h"
