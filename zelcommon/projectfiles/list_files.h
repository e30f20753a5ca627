#pragma once
// Internal: what the list files (points, control points, triangles, coordinate pairs) share: the
// missing file that starts an empty list, the counts of a reader into a caller's array, and the
// entry of a list read in place.
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

#include "projectfiles/matrix_records.h"
#include "projectfiles/tagged_file_io.h"

namespace internal {

// True only when nothing is at path: a file that cannot be read for another reason is no empty list.
inline bool file_missing(const char* path)
{
    struct stat st;
    return ::lstat(path, &st) != 0 && errno == ENOENT;
}

// The count records of a reader that fills a caller's array. Its size is the capacity given, or
// else the count of the first count record; a later count that differs, or one above the
// capacity, is malformed, as are an array before its count and a count after it.
struct CallerArray {
    explicit CallerArray(int64_t capacity_) : capacity(capacity_) {}
    int64_t capacity;    // -1: the first count decides
    int32_t count = -1;  // -1 until a count record was read
    CountedArray order;

    bool read_count(TaggedFile& f, size_t entry_bytes)
    {
        int32_t n;
        if (!order.count_allowed(f) || !f.read_count(n, entry_bytes)) return false;
        if ((count >= 0 && n != count) || (capacity >= 0 && n > capacity)) return f.fail(ZEL_MALFORMED);
        count = n;
        return true;
    }
    bool array_allowed(TaggedFile& f) { return order.array_allowed(f); }
};

inline constexpr int kPositionOutside = 3;

// The records of a list file up to its array record, then a seek to one entry, so that the
// entries before it are not read. count_tag delivers the count; skip(f, tag) passes over any other
// record (false for a tag the file does not know, 47). 1 with the stream at the entry;
// kPositionOutside when the position is not below the count; 48 for an array before its count or
// entries beyond the file's end; 40 when the file ends without the array.
template <typename Skip>
int seek_entry(TaggedFile& f, const TaggedFormat& format, int32_t count_tag, int32_t array_tag, size_t entry_bytes,
               int64_t position, Skip&& skip, int32_t* count_out = nullptr)
{
    int32_t count = -1;
    for (;;) {
        int32_t tag;
        if (!f.read_tag(tag)) return f.status();
        if (tag == format.end_tag) return count >= 0 && position >= count ? kPositionOutside : ZEL_READ_FAILED;
        if (tag == count_tag) {
            f.read_count(count, entry_bytes);
        } else if (tag == array_tag) {
            if (count < 0) return ZEL_MALFORMED;
            if (count_out) *count_out = count;
            if (position >= count) return kPositionOutside;
            if (!f.check_count(count, entry_bytes)) return f.status();
            return f.skip(position * static_cast<int64_t>(entry_bytes)) ? ZEL_OK : f.status();
        } else if (!skip(f, tag)) {
            return f.ok() ? ZEL_UNKNOWN_TAG : f.status();
        }
        if (!f.ok()) return f.status();
    }
}

}  // namespace internal
