#pragma once
// Tests only: an encoder of tagged files written independently of the library, straight from the
// format: two's complement integers and IEEE 754 values, least significant byte first for 'I',
// most significant first for 'M'.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace zeltest {

class TaggedEncoder {
public:
    explicit TaggedEncoder(bool big_endian) : big_(big_endian) {}

    TaggedEncoder& header(int32_t id, char marker = 0)
    {
        i32(id);
        bytes_.push_back(static_cast<unsigned char>(marker ? marker : (big_ ? 'M' : 'I')));
        return *this;
    }
    TaggedEncoder& i16(int16_t v) { return unsigned_bytes(static_cast<uint16_t>(v), 2); }
    TaggedEncoder& i32(int32_t v) { return unsigned_bytes(static_cast<uint32_t>(v), 4); }
    TaggedEncoder& f32(float v)
    {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return unsigned_bytes(u, 4);
    }
    TaggedEncoder& f64(double v)
    {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        return unsigned_bytes(u, 8);
    }
    TaggedEncoder& raw(const void* p, size_t n)
    {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        bytes_.insert(bytes_.end(), b, b + n);
        return *this;
    }
    // Each character as a 32-bit integer: its byte plus the offset.
    TaggedEncoder& name(const char* text, size_t n, int32_t offset)
    {
        for (size_t i = 0; i < n; ++i) i32(static_cast<unsigned char>(text[i]) + offset);
        return *this;
    }
    TaggedEncoder& pnt_int2(int32_t id, int32_t x, int32_t y) { return i32(id).i32(x).i32(y); }
    TaggedEncoder& pnt2(int32_t id, double x, double y) { return i32(id).f64(x).f64(y); }
    TaggedEncoder& pnt3(int32_t id, double x, double y, double z) { return i32(id).f64(x).f64(y).f64(z); }

    const std::vector<unsigned char>& bytes() const { return bytes_; }

    void save(const std::string& path, size_t length = SIZE_MAX) const
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return;
        std::fwrite(bytes_.data(), 1, std::min(length, bytes_.size()), f);
        std::fclose(f);
    }

private:
    TaggedEncoder& unsigned_bytes(uint64_t u, int n)
    {
        for (int i = 0; i < n; ++i) {
            int shift = big_ ? 8 * (n - 1 - i) : 8 * i;
            bytes_.push_back(static_cast<unsigned char>(u >> shift));
        }
        return *this;
    }

    bool big_;
    std::vector<unsigned char> bytes_;
};

}  // namespace zeltest
