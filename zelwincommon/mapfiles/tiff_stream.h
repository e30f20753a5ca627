#pragma once
// Internal: libtiff over a caller's stream, and the first image directory's raw entries.
//
// libtiff parses and decodes (every layout, codec, bit depth and BigTIFF); the raw entries give
// what libtiff does not hand out as stored: the entry count, the two words of a rational, a tag's
// own count, and whether a tag is in the file at all.
#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "zelsupport/byte_order.h"

namespace internal {

struct TiffRawEntry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint64_t count = 0;
    unsigned char field[8] = {};  // the value field: 4 bytes in classic TIFF, 8 in BigTIFF
};

class TiffRawDirectory {
public:
    // The header and the first directory: 1, 40 when they cannot be read.
    int read(FILE* stream);

    zelsupport::ByteOrder order = zelsupport::ByteOrder::little;
    bool bigtiff = false;
    uint16_t version = 0;
    uint64_t offset = 0;  // of the first directory
    uint64_t entry_count = 0;
    std::vector<TiffRawEntry> entries;

    const TiffRawEntry* find(uint16_t tag) const;
    bool has(uint16_t tag) const { return find(tag) != nullptr; }
    // numerator / denominator of the first value of a RATIONAL or SRATIONAL entry, 0 when the
    // denominator is 0. False when the entry is of another type or its value cannot be read.
    bool rational(FILE* stream, uint16_t tag, double* value) const;

private:
    bool read_at(FILE* stream, uint64_t position, void* buffer, size_t n) const;
};

// libtiff's view of a stream's first image. Nothing is shown to the user: libtiff's errors and
// warnings go to the diagnostics under PLOTDEBUG. A lower-case mark (i, m) is shown to libtiff in
// upper case; the second byte is shown as the first.
class TiffOverStream {
public:
    explicit TiffOverStream(FILE* stream);
    ~TiffOverStream();
    TiffOverStream(const TiffOverStream&) = delete;
    TiffOverStream& operator=(const TiffOverStream&) = delete;

    // 1 open; 0 the first byte is no mark; 40 short, unreadable or refused by libtiff.
    int status() const { return status_; }
    TIFF* tiff() const { return tiff_; }
    char first_byte() const { return first_byte_; }
    int64_t file_size() const { return size_; }

    struct Handle {
        FILE* stream;
        int64_t position;
        unsigned char mark;  // the upper-case mark shown for bytes 0 and 1
    };

private:
    Handle handle_{};
    TIFF* tiff_ = nullptr;
    int status_ = 40;
    char first_byte_ = 0;
    int64_t size_ = -1;
};

// The size of a stream's file, -1 when it cannot be told (the position is kept).
int64_t stream_size(FILE* stream);

// GeoTIFF tags are registered with libtiff so that it reads them silently and hands them out.
void register_geotiff_tags();

}  // namespace internal
