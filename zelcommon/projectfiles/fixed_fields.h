#pragma once
// Internal: the fixed text fields of project records. A full field holds no NUL and is read as that
// many bytes; a text is set whole and NUL-padded, or refused.
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

namespace internal {

inline std::string_view field_view(const char* field, size_t size)
{
    return field ? std::string_view(field, ::strnlen(field, size)) : std::string_view();
}
template <size_t N>
std::string_view field_view(const char (&field)[N])
{
    return field_view(field, N);
}

// A caller's text: up to its NUL (a null pointer is empty).
inline std::string_view text_arg(const char* text) { return text ? std::string_view(text) : std::string_view(); }

inline bool fits_field(std::string_view text, size_t size) { return text.size() <= size; }

inline bool set_field(char* field, size_t size, std::string_view text)
{
    if (text.size() > size) return false;
    std::memset(field, 0, size);
    if (!text.empty()) std::memcpy(field, text.data(), text.size());
    return true;
}
template <size_t N>
bool set_field(char (&field)[N], std::string_view text)
{
    return set_field(field, N, text);
}

// A path composed from stored parts: '\' becomes '/', and with its NUL it must fit size bytes
// (else out is left empty).
inline bool compose_path(char* out, size_t size, std::initializer_list<std::string_view> parts)
{
    std::string path;
    for (std::string_view p : parts) path += p;
    if (path.size() + 1 > size) {
        std::memset(out, 0, size);
        return false;
    }
    for (char& c : path)
        if (c == '\\') c = '/';
    std::memset(out, 0, size);
    std::memcpy(out, path.data(), path.size());
    return true;
}
template <size_t N>
bool compose_path(char (&out)[N], std::initializer_list<std::string_view> parts)
{
    return compose_path(out, N, parts);
}

// A name that can stand as one file name in a directory: not empty, no separator, not "." or "..".
inline bool is_plain_file_name(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos;
}

}  // namespace internal
