#pragma once
// Internal: the pyramid's levels - their headers, whether a file at a level path is one, and the
// one pass that makes them.
#include <cstdio>
#include <string>

#include "zelcommon/tiled_image.h"

namespace internal::ppt {

// The header of level k (2, 4, 8) of an image (the image's header as read); 1 or 51.
int make_level_head(const Cp_ppt_head& image, int k, Cp_ppt_head* level);

// What lies at a level path.
enum class LevelFile {
    missing,
    current,  // this image's level, as new as the image, whole
    stale,    // this image's level by its sizes, dim and ulmap, but older, different or short
    foreign,  // anything else: never touched
};
LevelFile classify_level(const char* level_path, const Cp_ppt_head& image, const char* image_path, int k);

// The level paths of an image (1/2, 1/4, 1/8) and its index path; false when they cannot be named.
struct PyramidPaths {
    std::string level[3];
    std::string index;
};
bool pyramid_paths(const char* image_path, PyramidPaths* paths);

// Makes the three levels (and the index file when make_index) from one pass over the open image
// whose header is given as read. Files at the level paths must have been classified as not foreign.
// 1; 0 (a block unreadable, a file not made or written, after a message); 51.
int build_pyramid(FILE* image, const Cp_ppt_head& head, const char* image_path, const PyramidPaths& paths,
                  bool make_index, ZelProgress* progress);

}  // namespace internal::ppt
