#pragma once
// Removal of repeated locations before a TIN is built.
#include <functional>
#include <vector>

#include "zelcommon/value_types.h"

namespace zel_tin_internal {

// Removes every point whose x and y equal (==) those of an earlier point, keeping the
// order of the survivors and their ids, and removes the entry of each removed point from
// index_map (whose first points->size() entries belong to the points). Same result as
// comparing all pairs, in linear expected time. progress(done) is called now and then (every
// 1% and at least every 65,536 points); false from it stops the search there, the points after
// that place kept unchecked. Returns the number of points removed.
int RemoveDuplicatePoints(std::vector<Cp_dbl2>* points, std::vector<int>* index_map,
                          const std::function<bool(int done)>& progress);

}  // namespace zel_tin_internal
