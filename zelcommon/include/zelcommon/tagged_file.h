#pragma once
#include "zelcommon/export.h"
#include "zelcommon/value_types.h"
