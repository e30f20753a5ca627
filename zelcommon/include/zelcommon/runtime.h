#pragma once
// The support runtime: language and diagnostics, files, paths and temporary files.
#include "zelcommon/export.h"
#include "zelcommon/files.h"
#include "zelcommon/language.h"
#include "zelcommon/value_types.h"
