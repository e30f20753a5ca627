/*
 * Builds uncompressed tiled TIFF files in which the place of each tile is settled before a pixel
 * is written. create() works out the tile grid, encodes the directory once to learn its size and
 * again with the real offsets, then stretches the temporary file to its full length. write_tile()
 * can therefore fill tiles in any order, and commit() puts the file in place of its target.
 * directory_entries() describes the tags as plain numbers, and encode_directory() turns them into
 * bytes through Bytes, which alone deals with byte order. The three writer methods return an empty
 * string on success, else the reason.
 */
#include "tiff_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zelgeo {

namespace {

enum Type : uint16_t { kAscii = 2, kShort = 3, kLong = 4, kDouble = 12, kLong8 = 16 };

// A directory entry: its values, written inline when they fit the entry, else after the directory.
struct Entry {
    uint16_t tag;
    Type type;
    std::vector<uint64_t> values;  // integers
    std::vector<double> doubles;   // for kDouble
    uint64_t count() const { return type == kDouble ? doubles.size() : values.size(); }
};

// Types not named here count as 8 bytes, so a new Type of another size needs its own case.
size_t type_size(Type t) { return t == kAscii ? 1 : t == kShort ? 2 : t == kLong ? 4 : 8; }

class Bytes {
public:
    explicit Bytes(bool big) : big_(big) {}
    void put(uint64_t v, size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            // The value 0x0102 in two bytes shifts by 8 then 0 in big-endian order (01 02), and by
            // 0 then 8 in little-endian order (02 01).
            size_t shift = 8 * (big_ ? n - 1 - i : i);
            out_.push_back(static_cast<unsigned char>(v >> shift));
        }
    }
    void put_double(double d)
    {
        // Taking the bits as an integer sends doubles through the same byte ordering as integers.
        uint64_t u;
        std::memcpy(&u, &d, 8);
        put(u, 8);
    }
    void put_values(const Entry& e)
    {
        if (e.type == kDouble)
            for (double d : e.doubles) put_double(d);
        else
            for (uint64_t v : e.values) put(v, type_size(e.type));
    }
    size_t size() const { return out_.size(); }
    // The maximum keeps longer contents whole; this only ever adds zeros.
    void pad_to(size_t n) { out_.resize(std::max(n, out_.size()), 0); }
    std::vector<unsigned char>& data() { return out_; }

private:
    bool big_;
    std::vector<unsigned char> out_;
};

std::vector<Entry> directory_entries(const TiffLayout& l, uint32_t across, uint32_t down, int64_t tile_bytes,
                                     int64_t data, bool big)
{
    const uint64_t tiles = uint64_t{across} * down;
    std::vector<Entry> e;
    // TIFF wants the tags in ascending order, and encode_directory() writes them as they come, so
    // a new tag belongs at its numeric place.
    e.push_back({256, kLong, {l.width}, {}});
    e.push_back({257, kLong, {l.height}, {}});
    e.push_back({258, kShort, std::vector<uint64_t>(l.bands, l.bits), {}});
    e.push_back({259, kShort, {1}, {}});  // no compression
    // A palette of another size, or with more bands or other sample sizes, is left out and the
    // picture is written as grey or RGB.
    const bool palette = l.palette.size() == 768 && l.bands == 1 && l.bits == 8;
    e.push_back({262, kShort, {static_cast<uint64_t>(palette ? 3 : l.bands == 3 ? 2 : 1)}, {}});
    e.push_back({277, kShort, {l.bands}, {}});
    e.push_back({284, kShort, {1}, {}});  // pixel-interleaved
    if (palette) {
        Entry map{320, kShort, {}, {}};
        // Colour map entries have 16 bits: times 257, 0 stays 0 and 255 becomes 65535.
        for (unsigned char v : l.palette) map.values.push_back(uint64_t{v} * 257);
        e.push_back(map);
    }
    e.push_back({322, kLong, {l.tile}, {}});
    e.push_back({323, kLong, {l.tile}, {}});
    // These two arrays grow with the tile count and double in width for BigTIFF, so the
    // directory's size depends on big.
    Entry offsets{324, big ? kLong8 : kLong, {}, {}}, counts{325, big ? kLong8 : kLong, {}, {}};
    for (uint64_t k = 0; k < tiles; ++k) {
        // The same sum as tile_offset(); the two must agree, or readers look for tiles where none
        // were written.
        offsets.values.push_back(static_cast<uint64_t>(data + static_cast<int64_t>(k) * tile_bytes));
        counts.values.push_back(static_cast<uint64_t>(tile_bytes));
    }
    e.push_back(offsets);
    e.push_back(counts);
    e.push_back({339, kShort, std::vector<uint64_t>(l.bands, l.floating ? 3 : 1), {}});  // unsigned or IEEE
    if (l.georef.known) {
        e.push_back({33550, kDouble, {}, {l.georef.pixel_x, l.georef.pixel_y, 0.0}});
        // Ties raster point (0, 0) to the map origin, the outer corner of the first pixel.
        e.push_back({33922, kDouble, {}, {0.0, 0.0, 0.0, l.georef.origin_x, l.georef.origin_y, 0.0}});
        // Keys: version 1.1.0; the model type, pixels as areas, and the system by its code.
        std::vector<uint64_t> keys = {1, 1, 0, 0};
        // A key is four shorts: its id, 0 for a value held in the key itself, a count of 1 and the
        // value. keys[3] is the number of keys, and ids must be added in ascending order.
        auto key = [&keys](uint64_t id, uint64_t value) {
            keys.insert(keys.end(), {id, 0, 1, value});
            ++keys[3];
        };
        const bool geographic = l.epsg > 0 && epsg_is_geographic(l.epsg);
        if (l.epsg > 0) key(1024, geographic ? 2 : 1);
        key(1025, 1);
        if (l.epsg > 0) key(geographic ? 2048 : 3072, static_cast<uint64_t>(l.epsg));
        e.push_back({34735, kShort, keys, {}});
    }
    if (!l.nodata.empty()) {
        Entry text{42113, kAscii, {}, {}};
        for (unsigned char c : l.nodata) text.values.push_back(c);
        // The closing NUL belongs to an ASCII value and is counted in its length.
        text.values.push_back(0);
        e.push_back(text);
    }
    return e;
}

// The header and directory; values that do not fit an entry follow it.
std::vector<unsigned char> encode_directory(const std::vector<Entry>& entries, bool big_endian, bool big)
{
    Bytes b(big_endian);
    b.put(big_endian ? 0x4D4D : 0x4949, 2);
    // An entry is tag, type, count and value: 2 + 2 + 8 + 8 bytes in BigTIFF, 2 + 2 + 4 + 4
    // otherwise.
    const size_t word = big ? 8 : 4, entry = big ? 20 : 12;
    if (big) {
        b.put(43, 2);
        b.put(8, 2);
        b.put(0, 2);
        b.put(16, 8);
    } else {
        b.put(42, 2);
        b.put(8, 4);
    }
    const size_t directory = b.size();
    // Values that do not fit their entries follow the directory, each on a multiple of 8 bytes.
    const size_t after = (directory + (big ? 8 : 2) + entries.size() * entry + word + 7) / 8 * 8;
    // For 12 entries in a classic file, 8 + 2 + 144 + 4 is 158, so the first outlying value goes
    // to offset 160.
    size_t extra = after;
    b.put(entries.size(), big ? 8 : 2);
    for (const Entry& e : entries) {
        const size_t bytes = e.count() * type_size(e.type);
        b.put(e.tag, 2);
        b.put(e.type, 2);
        b.put(e.count(), word);
        if (bytes <= word) {
            Bytes inline_values(big_endian);
            inline_values.put_values(e);
            // Short values sit at the front of the field in either byte order: a big-endian SHORT
            // 1 becomes 00 01 00 00.
            inline_values.pad_to(word);
            b.data().insert(b.data().end(), inline_values.data().begin(), inline_values.data().end());
        } else {
            b.put(extra, word);
            extra += (bytes + 7) / 8 * 8;
        }
    }
    b.put(0, word);  // no further directory
    // This pass must skip the same entries and round the same way as the one above, since the
    // offsets are already written.
    for (const Entry& e : entries) {
        const size_t bytes = e.count() * type_size(e.type);
        if (bytes <= word) continue;
        b.pad_to((b.size() + 7) / 8 * 8);
        b.put_values(e);
    }
    return b.data();
}

std::string system_error() { return std::strerror(errno); }

}  // namespace

bool epsg_is_geographic(int epsg)
{
    // The EPSG registry numbers its geographic 2D systems from 4000 to 4999, with later additions
    // such as JGD2011 (6668) and GDA2020 (7844) outside that range.
    return (epsg >= 4000 && epsg < 5000) || epsg == 6668 || epsg == 7844;
}

std::string TiledTiffWriter::create(const std::string& path, const TiffLayout& l)
{
    if (l.width == 0 || l.height == 0 || l.tile == 0 || l.tile % 16 != 0) return "no pixels to write";
    target_ = path;
    // Rounded up, so a width of 700 with tiles of 320 takes 3 across; the edge tiles are stored
    // whole.
    across_ = (l.width + l.tile - 1) / l.tile;
    down_ = (l.height + l.tile - 1) / l.tile;
    tile_bytes_ = int64_t{l.tile} * l.tile * l.bands * (l.bits / 8);
    const int64_t pixels_bytes = static_cast<int64_t>(uint64_t{across_} * down_) * tile_bytes_;
    std::vector<unsigned char> head;
    // Classic TIFF is tried first. Offset 0 serves for the probe because the encoded size depends
    // on the types and counts of the values, not on what they are.
    for (bool big : {false, true}) {
        // The tiles start on a page of their own, after the directory.
        std::vector<Entry> probe = directory_entries(l, across_, down_, tile_bytes_, 0, big);
        const int64_t head_bytes = static_cast<int64_t>(encode_directory(probe, l.big_endian, big).size());
        data_ = (head_bytes + 4095) / 4096 * 4096;
        if (!big && data_ + pixels_bytes > int64_t{0xFFFFFFFF}) continue;
        big_ = big;
        head = encode_directory(directory_entries(l, across_, down_, tile_bytes_, data_, big), l.big_endian, big);
        break;
    }
    file_ = std::make_unique<zelsupport::ReplacingFile>(path.c_str());
    if (!file_->stream()) return "cannot create " + path + ": " + system_error();
    fd_ = fileno(file_->stream());
    // The truncation gives the file its final length at once, so tiles that are not written read
    // as zeros.
    if (::pwrite(fd_, head.data(), head.size(), 0) != static_cast<ssize_t>(head.size()) ||
        ::ftruncate(fd_, data_ + pixels_bytes) != 0)
        return "cannot write " + path + ": " + system_error();
    return "";
}

std::string TiledTiffWriter::write_tile(uint32_t row, uint32_t column, const unsigned char* bytes)
{
    // Tiles are numbered row by row, so column must stay below across_, or the tile lands in a
    // later row.
    int64_t at = tile_offset(uint64_t{row} * across_ + column);
    size_t done = 0, n = static_cast<size_t>(tile_bytes_);
    while (done < n) {
        ssize_t w = ::pwrite(fd_, bytes + done, n - done, at + static_cast<int64_t>(done));
        // An interrupted call is repeated, and a short write goes on from where it stopped.
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return "cannot write " + target_ + ": " + system_error();
        done += static_cast<size_t>(w);
    }
    return "";
}

std::string TiledTiffWriter::commit()
{
    // The descriptor belongs to the stream of file_, so it is forgotten here rather than closed.
    fd_ = -1;
    if (!file_ || !file_->commit()) return "cannot write " + target_ + ": " + system_error();
    return "";
}

}  // namespace zelgeo
