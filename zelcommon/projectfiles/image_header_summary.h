#pragma once
// Internal: what the project files need of a tiled image's header (its generation, sizes and camera
// name), read by the tiled images' header reader.
#include <cstdint>

namespace internal {

struct ImageHeaderSummary {
    int32_t version = 0;  // 2020 to 2023
    int32_t nrows = 0;
    int32_t ncols = 0;
    int32_t original_nrows = -1;  // nrows when the header has none
    int32_t original_ncols = -1;
    char camera[16] = {};
};

// 1; 42 cannot open; 44 when the file is no tiled image header (version then holds its id, or 0);
// 40, 47, 48 for a damaged header.
int read_image_header_summary(const char* path, ImageHeaderSummary* head);

}  // namespace internal
