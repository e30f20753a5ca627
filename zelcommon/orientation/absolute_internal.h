#pragma once
// Internal: what the two absolute orientation methods share.
#include "zelcommon/orientation.h"

namespace orient {

// How a ground point takes part, by its weights: 1 planimetric, 2 height, 3 full, 0 not at all.
int ground_kind(const Cpp_gcp& g);
inline bool has_plan(int kind) { return kind == 1 || kind == 3; }
inline bool has_height(int kind) { return kind == 2 || kind == 3; }

}  // namespace orient
