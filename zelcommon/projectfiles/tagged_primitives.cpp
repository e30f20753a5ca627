// The exported primitives: each a single value through a TaggedFile over the caller's stream,
// which closes the stream on failure.
#include "projectfiles/tagged_file_io.h"
#include "zelcommon/tagged_file.h"

using internal::ByteOrder;
using internal::TaggedFile;

namespace {

// T decides how many bytes go out, and the order is always little-endian. On success the borrowed
// stream stays open for the next value; after a 0 the caller must neither use nor close it again.
template <typename T>
unsigned char write_one(const T& value, FILE* stream)
{
    TaggedFile f(stream, ByteOrder::little, TaggedFile::Ownership::borrowed, TaggedFile::OnFailure::close);
    return f.write(value) ? 1 : 0;
}

// Turns the caller's order code into a ByteOrder before touching the data. value is dereferenced,
// so it must not be null.
template <typename T>
unsigned char read_one(T* value, int order_code, FILE* stream)
{
    ByteOrder order;
    if (!TaggedFile::order_from_code(order_code, &order)) {
        // No defined order: decoding would be a guess.
        if (stream) std::fclose(stream);
        // No TaggedFile exists yet on this path, so the stream is closed by hand to keep the same
        // contract as a failed read.
        return 0;
    }
    TaggedFile f(stream, order, TaggedFile::Ownership::borrowed, TaggedFile::OnFailure::close);
    return f.read(*value) ? 1 : 0;
}

unsigned char write_raw(const void* bytes, int length, FILE* stream)
{
    TaggedFile f(stream, ByteOrder::little, TaggedFile::Ownership::borrowed, TaggedFile::OnFailure::close);
    // Must come before the cast, which would turn -1 into the largest size_t. Failing through f,
    // not with a bare return, lets its close-on-failure setting apply.
    if (length < 0) return f.fail(ZEL_WRITE_FAILED);
    return f.write_bytes(bytes, static_cast<size_t>(length)) ? 1 : 0;
}

// Bytes are taken as they are, so no order code is needed. buffer must have room for length bytes,
// and no terminator is added here.
unsigned char read_raw(void* buffer, int length, FILE* stream)
{
    TaggedFile f(stream, ByteOrder::little, TaggedFile::Ownership::borrowed, TaggedFile::OnFailure::close);
    if (length < 0) return f.fail(ZEL_READ_FAILED);
    return f.read_bytes(buffer, static_cast<size_t>(length)) ? 1 : 0;
}

}  // namespace

// The explicit int32_t fixes the tag at four bytes; sWriteShortTag_PC writes the two-byte form.
unsigned char pp_write_file_tag(FILE* stream, int tag) { return write_one<int32_t>(tag, stream); }
short sWriteShortTag_PC(FILE* stream, short tag) { return write_one<int16_t>(tag, stream); }
unsigned char pp_write_strs(const char* bytes, int length, FILE* stream) { return write_raw(bytes, length, stream); }
unsigned char pp_write_unsigned_strs(const unsigned char* bytes, int length, FILE* stream)
{
    return write_raw(bytes, length, stream);
}
unsigned char pp_write_single_short(const short* value, FILE* stream) { return write_one(*value, stream); }
unsigned char pp_write_single_int(const int* value, FILE* stream) { return write_one(*value, stream); }
unsigned char pp_write_single_long(const int32_t* value, FILE* stream) { return write_one(*value, stream); }
unsigned char pp_write_single_flt(const float* value, FILE* stream) { return write_one(*value, stream); }
unsigned char pp_write_single_dbl(const double* value, FILE* stream) { return write_one(*value, stream); }
unsigned char pp_write_single_int2(const Cp_int2* value, FILE* stream) { return write_one(*value, stream); }
unsigned char pp_write_single_pnt2(const Cp_dbl2* value, FILE* stream) { return write_one(*value, stream); }
unsigned char pp_write_single_pnt3(const Cp_dbl3* value, FILE* stream) { return write_one(*value, stream); }

unsigned char pp_read_strs(char* buffer, int length, FILE* stream) { return read_raw(buffer, length, stream); }
unsigned char pp_read_unsigned_strs(unsigned char* buffer, int length, FILE* stream)
{
    return read_raw(buffer, length, stream);
}
// order is a code such as the one pp_read_file_id stores; these readers do not find it out from
// the stream.
unsigned char pp_read_single_short(short* value, int order, FILE* stream) { return read_one(value, order, stream); }
unsigned char pp_read_single_int(int* value, int order, FILE* stream) { return read_one(value, order, stream); }
unsigned char pp_read_single_long(int32_t* value, int order, FILE* stream) { return read_one(value, order, stream); }
unsigned char pp_read_single_flt(float* value, int order, FILE* stream) { return read_one(value, order, stream); }
unsigned char pp_read_single_dbl(double* value, int order, FILE* stream) { return read_one(value, order, stream); }
unsigned char pp_read_single_int_pnt2(Cp_int2* value, int order, FILE* stream)
{
    return read_one(value, order, stream);
}
unsigned char pp_read_single_pnt2(Cp_dbl2* value, int order, FILE* stream) { return read_one(value, order, stream); }
unsigned char pp_read_single_pnt3(Cp_dbl3* value, int order, FILE* stream) { return read_one(value, order, stream); }

// Converts exactly n bytes without stopping at a NUL, so wide needs n elements. The cast keeps
// bytes above 0x7F positive: 0xE3 becomes 227 plus the offset, where a signed char would give -29
// plus the offset.
void char_to_int(const char* text, int32_t* wide, int n)
{
    for (int i = 0; i < n; ++i) wide[i] = static_cast<unsigned char>(text[i]) + internal::kNameOffset;
}

// Undoes char_to_int: 227 plus the offset comes back as 0xE3. Subtracting as unsigned keeps odd
// input from overflowing a signed int, and the mask keeps the low byte. No terminator is added.
void pp_int_buff_char(const int32_t* wide, char* text, int n)
{
    for (int i = 0; i < n; ++i)
        text[i] = static_cast<char>((static_cast<uint32_t>(wide[i]) - internal::kNameOffset) & 0xFF);
}

// Reduces every failure of write_header to the single code ZEL_WRITE_FAILED.
int pp_write_file_id(FILE* stream, int id)
{
    TaggedFile f(stream, ByteOrder::little, TaggedFile::Ownership::borrowed, TaggedFile::OnFailure::close);
    return f.write_header(id) == ZEL_OK ? ZEL_OK : ZEL_WRITE_FAILED;
}

int pp_read_file_id(FILE* stream, int expected_id, int* order)
{
    // Returns before the stream is touched, so nothing is consumed and *order is not set.
    if (expected_id == ZEL_FILEID_ANY) return 2;
    // Little-endian is only a starting value; f.order() is asked again after read_header has seen
    // the file's own marker.
    TaggedFile f(stream, ByteOrder::little);
    int rc = f.read_header(expected_id);
    // A wrong id still means the header was decoded, so the order is known then too. On other
    // results *order keeps its old value.
    if (rc == ZEL_OK || rc == ZEL_WRONG_FILE) *order = f.order() == ByteOrder::big ? ZEL_ORDER_BIG : ZEL_ORDER_LITTLE;
    return rc;
}

// Returns the id found in the file, -1 if it cannot be opened, or -2 if its header cannot be read.
// The owning TaggedFile closes the stream on each return after the open.
int pp_get_fileid(const char* path)
{
    FILE* stream = std::fopen(path, "rb");
    if (!stream) return -1;
    TaggedFile f(stream, ByteOrder::little, TaggedFile::Ownership::owned);
    int32_t id = 0;
    int rc = f.read_header(0, &id);
    // Only the id is wanted, so a mismatch with the expected 0 counts as success.
    if (rc != ZEL_OK && rc != ZEL_WRONG_FILE) return -2;
    return id;
}

// Loads length raw bytes from the start of the file, with no header check and no byte swapping.
int pp_load_plane_buffer(const char* path, int length, void* buffer)
{
    FILE* stream = std::fopen(path, "rb");
    if (!stream) return ZEL_CANNOT_OPEN;
    TaggedFile f(stream, ByteOrder::little, TaggedFile::Ownership::owned);
    // Tested after f has taken ownership, so the file is closed on this return as well.
    if (length < 0) return ZEL_READ_FAILED;
    return f.read_bytes(buffer, static_cast<size_t>(length)) ? ZEL_OK : ZEL_READ_FAILED;
}
