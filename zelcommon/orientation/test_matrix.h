/*
 * Gives tests a zero-filled matrix in row-major order, its cells in one block, with row pointers
 * for code that takes a double**.
 */
#pragma once
// Test helper: a row-pointer matrix over owned storage.
#include <initializer_list>
#include <vector>

namespace orient_test {

struct Matrix {
    int rows, cols;
    std::vector<double> cells;
    std::vector<double*> row_ptrs;
    Matrix(int r, int c, std::initializer_list<double> v = {})
        : rows(r), cols(c), cells(static_cast<size_t>(r * c), 0.0), row_ptrs(static_cast<size_t>(r))
    {
        std::copy(v.begin(), v.end(), cells.begin());
        for (int i = 0; i < r; ++i) row_ptrs[static_cast<size_t>(i)] = cells.data() + i * c;
    }
    // Delegating first gives the copy row pointers into its own cells; copied pointers would still
    // lead into the source's storage.
    Matrix(const Matrix& o) : Matrix(o.rows, o.cols) { cells = o.cells; }
    Matrix& operator=(const Matrix&) = delete;
    double** get() { return row_ptrs.data(); }
    double* operator[](int i) { return row_ptrs[static_cast<size_t>(i)]; }
    double at(int i, int j) const { return cells[static_cast<size_t>(i * cols + j)]; }
};

}  // namespace orient_test
