/*
 * Gives two independent views of one TIFF stream: a libtiff handle fed through callbacks over a
 * caller's FILE, and the first directory's entries read by hand. TiffOverStream checks the first
 * byte, measures the stream, registers the extra tags and then opens libtiff on its own Handle,
 * whose position the read and seek callbacks keep in step with the stream. TiffRawDirectory seeks
 * absolutely before each read, so it relies on no earlier position but does move the one it finds.
 * Closing the stream is left to the caller, who must keep it open while either view reads from it.
 */
#include "mapfiles/tiff_stream.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdarg>
#include <cstring>
#include <mutex>

#include "zelcommon/language.h"

namespace internal {

namespace {

// libtiff may allocate this much at once for one buffer; a file that asks for more is refused.
constexpr tmsize_t kMaxSingleAllocation = tmsize_t{1} << 30;

using Handle = TiffOverStream::Handle;

tmsize_t read_proc(thandle_t h, void* buffer, tmsize_t n)
{
    auto* s = static_cast<Handle*>(h);
    if (n <= 0) return 0;
    size_t got = std::fread(buffer, 1, static_cast<size_t>(n), s->stream);
    // The mark is shown in upper case, twice, whatever the file holds in bytes 0 and 1.
    auto* bytes = static_cast<unsigned char*>(buffer);
    // Touches only the part of this read that overlaps bytes 0 and 1: a read of 4 bytes at
    // position 1 changes bytes[0] alone, and one at position 2 or later changes nothing.
    for (int64_t k = s->position; k < 2 && k < s->position + static_cast<int64_t>(got); ++k)
        bytes[k - s->position] = s->mark;
    s->position += static_cast<int64_t>(got);
    return static_cast<tmsize_t>(got);
}

tmsize_t write_proc(thandle_t, void*, tmsize_t) { return 0; }

toff_t seek_proc(thandle_t h, toff_t offset, int whence)
{
    auto* s = static_cast<Handle*>(h);
    // toff_t is unsigned, so a backward step arrives as a huge number; going through int64_t makes
    // it negative again for SEEK_CUR and SEEK_END.
    if (fseeko(s->stream, static_cast<off_t>(static_cast<int64_t>(offset)), whence) != 0)
        return static_cast<toff_t>(-1);
    off_t at = ftello(s->stream);
    if (at < 0) return static_cast<toff_t>(-1);
    // Set only after both calls succeed, because read_proc relies on it to tell whether a read
    // covers the mark bytes.
    s->position = at;
    return static_cast<toff_t>(at);
}

int close_proc(thandle_t) { return 0; }  // the stream is the caller's

toff_t size_proc(thandle_t h)
{
    int64_t size = stream_size(static_cast<Handle*>(h)->stream);
    // toff_t has no negative values, so a size that cannot be told is reported as 0.
    return size < 0 ? 0 : static_cast<toff_t>(size);
}

// A regular file is mapped for reading, as libtiff's own opening does: the codecs then read their
// data in place. Streams without a file (in memory) are read through their calls.
int map_proc(thandle_t h, void** base, toff_t* size)
{
    const int fd = fileno(static_cast<Handle*>(h)->stream);
    struct stat st;
    // Returning 0 is not an error: libtiff then goes through read_proc and seek_proc. An empty
    // file is turned away here because mmap refuses a length of 0.
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return 0;
    void* p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) return 0;
    *base = p;
    *size = static_cast<toff_t>(st.st_size);
    return 1;
}

void unmap_proc(thandle_t, void* base, toff_t size) { munmap(base, static_cast<size_t>(size)); }

int report(TIFF*, void*, const char* module, const char* format, va_list args)
{
    if (ppt_debug_mode()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        DbgPrintf("CDT_TifHead", module ? module : "libtiff", "%s\n", text);
    }
    return 1;  // handled: libtiff prints nothing itself
}

TIFFExtendProc g_parent_extender = nullptr;

void extend_with_geotiff(TIFF* tif)
{
    // A count of -1 means variable length. Where the last number is 1, TIFFGetField hands out a
    // count before the values; the ASCII tags have 0 there and give just the string, so changing
    // it changes the arguments callers must pass.
    static const TIFFFieldInfo fields[] = {
        {33550, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("ModelPixelScaleTag")},
        {33922, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("ModelTiepointTag")},
        {34264, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("ModelTransformationTag")},
        {34735, -1, -1, TIFF_SHORT, FIELD_CUSTOM, 1, 1, const_cast<char*>("GeoKeyDirectoryTag")},
        {34736, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("GeoDoubleParamsTag")},
        {34737, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("GeoASCIIParamsTag")},
        {42112, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("GDALMetadata")},
        {42113, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("GDALNoData")},
    };
    TIFFMergeFieldInfo(tif, fields, sizeof fields / sizeof fields[0]);
    // Chained so that tags registered by an earlier extender are still added.
    if (g_parent_extender) g_parent_extender(tif);
}

}  // namespace

void register_geotiff_tags()
{
    static std::once_flag once;
    // Must run once only: a second TIFFSetTagExtender would hand back extend_with_geotiff as its
    // own parent, and the extender would then call itself without end.
    std::call_once(once, [] { g_parent_extender = TIFFSetTagExtender(extend_with_geotiff); });
}

int64_t stream_size(FILE* stream)
{
    struct stat st;
    // A regular file is measured without moving the stream. Otherwise, also when there is no
    // descriptor, the size is found by seeking to the end and back.
    if (fstat(fileno(stream), &st) == 0 && S_ISREG(st.st_mode)) return st.st_size;
    off_t here = ftello(stream);
    if (here < 0 || fseeko(stream, 0, SEEK_END) != 0) return -1;
    off_t end = ftello(stream);
    fseeko(stream, here, SEEK_SET);
    return end;
}

TiffOverStream::TiffOverStream(FILE* stream)
{
    unsigned char head[2];
    // Each early return from here on leaves status_ at its initial 40, except the one for a wrong
    // first byte.
    if (!stream || fseeko(stream, 0, SEEK_SET) != 0 || std::fread(head, 1, 2, stream) != 2) return;
    first_byte_ = static_cast<char>(head[0]);
    int mark = std::toupper(head[0]);
    if (mark != 'I' && mark != 'M') {
        status_ = 0;
        return;
    }
    size_ = stream_size(stream);
    // libtiff reads the header from where the stream stands.
    if (fseeko(stream, 0, SEEK_SET) != 0) return;
    // libtiff is given the address of this member, so the object must stay where it is while tiff_
    // is open. Position 0 matches the seek just made.
    handle_ = {stream, 0, static_cast<unsigned char>(mark)};
    register_geotiff_tags();
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options, report, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, report, nullptr);
    // "O": the strip and tile arrays are read when they are asked for, not all at opening; "c": a
    // large single strip stays one strip (libtiff would report it cut into many).
    tiff_ = TIFFClientOpenExt("stream", "rOc", &handle_, read_proc, write_proc, seek_proc, close_proc, size_proc,
                              map_proc, unmap_proc, options);
    TIFFOpenOptionsFree(options);
    if (tiff_) status_ = 1;
}

TiffOverStream::~TiffOverStream()
{
    if (tiff_) TIFFClose(tiff_);
}

// ---- the raw directory ----

bool TiffRawDirectory::read_at(FILE* stream, uint64_t position, void* buffer, size_t n) const
{
    // off_t is signed, so a larger BigTIFF offset would turn negative in the cast below.
    if (position > static_cast<uint64_t>(INT64_MAX)) return false;
    if (fseeko(stream, static_cast<off_t>(position), SEEK_SET) != 0) return false;
    return std::fread(buffer, 1, n, stream) == n;
}

// Every version other than 43 is parsed with the classic layout, and version is kept for the
// caller to judge. Members may be partly filled when 40 is returned, so use them only after a 1.
int TiffRawDirectory::read(FILE* stream)
{
    unsigned char head[16];
    if (!read_at(stream, 0, head, 8)) return 40;
    order = std::toupper(head[0]) == 'M' ? zelsupport::ByteOrder::big : zelsupport::ByteOrder::little;
    version = zelsupport::decode<uint16_t>(head + 2, order);
    bigtiff = version == 43;
    if (bigtiff) {
        if (!read_at(stream, 0, head, 16)) return 40;
        offset = zelsupport::decode<uint64_t>(head + 8, order);
    } else {
        offset = zelsupport::decode<uint32_t>(head + 4, order);
    }
    const size_t count_bytes = bigtiff ? 8 : 2, entry_bytes = bigtiff ? 20 : 12;
    unsigned char count[8];
    if (!read_at(stream, offset, count, count_bytes)) return 40;
    entry_count = bigtiff ? zelsupport::decode<uint64_t>(count, order) : zelsupport::decode<uint16_t>(count, order);
    // The entries must be in the file before anything is allocated for them.
    int64_t size = stream_size(stream);
    // Dividing the size avoids overflow in entry_count * entry_bytes: a 1000-byte classic file can
    // hold at most 83 entries of 12 bytes.
    if (size < 0 || entry_count > static_cast<uint64_t>(size) / entry_bytes) return 40;
    std::vector<unsigned char> bytes(entry_count * entry_bytes);
    if (!bytes.empty() && !read_at(stream, offset + count_bytes, bytes.data(), bytes.size())) return 40;
    entries.resize(entry_count);
    for (uint64_t i = 0; i < entry_count; ++i) {
        const unsigned char* e = bytes.data() + i * entry_bytes;
        TiffRawEntry& r = entries[i];
        r.tag = zelsupport::decode<uint16_t>(e, order);
        r.type = zelsupport::decode<uint16_t>(e + 2, order);
        r.count = bigtiff ? zelsupport::decode<uint64_t>(e + 4, order) : zelsupport::decode<uint32_t>(e + 4, order);
        // Kept in the file's byte order, since how to decode the field depends on the entry's type
        // and count.
        std::memcpy(r.field, e + (bigtiff ? 12 : 8), bigtiff ? 8 : 4);
    }
    return 1;
}

const TiffRawEntry* TiffRawDirectory::find(uint16_t tag) const
{
    // With duplicate tags the first in file order wins; the entries need not be sorted.
    for (const TiffRawEntry& e : entries)
        if (e.tag == tag) return &e;
    return nullptr;
}

bool TiffRawDirectory::rational(FILE* stream, uint16_t tag, double* value) const
{
    const TiffRawEntry* e = find(tag);
    if (!e || (e->type != TIFF_RATIONAL && e->type != TIFF_SRATIONAL) || e->count < 1) return false;
    unsigned char words[8];
    if (bigtiff) {
        std::memcpy(words, e->field, 8);  // eight bytes fit the value field
    } else {
        // A rational takes eight bytes and the classic field has four, so the field holds the
        // position of the two words.
        uint64_t at = zelsupport::decode<uint32_t>(e->field, order);
        if (!read_at(stream, at, words, 8)) return false;
    }
    uint32_t n = zelsupport::decode<uint32_t>(words, order), d = zelsupport::decode<uint32_t>(words + 4, order);
    if (d == 0) {
        *value = 0.0;
    } else if (e->type == TIFF_SRATIONAL) {
        *value = static_cast<double>(static_cast<int32_t>(n)) / static_cast<double>(static_cast<int32_t>(d));
    } else {
        *value = static_cast<double>(n) / static_cast<double>(d);
    }
    return true;
}

}  // namespace internal
