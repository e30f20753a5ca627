#pragma once
// zel tiff: the pieces its operations share.
#include <string>
#include <vector>

#include "zelwincommon/tiff.h"

namespace zeltiff {

inline constexpr const char* kProgram = "zel tiff";

// What a code of the TIFF reader means, for a one-line message.
std::string reason(int code);

// The whole image as samples: rows, then columns, then samples, one byte each (two, in the
// host's order, for 16 bits). 1, or the reader's code.
int read_pixels(const CDT_TifHead& head, const std::string& path, std::vector<unsigned char>* pixels);

// PackBits of one row: literal runs and repeats of at least three bytes.
std::vector<unsigned char> packbits(const unsigned char* row, size_t n);

int convert(const std::vector<std::string>& positional);

}  // namespace zeltiff
