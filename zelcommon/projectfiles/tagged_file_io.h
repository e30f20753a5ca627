#pragma once
// Internal: the tagged binary file. One object owns (or borrows) a stream and its byte order,
// decodes every value from bytes, writes little-endian, and remembers its first failure, so that
// a file reader or writer is a list of records and checks its status once per record.
//
//   int ReadThing(const char* path, Thing* t) {
//       return internal::read_tagged_file(path, {kThingId}, [&](internal::TaggedFile& f, int32_t tag) {
//           switch (tag) {
//           case 5001: f.read(t->value); return true;
//           case 5002: f.read_name(t->name); return true;
//           case 5003: f.read_count(t->count, internal::wire_size<Cp_dbl3>, kMax); return true;
//           case 5004: f.read_array(t->points, t->count); return true;
//           default: return false;  // unknown tag: 47
//           }
//       });
//   }
//   int WriteThing(const char* path, const Thing* t) {
//       return internal::write_tagged_file(path, {kThingId}, [&](internal::TaggedFile& f) {
//           f.record(5001, t->value);
//           f.write_tag(5002); f.write_name(t->name);
//           ...
//       });
//   }
#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "projectfiles/byte_order.h"
#include "zelcommon/language.h"
#include "zelcommon/value_types.h"
#include "zelsupport/replacing_file.h"

namespace internal {

// The encoded form of each value kind: its size in the file and its field order.
template <typename T>
struct Wire;

template <typename T>
concept WireNumber =
    std::is_same_v<T, int16_t> || std::is_same_v<T, int32_t> || std::is_same_v<T, float> || std::is_same_v<T, double>;

// Numbers as whole words: a copy, and a byte swap where the file's order is not the host's (the
// byte loops of the support library's portable forms cost a third of a large file's time). get
// decides by the order of the file; get_as<Swap> is the same with the decision taken once for a
// whole array.
template <typename U>
inline U byte_swapped(U u)
{
    if constexpr (sizeof(U) == 2) return __builtin_bswap16(u);
    if constexpr (sizeof(U) == 4) return __builtin_bswap32(u);
    if constexpr (sizeof(U) == 8) return __builtin_bswap64(u);
}

inline constexpr bool kLittleHost = std::endian::native == std::endian::little;

inline bool swapped_order(ByteOrder o) { return (o == ByteOrder::little) != kLittleHost; }

template <typename T>
inline void put_number(T v, unsigned char* p)
{
    uint_of<T> u;
    std::memcpy(&u, &v, sizeof u);
    if constexpr (!kLittleHost) u = byte_swapped(u);
    std::memcpy(p, &u, sizeof u);
}

template <typename T, bool Swap>
inline T load_number(const unsigned char* p)
{
    uint_of<T> u;
    std::memcpy(&u, p, sizeof u);
    if constexpr (Swap) u = byte_swapped(u);
    T v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

template <typename T>
inline T get_number(const unsigned char* p, ByteOrder o)
{
    return swapped_order(o) ? load_number<T, true>(p) : load_number<T, false>(p);
}

// Each value kind's encoding: its size, put (little-endian), get_as<Swap>, and get by the order.
template <typename Self, typename T>
struct WireBase {
    static void get(T& v, const unsigned char* p, ByteOrder o)
    {
        if (swapped_order(o))
            Self::template get_as<true>(v, p);
        else
            Self::template get_as<false>(v, p);
    }
};

template <WireNumber T>
struct Wire<T> : WireBase<Wire<T>, T> {
    static constexpr size_t size = sizeof(T);
    static void put(const T& v, unsigned char* p) { put_number(v, p); }
    template <bool Swap>
    static void get_as(T& v, const unsigned char* p)
    {
        v = load_number<T, Swap>(p);
    }
};

template <>
struct Wire<Cp_int2> : WireBase<Wire<Cp_int2>, Cp_int2> {
    static constexpr size_t size = 12;
    static void put(const Cp_int2& v, unsigned char* p)
    {
        put_number(v.id, p);
        put_number(v.x, p + 4);
        put_number(v.y, p + 8);
    }
    template <bool Swap>
    static void get_as(Cp_int2& v, const unsigned char* p)
    {
        v.id = load_number<int32_t, Swap>(p);
        v.x = load_number<int32_t, Swap>(p + 4);
        v.y = load_number<int32_t, Swap>(p + 8);
    }
};

template <>
struct Wire<Cp_dbl2> : WireBase<Wire<Cp_dbl2>, Cp_dbl2> {
    static constexpr size_t size = 20;
    static void put(const Cp_dbl2& v, unsigned char* p)
    {
        put_number(v.id, p);
        put_number(v.x, p + 4);
        put_number(v.y, p + 12);
    }
    template <bool Swap>
    static void get_as(Cp_dbl2& v, const unsigned char* p)
    {
        v.id = load_number<int32_t, Swap>(p);
        v.x = load_number<double, Swap>(p + 4);
        v.y = load_number<double, Swap>(p + 12);
    }
};

template <>
struct Wire<Cp_dbl3> : WireBase<Wire<Cp_dbl3>, Cp_dbl3> {
    static constexpr size_t size = 28;
    static void put(const Cp_dbl3& v, unsigned char* p)
    {
        put_number(v.id, p);
        put_number(v.x, p + 4);
        put_number(v.y, p + 12);
        put_number(v.z, p + 20);
    }
    template <bool Swap>
    static void get_as(Cp_dbl3& v, const unsigned char* p)
    {
        v.id = load_number<int32_t, Swap>(p);
        v.x = load_number<double, Swap>(p + 4);
        v.y = load_number<double, Swap>(p + 12);
        v.z = load_number<double, Swap>(p + 20);
    }
};

template <>
struct Wire<Cp_dtri> : WireBase<Wire<Cp_dtri>, Cp_dtri> {
    static constexpr size_t size = 16;
    static void put(const Cp_dtri& v, unsigned char* p)
    {
        put_number(v.id, p);
        put_number(v.node1, p + 4);
        put_number(v.node2, p + 8);
        put_number(v.node3, p + 12);
    }
    template <bool Swap>
    static void get_as(Cp_dtri& v, const unsigned char* p)
    {
        v.id = load_number<int32_t, Swap>(p);
        v.node1 = load_number<int32_t, Swap>(p + 4);
        v.node2 = load_number<int32_t, Swap>(p + 8);
        v.node3 = load_number<int32_t, Swap>(p + 12);
    }
};

template <typename T>
concept WireValue = requires
{
    Wire<T>::size;
};

template <WireValue T>
inline constexpr size_t wire_size = Wire<T>::size;

// Values whose encoding, in the host's order, is their memory: numbers, and triangles (four 32-bit
// integers without padding). An array of them is read into place and its words swapped there when
// the file's order is the other.
template <typename T>
inline constexpr bool memory_image = WireNumber<T>;
template <>
inline constexpr bool memory_image<Cp_dtri> = sizeof(Cp_dtri) == 16 && offsetof(Cp_dtri, node1) == 4 &&
                                              offsetof(Cp_dtri, node2) == 8 && offsetof(Cp_dtri, node3) == 12;

template <typename T>
void swap_words(T* values, int64_t count)
{
    using Word = uint_of<std::conditional_t<WireNumber<T>, T, int32_t>>;
    constexpr size_t words = sizeof(T) / sizeof(Word);
    for (int64_t i = 0; i < count; ++i) {
        Word w[words];
        std::memcpy(w, &values[i], sizeof w);
        for (Word& x : w) x = byte_swapped(x);
        std::memcpy(&values[i], w, sizeof w);
    }
}

// Names are stored one 32-bit integer per character: the byte plus this offset.
inline constexpr int32_t kNameOffset = 0x2000;

// n characters of a field as stored: 4 * n bytes at out.
inline void widen_name(const char* field, size_t n, unsigned char* out)
{
    for (size_t i = 0; i < n; ++i)
        put_number(static_cast<int32_t>(static_cast<unsigned char>(field[i]) + kNameOffset), out + 4 * i);
}

inline constexpr int32_t kEndTag = 9999;
// The end tag of a file that has a tagged header but no records (the job file): none is written.
inline constexpr int32_t kNoEndTag = 0;

// The stdio buffer of the files the skeletons open.
inline constexpr size_t kStreamBuffer = 256 * 1024;

// A stdio buffer of a stream's own: glibc ignores setvbuf's size unless it is given the buffer, and
// a large file then goes through the disk in thousands of small writes. Declare it before the
// stream is opened, so that it outlives the stream's close.
class StreamBuffer {
public:
    explicit StreamBuffer(size_t size) : size_(size) {}
    void attach(FILE* stream)
    {
        if (!stream || size_ == 0) return;
        bytes_.reset(new (std::nothrow) char[size_]);
        if (bytes_) std::setvbuf(stream, bytes_.get(), _IOFBF, size_);
    }

private:
    size_t size_;
    std::unique_ptr<char[]> bytes_;
};

// What identifies a kind of tagged file.
struct TaggedFormat {
    int32_t file_id;
    int32_t end_tag = kEndTag;
    int tag_bytes = 4;  // the control-point map file has 16-bit tags
};

// A visitor that does nothing, for reads that only decode.
struct NoVisit {
    template <typename T>
    void operator()(const T&) const
    {
    }
};

class TaggedFile {
public:
    enum class Ownership { borrowed, owned };
    enum class OnFailure { keep_open, close };

    // A stream positioned by its opener. An owned stream is closed by the destructor; a borrowed one
    // only on the first failure when on_failure is close (the contract of the exported primitives).
    TaggedFile(FILE* stream, ByteOrder order, Ownership ownership = Ownership::borrowed,
               OnFailure on_failure = OnFailure::keep_open, int tag_bytes = 4);
    ~TaggedFile();
    TaggedFile(const TaggedFile&) = delete;
    TaggedFile& operator=(const TaggedFile&) = delete;

    // 16 little-endian, 17 big-endian; false for any other code.
    static bool order_from_code(int code, ByteOrder* order);

    int status() const { return status_; }  // 1, or the first failure: 40, 41, 48, 51
    bool ok() const { return status_ == ZEL_OK; }
    ByteOrder order() const { return order_; }
    FILE* stream() const { return stream_; }

    // Reads the five-byte header at offset 0 and takes the file's byte order; the stream then stands
    // at offset 5. 1; 40 when short, unseekable or the marker is not I, i, M or m; 44 for another id.
    int read_header(int32_t expected_id, int32_t* id_read = nullptr);
    // Writes the id and 'I' at offset 0: 1, or 41.
    int write_header(int32_t id);

    // ---- reading: every call after a failure does nothing and returns false ----
    template <WireValue T>
    bool read(T& value)
    {
        unsigned char bytes[Wire<T>::size];
        if (!read_exact(bytes, sizeof bytes)) return false;
        Wire<T>::get(value, bytes, order_);
        return true;
    }
    bool read_tag(int32_t& tag);
    // Exactly n raw bytes into a field of at least n bytes.
    bool read_bytes(void* field, size_t n);
    template <size_t N>
    bool read_text(char (&field)[N])
    {
        return read_bytes(field, N);
    }
    // n widened characters into a field of at least n bytes.
    bool read_name(char* field, size_t n);
    template <size_t N>
    bool read_name(char (&field)[N])
    {
        return read_name(field, N);
    }
    // A count of elements that follow in the file: 48 when negative, above max, or more than
    // the bytes left can hold at min_bytes_each. Check before allocating.
    bool read_count(int32_t& count, size_t min_bytes_each, int64_t max = INT32_MAX);
    bool check_count(int64_t count, size_t min_bytes_each, int64_t max = INT32_MAX);
    // count values into dst: a fixed array (a count above its size is 48) or a pointer to storage
    // that holds them. A negative count is 48.
    template <typename Dst>
    bool read_array(Dst&& dst, int64_t count)
    {
        using D = std::remove_reference_t<Dst>;
        if constexpr (std::is_array_v<D>) {
            if (!check_count(count, 0, static_cast<int64_t>(std::extent_v<D>))) return false;
            return read_values(&dst[0], count);
        } else {
            static_assert(std::is_pointer_v<D>, "read_array takes a fixed array or a pointer");
            if (!check_count(count, 0, INT64_MAX)) return false;
            return read_values(dst, count);
        }
    }
    // count values into storage that holds them, each also handed to visit(value) as it is
    // decoded (while it is in cache: a second pass over a large array costs as much).
    template <WireValue T, typename Visit>
    bool read_visiting(T* dst, int64_t count, Visit&& visit)
    {
        if (!check_count(count, 0, INT64_MAX)) return false;
        return swapped_order(order_) ? decode_chunks<T, true>(dst, count, visit)
                                     : decode_chunks<T, false>(dst, count, visit);
    }
    // Checks the count against the bytes left, then sizes the vector and reads into it.
    template <WireValue T>
    bool read_vector(std::vector<T>& dst, int64_t count)
    {
        dst.clear();
        if (!check_count(count, Wire<T>::size)) return false;
        try {
            dst.resize(static_cast<size_t>(count));
        } catch (const std::bad_alloc&) {
            return fail(ZEL_NO_MEMORY);
        }
        return read_values(dst.data(), count);
    }
    // Bytes from the present position to the end; INT64_MAX when the stream cannot tell.
    int64_t bytes_left();
    // The present offset (-1 when the stream cannot tell); passing over bytes without reading them
    // (40 when the stream cannot be positioned or the bytes are not there).
    int64_t position() const;
    bool skip(int64_t bytes);
    // Bytes written through this object (the header included): where the next byte goes in a file
    // written from its start, a pipe too.
    int64_t written() const { return written_; }

    // ---- writing: every call after a failure does nothing and returns false ----
    template <WireValue T>
    bool write(const T& value)
    {
        unsigned char bytes[Wire<T>::size];
        Wire<T>::put(value, bytes);
        return write_bytes(bytes, sizeof bytes);
    }
    bool write_tag(int32_t tag);
    bool write_bytes(const void* field, size_t n);
    template <size_t N>
    bool write_text(const char (&field)[N])
    {
        return write_bytes(field, N);
    }
    bool write_name(const char* field, size_t n);
    template <size_t N>
    bool write_name(const char (&field)[N])
    {
        return write_name(field, N);
    }
    // count values from a fixed array (a count above its size is refused, 41) or from a pointer.
    template <typename Src>
    bool write_array(Src&& src, int64_t count)
    {
        using S = std::remove_reference_t<Src>;
        if constexpr (std::is_array_v<S>) {
            if (count > static_cast<int64_t>(std::extent_v<S>)) return fail(ZEL_WRITE_FAILED);
            return write_values(&src[0], count);
        } else {
            static_assert(std::is_pointer_v<S>, "write_array takes a fixed array or a pointer");
            return write_values(src, count);
        }
    }
    // A tag and its values in one call.
    template <WireValue... V>
    bool record(int32_t tag, const V&... values)
    {
        return write_tag(tag) && (write(values) && ...);
    }

    // Marks a failure found by the caller (48 for an impossible value, 51 for memory).
    bool fail(int code);

private:
    // Large arrays go through a chunk of a megabyte, which stdio reads into and writes from
    // directly; arrays whose encoding is their memory go straight between the file and the array.
    static constexpr size_t kChunkBytes = size_t{1} << 20;
    unsigned char* chunk(size_t needed, size_t* bytes)
    {
        if (needed > sizeof small_chunk_ && !chunk_) chunk_.reset(new (std::nothrow) unsigned char[kChunkBytes]);
        *bytes = chunk_ ? kChunkBytes : sizeof small_chunk_;
        return chunk_ ? chunk_.get() : small_chunk_;
    }
    template <WireValue T>
    bool read_values(T* dst, int64_t count)
    {
        constexpr size_t each = Wire<T>::size;
        if constexpr (memory_image<T>) {
            if (!read_exact(dst, static_cast<size_t>(count) * each)) return false;
            if ((order_ == ByteOrder::little) != kLittleHost) swap_words(dst, count);
            return true;
        } else {
            return swapped_order(order_) ? decode_chunks<T, true>(dst, count) : decode_chunks<T, false>(dst, count);
        }
    }
    template <WireValue T, bool Swap, typename Visit = NoVisit>
    bool decode_chunks(T* dst, int64_t count, Visit&& visit = {})
    {
        constexpr size_t each = Wire<T>::size;
        size_t room;
        unsigned char* bytes = chunk(static_cast<size_t>(count) * each, &room);
        const int64_t per_chunk = static_cast<int64_t>(room / each);
        for (int64_t done = 0; done < count;) {
            size_t n = static_cast<size_t>(std::min<int64_t>(count - done, per_chunk));
            if (!read_exact(bytes, n * each)) return false;
            T* out = dst + done;
            // Decoded in place and visited there: a value decoded field by field into a temporary
            // and then copied whole stalls on every element (its stores cannot forward to one load).
            for (size_t i = 0; i < n; ++i) {
                Wire<T>::template get_as<Swap>(out[i], bytes + i * each);
                visit(static_cast<const T&>(out[i]));
            }
            done += static_cast<int64_t>(n);
        }
        return true;
    }

    template <WireValue T>
    bool write_values(const T* src, int64_t count)
    {
        if (count < 0) return fail(ZEL_WRITE_FAILED);
        constexpr size_t each = Wire<T>::size;
        if constexpr (memory_image<T> && kLittleHost) {
            return write_bytes(src, static_cast<size_t>(count) * each);
        } else {
            size_t room;
            unsigned char* bytes = chunk(static_cast<size_t>(count) * each, &room);
            const int64_t per_chunk = static_cast<int64_t>(room / each);
            for (int64_t done = 0; done < count;) {
                size_t n = static_cast<size_t>(std::min<int64_t>(count - done, per_chunk));
                for (size_t i = 0; i < n; ++i) Wire<T>::put(src[done + static_cast<int64_t>(i)], bytes + i * each);
                if (!write_bytes(bytes, n * each)) return false;
                done += static_cast<int64_t>(n);
            }
            return true;
        }
    }
    bool read_exact(void* dst, size_t n);
    bool known_size();

    FILE* stream_;
    ByteOrder order_;
    Ownership ownership_;
    OnFailure on_failure_;
    int tag_bytes_;
    int status_ = ZEL_OK;
    int64_t size_ = -1;  // -1 not learnt yet, -2 cannot be learnt
    int64_t written_ = 0;
    std::unique_ptr<unsigned char[]> chunk_;
    unsigned char small_chunk_[8192];
};

// The records of a file after its header, up to the end tag: 1; 40 when a tag cannot be read,
// 47 for a tag the handler does not know, or the handler's failure. The stream stays open.
template <typename Handler>
int read_records(TaggedFile& f, const TaggedFormat& format, Handler&& handler)
{
    for (;;) {
        int32_t tag;
        if (!f.read_tag(tag)) return f.status();
        if (tag == format.end_tag) return ZEL_OK;
        bool known = handler(f, tag);
        if (!f.ok()) return f.status();
        if (!known) return ZEL_UNKNOWN_TAG;
    }
}

// A whole file from a stream at any position: header, then records. The stream stays open.
template <typename Handler>
int read_tagged_stream(FILE* stream, const TaggedFormat& format, Handler&& handler)
{
    TaggedFile f(stream, ByteOrder::little, TaggedFile::Ownership::borrowed, TaggedFile::OnFailure::keep_open,
                 format.tag_bytes);
    int rc = f.read_header(format.file_id);
    if (rc != ZEL_OK) return rc;
    return read_records(f, format, handler);
}

// The stdio buffer of readers that seek to one entry and read a few bytes.
inline constexpr size_t kSmallBuffer = 0;  // the stream's own

// A file opened for reading, its header checked, handed to body(f) -> int: 42 when the file cannot
// be opened, the header's code, else the body's. The stream is closed before returning.
template <typename Body>
int with_tagged_file(const char* path, const TaggedFormat& format, size_t buffer, Body&& body)
{
    StreamBuffer own_buffer(buffer);
    FILE* stream = std::fopen(path, "rb");
    if (!stream) return ZEL_CANNOT_OPEN;
    own_buffer.attach(stream);
    int rc;
    {
        TaggedFile f(stream, ByteOrder::little, TaggedFile::Ownership::borrowed, TaggedFile::OnFailure::keep_open,
                     format.tag_bytes);
        rc = f.read_header(format.file_id);
        if (rc == ZEL_OK) rc = body(f);
    }
    std::fclose(stream);
    return rc;
}

// Reader skeleton: 42 when the file cannot be opened, else as read_tagged_stream.
template <typename Handler>
int read_tagged_file(const char* path, const TaggedFormat& format, Handler&& handler)
{
    return with_tagged_file(path, format, kStreamBuffer,
                            [&](TaggedFile& f) { return read_records(f, format, handler); });
}

// Writer skeleton: the body writes the records (it may return a code of its own to give up);
// the header and the end tag are written here. The file is written beside the target and renamed
// over it, so a failure leaves an existing file intact. 1; 43 cannot create; 41 write failed.
template <typename Body>
int write_tagged_file(const char* path, const TaggedFormat& format, Body&& body)
{
    zelsupport::ReplacingFile out(path);  // its stream has a buffer of a megabyte
    if (!out.stream()) return ZEL_CANNOT_CREATE;
    TaggedFile f(out.stream(), ByteOrder::little, TaggedFile::Ownership::borrowed, TaggedFile::OnFailure::keep_open,
                 format.tag_bytes);
    if (f.write_header(format.file_id) != ZEL_OK) return ZEL_WRITE_FAILED;
    if constexpr (std::is_void_v<decltype(body(f))>) {
        body(f);
    } else {
        int rc = body(f);
        if (rc != ZEL_OK) return rc;
    }
    if (format.end_tag != kNoEndTag) f.write_tag(format.end_tag);
    if (!f.ok()) return f.status();
    return out.commit() ? ZEL_OK : ZEL_WRITE_FAILED;
}

}  // namespace internal
