/*
 * Sorts doubles ascending in place with HoareSort, over an inclusive range or a whole array,
 * optionally moving an index array along; a null array makes the call do nothing.
 */
#include "hoare_sort.h"
#include "zelcommon/point_set.h"

using zel_internal::HoareSort;

void DoubleQsx(double* values, int lo, int hi, int* order)
{
    if (values && order) HoareSort(values, lo, hi, order);
}

void DoubleArrayQsort(double* values, int n, int* order)
{
    if (!values || !order) return;
    // Starting from 0..n-1, order[k] ends as the original index of the k-th smallest value.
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
