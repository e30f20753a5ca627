// The triangle list (id 2010): node numbers of a TIN's triangles, whole, into a caller's array,
// or one triangle read in place with its three nodes.
#include "projectfiles/list_files.h"
#include "zelcommon/terrain_files.h"

using internal::TaggedFile;

namespace {

// Layout shared by the functions below: the count under 11001, then 11002 with that many triangles
// back to back. Since entries have one fixed size, a single triangle can be reached by its
// position without reading those before it.
constexpr internal::TaggedFormat kTriangleFile{2010};
constexpr int32_t kCount = 11001;
constexpr int32_t kTriangles = 11002;
constexpr size_t kTriangleBytes = internal::wire_size<Cp_dtri>;

// A capacity of -1 stands for a caller that gave none; its array must already be large enough, for
// example sized by ReadTriangleNumber.
int read_into(const char* path, Cp_dtri* triangles, int64_t capacity)
{
    internal::CallerArray array(capacity);
    return internal::read_tagged_file(path, kTriangleFile, [&](TaggedFile& f, int32_t tag) {
        if (tag == kCount) {
            array.read_count(f, kTriangleBytes);
            return true;
        }
        if (tag != kTriangles) return false;
        // The triangles are read only once the count has been accepted. A refusal still returns
        // true, because the tag itself was known.
        if (array.array_allowed(f)) f.read_array(triangles, array.count);
        return true;
    });
}

}  // namespace

int WriteTriangles(const char* path, int count, const Cp_dtri* triangles)
{
    // An empty list may come with a null pointer; it is written as count 0 and a bare 11002.
    if (count < 0 || (count > 0 && !triangles)) return ZEL_MALFORMED;
    return internal::write_tagged_file(path, kTriangleFile, [&](TaggedFile& f) {
        f.record(kCount, count);
        f.write_tag(kTriangles) && f.write_array(triangles, count);
    });
}

// Reads no further than the count, which must be the first record. Failures give -1, so 0 is left
// to mean an empty list.
int ReadTriangleNumber(const char* path)
{
    int32_t count = -1;
    int rc = internal::with_tagged_file(path, kTriangleFile, internal::kSmallBuffer, [&](TaggedFile& f) {
        int32_t tag;
        if (!f.read_tag(tag) || tag != kCount || !f.read_count(count, kTriangleBytes)) return ZEL_READ_FAILED;
        return ZEL_OK;
    });
    return rc == ZEL_OK ? count : -1;
}

int ReadTriangles(const char* path, Cp_dtri* triangles) { return read_into(path, triangles, -1); }

int ReadTriangles(const char* path, Cp_dtri* triangles, int capacity)
{
    // Must be refused here: a -1 passed on would be taken for no capacity at all.
    if (capacity < 0) return ZEL_MALFORMED;
    return read_into(path, triangles, capacity);
}

int pp_read_nth_triangle(const char* path, int position, Cp_dtri* triangle)
{
    if (position < 0) return internal::kPositionOutside;
    return internal::with_tagged_file(path, kTriangleFile, internal::kSmallBuffer, [&](TaggedFile& f) {
        int rc = internal::seek_entry(f, kTriangleFile, kCount, kTriangles, kTriangleBytes, position,
                                      [](TaggedFile&, int32_t) { return false; });
        if (rc != ZEL_OK) return rc;
        // Read into a local first, so the caller's triangle is unchanged on failure.
        Cp_dtri t;
        if (!f.read(t)) return f.status();
        *triangle = t;
        return ZEL_OK;
    });
}

// Node numbers are used as positions in the point file, not as point ids. The first failure stops
// the chain, and outputs filled before it keep their new values.
int pp_read_nth_triinfo(const char* triangle_path, const char* point_path, int position, Cp_dtri* triangle, Cp_dbl3* p1,
                        Cp_dbl3* p2, Cp_dbl3* p3)
{
    int rc = pp_read_nth_triangle(triangle_path, position, triangle);
    if (rc == ZEL_OK) rc = pp_read_nth_gcp(point_path, triangle->node1, p1);
    if (rc == ZEL_OK) rc = pp_read_nth_gcp(point_path, triangle->node2, p2);
    if (rc == ZEL_OK) rc = pp_read_nth_gcp(point_path, triangle->node3, p3);
    return rc;
}
