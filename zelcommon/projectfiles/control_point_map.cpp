// One point of the control-point map file: its records, one point from a stream, the n-th point,
// and its plane rectangular coordinates.
#include <cstring>

#include "projectfiles/control_point_map_records.h"

using internal::TaggedFile;

namespace {

// These numbers are stored in the file, so changing one makes existing files unreadable. kAttr1
// lies outside the run of the others but is the first record written.
enum Tag : int32_t {
    kAttr2 = 31001,
    kAttr3 = 31002,
    kAttr4 = 31003,
    kName = 31004,
    kLatDegrees = 31005,
    kLatMinutes = 31006,
    kLatSeconds = 31007,
    kLonDegrees = 31008,
    kLonMinutes = 31009,
    kLonSeconds = 31010,
    kHeight = 31011,
    kAttr1 = 31021,
};

// The stream of a caller's call: closed on a failure, as a failed primitive closes it.
TaggedFile caller_stream(FILE* stream, internal::ByteOrder order = internal::ByteOrder::little)
{
    return TaggedFile(stream, order, TaggedFile::Ownership::borrowed, TaggedFile::OnFailure::close, 2);
}

}  // namespace

namespace internal {

// The results of the single records are not looked at; the closing tag's result stands for the
// whole point, which relies on an earlier failure sticking in f.
bool write_map_point(TaggedFile& f, const CDT_MapKijunten& p)
{
    f.record(kAttr1, p.attr1);
    f.record(kAttr2, p.attr2);
    f.record(kAttr3, p.attr3);
    f.record(kAttr4, p.attr4);
    f.write_tag(kName) && f.write_text(p.name);
    f.record(kLatDegrees, p.latitude.degrees);
    f.record(kLatMinutes, p.latitude.minutes);
    f.record(kLatSeconds, p.latitude.seconds);
    f.record(kLonDegrees, p.longitude.degrees);
    f.record(kLonMinutes, p.longitude.minutes);
    f.record(kLonSeconds, p.longitude.seconds);
    f.record(kHeight, p.height);
    return f.write_tag(kEndTag);
}

// Takes the records in whatever order they come. A record that is absent leaves its field as it
// was, so callers clear the point first, and a repeated one overwrites the earlier value.
int read_map_point(TaggedFile& f, CDT_MapKijunten& p)
{
    for (;;) {
        int32_t tag;
        if (!f.read_tag(tag)) return f.status();
        switch (tag) {
            case kEndTag:
                return ZEL_OK;
            case kAttr1:
                f.read(p.attr1);
                break;
            case kAttr2:
                f.read(p.attr2);
                break;
            case kAttr3:
                f.read(p.attr3);
                break;
            case kAttr4:
                f.read(p.attr4);
                break;
            case kName:
                f.read_text(p.name);
                break;
            case kLatDegrees:
                f.read(p.latitude.degrees);
                break;
            case kLatMinutes:
                f.read(p.latitude.minutes);
                break;
            case kLatSeconds:
                f.read(p.latitude.seconds);
                break;
            case kLonDegrees:
                f.read(p.longitude.degrees);
                break;
            case kLonMinutes:
                f.read(p.longitude.minutes);
                break;
            case kLonSeconds:
                f.read(p.longitude.seconds);
                break;
            case kHeight:
                f.read(p.height);
                break;
            default:
                // A record is a tag and a value with no length, so an unknown one cannot be
                // skipped and reading has to stop.
                f.fail(ZEL_UNKNOWN_TAG);
                return ZEL_UNKNOWN_TAG;
        }
        if (!f.ok()) return f.status();
    }
}

// A point may lack records, so its size is not fixed and the points before it must be read
// through: position 2 reads three points and keeps the last.
int read_nth_map_point(TaggedFile& f, int position, CDT_MapKijunten* out)
{
    int32_t count = 0;
    int rc = read_map_head(f, &count);
    if (rc != ZEL_OK) return rc;
    // Not reported to f as a failure, so a stream set to close on failure stays open here.
    if (position < 0 || position >= count) return kPositionOutside;
    CDT_MapKijunten p;
    for (int i = 0; i <= position; ++i) {
        // Without this, a record missing from one point would show the value of the point before
        // it.
        p.Clear();
        rc = read_map_point(f, p);
        if (rc != ZEL_OK) return rc;
    }
    *out = p;
    return ZEL_OK;
}

int read_map_head(TaggedFile& f, int32_t* count)
{
    int rc = f.read_header(kMapFile.file_id);
    // Passing the code to fail applies the stream's failure policy as well, which closes a
    // caller's stream.
    if (rc != ZEL_OK) return f.fail(rc), rc;
    int32_t tag;
    if (!f.read_tag(tag)) return f.status();
    if (tag != kMapCount) return f.fail(ZEL_MALFORMED), ZEL_MALFORMED;
    int32_t n;
    // The count is held against the bytes left at 2 bytes a point, so a damaged count such as
    // 2000000000 in a short file is refused before anyone allocates for it.
    if (!f.read_count(n, kSmallestMapPoint)) return f.status();
    *count = n;
    return ZEL_OK;
}

}  // namespace internal

CDT_MapKijunten::CDT_MapKijunten() { Clear(); }

CDT_MapKijunten::~CDT_MapKijunten() = default;

// These are the values a point keeps for records its file does not contain. The unset height makes
// the height statistics pass over it.
void CDT_MapKijunten::Clear()
{
    attr1 = 1;
    attr2 = 2;
    attr3 = 10;
    attr4 = 3;
    std::memset(name, 0, sizeof name);
    latitude.set(0, 0, 0.0);
    longitude.set(0, 0, 0.0);
    height = ZEL_UNSET;
}

short CDT_MapKijunten::sWrite(FILE* stream) const
{
    TaggedFile f = caller_stream(stream);
    return internal::write_map_point(f, *this) ? 1 : ZEL_WRITE_FAILED;
}

// Reads the point at the present position, yet needs the header at the start of the file for the
// byte order. The position is noted first and restored afterwards, so points can be read one after
// another. Records that are absent keep this object's present values.
int CDT_MapKijunten::sRead(FILE* stream)
{
    TaggedFile f = caller_stream(stream);
    const int64_t here = f.position();
    int rc = f.read_header(internal::kMapFile.file_id);
    if (rc != ZEL_OK) return f.fail(rc), rc;
    // The header takes 5 bytes, so no point can start before position 5.
    if (here < 5 || fseeko(stream, here, SEEK_SET) != 0) return f.fail(ZEL_READ_FAILED), ZEL_READ_FAILED;
    return internal::read_map_point(f, *this);  // in the order the header gave
}

short CDT_MapKijunten::sReadNthPoint(FILE* stream, int position)
{
    TaggedFile f = caller_stream(stream);
    return internal::read_nth_map_point(f, position, this) == ZEL_OK ? 1 : 0;
}

short CDT_MapKijunten::sReadNthPoint(const char* path, int position)
{
    FILE* stream = std::fopen(path, "rb");
    if (!stream) return 0;
    int rc;
    {
        // With a borrowed stream that stays open on failure, the fclose below is the only close.
        // The inner block ends f before it.
        TaggedFile f(stream, internal::ByteOrder::little, TaggedFile::Ownership::borrowed,
                     TaggedFile::OnFailure::keep_open, 2);
        rc = internal::read_nth_map_point(f, position, this);
    }
    std::fclose(stream);
    return rc == ZEL_OK ? 1 : 0;
}

short CDT_MapKijunten::sToSokuryo(int zone, Cp_dbl2* out) const
{
    double x = 0, y = 0;
    // The conversion takes pointers to values it may change, and this method is const, so it gets
    // copies.
    Cp_dms lat = latitude, lon = longitude;
    if (pp_xy_dmsbl_convert(&x, &y, &lat, &lon, zone, 2) != 1) return 0;
    // The conversion gives northing in x and easting in y; the result has easting first. If it
    // fails, out is left alone.
    out->x = y;
    out->y = x;
    return 1;
}
