#pragma once
// Number text that reads and writes the same whatever the process locale (a Qt program sets the
// locale from the environment, and a German one turns "%f" into decimal commas).
#include <cstddef>
#include <cstdint>
#include <string>

namespace zelsupport {

// The leading number of [b, e) as strtod reads it in the C locale: leading white space, an optional
// sign, then as much of a number as there is (decimal, hexadecimal, inf, nan); nothing that forms a
// number reads as 0. *stop is where the number ended (b when there was none).
double parse_leading_double(const char* b, const char* e);
double parse_leading_double(const char* b, const char* e, const char** stop);
// A decimal integer as strtol reads it; values beyond the 32-bit range saturate.
int32_t parse_leading_int(const char* b, const char* e);
int32_t parse_leading_int(const char* b, const char* e, const char** stop);

// The same on NUL-terminated text, as atof and atoi read it in the C locale.
double c_atof(const char* s);
int32_t c_atoi(const char* s);

// What "%f" prints for v in the C locale; returns the end. out must hold kFixedMax bytes.
inline constexpr size_t kFixedMax = 330;
char* format_fixed6(char* out, double v);
std::string fixed6(double v);
// What "%d" prints; out must hold 11 bytes.
char* format_int(char* out, int32_t v);

}  // namespace zelsupport
