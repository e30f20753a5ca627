#pragma once
// Tests only: small classic TIFF files put together entry by entry, in the order the test gives,
// so that a test can hold exactly the bytes a case needs (odd marks, unsorted entries, exact
// rationals, PackBits with a -128 header, values no writer would make).
#include <cstdint>
#include <string>
#include <vector>

#include "zelsupport/byte_order.h"

namespace zel_test {

class TiffBuilder {
public:
    explicit TiffBuilder(char mark = 'I') : mark_(mark), big_(mark == 'M' || mark == 'm') {}

    // Image data placed right after the header; returns its offset.
    uint32_t data(const std::string& bytes)
    {
        const uint32_t at = 8 + static_cast<uint32_t>(data_.size());
        data_ += bytes;
        return at;
    }
    TiffBuilder& shorts(uint16_t tag, const std::vector<uint16_t>& values)
    {
        std::string v;
        for (uint16_t x : values) v += u16(x);
        return entry(tag, 3, static_cast<uint32_t>(values.size()), v);
    }
    TiffBuilder& longs(uint16_t tag, const std::vector<uint32_t>& values)
    {
        std::string v;
        for (uint32_t x : values) v += u32(x);
        return entry(tag, 4, static_cast<uint32_t>(values.size()), v);
    }
    TiffBuilder& rational(uint16_t tag, uint32_t numerator, uint32_t denominator)
    {
        return entry(tag, 5, 1, u32(numerator) + u32(denominator));
    }
    TiffBuilder& ascii(uint16_t tag, const std::string& text)
    {
        return entry(tag, 2, static_cast<uint32_t>(text.size() + 1), text + '\0');
    }
    // A one-strip image of the given bytes (StripOffsets, StripByteCounts, RowsPerStrip).
    TiffBuilder& strip(const std::string& bytes, uint32_t rows)
    {
        const uint32_t at = data(bytes);
        longs(273, {at});
        longs(279, {static_cast<uint32_t>(bytes.size())});
        return longs(278, {rows});
    }
    TiffBuilder& entry(uint16_t tag, uint16_t type, uint32_t count, const std::string& value)
    {
        entries_.push_back({tag, type, count, value});
        return *this;
    }

    std::string build() const
    {
        const uint32_t directory = 8 + static_cast<uint32_t>(data_.size());
        uint32_t values_at = directory + 2 + 12 * static_cast<uint32_t>(entries_.size()) + 4;
        std::string out;
        out += mark_;
        out += mark_;
        out += u16(42) + u32(directory) + data_ + u16(static_cast<uint16_t>(entries_.size()));
        std::string values;
        for (const Entry& e : entries_) {
            out += u16(e.tag) + u16(e.type) + u32(e.count);
            if (e.value.size() <= 4) {
                out += e.value + std::string(4 - e.value.size(), '\0');
            } else {
                out += u32(values_at + static_cast<uint32_t>(values.size()));
                values += e.value;
            }
        }
        return out + u32(0) + values;
    }

private:
    struct Entry {
        uint16_t tag, type;
        uint32_t count;
        std::string value;
    };
    std::string u16(uint16_t v) const
    {
        unsigned char b[2];
        zelsupport::encode(v, b, big_ ? zelsupport::ByteOrder::big : zelsupport::ByteOrder::little);
        return std::string(reinterpret_cast<char*>(b), 2);
    }
    std::string u32(uint32_t v) const
    {
        unsigned char b[4];
        zelsupport::encode(v, b, big_ ? zelsupport::ByteOrder::big : zelsupport::ByteOrder::little);
        return std::string(reinterpret_cast<char*>(b), 4);
    }

    char mark_;
    bool big_;
    std::string data_;
    std::vector<Entry> entries_;
};

}  // namespace zel_test
