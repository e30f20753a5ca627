// The neighbour and membership tables of the staged construction.
#include <cstring>

#include "zelcommon/tin_construction.h"

namespace {

// Clears the leading n by n block row by row through the row pointers; the table must already hold
// at least n rows and columns.
bool clear_table(int n, CDT_Matrix<int>* table)
{
    for (int r = 0; r < n; ++r) std::memset(table->data[r], 0, sizeof(int) * static_cast<size_t>(n));
    return true;
}

}  // namespace

bool bInitNeighbourList(int N, CDT_Matrix<int>* table) { return clear_table(N, table); }

bool bInitBelongList_TRI(int N, CDT_Matrix<int>* table) { return clear_table(N, table); }

bool bCmpNbrList(int row, int column, int value, CDT_Matrix<int>* table)
{
    // A missing table or an index out of range counts as no match.
    if (!table || !table->data || row < 0 || row >= table->rows || column < 0 || column >= table->cols) return false;
    return table->data[row][column] == value;
}
