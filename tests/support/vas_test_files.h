/*
 * Builds two matching byte strings in memory from one list of entities: a header followed by
 * fixed-size records, and the data those records point into. Both methods walk entities in the
 * same order and must round each entity up to 8 bytes alike, or the stored positions miss their
 * data. Numbers are written low byte first on any host.
 */
#pragma once
// Tests only: vector and data files of annotations, written field by field from the format.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zel_test {

struct VasEntity {
    int16_t layer = 1;
    int16_t type = 1;
    std::vector<std::pair<float, float>> points;
    // Its length goes into the record; no terminator is added.
    std::string text;               // bytes as stored
    int16_t box[4] = {0, 0, 0, 0};  // x0, y0, x1, y1
    int32_t attribute = 0;
};

class VasFiles {
public:
    float width = 100, height = 80;  // header values: the area / 10
    std::vector<VasEntity> entities;

    std::string vector_file() const
    {
        std::string h;
        le(h, 0x11223344u, 4);
        h += std::string("VASHEADER0", 10);
        le(h, 7, 4);
        f32(h, width);
        f32(h, height);
        le(h, static_cast<uint32_t>(entities.size()), 4);
        le(h, 9, 4);
        le(h, 3, 2);
        for (int k = 0; k < 12; ++k) f64(h, k * 0.5), f64(h, -k);
        for (int k = 0; k < 16 + 6; ++k) le(h, static_cast<uint32_t>(k), 4);
        h += std::string(4, '\0');  // the four bytes before the first unit
        // Starts at 1 because data_file opens with 8 zero bytes, which are unit 0.
        uint32_t position = 1;      // in the data file, in 8 bytes
        // Records start at byte 320 and take 44 bytes each, so record k begins at 320 + 44k.
        for (const VasEntity& e : entities) {
            le(h, static_cast<uint16_t>(e.layer), 2);
            le(h, static_cast<uint16_t>(e.type), 2);
            le(h, position, 4);
            le(h, static_cast<uint32_t>(e.points.size()), 2);
            for (int16_t v : e.box) le(h, static_cast<uint16_t>(v), 2);
            le(h, static_cast<uint32_t>(e.text.size()), 2);
            le(h, 1, 4);
            le(h, static_cast<uint32_t>(e.attribute), 4);
            le(h, 2, 4), le(h, 3, 4), le(h, 4, 4), le(h, 5, 2), le(h, 6, 2);
            // Two points and 3 text bytes make 19 bytes, so 3 units: the next position is 4, and
            // data_file has then grown to 32 bytes.
            position += static_cast<uint32_t>((8 * e.points.size() + e.text.size() + 7) / 8);
        }
        return h;
    }
    std::string data_file() const
    {
        std::string d(8, '\0');
        for (const VasEntity& e : entities) {
            for (auto [x, y] : e.points) f32(d, x), f32(d, y);
            d += e.text;
            d.resize((d.size() + 7) / 8 * 8, '\0');
        }
        return d;
    }

private:
    // Appends the low n bytes of v; n must not exceed 4, the width of v, which is why f64 writes
    // two halves, low one first.
    static void le(std::string& s, uint32_t v, int n)
    {
        for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    static void f32(std::string& s, float v)
    {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        le(s, u, 4);
    }
    static void f64(std::string& s, double v)
    {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        le(s, static_cast<uint32_t>(u), 4);
        le(s, static_cast<uint32_t>(u >> 32), 4);
    }
};

}  // namespace zel_test
