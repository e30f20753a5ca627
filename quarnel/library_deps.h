#pragma once
// The library functions the workbench calls, in one place.
#include "zelcommon/language.h"
#include "zelcommon/node_files.h"
#include "zelcommon/point_set.h"
#include "zelcommon/tin_construction.h"
#include "zelcommon/tin_driver.h"
#include "zelwincommon/color_map.h"
#include "zelwincommon/registry.h"

// INTERIM: declarations of functions still to land (interim_deps.cpp goes away with them).
void GenerateRandomSample_TRI(const char* path);
int iTriangulatePolygon_TRI(std::vector<Cp_dbl2>* polygon, std::vector<Cp_dtri>* triangles);
