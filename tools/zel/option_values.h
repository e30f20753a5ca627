#pragma once
// Options that take several integers, which may start with '-' (so the option table, which takes
// such words for options, cannot read them).
#include <string>
#include <vector>

namespace zelopts {

// Takes "NAME V1 ... Vn" out of the arguments: true (given tells whether it was there), or false
// with the reason when a value is missing or outside lo[k] ... hi[k].
bool take_integers(std::vector<std::string>* args, const std::string& name, int count, const long long* lo,
                   const long long* hi, const std::string& hint, bool* given, long long* values, std::string* why);

}  // namespace zelopts
