// The 3-D point list (id 2003): the whole list, its count, a caller's array, one point in place and
// the extent streamed.
#include <algorithm>
#include <cstring>
#include <vector>

#include "geometry/point_array.h"
#include "projectfiles/ground_point_list.h"
#include "projectfiles/list_files.h"

using internal::TaggedFile;
using PointArray = zel_internal::PointArray<Cp_dbl3>;

namespace {

// The size of a point in the file. Memory is measured with sizeof(Cp_dbl3) instead, and the two
// must not be exchanged.
constexpr size_t kPointBytes = internal::wire_size<Cp_dbl3>;

// A null array is accepted only for an empty list.
bool valid_points(int count, const Cp_dbl3* points) { return count >= 0 && (count == 0 || points); }

// The count goes first because the readers size or check their arrays by it, and
// pp_read_ground_coo_count accepts it only as the first record. A null name leaves the name record
// out altogether.
int write_file(const char* path, int count, const Cp_dbl3* points, const char* name)
{
    if (!valid_points(count, points)) return ZEL_MALFORMED;
    return internal::write_tagged_file(path, internal::kGroundPointFile, [&](TaggedFile& f) {
        f.record(internal::kGroundCount, count);
        // The name is written as 32 raw bytes whether or not it holds a NUL, so the pointer must
        // lead to at least 32 bytes.
        if (name) f.write_tag(internal::kGroundName) && f.write_bytes(name, 32);
        f.write_tag(internal::kGroundPoints) && f.write_array(points, count);
    });
}

// The name record of every 3-D list reader: a short one is 41 (as the lists have always said).
struct NameRecord {
    // Remembers the short name apart from the file's status, so that code() can put its own result
    // over whatever code the read ended with.
    bool short_read = false;
    void read(TaggedFile& f, char* name)
    {
        if (!f.read_bytes(name, 32)) short_read = true;
    }
    int code(int rc) const { return short_read ? ZEL_WRITE_FAILED : rc; }
};

// Fills an array owned by the caller. A capacity of -1 comes from the overload that is given no
// size. The name is read into a local buffer and dropped.
int read_into(const char* path, Cp_dbl3* points, int64_t capacity)
{
    internal::CallerArray array(capacity);
    NameRecord name;
    int rc = internal::read_tagged_file(path, internal::kGroundPointFile, [&](TaggedFile& f, int32_t tag) {
        char dropped[32];
        switch (tag) {
            case internal::kGroundCount:
                // The handler returns true even if this fails: true means that the tag is known,
                // and the failure is reported through the file object.
                array.read_count(f, kPointBytes);
                return true;
            case internal::kGroundName:
                name.read(f, dropped);
                return true;
            case internal::kGroundPoints:
                if (array.array_allowed(f)) f.read_array(points, array.count);
                return true;
            default:
                return false;
        }
    });
    return name.code(rc);
}

// The extent as minimax gives it (from the first point, std::min and std::max in list order), taken
// while the points are decoded: a second pass over a large list costs as much as the decoding.
struct ExtentWhileReading {
    bool done = false;
    int32_t filled = 0;  // points read; the others are cleared at the end
    Cp_dbl3 lo, hi;
    // Works in local variables and stores the extent only after every point was read. After a
    // failed read filled stays 0, so read_list clears the whole array, including points that had
    // been decoded.
    void read_points(TaggedFile& f, Cp_dbl3* points, int32_t count)
    {
        if (count <= 0) return;
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0, z0 = 0, z1 = 0;
        bool first = true;
        const bool ok = f.read_visiting(points, count, [&](const Cp_dbl3& p) {
            // The first point seeds both ends. Starting from zero would be wrong for points that
            // all lie on one side of it: x values 5 and 8 would give a minimum of 0.
            if (first) {
                x0 = x1 = p.x, y0 = y1 = p.y, z0 = z1 = p.z;
                first = false;
                return;
            }
            // The argument order matters for NaN: std::min and std::max return their first
            // argument when the comparison is false, so a NaN after the first point is ignored,
            // while one in the first point stays.
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
        });
        if (!ok) return;
        lo.x = x0, lo.y = y0, lo.z = z0, hi.x = x1, hi.y = y1, hi.z = z1;
        filled = count;
        done = true;
    }
    // Into the list's extent (ids untouched); false when no points were read.
    bool take(Cp_list_dbl3* list) const
    {
        // False tells read_list to compute the extent from the list itself.
        if (!done) return false;
        list->min.x = lo.x, list->min.y = lo.y, list->min.z = lo.z;
        list->max.x = hi.x, list->max.y = hi.y, list->max.z = hi.z;
        return true;
    }
};

// The whole list. Failures inside the records other than the name's and the counts' are 47.
int read_list(const char* path, Cp_list_dbl3* list)
{
    // The old contents go first, so a read that fails does not leave the points of an earlier file
    // behind.
    list->release();
    internal::CountedArray order;
    NameRecord name;
    ExtentWhileReading extent;
    auto handler = [&](TaggedFile& f, int32_t tag) {
        switch (tag) {
            case internal::kGroundCount: {
                int32_t n;
                if (!order.count_allowed(f) || !f.read_count(n, kPointBytes)) return true;
                if (PointArray::ReplaceForFilling(list->points, list->count, list->capacity, n) != 1)
                    f.fail(ZEL_NO_MEMORY);
                // The storage has just been replaced, so none of its points counts as read yet.
                extent.filled = 0;
                return true;
            }
            case internal::kGroundName:
                name.read(f, list->name);
                return true;
            case internal::kGroundPoints:
                if (order.array_allowed(f)) extent.read_points(f, list->points, list->count);
                return true;
            default:
                return false;
        }
    };
    int rc = internal::with_tagged_file(path, internal::kGroundPointFile, internal::kStreamBuffer, [&](TaggedFile& f) {
        int r = internal::read_records(f, internal::kGroundPointFile, handler);
        // A malformed list keeps its own code; the other failures in the records are given as one
        // code.
        return r == ZEL_OK || r == ZEL_MALFORMED ? r : ZEL_UNKNOWN_TAG;
    });
    // Runs after failures too, and before minimax, which would otherwise look at unset points. If
    // a list of 100 fails halfway through its points, filled is 0 and all 100 are cleared.
    if (list->points && extent.filled < list->count)  // no point is left unset memory
        std::memset(static_cast<void*>(list->points + extent.filled), 0,
                    sizeof(Cp_dbl3) * static_cast<size_t>(list->count - extent.filled));
    // minimax is needed only when the read succeeded without reading points, as with a count of 0
    // or no points record. After a failure the extent is not computed.
    if (rc == ZEL_OK && !extent.take(list)) list->minimax();
    return name.code(rc);
}

// Passes over the name record of a list read in place.
bool skip_name(TaggedFile& f, int32_t tag) { return tag == internal::kGroundName && f.skip(32); }

}  // namespace

// Writes the name record even for an empty name, unlike pp_write_gcp, whose files have none.
int pp_write_dbl3_list(const char* path, const Cp_list_dbl3* list)
{
    return write_file(path, list->count, list->points, list->name);
}

int pp_read_dbl3_list(const char* path, Cp_list_dbl3* list) { return read_list(path, list); }

int Cp_list_dbl3::read(const char* path) { return pp_read_dbl3_list(path, this); }

int pp_write_gcp(const char* path, int count, const Cp_dbl3* points)
{
    return write_file(path, count, points, nullptr);
}

// Reads no further than the first record, so the cost does not grow with the list. Returns -1 if
// the file cannot be read or does not start with the count.
int pp_read_ground_coo_count(const char* path)
{
    int32_t count = -1;
    int rc = internal::with_tagged_file(path, internal::kGroundPointFile, internal::kSmallBuffer, [&](TaggedFile& f) {
        int32_t tag;
        if (!f.read_tag(tag) || tag != internal::kGroundCount || !f.read_count(count, kPointBytes))
            return ZEL_READ_FAILED;
        return ZEL_OK;
    });
    return rc == ZEL_OK ? count : -1;
}

int ReadGroundCoordinate(const char* path, Cp_dbl3* points) { return read_into(path, points, -1); }

int ReadGroundCoordinate(const char* path, Cp_dbl3* points, int capacity)
{
    // Negative sizes are refused here because read_into takes -1 to mean that no size was given.
    if (capacity < 0) return ZEL_MALFORMED;
    return read_into(path, points, capacity);
}

// Reads the whole 3-D list and builds each planar point from its 3-D one. If the read fails, out
// is not touched; the temporary list is released in either case.
int pp_read_dbl3_list_dbl2(const char* path, Cp_list_dbl2* out)
{
    Cp_list_dbl3 list;
    int rc = read_list(path, &list);
    if (rc == ZEL_OK) {
        std::vector<Cp_dbl2> planar;
        planar.reserve(static_cast<size_t>(list.count));
        for (int i = 0; i < list.count; ++i) planar.emplace_back(&list.points[i]);
        if (out->Set(list.count, planar.data(), list.type) != 1) rc = ZEL_NO_MEMORY;
    }
    list.release();
    return rc;
}

// Goes to the entry by its position without decoding the points before it, so one point of a long
// list is cheap to read.
int pp_read_nth_gcp(const char* path, int position, Cp_dbl3* point)
{
    if (position < 0) return internal::kPositionOutside;
    return internal::with_tagged_file(path, internal::kGroundPointFile, internal::kSmallBuffer, [&](TaggedFile& f) {
        int rc = internal::seek_entry(f, internal::kGroundPointFile, internal::kGroundCount, internal::kGroundPoints,
                                      kPointBytes, position, skip_name);
        if (rc != ZEL_OK) return rc;
        // Read into a local first, so the caller's point changes only when the whole entry was
        // read.
        Cp_dbl3 p;
        if (!f.read(p)) return f.status();
        *point = p;
        return ZEL_OK;
    });
}

// A file that does not exist has 0 points; one that exists but cannot be read gives -1.
int pp_get_gcp_count(const char* path)
{
    if (internal::file_missing(path)) return 0;
    return pp_read_ground_coo_count(path);
}

// Differs from pp_read_nth_gcp only in returning 0 for a position outside the list.
int pp_get_gcp_from_file(const char* path, int position, Cp_dbl3* point)
{
    int rc = pp_read_nth_gcp(path, position, point);
    return rc == internal::kPositionOutside ? 0 : rc;
}

// Returns the number of points, or -1 on failure, and computes the extent without holding the list
// in memory. Only the coordinates of min and max are set, not their ids.
int zel_read_gcp_extent(const char* path, Cp_dbl3* min, Cp_dbl3* max)
{
    int32_t count = -1;
    bool any = false;
    Cp_dbl3 lo, hi;
    internal::CountedArray order;
    int rc = internal::read_tagged_file(path, internal::kGroundPointFile, [&](TaggedFile& f, int32_t tag) {
        if (tag == internal::kGroundCount) {
            if (order.count_allowed(f)) f.read_count(count, kPointBytes);
            return true;
        }
        // The tag is known even if the skip fails, so the result is forced to true; false would
        // report an unknown record instead of the failed skip.
        if (tag == internal::kGroundName) return f.skip(32) || true;
        if (tag != internal::kGroundPoints) return false;
        if (!order.array_allowed(f)) return true;
        Cp_dbl3 chunk[512];
        for (int32_t done = 0; done < count && f.ok();) {
            // The last block is cut to what is left: 1200 points are read as 512, 512 and 176.
            const int32_t n = std::min<int32_t>(count - done, 512);
            if (!f.read_array(chunk, n)) break;
            for (int32_t i = 0; i < n; ++i) {
                const Cp_dbl3& p = chunk[i];
                if (!any) lo = hi = p, any = true;
                lo.x = std::min(lo.x, p.x), lo.y = std::min(lo.y, p.y), lo.z = std::min(lo.z, p.z);
                hi.x = std::max(hi.x, p.x), hi.y = std::max(hi.y, p.y), hi.z = std::max(hi.z, p.z);
            }
            done += n;
        }
        return true;
    });
    // The count is still -1 when the file ended properly without a count record, and that is a
    // failure as well.
    if (rc != ZEL_OK || count < 0) return -1;
    // With no points read, as in an empty list, min and max keep what the caller had in them, so
    // the returned count has to be looked at first.
    if (any) {
        min->x = lo.x, min->y = lo.y, min->z = lo.z;
        max->x = hi.x, max->y = hi.y, max->z = hi.z;
    }
    return count;
}

// Appends one default point and returns the array, or null when it could not be added. Growing can
// move the array, so callers must go on with the returned pointer and not with one held from
// before.
Cp_dbl3* pp_realloc_dbl3_list(Cp_list_dbl3* list) { return list->add(Cp_dbl3()) == 1 ? list->points : nullptr; }
