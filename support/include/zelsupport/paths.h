#pragma once
// Paths: our splitter in place of the platform's (the drive is always empty here; '/' separates,
// and in paths read from stored files '\' separates as well), the folder and name of a path, and
// texts composed into fixed fields, whole or not at all.
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

namespace zelsupport {

enum class PathSyntax { native, stored };

struct PathParts {
    std::string_view drive;      // always empty
    std::string_view directory;  // up to and including the last separator
    std::string_view name;       // up to the last dot of the final component
    std::string_view extension;  // from that dot on
};

inline bool is_separator(char c, PathSyntax syntax) { return c == '/' || (syntax == PathSyntax::stored && c == '\\'); }

inline PathParts split_path(std::string_view path, PathSyntax syntax = PathSyntax::stored)
{
    PathParts parts;
    size_t base = 0;
    for (size_t i = path.size(); i-- > 0;)
        if (is_separator(path[i], syntax)) {
            base = i + 1;
            break;
        }
    parts.directory = path.substr(0, base);
    std::string_view file = path.substr(base);
    size_t dot = file.rfind('.');
    parts.name = dot == std::string_view::npos ? file : file.substr(0, dot);
    parts.extension = dot == std::string_view::npos ? std::string_view() : file.substr(dot);
    return parts;
}

// The folder that holds path ("." for a bare name, "/" for a name at the root) and its last part.
std::string directory_of(const std::string& path);
std::string name_of(const std::string& path);

// Either the whole text fits the field with its NUL, or the field is left empty and the call says
// so: never a truncated path.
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

}  // namespace zelsupport
