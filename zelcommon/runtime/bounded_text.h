#pragma once
// Internal: texts composed into fixed fields. Either the whole text fits with its NUL, or the
// field is left empty and the call says so: never a truncated path.
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace internal {

inline bool compose_field(char* out, size_t field_size, std::initializer_list<std::string_view> parts)
{
    size_t total = 0;
    for (std::string_view p : parts) total += p.size();
    if (total + 1 > field_size) {
        if (field_size > 0) out[0] = '\0';
        return false;
    }
    char* at = out;
    for (std::string_view p : parts) {
        if (!p.empty()) std::memmove(at, p.data(), p.size());
        at += p.size();
    }
    *at = '\0';
    return true;
}

inline std::string_view field_text(const char* s) { return s ? std::string_view(s) : std::string_view(); }

}  // namespace internal
