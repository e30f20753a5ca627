#pragma once
// The programs' one number parser: the whole text must be the number ("12", "-0.5", "+1e3"),
// with '.' as the decimal point whatever the locale; no blanks, no commas, no hexadecimal.
#include <concepts>
#include <string_view>

namespace zelcli {

// A finite double, read by the support library's number text; false for anything else (inf, nan
// and values beyond the double range too; below it, 0).
bool parse_number(std::string_view text, double* value);

// A decimal integer in lo ... hi; false for anything else.
bool parse_integer(std::string_view text, long long lo, long long hi, long long* value);

template <std::integral T>
bool parse_integer(std::string_view text, T lo, T hi, T* value)
{
    long long v = 0;
    if (!parse_integer(text, static_cast<long long>(lo), static_cast<long long>(hi), &v)) return false;
    *value = static_cast<T>(v);
    return true;
}

}  // namespace zelcli
