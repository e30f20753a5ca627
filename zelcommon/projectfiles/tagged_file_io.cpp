/*
 * Reads and writes the header, tags, counts, names and raw bytes of a tagged file over a stdio
 * stream. read_header takes the byte order from the file's marker, so it has to run before values
 * are decoded. After the header, reads go through read_exact and writes through write_bytes; the
 * first failure is kept in a status that turns later reads and writes into no-ops. Counts are
 * tested against the bytes left, for which the file's size is learnt once and remembered.
 */
#include "projectfiles/tagged_file_io.h"

#include <sys/types.h>

#include <cctype>
#include <cerrno>

namespace internal {

// A null stream is a failure from the start, so the later calls return before they would use it.
TaggedFile::TaggedFile(FILE* stream, ByteOrder order, Ownership ownership, OnFailure on_failure, int tag_bytes)
    : stream_(stream), order_(order), ownership_(ownership), on_failure_(on_failure), tag_bytes_(tag_bytes)
{
    if (!stream_) status_ = ZEL_READ_FAILED;
}

TaggedFile::~TaggedFile()
{
    if (stream_ && ownership_ == Ownership::owned) std::fclose(stream_);
}

bool TaggedFile::order_from_code(int code, ByteOrder* order)
{
    if (code == 16)
        *order = ByteOrder::little;
    else if (code == 17)
        *order = ByteOrder::big;
    else
        return false;
    return true;
}

// Keeps the first code: after a short read, a later ZEL_MALFORMED does not replace
// ZEL_READ_FAILED. With OnFailure::close even a borrowed stream is closed here, so its opener must
// not close it again.
bool TaggedFile::fail(int code)
{
    if (status_ == ZEL_OK) status_ = code;
    if (stream_ && on_failure_ == OnFailure::close) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    return false;
}

bool TaggedFile::read_exact(void* dst, size_t n)
{
    if (!ok()) return false;
    if (n == 0) return true;
    if (std::fread(dst, 1, n, stream_) != n) return fail(ZEL_READ_FAILED);
    return true;
}

int TaggedFile::read_header(int32_t expected_id, int32_t* id_read)
{
    if (!ok()) return status_;
    if (fseeko(stream_, 0, SEEK_SET) != 0) return fail(ZEL_READ_FAILED), status_;
    unsigned char head[5];
    if (std::fread(head, 1, sizeof head, stream_) != sizeof head) return fail(ZEL_READ_FAILED), status_;
    int marker = std::toupper(head[4]);
    if (marker == 'I')
        order_ = ByteOrder::little;
    else if (marker == 'M')
        order_ = ByteOrder::big;
    else
        return fail(ZEL_READ_FAILED), status_;  // an unknown order is never guessed
    // Decoded only now because the marker after the id gives its byte order: 2008 is D8 07 00 00
    // before an 'I' and 00 00 07 D8 before an 'M'. Another id is returned as ZEL_WRONG_FILE
    // without marking a failure, so the object stays usable.
    int32_t id = decode<int32_t>(head, order_);
    if (id_read) *id_read = id;
    if (id != expected_id) return ZEL_WRONG_FILE;
    return ZEL_OK;
}

int TaggedFile::write_header(int32_t id)
{
    if (!ok()) return status_;
    // A pipe cannot be positioned: it is written where it stands (a writer's new pipe, at its start).
    const bool pipe = ftello(stream_) < 0 && errno == ESPIPE;
    if (!pipe && fseeko(stream_, 0, SEEK_SET) != 0) return fail(ZEL_WRITE_FAILED), status_;
    unsigned char head[5];
    encode_little(id, head);
    head[4] = 'I';
    if (!write_bytes(head, sizeof head)) return status_;
    return ZEL_OK;
}

bool TaggedFile::read_tag(int32_t& tag)
{
    if (tag_bytes_ == 2) {
        int16_t t16;
        if (!read(t16)) return false;
        tag = t16;
        return true;
    }
    return read(tag);
}

bool TaggedFile::read_bytes(void* field, size_t n) { return read_exact(field, n); }

bool TaggedFile::read_name(char* field, size_t n)
{
    // A chunk at a time: job files hold millions of widened characters. Narrowing keeps the low
    // byte of (stored - offset), which depends on the stored low byte alone.
    constexpr size_t per_chunk = 1024;
    constexpr unsigned char offset_low = kNameOffset & 0xFF;
    // Where the low byte of a stored character lies: 'A' is 0x2041, stored as 41 20 00 00 in
    // little-endian order and as 00 00 20 41 in big-endian.
    const size_t low = order_ == ByteOrder::little ? 0 : 3;
    unsigned char bytes[per_chunk * 4];
    for (size_t done = 0; done < n;) {
        size_t k = std::min(n - done, per_chunk);
        if (!read_exact(bytes, k * 4)) return false;
        for (size_t i = 0; i < k; ++i)
            field[done + i] = static_cast<char>(static_cast<unsigned char>(bytes[4 * i + low] - offset_low));
        done += k;
    }
    return true;
}

bool TaggedFile::known_size()
{
    if (size_ == -1) {
        // Set before trying, so a stream that cannot tell its size is not asked again.
        size_ = -2;
        off_t here = ftello(stream_);
        if (here >= 0 && fseeko(stream_, 0, SEEK_END) == 0) {
            off_t end = ftello(stream_);
            if (fseeko(stream_, here, SEEK_SET) != 0) return fail(ZEL_READ_FAILED);
            if (end >= 0) size_ = end;
        }
    }
    return size_ >= 0;
}

int64_t TaggedFile::bytes_left()
{
    // known_size can itself fail when it cannot seek back, so ok() is asked again: 0 after a
    // failure, INT64_MAX when the size is merely unknown.
    if (!ok() || !known_size()) return ok() ? INT64_MAX : 0;
    off_t here = ftello(stream_);
    if (here < 0) return INT64_MAX;
    return here >= size_ ? 0 : size_ - here;
}

int64_t TaggedFile::position() const { return stream_ ? static_cast<int64_t>(ftello(stream_)) : -1; }

bool TaggedFile::skip(int64_t bytes)
{
    if (!ok()) return false;
    // Tested before seeking because a seek past the end of a file succeeds and the loss would show
    // only at a later read.
    if (bytes < 0 || bytes > bytes_left()) return fail(ZEL_READ_FAILED);
    const int64_t here = position();
    if (here < 0 || fseeko(stream_, static_cast<off_t>(here + bytes), SEEK_SET) != 0) return fail(ZEL_READ_FAILED);
    return true;
}

bool TaggedFile::check_count(int64_t count, size_t min_bytes_each, int64_t max)
{
    if (!ok()) return false;
    if (count < 0 || count > max) return fail(ZEL_MALFORMED);
    if (min_bytes_each > 0) {
        int64_t left = bytes_left();
        // Needed for a count of 0, which would pass the test below although bytes_left has just
        // failed.
        if (!ok()) return false;
        // Divides instead of multiplying, so a huge count cannot overflow: with 100 bytes left at
        // 28 each, 3 passes and 4 is malformed.
        if (count > left / static_cast<int64_t>(min_bytes_each)) return fail(ZEL_MALFORMED);
    }
    return true;
}

bool TaggedFile::read_count(int32_t& count, size_t min_bytes_each, int64_t max)
{
    int32_t n;
    if (!read(n)) return false;
    if (!check_count(n, min_bytes_each, max)) return false;
    // Assigned last, so a refused count leaves the caller's variable as it was.
    count = n;
    return true;
}

bool TaggedFile::write_tag(int32_t tag)
{
    // With 16-bit tags the value has to fit in an int16_t, the end tag included.
    if (tag_bytes_ == 2) return write(static_cast<int16_t>(tag));
    return write(tag);
}

bool TaggedFile::write_bytes(const void* field, size_t n)
{
    if (!ok()) return false;
    if (n == 0) return true;
    if (std::fwrite(field, 1, n, stream_) != n) return fail(ZEL_WRITE_FAILED);
    written_ += static_cast<int64_t>(n);
    return true;
}

bool TaggedFile::write_name(const char* field, size_t n)
{
    constexpr size_t per_chunk = 256;
    unsigned char bytes[per_chunk * 4];
    for (size_t done = 0; done < n;) {
        size_t k = std::min(n - done, per_chunk);
        widen_name(field + done, k, bytes);
        if (!write_bytes(bytes, k * 4)) return false;
        done += k;
    }
    return true;
}

}  // namespace internal
