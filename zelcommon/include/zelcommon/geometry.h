#pragma once
// Geometry value types and planar computational geometry.
#include "zelcommon/angles.h"
#include "zelcommon/point_set.h"
#include "zelcommon/value_types.h"
