#pragma once
// The pictures `zel jpeg` reads: binary PPM (P6), binary PGM (P5, grey) and uncompressed BMP
// (24 or 32 bits, rows bottom-up or top-down), decoded from bytes into a bitmap of the depth asked for.
#include <cstddef>
#include <cstdint>
#include <string>

#include "zelcommon/platform_types.h"

namespace zeljpeg {

struct LoadedPicture {
    const char* format = "";  // "PPM", "PGM" or "BMP"
    int width = 0;
    int height = 0;
};

// Decodes the file's bytes into *bitmap, made anew at depth (16, 24 or 32 bits per pixel).
// "" on success, else the one-line reason the bytes were refused.
std::string decode_picture(const uint8_t* data, size_t size, int depth, CBitmap* bitmap, LoadedPicture* what);

}  // namespace zeljpeg
