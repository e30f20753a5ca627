#pragma once
// Uncompressed tiled GeoTIFF files, pixel-interleaved, written tile by tile at known places: every
// tile has the same size, so the directory, written first, knows where each goes. BigTIFF when the
// file passes 4 GiB. The file is written beside its target and renamed over it at the end.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "georef.h"
#include "zelsupport/replacing_file.h"

namespace zelgeo {

struct TiffLayout {
    uint32_t width = 0, height = 0;
    uint32_t tile = 320;  // width and height of a tile, a multiple of 16
    uint16_t bands = 1;
    uint16_t bits = 8;                   // 8 or 16, unsigned; 32 or 64 when floating
    bool floating = false;               // IEEE floating-point samples
    std::string nodata;                  // GDAL's no-data value (tag 42113), when not empty
    bool big_endian = false;             // the byte order of the file and of the tiles' samples
    std::vector<unsigned char> palette;  // 768 bytes (red, green, blue rows) for a palette image
    Georef georef;
    int epsg = 0;  // 0: no coordinate system
};

// Whether an EPSG code names a geographic (latitude and longitude) system rather than a projected one.
bool epsg_is_geographic(int epsg);

class TiledTiffWriter {
public:
    TiledTiffWriter() = default;
    TiledTiffWriter(const TiledTiffWriter&) = delete;
    TiledTiffWriter& operator=(const TiledTiffWriter&) = delete;

    // Writes the header and directory to a temporary file beside path: "" or the reason.
    std::string create(const std::string& path, const TiffLayout& layout);
    uint32_t tiles_across() const { return across_; }
    uint32_t tiles_down() const { return down_; }
    int64_t tile_bytes() const { return tile_bytes_; }
    // Where tile (row, column) starts; the tiles follow each other in rows from offset tile_offset(0).
    int64_t tile_offset(uint64_t index) const { return data_ + static_cast<int64_t>(index) * tile_bytes_; }
    bool big_tiff() const { return big_; }
    // The descriptor of the file being written, for callers that copy tiles in by themselves.
    int fd() const { return fd_; }
    // One tile, tile_bytes() bytes in the file's byte order.
    std::string write_tile(uint32_t row, uint32_t column, const unsigned char* bytes);
    // Flushes to disk and renames the file over the target.
    std::string commit();

private:
    std::unique_ptr<zelsupport::ReplacingFile> file_;
    int fd_ = -1;
    std::string target_;
    uint32_t across_ = 0, down_ = 0;
    int64_t tile_bytes_ = 0;
    int64_t data_ = 0;
    bool big_ = false;
};

}  // namespace zelgeo
