#pragma once
// Internal: a row-pointer matrix that frees itself (dmatrix of rows x cols), and a plain array
// that does; both report a failed allocation by ok() == false, never by an exception.
#include <memory>
#include <new>

#include "zelcommon/strings_matrix.h"

namespace orient {

class WorkMatrix {
public:
    WorkMatrix(int rows, int cols) : rows_(rows), cols_(cols)
    {
        if (rows > 0 && cols > 0) m_ = dmatrix(rows - 1, cols - 1);
    }
    ~WorkMatrix()
    {
        if (m_) free_dmatrix(m_, rows_ - 1, cols_ - 1);
    }
    WorkMatrix(const WorkMatrix&) = delete;
    WorkMatrix& operator=(const WorkMatrix&) = delete;

    bool ok() const { return m_ != nullptr; }
    double** get() const { return m_; }
    double* operator[](int row) const { return m_[row]; }

private:
    int rows_, cols_;
    double** m_ = nullptr;
};

template <typename T>
class WorkArray {
public:
    explicit WorkArray(long long n) : p_(n > 0 ? new (std::nothrow) T[static_cast<size_t>(n)]() : nullptr) {}
    bool ok() const { return p_ != nullptr; }
    T* get() const { return p_.get(); }
    T& operator[](long long i) const { return p_[static_cast<size_t>(i)]; }

private:
    std::unique_ptr<T[]> p_;
};

}  // namespace orient
