// A lattice data set loaded as a TIN: every node a point, two triangles a cell where their corners
// are defined.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "dtm/data_set_files.h"
#include "dtm/tin_arrays.h"
#include "zelcommon/dtm.h"
#include "zelcommon/language.h"

namespace {

// Lets a unique_ptr own the file, so every return of load_lattice closes it.
struct FileCloser {
    void operator()(FILE* f) const
    {
        if (f) std::fclose(f);
    }
};

// The triangles of the cells in row-major order: (P, R, Q) when P, Q, R are defined, then (Q, R, S)
// when Q, R, S are, with P the cell's first node, Q the next column, R the next row. Only counted
// when out is null.
int64_t cell_triangles(const Cp_lattice_head& h, Cp_dtri* out)
{
    // Counted in 64 bits, so that lattice_to_list can compare the total with INT32_MAX before
    // narrowing it.
    int64_t n = 0;
    const int32_t C = h.columns;
    auto put = [&](int32_t a, int32_t b, int32_t c) {
        if (out) out[n] = Cp_dtri(static_cast<int32_t>(n), a, b, c);
        ++n;
    };
    for (int32_t r = 0; r + 1 < h.rows; ++r)
        for (int32_t c = 0; c + 1 < C; ++c) {
            const bool p = h.valid(r, c), q = h.valid(r, c + 1), s = h.valid(r + 1, c + 1), rr = h.valid(r + 1, c);
            // With 4 columns, the cell at r = 1, c = 2 has P = 6, Q = 7, R = 10, S = 11 and gives
            // (6, 10, 7) and (7, 10, 11).
            const int32_t P = r * C + c, Q = P + 1, R = P + C, S = R + 1;
            // Both triangles share the diagonal Q-R. A hole at P or S costs one triangle, a hole
            // at Q or R costs both.
            if (p && q && rr) put(P, R, Q);
            if (q && rr && s) put(Q, R, S);
        }
    return n;
}

// The box of the nodes with a defined height (unset corners when there are none).
void defined_extent(Cp_tri_list* list)
{
    bool any = false;
    for (int32_t i = 0; i < list->point_count; ++i) {
        const Cp_dbl3& p = list->points[i];
        // An undefined node has a position but no height. Skipping it keeps it out of the plan
        // extent as well as the height range.
        if (!zel_is_present(p.z)) continue;
        if (!any) {
            list->min_corner = list->max_corner = Cp_dbl3(0, p.x, p.y, p.z);
            any = true;
            continue;
        }
        Cp_dbl3& lo = list->min_corner;
        Cp_dbl3& hi = list->max_corner;
        lo.x = std::min(lo.x, p.x), lo.y = std::min(lo.y, p.y), lo.z = std::min(lo.z, p.z);
        hi.x = std::max(hi.x, p.x), hi.y = std::max(hi.y, p.y), hi.z = std::max(hi.z, p.z);
    }
    if (!any) list->min_corner = list->max_corner = Cp_dbl3(0, ZEL_UNSET, ZEL_UNSET, ZEL_UNSET);
}

int lattice_to_list(const Cp_lattice_head& h, Cp_tri_list* list)
{
    const int64_t nodes = int64_t{h.rows} * h.columns;
    // A first pass that only counts, so the array can be sized before the second pass fills it.
    // Both passes must apply the same tests.
    const int64_t triangles = cell_triangles(h, nullptr);
    // Node and triangle numbers are 32-bit; a larger lattice is refused as if memory had run out.
    if (nodes > INT32_MAX || triangles > INT32_MAX) return ZEL_NO_MEMORY;
    Cp_dbl3_mtx m;
    if (h.lattice_points(&m) < 0) return ZEL_NO_MEMORY;
    // The extra byte keeps the request above zero: malloc(0) may return null, which would pass for
    // a lack of memory when a lattice has no triangles.
    list->points = static_cast<Cp_dbl3*>(std::malloc(static_cast<size_t>(nodes) * sizeof(Cp_dbl3) + 1));
    list->triangles = static_cast<Cp_dtri*>(std::malloc(static_cast<size_t>(triangles) * sizeof(Cp_dtri) + 1));
    if (!list->points || !list->triangles) {
        m.release();
        return ZEL_NO_MEMORY;
    }
    for (int32_t r = 0; r < h.rows; ++r)
        for (int32_t c = 0; c < h.columns; ++c) {
            const Cp_dbl3& p = m.points[r][c];
            const int32_t id = r * h.columns + c;
            // The id equals the position in the array, which is also the number cell_triangles
            // gives the node. Undefined nodes are kept, with ZEL_UNSET as height, so the numbering
            // has no gaps.
            list->points[id] = Cp_dbl3(id, p.x, p.y, h.values[r][c]);
        }
    m.release();
    list->point_count = static_cast<int32_t>(nodes);
    cell_triangles(h, list->triangles);
    list->triangle_count = static_cast<int32_t>(triangles);
    // Runs after the points, the triangles and both counts are in place.
    if (dtm_set_tri_orientations(list) != ZEL_OK) return ZEL_NO_MEMORY;
    int codes[3] = {};
    // The orientation is used as an index, so it must be 0, 1 or 2.
    for (int32_t t = 0; t < list->triangle_count; ++t) ++codes[static_cast<int>(list->tri_orientation[t])];
    std::printf("Number of Triangles: %d.\n", list->triangle_count);
    std::printf("AMONG WHICH\n");
    std::printf("AMONG WHICH ROTATION CLOCKWISE:  %d.\n", codes[0]);
    std::printf("ROTATION COUNTER-CLOCKWISE:      %d.\n", codes[1]);
    std::printf("ROTATION UNKNOWN:                %d.\n", codes[2]);
    std::fflush(stdout);
    defined_extent(list);
    // Marks the hull and edge tables as not built; none are made for a lattice.
    list->hull_count = list->edge_count = -1;
    return ZEL_OK;
}

// Empties the list first, so it can be reused for another set. The result is 0 both for a missing
// file and for a head that cannot be read.
int load_lattice(const char* name, const char* drive, const char* directory, Cp_tri_list* list)
{
    list->release();
    pp_dtm_filnam f;
    const int rc = internal::data_set_names(name, drive, directory, &f);
    if (rc != ZEL_OK) return rc;
    internal::name_the_list(f, ZEL_DTM_LATTICE, list);
    std::unique_ptr<FILE, FileCloser> fp(std::fopen(f.lattice_path, "rb"));
    Cp_lattice_head head;
    if (!fp || head.read(fp.get()) != ZEL_OK) {
        std::printf("LATTICE %s Does NOT EXIST.\n", f.lattice_path);
        std::fflush(stdout);
        return 0;
    }
    const int all = head.read_all(fp.get());
    if (all != ZEL_OK) {
        head.release();
        return all == ZEL_NO_MEMORY ? ZEL_NO_MEMORY : ZEL_READ_FAILED;  // no stale values triangulated
    }
    // The list receives its own copies of positions and heights, so the head can be released
    // whatever the result.
    const int made = lattice_to_list(head, list);
    head.release();
    return made;
}

}  // namespace

int ReadAllocDtmDataToLattice(const char* name, const char* drive, const char* directory, Cp_tri_list* list)
{
    return load_lattice(name, drive, directory, list);
}

// Reads its fields from dtm without a check, so dtm must not be null.
int ReadAllocDtmDataToLattice(const pp_dtm_definition* dtm, Cp_tri_list* list)
{
    return load_lattice(dtm->name, dtm->drive, dtm->directory, list);
}
