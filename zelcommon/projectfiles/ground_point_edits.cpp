// Changes to a 3-D point list through its file (one read, one write), and look-ups by id.
#include <algorithm>

#include "projectfiles/list_files.h"
#include "zelcommon/control_points.h"

namespace {

// Frees the list on every way out of a function, including the early returns.
struct HeldList {
    Cp_list_dbl3 list;
    ~HeldList() { list.release(); }
};

// Returns the index of the first point with the id, or -1. Where an id occurs twice, the later
// point is not seen by the edits and look-ups here.
int find_id(const Cp_list_dbl3& list, int id)
{
    for (int i = 0; i < list.count; ++i)
        if (list.points[i].id == id) return i;
    return -1;
}

// Reads the list (a file that does not exist is an empty list where missing_is_empty), changes it
// and writes it back with its name.
template <typename Change>
int change_file(const char* path, bool missing_is_empty, Change change)
{
    HeldList held;
    int rc = pp_read_dbl3_list(path, &held.list);
    if (rc != ZEL_OK) {
        // Only a file that is really absent counts as empty. One that exists but cannot be read
        // returns its code, so it is not overwritten by a nearly empty list.
        if (!missing_is_empty || !internal::file_missing(path)) return rc;
        held.list.release();
    }
    rc = change(held.list);
    // A change that is refused returns before the write, so the file keeps its old contents.
    return rc == ZEL_OK ? pp_write_dbl3_list(path, &held.list) : rc;
}

// A point with a known id is replaced where it stands, keeping the list order; a new one goes to
// the end.
int add_point(Cp_list_dbl3& list, const Cp_dbl3& point)
{
    int i = find_id(list, point.id);
    if (i >= 0) {
        list.points[i] = point;
        return ZEL_OK;
    }
    return list.add(point) == 1 ? ZEL_OK : ZEL_NO_MEMORY;
}

void remove_at(Cp_list_dbl3& list, int i)
{
    // Closes the gap and keeps the order: with 5 points and i = 1, points 2 to 4 move to 1 to 3
    // and the count becomes 4.
    std::copy(list.points + i + 1, list.points + list.count, list.points + i);
    --list.count;
}

}  // namespace

int pp_add_dbl3_list(const char* path, const Cp_dbl3* point)
{
    return change_file(path, true, [&](Cp_list_dbl3& list) { return add_point(list, *point); });
}

int pp_add_to_gcp_file(const char* path, const Cp_dbl3* point)
{
    if (point->id < 0) return 2;
    return pp_add_dbl3_list(path, point);
}

int pp_delete_dbl3_list(const char* path, int id)
{
    return change_file(path, false, [&](Cp_list_dbl3& list) {
        int i = find_id(list, id);
        if (i < 0) return ZEL_NOTHING_TO_REMOVE;
        remove_at(list, i);
        return ZEL_OK;
    });
}

int pp_remove_from_gcp_file(const char* path, int position)
{
    if (position < 0) return 1;
    int id = -1;
    int rc = change_file(path, false, [&](Cp_list_dbl3& list) {
        if (position >= list.count) return internal::kPositionOutside;
        // Noted before the removal, which moves the next point into this slot.
        id = list.points[position].id;
        remove_at(list, position);
        return ZEL_OK;
    });
    // The id is already set when the write fails, so the result has to depend on the code and not
    // on the id.
    return rc == ZEL_OK ? id : -1;
}

int pp_sort_dbl3_list(const char* path)
{
    return change_file(path, false, [](Cp_list_dbl3& list) {
        // Stable, so points with equal ids keep their order and find_id still finds the same one
        // first.
        std::stable_sort(list.points, list.points + list.count,
                         [](const Cp_dbl3& a, const Cp_dbl3& b) { return a.id < b.id; });
        return ZEL_OK;
    });
}

// Returns 1 when found, 2 when the list has no such id and 0 when the file cannot be read. The
// point is changed only for 1.
int pp_get_gcp_from_id_from_file(const char* path, int id, Cp_dbl3* point)
{
    HeldList held;
    if (pp_read_dbl3_list(path, &held.list) != ZEL_OK) return 0;
    int i = find_id(held.list, id);
    if (i < 0) return 2;
    *point = held.list.points[i];
    return 1;
}
