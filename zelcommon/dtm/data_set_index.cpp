// The DTM index of a data set from its files: through the loaded TIN, or, when the set cannot be
// loaded, streamed from the node and triangle files (each read once).
#include <algorithm>
#include <new>
#include <vector>

#include "dtm/data_set_files.h"
#include "dtm/tin_index.h"
#include "zelcommon/control_points.h"
#include "zelcommon/dtm.h"
#include "zelcommon/language.h"

namespace {

// Node numbers are positions from 0, so with 3 nodes only 0 to 2 pass. This guards the indexing in
// streamed_index.
bool node_in(int32_t n, size_t count) { return n >= 0 && static_cast<size_t>(n) < count; }

// The triangles of the file; a file cut short gives those before the cut.
int read_triangles(const char* path, std::vector<Cp_dtri>* out)
{
    const int count = ReadTriangleNumber(path);
    if (count < 0) return ZEL_READ_FAILED;
    out->resize(static_cast<size_t>(count));
    if (ReadTriangles(path, out->data(), count) == ZEL_OK) return ZEL_OK;
    // The bulk read failed, so records are fetched singly until the first one that cannot be read.
    // If 10 are announced and 6 are there, read stops at 6 and the resize drops the empty rest.
    int read = 0;
    while (read < count && pp_read_nth_triangle(path, read, &(*out)[static_cast<size_t>(read)]) == ZEL_OK) ++read;
    out->resize(static_cast<size_t>(read));
    return ZEL_OK;
}

// Reads both files before it allocates the index, so a failed read leaves the index as it was. The
// vectors may throw std::bad_alloc, which the caller turns into a result code.
int streamed_index(const pp_dtm_filnam& f, pp_dtm_index* index)
{
    const int count = pp_read_ground_coo_count(f.node_path);
    if (count < 0) return ZEL_READ_FAILED;
    std::vector<Cp_dbl3> nodes(static_cast<size_t>(count));
    if (ReadGroundCoordinate(f.node_path, nodes.data(), count) != ZEL_OK) return ZEL_READ_FAILED;
    if (nodes.empty()) return ZEL_READ_FAILED;  // no extent
    // Starting from a real node avoids an artificial start value. Nodes that no triangle uses
    // still widen the box.
    Cp_dbl3 lo = nodes[0], hi = nodes[0];
    for (const Cp_dbl3& p : nodes) {
        lo.x = std::min(lo.x, p.x), lo.y = std::min(lo.y, p.y), lo.z = std::min(lo.z, p.z);
        hi.x = std::max(hi.x, p.x), hi.y = std::max(hi.y, p.y), hi.z = std::max(hi.z, p.z);
    }
    std::vector<Cp_dtri> triangles;
    if (read_triangles(f.triangle_path, &triangles) != ZEL_OK) return ZEL_READ_FAILED;
    const int rc = dtm_index_set_alloc_param(&lo, &hi, index);
    if (rc != ZEL_OK) return rc;
    // A triangle naming a node outside the file is left out and the rest still count, whereas the
    // TIN loader refuses the whole set.
    for (const Cp_dtri& d : triangles)
        if (node_in(d.node1, nodes.size()) && node_in(d.node2, nodes.size()) && node_in(d.node3, nodes.size()))
            internal::fill_index_from_triangle(index, nodes[static_cast<size_t>(d.node1)],
                                               nodes[static_cast<size_t>(d.node2)],
                                               nodes[static_cast<size_t>(d.node3)]);
    return ZEL_OK;
}

}  // namespace

int dtm_create_index_from_tin_file(const char* name, const char* drive, const char* directory)
{
    pp_dtm_filnam f;
    int rc = internal::data_set_names(name, drive, directory, &f);
    if (rc != ZEL_OK) return rc;
    Cp_tri_list list;
    // Loading may already have read a stored index; it is built anew from the triangles and
    // written all the same.
    if (ReadAllocDtmData(name, drive, directory, &list) == ZEL_OK) {
        rc = dtm_create_index_from_tin_data(&list);
        return rc == ZEL_OK ? pp_write_dtm_index(f.index_path, &list.dtm_index) : rc;
    }
    // Drops whatever the failed load left behind before the files are read again into separate
    // vectors.
    list.release();
    pp_dtm_index index;
    try {
        rc = streamed_index(f, &index);
    } catch (const std::bad_alloc&) {
        rc = ZEL_NO_MEMORY;
    }
    // A failed build writes nothing, so an index file already on disk is not replaced by a partial
    // one.
    if (rc == ZEL_OK) rc = pp_write_dtm_index(f.index_path, &index);
    dtm_index_release_param(&index);
    return rc;
}

// Only a TIN gets an index here. A lattice gives 0 without touching a file, and another kind comes
// back as the result.
int dtm_create_index(const char* name, const char* drive, const char* directory, int kind)
{
    if (kind == ZEL_DTM_TIN) return dtm_create_index_from_tin_file(name, drive, directory);
    if (kind == ZEL_DTM_LATTICE) return 0;
    return kind;
}
