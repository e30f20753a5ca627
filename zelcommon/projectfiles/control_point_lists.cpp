// The named control point lists (files 2024 and 2025), the changes made to them through their
// files, and the upgrade of a 3-D point list to a ground control point list.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "projectfiles/control_point_entries.h"
#include "projectfiles/list_files.h"

using internal::TaggedFile;

namespace {

// What differs between the two list files, so that one set of templates can read, write and change
// both.
template <typename Entry>
struct NamedKind {
    internal::TaggedFormat format;
    int32_t count_tag;
    int32_t array_tag;
    size_t entry_bytes;
    // The list loops ignore the results of write and read; a failure has to show in the
    // TaggedFile, whose ok() ends the loop.
    bool (*write)(TaggedFile&, const Entry&);
    bool (*read)(TaggedFile&, Entry&);
};

const NamedKind<Cpp_icp> kIcpKind{
    {2025}, 21001, 21002, internal::kIcpEntryBytes, internal::write_icp_entry, internal::read_icp_entry};
const NamedKind<Cpp_gcp> kGcpKind{
    {2024}, 17001, 17002, internal::kGcpEntryBytes, internal::write_gcp_entry, internal::read_gcp_entry};

// Does not free what the list held, so the list must be empty or released before. Without memory
// it leaves a null array and count 0, which callers detect by comparing count with the n they
// asked for.
template <typename List>
void allocate(List& list, int n)
{
    using Entry = std::remove_pointer_t<decltype(list.items)>;
    list.items = n > 0 ? new (std::nothrow) Entry[static_cast<size_t>(n)] : nullptr;
    list.count = list.items ? n : 0;
}

template <typename List, typename Entry>
int write_list(const char* path, const List& list, const NamedKind<Entry>& kind)
{
    // Checked before the file is touched: a count without an array would otherwise be written and
    // then read through null.
    if (list.count < 0 || (list.count > 0 && !list.items)) return ZEL_MALFORMED;
    return internal::write_tagged_file(path, kind.format, [&](TaggedFile& f) {
        f.record(kind.count_tag, list.count);
        f.write_tag(kind.array_tag);
        for (int32_t i = 0; i < list.count && f.ok(); ++i) kind.write(f, list.items[i]);
    });
}

template <typename List, typename Entry>
int read_list(const char* path, List& list, const NamedKind<Entry>& kind)
{
    // The old contents go first, even if the file then cannot be read.
    list.release_list();
    // The array record carries no length of its own, so its loop depends on a count read before
    // it; order is asked at both records.
    internal::CountedArray order;
    return internal::read_tagged_file(path, kind.format, [&](TaggedFile& f, int32_t tag) {
        if (tag == kind.count_tag) {
            int32_t n;
            // The result of this lambda only says whether the tag belongs to the file. True is
            // returned after a failure too, because the failure itself travels in f.
            if (!order.count_allowed(f) || !f.read_count(n, kind.entry_bytes)) return true;
            // allocate overwrites the pointer, so anything still held has to be freed here.
            list.release_list();
            allocate(list, n);
            if (list.count != n) f.fail(ZEL_NO_MEMORY);
            return true;
        }
        if (tag == kind.array_tag) {
            if (!order.array_allowed(f)) return true;
            for (int32_t i = 0; i < list.count && f.ok(); ++i) kind.read(f, list.items[i]);
            return true;
        }
        return false;
    });
}

// Gives the index of the first match or -1. The name goes through name_key once, so a short,
// overlong or null name can be compared with the fixed fields.
template <typename List>
int find_name(const List& list, const char* name)
{
    char key[ZEL_CONTROL_NAME_SIZE];
    internal::name_key(key, name);
    for (int i = 0; i < list.count; ++i)
        if (zel_control_names_equal(list.items[i].name, key)) return i;
    return -1;
}

// A list of a file for changing it, released on leaving.
template <typename List>
struct Held {
    List list;
    ~Held() { list.release_list(); }
};

// An entry of the same name is replaced in its place, otherwise the new one goes to the end, so
// adding never creates a second entry of one name.
template <typename List, typename Entry>
int add_entry(List& list, const Entry& entry)
{
    int i = find_name(list, entry.name);
    if (i >= 0) {
        // The whole entry is taken over, name included: adding "gp1" over "GP1" also changes the
        // spelling.
        list.items[i] = entry;
        return ZEL_OK;
    }
    // The larger array is filled before the old one is deleted, so running out of memory leaves
    // the list as it was.
    Entry* grown = new (std::nothrow) Entry[static_cast<size_t>(list.count) + 1];
    if (!grown) return ZEL_NO_MEMORY;
    std::copy(list.items, list.items + list.count, grown);
    grown[list.count] = entry;
    delete[] list.items;
    list.items = grown;
    ++list.count;
    return ZEL_OK;
}

// Closes the gap and keeps the order: removing b from a, b, c copies c to index 1 and sets count
// to 2. The array keeps its size, and its unused last element is freed with it.
template <typename List>
int remove_entry(List& list, const char* name)
{
    int i = find_name(list, name);
    if (i < 0) return ZEL_NOTHING_TO_REMOVE;
    std::copy(list.items + i + 1, list.items + list.count, list.items + i);
    --list.count;
    return ZEL_OK;
}

// The points of a 3-D point list as control points: names of their ids, weights by type.
int gcps_of_points(const Cp_list_dbl3& points, Cpp_gcp_list* list)
{
    list->release_list();
    allocate(*list, points.count);
    if (list->count != points.count) return ZEL_NO_MEMORY;
    for (int i = 0; i < points.count; ++i) {
        Cpp_gcp& g = list->items[i];
        // Id 12 becomes the name "12", which is how such a point is found later. The digits of an
        // int fit easily in the field.
        std::snprintf(g.name, sizeof g.name, "%d", points.points[i].id);
        g.x = points.points[i].x;
        g.y = points.points[i].y;
        g.z = points.points[i].z;
        // Must follow the coordinates, since the weights come from get_type: a point without z
        // gets 1, 1, 0.
        g.set_default_weight();
    }
    return ZEL_OK;
}

// The control points of a file that may still be a 3-D point list; nothing is written.
int read_gcps(const char* path, Cpp_gcp_list* list)
{
    int rc = read_list(path, *list, kGcpKind);
    // Only a file of another kind is tried as a point list; any other result, success included, is
    // final. If that attempt fails too, the caller gets this first code.
    if (rc != ZEL_WRONG_FILE) return rc;
    Cp_list_dbl3 points;
    if (pp_read_dbl3_list(path, &points) != ZEL_OK) {
        points.release();
        return rc;
    }
    rc = gcps_of_points(points, list);
    points.release();
    return rc;
}

// One read and one write; where missing_is_empty, a file that does not exist starts an empty list.
template <typename List, typename Entry, typename Read, typename Change>
int change_file(const char* path, const NamedKind<Entry>& kind, Read read, bool missing_is_empty, Change change)
{
    // Frees the list on each way out below.
    Held<List> held;
    int rc = read(path, &held.list);
    if (rc != ZEL_OK) {
        // Only a file that is really absent may count as empty. One that exists but cannot be read
        // ends the call here, or the write below would replace its contents.
        if (!missing_is_empty || !internal::file_missing(path)) return rc;
        held.list.release_list();
    }
    rc = change(held.list);
    // Nothing is written unless the change succeeded, so deleting an unknown name leaves the file
    // untouched.
    return rc == ZEL_OK ? write_list(path, held.list, kind) : rc;
}

// Has the same parameters as read_gcps, so change_file can take either.
int read_icps(const char* path, Cpp_icp_list* list) { return read_list(path, *list, kIcpKind); }

}  // namespace

// ---- the lists ----

Cpp_icp_list::Cpp_icp_list(int n) { allocate(*this, n); }

void Cpp_icp_list::release_list()
{
    delete[] items;
    items = nullptr;
    count = 0;
}

int Cpp_icp_list::write_icp_list(const char* path) const { return write_list(path, *this, kIcpKind); }
int Cpp_icp_list::read_icp_list(const char* path) { return read_list(path, *this, kIcpKind); }

// If memory runs out count is 0 instead of n, the only sign of it a caller gets.
Cpp_gcp_list::Cpp_gcp_list(int n) { allocate(*this, n); }

void Cpp_gcp_list::release_list()
{
    delete[] items;
    items = nullptr;
    count = 0;
}

int Cpp_gcp_list::write_gcp_list(const char* path) const { return write_list(path, *this, kGcpKind); }

// Reading can rewrite the file: an old point list is first replaced on disk by its control points.
// If that fails, this list keeps its contents, because the conversion works on a list of its own.
int Cpp_gcp_list::read_gcp_list(const char* path)
{
    Cp_list_dbl3 points;
    if (pp_read_dbl3_list(path, &points) == ZEL_OK) {
        // An old list: stored again as control points (replacing the file through a temporary one).
        Held<Cpp_gcp_list> upgraded;
        int rc = gcps_of_points(points, &upgraded.list);
        points.release();
        if (rc == ZEL_OK) rc = upgraded.list.write_gcp_list(path);
        if (rc != ZEL_OK) return rc;
    }
    points.release();
    // A converted file is read back from disk like any other, so both cases end with the same
    // checks.
    return read_list(path, *this, kGcpKind);
}

// Gives 0 for a position outside the list and the failure code for anything else that goes wrong.
// It expects a control point file and does not convert an old point list.
int Cpp_gcp::read_nth_gcp(const char* path, int position)
{
    if (position < 0) return 0;
    int rc = internal::with_tagged_file(path, kGcpKind.format, internal::kSmallBuffer, [&](TaggedFile& f) {
        // Entries all have one size, so position 2 starts 2 * 176 = 352 bytes after the first
        // entry.
        int found = internal::seek_entry(f, kGcpKind.format, kGcpKind.count_tag, kGcpKind.array_tag,
                                         kGcpKind.entry_bytes, position, [](TaggedFile&, int32_t) { return false; });
        if (found != ZEL_OK) return found;
        Cpp_gcp entry;
        // Read into a local entry, so a failure halfway leaves this point unchanged.
        if (!internal::read_gcp_entry(f, entry)) return f.status();
        *this = entry;
        return ZEL_OK;
    });
    return rc == internal::kPositionOutside ? 0 : rc;
}

// Creates the file if it does not exist. An old point list is accepted and comes out of the write
// as a control point list.
int pp_add_to_gcp_list(const char* path, const Cpp_gcp* point)
{
    return change_file<Cpp_gcp_list>(path, kGcpKind, read_gcps, true,
                                     [&](Cpp_gcp_list& list) { return add_entry(list, *point); });
}

int pp_add_to_igc_list(const char* path, const Cpp_icp* point)
{
    return change_file<Cpp_icp_list>(path, kIcpKind, read_icps, true,
                                     [&](Cpp_icp_list& list) { return add_entry(list, *point); });
}

// A missing file is an error here. In an old point list the name is the id in digits, and removing
// a point also converts the file.
int pp_delete_from_gcp_list(const char* path, const char* name)
{
    return change_file<Cpp_gcp_list>(path, kGcpKind, read_gcps, false,
                                     [&](Cpp_gcp_list& list) { return remove_entry(list, name); });
}

int pp_delete_from_icp_list(const char* path, const char* name)
{
    return change_file<Cpp_icp_list>(path, kIcpKind, read_icps, false,
                                     [&](Cpp_icp_list& list) { return remove_entry(list, name); });
}
