#pragma once
#include <utility>

namespace zel_internal {

// The Hoare partition with the middle element as pivot. The order it leaves equal keys in is
// part of the contract (the TIN's neighbour order and triangle numbering follow it), so the
// partition steps must stay exactly as they are. The two sub-ranges are independent: sorting the
// smaller one by recursion and the larger one in the loop gives the same result with a stack
// of O(log n) depth. order, when not null, receives every exchange too.
template <typename T>
void HoareSort(T* v, int lo, int hi, int* order)
{
    while (lo < hi) {
        const T pivot = v[lo + (hi - lo) / 2];
        int i = lo;
        int j = hi;
        do {
            while (v[i] < pivot && i < hi) ++i;
            while (v[j] > pivot && j > lo) --j;
            if (i <= j) {
                std::swap(v[i], v[j]);
                if (order) std::swap(order[i], order[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - lo < hi - i) {
            if (lo < j) HoareSort(v, lo, j, order);
            lo = i;
        } else {
            if (i < hi) HoareSort(v, i, hi, order);
            hi = j;
        }
    }
}

}  // namespace zel_internal
