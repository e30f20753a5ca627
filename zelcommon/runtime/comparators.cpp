// qsort comparators. They return the sign only: a difference could overflow an int
// or, for doubles, be cut to zero by the conversion.
#include "zelcommon/language.h"

namespace {

template <typename T>
int sign_of_order(T a, T b)
{
    return (a > b) - (a < b);
}

// ASCII case folding only, whatever locale the program has set.
unsigned char fold(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

}  // namespace

int ZelCompare(const void* a, const void* b)
{
    const char* sa = *static_cast<const char* const*>(a);
    const char* sb = *static_cast<const char* const*>(b);
    for (;; ++sa, ++sb) {
        unsigned char ca = fold(*sa), cb = fold(*sb);
        if (ca != cb || ca == 0) return sign_of_order(ca, cb);
    }
}

int int_compare(const void* a, const void* b)
{
    return sign_of_order(*static_cast<const int*>(a), *static_cast<const int*>(b));
}

int dbl_compare(const void* a, const void* b)
{
    return sign_of_order(*static_cast<const double*>(a), *static_cast<const double*>(b));
}
