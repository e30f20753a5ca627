#pragma once
// Internal: our path splitter. The drive is always empty on Linux; '/' separates, and in paths
// read from stored files '\' separates as well.
#include <string_view>

namespace internal {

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

}  // namespace internal
