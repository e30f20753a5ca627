#pragma once
// The kind of a raster file by the end of its name.
#include <cctype>
#include <cstring>
#include <string>

namespace zelgeo {

// Whether s ends with tail (lower case), ignoring ASCII case.
inline bool ends_with(const std::string& s, const char* tail)
{
    const size_t n = std::strlen(tail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
    return true;
}

inline bool names_tiff(const std::string& path) { return ends_with(path, ".tif") || ends_with(path, ".tiff"); }
inline bool names_envi_raster(const std::string& path) { return ends_with(path, ".raw") || ends_with(path, ".img"); }

}  // namespace zelgeo
