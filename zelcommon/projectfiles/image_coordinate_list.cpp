// The image coordinate list (id 2007): numbered 2-D points, and the changes made to it by id.
#include <algorithm>

#include "projectfiles/list_files.h"
#include "zelcommon/control_points.h"

using internal::TaggedFile;

namespace {

// Keeps numbered 2-D points in a tagged file and changes that file by point id. Writing goes
// through write_file. Reading either fills an array the caller owns, through read_into, or lets
// Cp_list_dbl2::sRead allocate the list's own. Adding and deleting work on the whole list: they
// read it, change it in memory and write it back, with HeldList freeing it on every way out.
constexpr internal::TaggedFormat kImageCoordinateFile{2007};

enum Tag : int32_t {
    kName = 5001,  // only read, and dropped
    kCount = 5002,
    kPoints = 5003,
    kType = 5004,
};

constexpr size_t kPointBytes = internal::wire_size<Cp_dbl2>;

// A null array is accepted only together with a count of 0.
bool valid_points(int count, const Cp_dbl2* points) { return count >= 0 && (count == 0 || points); }

// The count goes before the points because the readers size or check their array from it. A null
// type leaves the 5004 record out.
int write_file(const char* path, int count, const Cp_dbl2* points, const int32_t* type)
{
    if (!valid_points(count, points)) return ZEL_MALFORMED;
    return internal::write_tagged_file(path, kImageCoordinateFile, [&](TaggedFile& f) {
        f.record(kCount, count);
        f.write_tag(kPoints) && f.write_array(points, count);
        if (type) f.record(kType, *type);
    });
}

bool skip_name(TaggedFile& f)
{
    // The 32 bytes have to be consumed even though nobody wants them, so that the next read starts
    // on a tag.
    char dropped[32];
    return f.read_name(dropped);
}

// A point list read into a caller's array of the given capacity (-1: the first count's).
int read_into(const char* path, Cp_dbl2* points, int64_t capacity)
{
    internal::CallerArray array(capacity);
    return internal::read_tagged_file(path, kImageCoordinateFile, [&](TaggedFile& f, int32_t tag) {
        switch (tag) {
            case kName:
                skip_name(f);
                return true;
            case kCount:
                array.read_count(f, kPointBytes);
                return true;
            case kPoints:
                // The length comes from the count record, so points are read only once the array
                // agrees that they may follow.
                if (array.array_allowed(f)) f.read_array(points, array.count);
                return true;
            case kType: {
                int32_t dropped;
                f.read(dropped);
                return true;
            }
            default:
                return false;
        }
    });
}

// Gives the index of the first point with the id, so a later duplicate is not seen; -1 when there
// is none.
int find_id(const Cp_list_dbl2& list, int id)
{
    for (int i = 0; i < list.count; ++i)
        if (list.points[i].id == id) return i;
    return -1;
}

// The list of a file for a change, released on leaving.
struct HeldList {
    Cp_list_dbl2 list;
    ~HeldList() { list.release(); }
};

}  // namespace

short Cp_list_dbl2::sWrite(const char* path) const
{
    return static_cast<short>(write_file(path, count, points, &type));
}

short Cp_list_dbl2::sRead(const char* path)
{
    // The old points go before the file is opened, so a failed read does not bring them back.
    release();
    internal::CountedArray order;
    int rc = internal::read_tagged_file(path, kImageCoordinateFile, [&](TaggedFile& f, int32_t tag) {
        switch (tag) {
            case kName:
                skip_name(f);
                return true;
            case kCount: {
                int32_t n;
                // True only says that the tag is known; the failure itself is held by f.
                if (!order.count_allowed(f) || !f.read_count(n, kPointBytes)) return true;
                release();
                // A count of 0 skips the allocation and leaves the list empty.
                if (n > 0 && alloc(n) != 1) f.fail(ZEL_READ_FAILED);
                return true;
            }
            case kPoints:
                if (order.array_allowed(f)) f.read_array(points, count);
                return true;
            case kType:
                f.read(type);
                return true;
            default:
                return false;
        }
    });
    return static_cast<short>(rc);
}

int WriteImageControlPoints(const char* path, const Cp_list_dbl2* list) { return list->sWrite(path); }
int ReadImageControlPoints(const char* path, Cp_list_dbl2* list) { return list->sRead(path); }

int pp_write_image_coo(const char* path, int count, const Cp_dbl2* points)
{
    return write_file(path, count, points, nullptr);
}

// Reads no further than the first record, which has to be the count, as write_file puts it.
// Returns 0 for an empty list and -1 for a failure.
int pp_read_image_coo_count(const char* path)
{
    int32_t count = -1;
    int rc = internal::with_tagged_file(path, kImageCoordinateFile, internal::kSmallBuffer, [&](TaggedFile& f) {
        int32_t tag;
        if (!f.read_tag(tag) || tag != kCount || !f.read_count(count, kPointBytes)) return ZEL_READ_FAILED;
        return ZEL_OK;
    });
    return rc == ZEL_OK ? count : -1;
}

// No capacity is given, so the caller must have made the array large enough, for instance with
// pp_read_image_coo_count.
int pp_read_image_coo(const char* path, Cp_dbl2* points) { return read_into(path, points, -1); }

int pp_read_image_coo(const char* path, Cp_dbl2* points, int capacity)
{
    // A negative capacity is refused here because read_into would take -1 to mean that the file's
    // own count decides.
    if (capacity < 0) return ZEL_MALFORMED;
    return read_into(path, points, capacity);
}

// Replaces the point with the same id or appends a new one. With ids 4 and 7 in the file, adding 7
// overwrites index 1 and adding 9 makes a third point.
int AddImageControlPoints(const char* path, const Cp_dbl2* point)
{
    HeldList held;
    Cp_list_dbl2& list = held.list;
    int rc = list.sRead(path);
    if (rc != ZEL_OK) {
        // A missing file counts as an empty list, so the first point creates it. A file that is
        // there but cannot be read is returned as an error and not overwritten.
        if (!internal::file_missing(path)) return rc;
        list.release();
    }
    int i = find_id(list, point->id);
    if (i >= 0)
        list.points[i] = *point;
    else if (list.add(*point) != 1)
        return ZEL_NO_MEMORY;
    return list.sWrite(path);
}

int pp_add_to_icp_file(const char* path, const Cp_dbl2* point) { return AddImageControlPoints(path, point); }

int DeleteImageControlPoints(const char* path, int id)
{
    HeldList held;
    Cp_list_dbl2& list = held.list;
    int rc = list.sRead(path);
    if (rc != ZEL_OK) return rc;
    int i = find_id(list, id);
    // Leaves before the write, so an unknown id does not touch the file.
    if (i < 0) return ZEL_NOTHING_TO_REMOVE;
    list.Remove(i);
    return list.sWrite(path);
}

int pp_remove_from_icp_file(const char* path, int id) { return DeleteImageControlPoints(path, id); }

// False covers both an unreadable file and an unknown id; the caller's point is then left as it
// was.
bool ReadSingleImageControlPoints(const char* path, int id, Cp_dbl2* point)
{
    HeldList held;
    if (held.list.sRead(path) != ZEL_OK) return false;
    int i = find_id(held.list, id);
    if (i < 0) return false;
    *point = held.list.points[i];
    return true;
}

void pp_release_icps(Cp_list_dbl2* list) { list->release(); }
