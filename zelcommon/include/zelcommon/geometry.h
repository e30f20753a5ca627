#pragma once
// Geometry value types and planar computational geometry.
#include "zelcommon/angles.h"
#include "zelcommon/line_fit.h"
#include "zelcommon/lines_planes.h"
#include "zelcommon/point_lists.h"
#include "zelcommon/point_set.h"
#include "zelcommon/segments_polygons.h"
#include "zelcommon/triangle_primitives.h"
#include "zelcommon/value_types.h"
#include "zelcommon/vectors_matrices.h"
