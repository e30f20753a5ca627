// The point list of a relative orientation (id 2081) and the changes made to it through the file.
#include <algorithm>
#include <new>

#include "projectfiles/list_files.h"
#include "zelcommon/project_files.h"

using internal::TaggedFile;

namespace {

constexpr internal::TaggedFormat kRelativePointsFile{2081};
constexpr int32_t kCount = 16001;
constexpr int32_t kEntries = 16002;
// An id and four doubles, 36 bytes: with 100 bytes left, a count above 2 is refused before the
// array is allocated.
constexpr size_t kEntryBytes = 4 + 4 * 8;

// The list of a file, released on leaving; a file that does not exist is an empty list.
struct FileList {
    // Looks for a missing file only after the read has failed, so a damaged file is still an
    // error. The list is empty in that case, as pp_read_alloc_list releases it before opening the
    // file.
    explicit FileList(const char* path, bool missing_is_empty = false)
    {
        rc = list.pp_read_alloc_list(path);
        if (rc != ZEL_OK && missing_is_empty && internal::file_missing(path)) rc = ZEL_OK;
    }
    ~FileList() { list.pp_release(); }
    int find(int id) const
    {
        for (int i = 0; i < list.count; ++i)
            if (list.items[i].id == id) return i;
        return -1;
    }
    C_relative_pnts list;
    int rc;
};

}  // namespace

C_relative_pnt::C_relative_pnt() : id(-1), coords{ZEL_UNSET, ZEL_UNSET, ZEL_UNSET, ZEL_UNSET} {}

// Returns 0 when the file was read but has no such id, and then leaves this point unchanged. Of
// several entries with the same id, the first is taken.
int C_relative_pnt::pp_read_single_pnt(const char* path, int wanted)
{
    FileList file(path);
    if (file.rc != ZEL_OK) return file.rc;
    int i = file.find(wanted);
    if (i < 0) return 0;
    *this = file.list.items[i];
    return ZEL_OK;
}

int C_relative_pnts::pp_write_list(const char* path) const
{
    if (count < 0 || (count > 0 && !items)) return ZEL_MALFORMED;
    return internal::write_tagged_file(path, kRelativePointsFile, [&](TaggedFile& f) {
        f.record(kCount, count);
        f.write_tag(kEntries);
        for (int32_t i = 0; i < count && f.ok(); ++i) f.write(items[i].id) && f.write_array(items[i].coords, 4);
    });
}

// Replaces the list's contents: items must be null or come from new[], as pp_release deletes it.
// After a failed read the list may hold entries that were not filled, so check the return code
// first.
int C_relative_pnts::pp_read_alloc_list(const char* path)
{
    pp_release();
    internal::CountedArray state;
    return internal::read_tagged_file(path, kRelativePointsFile, [&](TaggedFile& f, int32_t tag) {
        if (tag == kCount) {
            int32_t n;
            if (!state.count_allowed(f) || !f.read_count(n, kEntryBytes)) return true;
            pp_release();
            items = n > 0 ? new (std::nothrow) C_relative_pnt[static_cast<size_t>(n)] : nullptr;
            if (n > 0 && !items) return f.fail(ZEL_NO_MEMORY), true;
            // Set only once the array exists, so count stays 0 when memory runs out.
            count = n;
            return true;
        }
        if (tag == kEntries) {
            if (!state.array_allowed(f)) return true;
            for (int32_t i = 0; i < count && f.ok(); ++i) f.read(items[i].id) && f.read_array(items[i].coords, 4);
            return true;
        }
        return false;
    });
}

void C_relative_pnts::pp_release()
{
    delete[] items;
    items = nullptr;
    count = 0;
}

// Overwrites the point with the same id in place, or appends: adding 7 to ids 5, 9 gives 5, 9, 7.
// The file is not touched until the new list is complete in memory.
int pp_add_relative_pnts(const char* path, const C_relative_pnt* point)
{
    FileList file(path, true);
    if (file.rc != ZEL_OK) return file.rc;
    C_relative_pnts& list = file.list;
    int i = file.find(point->id);
    if (i >= 0) {
        list.items[i] = *point;
    } else {
        C_relative_pnt* grown = new (std::nothrow) C_relative_pnt[static_cast<size_t>(list.count) + 1];
        if (!grown) return ZEL_NO_MEMORY;
        std::copy(list.items, list.items + list.count, grown);
        grown[list.count] = *point;
        delete[] list.items;
        list.items = grown;
        ++list.count;
    }
    return list.pp_write_list(path);
}

int pp_delete_relative_pnts(const char* path, int id)
{
    FileList file(path);
    if (file.rc != ZEL_OK) return file.rc;
    C_relative_pnts& list = file.list;
    int i = file.find(id);
    if (i < 0) return ZEL_NOTHING_TO_REMOVE;
    // Closes the gap by moving the later entries down one: removing 9 from 5, 9, 7 gives 5, 7.
    // std::copy allows this overlap because the destination starts before the source.
    std::copy(list.items + i + 1, list.items + list.count, list.items + i);
    --list.count;
    return list.pp_write_list(path);
}
