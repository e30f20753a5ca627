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
#include <climits>
#include <cstdint>
#include <cstdio>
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

template <WireNumber T>
struct Wire<T> {
    static constexpr size_t size = sizeof(T);
    static void put(const T& v, unsigned char* p) { encode_little(v, p); }
    static void get(T& v, const unsigned char* p, ByteOrder o) { v = decode<T>(p, o); }
};

template <>
struct Wire<Cp_int2> {
    static constexpr size_t size = 12;
    static void put(const Cp_int2& v, unsigned char* p)
    {
        encode_little(v.id, p);
        encode_little(v.x, p + 4);
        encode_little(v.y, p + 8);
    }
    static void get(Cp_int2& v, const unsigned char* p, ByteOrder o)
    {
        v.id = decode<int32_t>(p, o);
        v.x = decode<int32_t>(p + 4, o);
        v.y = decode<int32_t>(p + 8, o);
    }
};

template <>
struct Wire<Cp_dbl2> {
    static constexpr size_t size = 20;
    static void put(const Cp_dbl2& v, unsigned char* p)
    {
        encode_little(v.id, p);
        encode_little(v.x, p + 4);
        encode_little(v.y, p + 12);
    }
    static void get(Cp_dbl2& v, const unsigned char* p, ByteOrder o)
    {
        v.id = decode<int32_t>(p, o);
        v.x = decode<double>(p + 4, o);
        v.y = decode<double>(p + 12, o);
    }
};

template <>
struct Wire<Cp_dbl3> {
    static constexpr size_t size = 28;
    static void put(const Cp_dbl3& v, unsigned char* p)
    {
        encode_little(v.id, p);
        encode_little(v.x, p + 4);
        encode_little(v.y, p + 12);
        encode_little(v.z, p + 20);
    }
    static void get(Cp_dbl3& v, const unsigned char* p, ByteOrder o)
    {
        v.id = decode<int32_t>(p, o);
        v.x = decode<double>(p + 4, o);
        v.y = decode<double>(p + 12, o);
        v.z = decode<double>(p + 20, o);
    }
};

template <typename T>
concept WireValue = requires
{
    Wire<T>::size;
};

template <WireValue T>
inline constexpr size_t wire_size = Wire<T>::size;

// Names are stored one 32-bit integer per character: the byte plus this offset.
inline constexpr int32_t kNameOffset = 0x2000;

inline constexpr int32_t kEndTag = 9999;
// The end tag of a file that has a tagged header but no records (the job file): none is written.
inline constexpr int32_t kNoEndTag = 0;

// The stdio buffer of the files the skeletons open.
inline constexpr size_t kStreamBuffer = 256 * 1024;

// What identifies a kind of tagged file.
struct TaggedFormat {
    int32_t file_id;
    int32_t end_tag = kEndTag;
    int tag_bytes = 4;  // the control-point map file has 16-bit tags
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
    template <WireValue T>
    bool read_values(T* dst, int64_t count)
    {
        constexpr size_t per_chunk = 512;
        unsigned char bytes[per_chunk * Wire<T>::size];
        for (int64_t done = 0; done < count;) {
            size_t n = static_cast<size_t>(std::min<int64_t>(count - done, per_chunk));
            if (!read_exact(bytes, n * Wire<T>::size)) return false;
            for (size_t i = 0; i < n; ++i)
                Wire<T>::get(dst[done + static_cast<int64_t>(i)], bytes + i * Wire<T>::size, order_);
            done += static_cast<int64_t>(n);
        }
        return true;
    }
    template <WireValue T>
    bool write_values(const T* src, int64_t count)
    {
        if (count < 0) return fail(ZEL_WRITE_FAILED);
        constexpr size_t per_chunk = 512;
        unsigned char bytes[per_chunk * Wire<T>::size];
        for (int64_t done = 0; done < count;) {
            size_t n = static_cast<size_t>(std::min<int64_t>(count - done, per_chunk));
            for (size_t i = 0; i < n; ++i) Wire<T>::put(src[done + static_cast<int64_t>(i)], bytes + i * Wire<T>::size);
            if (!write_bytes(bytes, n * Wire<T>::size)) return false;
            done += static_cast<int64_t>(n);
        }
        return true;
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

// Reader skeleton: 42 when the file cannot be opened, else as read_tagged_stream.
template <typename Handler>
int read_tagged_file(const char* path, const TaggedFormat& format, Handler&& handler)
{
    FILE* stream = std::fopen(path, "rb");
    if (!stream) return ZEL_CANNOT_OPEN;
    std::setvbuf(stream, nullptr, _IOFBF, kStreamBuffer);
    int rc = read_tagged_stream(stream, format, handler);
    std::fclose(stream);
    return rc;
}

// Writer skeleton: the body writes the records (it may return a code of its own to give up);
// the header and the end tag are written here. The file is written beside the target and renamed
// over it, so a failure leaves an existing file intact. 1; 43 cannot create; 41 write failed.
template <typename Body>
int write_tagged_file(const char* path, const TaggedFormat& format, Body&& body)
{
    zelsupport::ReplacingFile out(path);
    if (!out.stream()) return ZEL_CANNOT_CREATE;
    std::setvbuf(out.stream(), nullptr, _IOFBF, kStreamBuffer);  // fewer, larger writes for large files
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
