// Options of several integers, taken out before the option table reads the rest.
#include "option_values.h"

#include "zelcli/numbers.h"
#include "zelcli/options.h"

namespace zelopts {

// The arrays lo, hi and values must hold count elements. An absent option leaves given untouched,
// so the caller sets it to false first. Just the first occurrence is taken, and a failure may
// leave some values already written.
bool take_integers(std::vector<std::string>* args, const std::string& name, int count, const long long* lo,
                   const long long* hi, const std::string& hint, bool* given, long long* values, std::string* why)
{
    for (size_t i = 0; i < args->size(); ++i) {
        if ((*args)[i] != name) continue;
        // The last value sits at i + count: with three words, i = 0 and count = 2 fits, count = 3
        // does not.
        if (i + static_cast<size_t>(count) >= args->size()) {
            *why = name + " needs " + hint;
            return false;
        }
        for (int k = 0; k < count; ++k)
            if (!zelcli::parse_integer((*args)[i + 1 + k], lo[k], hi[k], &values[k])) {
                *why = zelcli::bad_value(name, (*args)[i + 1 + k], hint);
                return false;
            }
        args->erase(args->begin() + static_cast<long>(i), args->begin() + static_cast<long>(i) + 1 + count);
        *given = true;
        return true;
    }
    return true;
}

}  // namespace zelopts
