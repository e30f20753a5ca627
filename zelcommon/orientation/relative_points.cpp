// The points of a relative orientation: pairing by id, the parallax record, compaction.
#include <new>
#include <vector>

#include "zelcommon/language.h"
#include "zelcommon/orientation.h"

// Keeps the parallax record and the two point lists in step by index: entry i belongs to point i
// of both lists. Pairing by id creates all three, a negative entry id then excludes its pair, and
// compaction copies the remaining pairs into new lists.
int zel_alloc_yparallax(_Y_Parallax* ypar, int count)
{
    zel_release_yparallax(ypar);
    if (count <= 0) return 1;
    ypar->entries = new (std::nothrow) _Y_Parallax_entry[static_cast<size_t>(count)];
    if (!ypar->entries) return ZEL_NO_MEMORY;
    ypar->count = count;
    return 1;
}

void zel_release_yparallax(_Y_Parallax* ypar)
{
    delete[] ypar->entries;
    ypar->entries = nullptr;
    ypar->count = 0;
}

// Fewer than six pairs give 0, yet the lists and record are filled: 5 common ids leave 5 entries.
int rela_init_points(Cp_list_dbl2 left, Cp_list_dbl2 right, _Y_Parallax* ypar, Cp_list_dbl2* left_out,
                     Cp_list_dbl2* right_out)
{
    const int n = pp_common_icp_list(left, right, left_out, right_out);
    if (n < 0 || zel_alloc_yparallax(ypar, n) != 1) return ZEL_NO_MEMORY;
    for (int i = 0; i < n; ++i) ypar->entries[i] = {left_out->points[i].id, ZEL_YPARALLAX_UNUSED};
    return n >= 6 ? 1 : 0;
}

int rela_common_pnt_set(Cp_list_dbl2 left, Cp_list_dbl2 right, _Y_Parallax* ypar, Cp_list_dbl2* left_out,
                        Cp_list_dbl2* right_out)
{
    try {
        std::vector<Cp_dbl2> l, r;
        const int n = ypar->count < left.count ? ypar->count : left.count;
        for (int i = 0; i < n && i < right.count; ++i) {
            // Skipping shifts later points: with entry 1 excluded, point 2 becomes output point 1,
            // while the record keeps its length.
            if (ypar->entries[i].id < 0) {
                ypar->entries[i].value = ZEL_YPARALLAX_UNUSED;
                continue;
            }
            l.push_back(left.points[i]);
            r.push_back(right.points[i]);
        }
        // Built in locals first, so a failed copy leaves the caller's lists as they were.
        Cp_list_dbl2 cl, cr;
        const int m = static_cast<int>(l.size());
        if (cl.Set(m, l.data(), left.type) != 1 || cr.Set(m, r.data(), right.type) != 1) {
            cl.release();
            cr.release();
            return -1;
        }
        left_out->release();
        right_out->release();
        *left_out = cl;
        *right_out = cr;
        return m;
    } catch (const std::bad_alloc&) {
        // Running out of memory in the vectors gives the same code as a failed list copy.
        return -1;
    }
}
