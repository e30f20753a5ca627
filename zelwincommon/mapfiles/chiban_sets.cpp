// Lot-number sets of vector data.
#include <algorithm>
#include <cstdlib>

#include "zelwincommon/vector_annotations.h"

// Orders a set's records by their first value and then by their second, equal pairs keeping their
// input order; the release frees the array with free.
int pp_vas_sort_chiban_set(_orvane_VECTOR_II_CHIBAN_SET_* set)
{
    if (set && set->count > 0 && set->records)
        std::stable_sort(set->records, set->records + set->count,
                         [](const ZelChibanRecord& a, const ZelChibanRecord& b) {
                             return a.values[0] != b.values[0] ? a.values[0] < b.values[0] : a.values[1] < b.values[1];
                         });
    return 1;
}

void pp_vas_release_chiban_set(_orvane_VECTOR_II_CHIBAN_SET_* set)
{
    if (!set) return;
    if (set->count > 0) std::free(set->records);
    // With both fields cleared, a second release finds nothing to free.
    set->records = nullptr;
    set->count = 0;
}
