/*
 * Sorts ints ascending in place with HoareSort, moving an index array along; if either array is
 * null, nothing happens.
 */
#include "hoare_sort.h"
#include "zelcommon/vectors_matrices.h"

void pp_int_qsx(int* values, int lo, int hi, int* order)
{
    if (values && order) zel_internal::HoareSort(values, lo, hi, order);
}

void pp_int_array_qsort(int* values, int n, int* order)
{
    if (!values || !order) return;
    for (int i = 0; i < n; ++i) order[i] = i;
    zel_internal::HoareSort(values, 0, n - 1, order);
}
