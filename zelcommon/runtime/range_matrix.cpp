// Row-pointer matrices with free inclusive index ranges. Each matrix is two heap blocks, the
// row-pointer table and one contiguous element block, each with one spare slot in front; the
// spare slot of the row table keeps the element block's address, so release needs only nrl.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "zelcommon/strings_matrix.h"

namespace {

void report(const char* msg)
{
    if (!msg) return;
    // Saved first, because the output call below may change errno before its text is printed.
    const int err = errno;
    std::fputs(msg, stderr);
    std::fprintf(stderr, "%s\n", std::strerror(err));
}

// Pointer arithmetic outside the blocks is done on integers: the shifted table and row
// addresses may lie outside their allocation, which pointer arithmetic must not do.
template <typename P>
P* shifted(void* base, long long slots, size_t slot_size)
{
    // A negative shift works through unsigned wrap-around: adding the converted negative number
    // lands below the base address.
    return reinterpret_cast<P*>(reinterpret_cast<uintptr_t>(base) +
                                static_cast<uintptr_t>(slots * static_cast<long long>(slot_size)));
}

// P is the row pointer type (double*, void*, ...). Returns null with errno set on failure.
template <typename P>
P* alloc_range(int nrl, int nrh, int ncl, int nch, size_t elsize, const char* rowmsg, const char* elmsg)
{
    // Computed in long long since int would overflow: nrl = INT_MAX with nrh = INT_MIN gives
    // -4294967294 here and is refused below.
    const long long nrow = static_cast<long long>(nrh) - nrl + 1;
    const long long ncol = static_cast<long long>(nch) - ncl + 1;
    if (nrow <= 0 || ncol <= 0 || elsize == 0) {
        errno = EINVAL;
        report(rowmsg);
        return nullptr;
    }
    size_t cells = 0, bytes = 0, rowbytes = 0;
    // Each step of the size is checked in turn: the cells, the spare slot, the bytes, and then the
    // row table. Ranges of 2^32 by 2^32 already fail at the first product with a 64-bit size_t.
    // The PTRDIFF_MAX limit keeps offsets within the block representable.
    if (__builtin_mul_overflow(static_cast<size_t>(nrow), static_cast<size_t>(ncol), &cells) ||
        __builtin_add_overflow(cells, size_t{1}, &cells) || __builtin_mul_overflow(cells, elsize, &bytes) ||
        bytes > static_cast<size_t>(PTRDIFF_MAX) ||
        __builtin_mul_overflow(static_cast<size_t>(nrow) + 1, sizeof(P), &rowbytes)) {
        errno = ENOMEM;
        report(rowmsg);
        return nullptr;
    }
    P* table = static_cast<P*>(std::malloc(rowbytes));
    if (!table) {
        errno = ENOMEM;
        report(rowmsg);
        return nullptr;
    }
    // The memory is not initialised, so callers of the plain number matrices must write an element
    // before they read it.
    void* elements = std::malloc(bytes);
    if (!elements) {
        errno = ENOMEM;
        report(elmsg);
        // Without this the row table would be lost, as the caller only gets null.
        std::free(table);
        return nullptr;
    }
    // free_range finds the element block through this slot, because the row pointers themselves
    // are displaced by ncl.
    table[0] = static_cast<P>(elements);
    // Each row address is moved back by ncl elements so that the caller's column index fits
    // directly. For dmatrix(1, 3, -2, 2) ncol is 5: row 1 points at slot 3 and m[1][-2] is slot 1;
    // row 2 points at slot 8 and m[2][-2] is slot 6, right after m[1][2] in slot 5.
    for (long long i = 0; i < nrow; ++i)
        table[1 + i] =
            reinterpret_cast<P>(reinterpret_cast<uintptr_t>(elements) +
                                static_cast<uintptr_t>((1 + i * ncol - ncl) * static_cast<long long>(elsize)));
    // Makes m[nrl] the same as table[1]. With nrl = -5 the address moves up 6 slots, so m[-5] is
    // slot 1 of the table.
    return shifted<P>(table, 1 - static_cast<long long>(nrl), sizeof(P));
}

// Undoes the shift of alloc_range, so nrl must be the value given at allocation; another one would
// hand free a wrong address. Null is accepted and ignored.
template <typename P>
void free_range(P* m, int nrl)
{
    if (!m) return;
    P* table = shifted<P>(m, static_cast<long long>(nrl) - 1, sizeof(P));
    // The element block goes first, since its address is stored in the table released next.
    std::free(const_cast<void*>(static_cast<const void*>(table[0])));
    std::free(table);
}

const char* const kDoubleMsg = "Failed in double matrix allocation.....\n";
const char* const kFloatMsg = "Failed in float matrix allocation..\n";
const char* const kIntMsg = "Failed in integer matrix allocation.....\n";
const char* const kCharMsg = "Failed in character matrix allocation.....\n";
const char* const kDbl2Msg = "Failed in Cp_dbl2 matrix allocation.....\n";

}  // namespace

double** dmatrix(int nrl, int nrh, int ncl, int nch)
{
    return alloc_range<double*>(nrl, nrh, ncl, nch, sizeof(double), kDoubleMsg, kDoubleMsg);
}
// The bounds are highest indices, not counts: dmatrix(2, 3) has 3 rows and 4 columns. The other
// two-bound forms work the same way.
double** dmatrix(int nrh, int nch) { return dmatrix(0, nrh, 0, nch); }
// Only nrl matters for the release; the other bounds are accepted so that the call can mirror the
// allocation.
void free_dmatrix(double** m, int nrl, int, int, int) { free_range(m, nrl); }
void free_dmatrix(double** m, int, int) { free_range(m, 0); }

float** fmatrix(int nrl, int nrh, int ncl, int nch)
{
    return alloc_range<float*>(nrl, nrh, ncl, nch, sizeof(float), kFloatMsg, kFloatMsg);
}
float** fmatrix(int nrh, int nch) { return fmatrix(0, nrh, 0, nch); }
void free_fmatrix(float** m, int nrl, int, int, int) { free_range(m, nrl); }
void free_fmatrix(float** m, int, int) { free_range(m, 0); }

int** imatrix(int nrl, int nrh, int ncl, int nch)
{
    return alloc_range<int*>(nrl, nrh, ncl, nch, sizeof(int), kIntMsg, kIntMsg);
}
int** imatrix(int nrh, int nch) { return imatrix(0, nrh, 0, nch); }
void free_imatrix(int** m, int nrl, int, int, int) { free_range(m, nrl); }
void free_imatrix(int** m, int, int) { free_range(m, 0); }

unsigned char** cmatrix(int nrl, int nrh, int ncl, int nch)
{
    return alloc_range<unsigned char*>(nrl, nrh, ncl, nch, 1, kCharMsg, kCharMsg);
}
unsigned char** cmatrix(int nrh, int nch) { return cmatrix(0, nrh, 0, nch); }
void free_cmatrix(unsigned char** m, int nrl, int, int, int) { free_range(m, nrl); }
void free_cmatrix(unsigned char** m, int, int) { free_range(m, 0); }
void free_matrix(unsigned char** m, int nrl, int, int, int) { free_range(m, nrl); }
void free_matrix(unsigned char** m, int, int) { free_range(m, 0); }

char** scmatrix(int nrl, int nrh, int ncl, int nch)
{
    // Null messages keep report silent, so a failure shows only as a null result and errno.
    return alloc_range<char*>(nrl, nrh, ncl, nch, 1, nullptr, nullptr);
}
char** scmatrix(int nrh, int nch) { return scmatrix(0, nrh, 0, nch); }
void free_scmatrix(char** m, int nrl, int, int, int) { free_range(m, nrl); }
void free_scmatrix(char** m, int, int) { free_range(m, 0); }

Cp_dbl2** dbl2_matrix(int nrl, int nrh, int ncl, int nch)
{
    Cp_dbl2** m = alloc_range<Cp_dbl2*>(nrl, nrh, ncl, nch, sizeof(Cp_dbl2), kCharMsg, kDbl2Msg);
    // malloc runs no constructors, so every element is built in place. The long long counters let
    // the loops end even when a high index is INT_MAX, where an int would overflow.
    if (m)
        for (long long r = nrl; r <= nrh; ++r)
            for (long long c = ncl; c <= nch; ++c) new (&m[r][c]) Cp_dbl2();
    return m;
}
Cp_dbl2** dbl2_matrix(int nrh, int nch) { return dbl2_matrix(0, nrh, 0, nch); }
void free_dbl2_matrix(Cp_dbl2** m, int nrl, int, int, int) { free_range(m, nrl); }
void free_dbl2_matrix(Cp_dbl2** m, int, int) { free_range(m, 0); }

void** alloc_matrix(int elsize, int nrh, int nch)
{
    // Tested while still an int: a negative size converted to size_t would turn into a huge
    // positive one.
    if (elsize <= 0) {
        errno = EINVAL;
        return nullptr;
    }
    // Rows lie (nch + 1) * elsize bytes apart; the elements keep malloc's alignment.
    return alloc_range<void*>(0, nrh, 0, nch, static_cast<size_t>(elsize), nullptr, nullptr);
}
void free_matrix(void** m, int, int) { free_range(m, 0); }
