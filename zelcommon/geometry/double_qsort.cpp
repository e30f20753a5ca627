#include <utility>

#include "zelcommon/point_set.h"

namespace {

// The Hoare partition with the middle element as pivot. The order it leaves equal keys in is
// part of the contract (the TIN's neighbour order and triangle numbering follow it), so the
// partition steps must stay exactly as they are. The two sub-ranges are independent: sorting the
// smaller one by recursion and the larger one in the loop gives the same result with a stack
// of O(log n) depth.
void HoareSort(double* v, int lo, int hi, int* order)
{
    while (lo < hi) {
        const double pivot = v[lo + (hi - lo) / 2];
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

}  // namespace

void DoubleQsx(double* values, int lo, int hi, int* order)
{
    if (values && order) HoareSort(values, lo, hi, order);
}

void DoubleArrayQsort(double* values, int n, int* order)
{
    if (!values || !order) return;
    for (int i = 0; i < n; ++i) order[i] = i;
    HoareSort(values, 0, n - 1, order);
}

void QsortDouble(double* values, int lo, int hi)
{
    if (values) HoareSort(values, lo, hi, nullptr);
}

void QsortDoubleStart(double* values, int n)
{
    if (values) HoareSort(values, 0, n - 1, nullptr);
}
