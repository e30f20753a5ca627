#pragma once
// Netpbm greyscale and colour rasters (P5 and P6): their header, and a writer of rows.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "zelsupport/replacing_file.h"

namespace zelppt {

struct PnmHeader {
    int64_t width = 0;
    int64_t height = 0;
    int channels = 0;    // 1 (P5) or 3 (P6)
    int maxval = 0;      // 1 ... 65535: samples of one byte up to 255, else two (most significant first)
    int64_t offset = 0;  // bytes before the first sample
    int sample_bytes() const { return maxval > 255 ? 2 : 1; }
};

// "" when text starts with a P5 or P6 header (comments allowed before the single blank that ends
// it), else the reason. Reads no further than the header.
std::string parse_pnm_header(std::string_view text, PnmHeader* out);
// The same from the start of a file (at most 4 KB of header), checking that the file holds the
// samples.
std::string read_pnm_header(const std::string& path, PnmHeader* out);

// A new PNM file, replaced into place at commit().
class PnmWriter {
public:
    // "" or the reason.
    std::string create(const std::string& path, int64_t width, int64_t height, int channels, int maxval);
    // count rows of width * channels samples (bytes, or host-order 16-bit samples when maxval > 255).
    std::string write_rows(const void* rows, int64_t count);
    std::string commit();

private:
    std::string path_;
    std::unique_ptr<zelsupport::ReplacingFile> file_;
    int64_t row_samples_ = 0;
    int sample_bytes_ = 1;
    int64_t rows_left_ = 0;
};

}  // namespace zelppt
