#pragma once
// TIN construction library: node and triangle files, staged and scalable construction.
#include "zelcommon/node_files.h"
#include "zelcommon/tin_construction.h"
#include "zelcommon/tin_driver.h"
