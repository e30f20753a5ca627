#pragma once
// Locale-independent number text and atomic file replacement for the files we write.
#include <string>
#include <vector>

namespace internal {

// As atoi / atof in the C locale: leading blanks, a leading number, the rest ignored;
// 0 when there is no number. Integers beyond 32 bits saturate.
int c_atoi(const char* s);
double c_atof(const char* s);
// "%f" in the C locale.
std::string fixed6(double v);
// Writes text to a temporary file beside path and renames it over path. False on any failure
// (the old file, if any, is left as it was).
bool write_file_atomically(const std::string& path, const std::string& text);

}  // namespace internal
