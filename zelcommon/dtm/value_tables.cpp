// Tables of class bounds for colouring heights, and the class of a value.
#include <algorithm>
#include <new>
#include <vector>

#include "zelcommon/dtm.h"
#include "zelcommon/language.h"

int dtm_index_set_value_table(double low, double high, int n, double* table)
{
    if (n <= 0) return 0;
    for (int i = 0; i < n; ++i) table[i] = low + (high - low) / n * (i + 1);
    return 1;
}

int dtm_index_set_value_table2(int count, const Cp_dbl3* points, int n, double* table)
{
    if (n <= 0) return 0;
    std::vector<double> z;
    try {
        for (int i = 0; i < count; ++i)
            if (zel_is_present(points[i].z)) z.push_back(points[i].z);
    } catch (const std::bad_alloc&) {
        return ZEL_NO_MEMORY;
    }
    if (z.empty()) return 1;
    std::sort(z.begin(), z.end());
    const int64_t m = static_cast<int64_t>(z.size());
    for (int j = 0; j < n; ++j) {
        // One class: its bound is the largest value (the quantile step would divide by zero).
        int64_t k = n == 1 ? m - 1 : static_cast<int64_t>(static_cast<double>(m) / (n - 1) * j);
        k = std::clamp<int64_t>(k, 0, m - 1);
        table[j] = z[static_cast<size_t>(k)];
    }
    return 1;
}

int dtm_index_get_value_class(double value, int n, const double* table)
{
    for (int i = 0; i + 1 < n; ++i)
        if (value <= table[i]) return i;
    return n - 1;
}
