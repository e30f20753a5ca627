// The whole control-point map file: its head, every point or those in a window, and the heights.
#include <algorithm>
#include <new>

#include "projectfiles/control_point_map_records.h"

using internal::TaggedFile;

namespace {

// Reads the head and every point; keep(point) decides which stay. 1, or the failure.
template <typename Keep>
int read_points(TaggedFile& f, CDT_MapSetKijunten* set, Keep keep)
{
    // The set receives its points only at the very end, so any failure below leaves it empty.
    set->Release();
    int32_t n;
    int rc = internal::read_map_head(f, &n);
    if (rc != ZEL_OK) return rc;
    // Sized for every point of the file, as how many a window keeps is known only after reading
    // them. A count of 0 allocates nothing.
    CDT_MapKijunten* points = n > 0 ? new (std::nothrow) CDT_MapKijunten[static_cast<size_t>(n)] : nullptr;
    if (n > 0 && !points) return f.fail(ZEL_NO_MEMORY), ZEL_NO_MEMORY;
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        // A new point each time, so absent records have their defaults and not the values of the
        // previous point.
        CDT_MapKijunten p;
        rc = internal::read_map_point(f, p);
        if (rc != ZEL_OK) {
            delete[] points;
            return rc;
        }
        // Points that stay move up without gaps: if the first and third pass, the third goes to
        // index 1.
        if (keep(p)) points[kept++] = p;
    }
    int32_t end;
    if (!f.read_tag(end)) {
        delete[] points;
        return f.status();
    }
    // After the announced number of points only the closing tag may follow; anything else means
    // the count and the contents disagree.
    if (end != internal::kEndTag) {
        delete[] points;
        return f.fail(ZEL_UNKNOWN_TAG), ZEL_UNKNOWN_TAG;
    }
    // From here the set owns the array and frees it in Release.
    set->points = points;
    set->count = kept;
    return ZEL_OK;
}

// A failure closes the caller's stream, so after a failed call the caller must not close it again.
TaggedFile caller_stream(FILE* stream)
{
    return TaggedFile(stream, internal::ByteOrder::little, TaggedFile::Ownership::borrowed,
                      TaggedFile::OnFailure::close, 2);
}

template <typename Keep>
short read_path(const char* path, CDT_MapSetKijunten* set, Keep keep)
{
    // Declared before the stream is opened and destroyed after fclose, so it outlasts the stream
    // it is attached to.
    internal::StreamBuffer buffer(internal::kStreamBuffer);
    FILE* stream = std::fopen(path, "rb");
    if (!stream) return 0;
    buffer.attach(stream);
    int rc;
    {
        // The stream stays open on failure because the fclose below runs in either case; closing
        // it in both places would be an error.
        TaggedFile f(stream, internal::ByteOrder::little, TaggedFile::Ownership::borrowed,
                     TaggedFile::OnFailure::keep_open, 2);
        rc = read_points(f, set, keep);
    }
    std::fclose(stream);
    return rc == ZEL_OK ? 1 : 0;
}

// Latitude and longitude in degrees within the bounds, inclusive.
struct Window {
    // All in decimal degrees, so 139 degrees 50 minutes is about 139.833. A lower bound above its
    // upper one keeps no point.
    double lat_lower, lat_upper, lon_lower, lon_upper;
    bool operator()(const CDT_MapKijunten& p) const
    {
        const double lat = p.latitude.to_degree(), lon = p.longitude.to_degree();
        return lat >= lat_lower && lat <= lat_upper && lon >= lon_lower && lon <= lon_upper;
    }
};

// The arguments come with longitude and the upper bound first, the members with latitude and the
// lower bound first. All have the same type, so the compiler would not notice a swap.
Window window(Cp_dms lon_upper, Cp_dms lon_lower, Cp_dms lat_upper, Cp_dms lat_lower)
{
    return {lat_lower.to_degree(), lat_upper.to_degree(), lon_lower.to_degree(), lon_upper.to_degree()};
}

bool every(const CDT_MapKijunten&) { return true; }

}  // namespace

CDT_MapSetKijunten::CDT_MapSetKijunten() : count(0), points(nullptr) {}

// The members must be set before the assignment, which begins by releasing what they hold.
CDT_MapSetKijunten::CDT_MapSetKijunten(const CDT_MapSetKijunten& other) : count(0), points(nullptr) { *this = other; }

CDT_MapSetKijunten& CDT_MapSetKijunten::operator=(const CDT_MapSetKijunten& other)
{
    // Without this test Release would free the very points that are about to be copied.
    if (this == &other) return *this;
    CDT_MapKijunten* copy =
        other.count > 0 ? new (std::nothrow) CDT_MapKijunten[static_cast<size_t>(other.count)] : nullptr;
    Release();
    // An empty source also ends here, with the old points already released.
    if (!copy) return *this;  // no memory: an empty list
    std::copy(other.points, other.points + other.count, copy);
    points = copy;
    count = other.count;
    return *this;
}

CDT_MapSetKijunten::~CDT_MapSetKijunten() { Release(); }

void CDT_MapSetKijunten::Release()
{
    delete[] points;
    points = nullptr;
    count = 0;
}

short CDT_MapSetKijunten::sWrite(const char* path) const
{
    // Refused before the file is opened, so an existing file keeps its contents.
    if (count < 0 || (count > 0 && !points)) return ZEL_MALFORMED;
    return static_cast<short>(internal::write_tagged_file(path, internal::kMapFile, [&](TaggedFile& f) {
        f.record(internal::kMapCount, count);
        for (int32_t i = 0; i < count && f.ok(); ++i) internal::write_map_point(f, points[i]);
    }));
}

// Writes the header and the count but no points. The caller then writes exactly count points and a
// closing tag, which read_points expects after the last one.
short CDT_MapSetKijunten::sWriteHead(FILE* stream) const
{
    TaggedFile f = caller_stream(stream);
    return f.write_header(internal::kMapFile.file_id) == ZEL_OK && f.record(internal::kMapCount, count)
               ? 1
               : ZEL_WRITE_FAILED;
}

// Leaves the stream at the first point, from where CDT_MapKijunten::sRead can take the points in
// turn. On failure count keeps its value.
short CDT_MapSetKijunten::sReadHead(FILE* stream)
{
    TaggedFile f = caller_stream(stream);
    int32_t n;
    if (internal::read_map_head(f, &n) != ZEL_OK) return 0;
    count = n;
    return 1;
}

short CDT_MapSetKijunten::sAllocRead(FILE* stream)
{
    TaggedFile f = caller_stream(stream);
    return read_points(f, this, every) == ZEL_OK ? 1 : 0;
}

short CDT_MapSetKijunten::sAllocRead(const char* path) { return read_path(path, this, every); }

short CDT_MapSetKijunten::sAllocRangeRead(FILE* stream, Cp_dms lon_upper, Cp_dms lon_lower, Cp_dms lat_upper,
                                          Cp_dms lat_lower)
{
    TaggedFile f = caller_stream(stream);
    return read_points(f, this, window(lon_upper, lon_lower, lat_upper, lat_lower)) == ZEL_OK ? 1 : 0;
}

short CDT_MapSetKijunten::sAllocRangeRead(const char* path, Cp_dms lon_upper, Cp_dms lon_lower, Cp_dms lat_upper,
                                          Cp_dms lat_lower)
{
    return read_path(path, this, window(lon_upper, lon_lower, lat_upper, lat_lower));
}

// Returns how many points have a height. Heights 25.09, unset and -3.5 give 2, smallest -3.5,
// largest 25.09 and mean 21.59 / 2 = 10.795.
int CDT_MapSetKijunten::iZStat(double* smallest, double* largest, double* mean) const
{
    int n = 0;
    double lo = 0, hi = 0, sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        const double h = points[i].height;
        if (!zel_is_present(h)) continue;
        // The first height present sets both limits; starting from 0 would be wrong when all
        // heights are above or all below it.
        lo = n == 0 ? h : std::min(lo, h);
        hi = n == 0 ? h : std::max(hi, h);
        sum += h;
        ++n;
    }
    *smallest = n ? lo : ZEL_UNSET;
    *largest = n ? hi : ZEL_UNSET;
    *mean = n ? sum / n : ZEL_UNSET;
    // With 0 the three results are ZEL_UNSET, and the division by n was not made.
    return n;
}
