// Loading a DTM data set into the TIN container: a TIN from its node and triangle files with its
// derived tables and DTM index (read when their files are current, else built and stored), or a
// lattice turned into triangles. Progress goes to standard output.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dtm/data_set_files.h"
#include "dtm/tin_arrays.h"
#include "dtm/tin_index.h"
#include "dtm/triangle_grid.h"
#include "zelcommon/control_points.h"
#include "zelcommon/dtm.h"
#include "zelcommon/language.h"
#include "zelcommon/point_lists.h"
#include "zelcommon/tagged_file.h"

namespace {

void say(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// Modification time in nanoseconds; -1 when the file is missing.
int64_t modified(const char* path)
{
    struct stat st;
    if (stat(path, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// A derived file is current when it is not older than the node and triangle files it derives from.
bool current(const char* derived, const pp_dtm_filnam& f)
{
    const int64_t t = modified(derived);
    return t >= 0 && t >= modified(f.node_path) && t >= modified(f.triangle_path);
}

bool is_node_of(int32_t n, const Cp_dtri& d) { return n == d.node1 || n == d.node2 || n == d.node3; }

bool is_side_of(int32_t a, int32_t b, const Cp_dtri& d) { return a != b && is_node_of(a, d) && is_node_of(b, d); }

// Tables read from a file describe these triangles: every edge is a side of the triangles it names,
// every edge a triangle names is one of its sides.
bool tables_agree(const Cp_tri_list& l)
{
    for (int32_t e = 0; e < l.edge_count; ++e) {
        const int32_t a = l.edge_nodes[0][e], b = l.edge_nodes[1][e];
        for (int s = 0; s < 2; ++s) {
            const int32_t t = l.edge_triangles[s][e];
            if (t < 0 && s == 1) continue;
            if (t < 0 || !is_side_of(a, b, l.triangles[t])) return false;
        }
    }
    for (int32_t t = 0; t < l.triangle_count; ++t)
        for (int k = 0; k < 3; ++k) {
            const int32_t e = l.triangle_edges[k][t];
            if (e >= 0 && !is_side_of(l.edge_nodes[0][e], l.edge_nodes[1][e], l.triangles[t])) return false;
        }
    return true;
}

// A read index fits the container when it has the geometry the container's extent gives.
bool index_fits(const Cp_tri_list& l)
{
    double cell, x0, y0;
    const pp_dtm_index& i = l.dtm_index;
    return internal::index_geometry(l.min_corner, l.max_corner, &cell, &x0, &y0) && i.nrows == 250 && i.ncols == 250 &&
           i.value1 == cell && i.value2 == x0 && i.value3 == y0;
}

int read_nodes(const pp_dtm_filnam& f, Cp_tri_list* list)
{
    const int id = pp_get_fileid(f.node_path);
    if (id == -1) return ZEL_CANNOT_OPEN;
    if (id == ZEL_FILEID_GROUND_POINTS) {
        const int count = pp_read_ground_coo_count(f.node_path);
        if (count < 0) return ZEL_READ_FAILED;
        list->points = static_cast<Cp_dbl3*>(std::malloc(static_cast<size_t>(count) * sizeof(Cp_dbl3) + 1));
        if (!list->points) return ZEL_NO_MEMORY;
        if (ReadGroundCoordinate(f.node_path, list->points, count) != ZEL_OK) return ZEL_READ_FAILED;
        list->point_count = count;
        return ZEL_OK;
    }
    if (id == ZEL_FILEID_IMAGE_POINTS) {
        const int count = pp_read_image_coo_count(f.node_path);
        if (count < 0) return ZEL_READ_FAILED;
        std::vector<Cp_dbl2> image;
        try {
            image.resize(static_cast<size_t>(count));
        } catch (const std::bad_alloc&) {
            return ZEL_NO_MEMORY;
        }
        if (pp_read_image_coo(f.node_path, image.data(), count) != ZEL_OK) return ZEL_READ_FAILED;
        list->points = static_cast<Cp_dbl3*>(std::malloc(static_cast<size_t>(count) * sizeof(Cp_dbl3) + 1));
        if (!list->points) return ZEL_NO_MEMORY;
        for (int i = 0; i < count; ++i) list->points[i] = Cp_dbl3(image[i].id, image[i].x, image[i].y, 0);
        list->point_count = count;
        return ZEL_OK;
    }
    return ZEL_WRONG_FILE;
}

int read_triangles(const pp_dtm_filnam& f, Cp_tri_list* list)
{
    const int count = ReadTriangleNumber(f.triangle_path);
    if (count < 0) return ZEL_READ_FAILED;
    list->triangles = static_cast<Cp_dtri*>(std::malloc(static_cast<size_t>(count) * sizeof(Cp_dtri) + 1));
    if (!list->triangles) return ZEL_NO_MEMORY;
    if (ReadTriangles(f.triangle_path, list->triangles, count) != ZEL_OK) return ZEL_READ_FAILED;
    list->triangle_count = count;
    // A triangle of nodes the node file does not have belongs to another data set.
    for (int32_t t = 0; t < count; ++t)
        if (!internal::triangle_nodes_valid(*list, t)) return ZEL_MALFORMED;
    return ZEL_OK;
}

int load_tables(const pp_dtm_filnam& f, Cp_tri_list* list)
{
    if (current(f.extended_path, f) && list->read(f.extended_path) == ZEL_OK && tables_agree(*list)) return ZEL_OK;
    const int rc = list->set_extended();
    if (rc != ZEL_OK) return rc;
    list->write(f.extended_path);  // a set that cannot be stored is built again next time
    return ZEL_OK;
}

void load_index(const pp_dtm_filnam& f, Cp_tri_list* list)
{
    pp_dtm_index* index = &list->dtm_index;
    dtm_index_release_param(index);
    index->nrows = index->ncols = -1;
    if (current(f.index_path, f) && pp_read_alloc_dtm_index(f.index_path, index) == ZEL_OK && index_fits(*list)) {
        dtm_create_triangle_grid(list);  // without it the scan answers
        return;
    }
    dtm_index_release_param(index);
    if (dtm_create_index_from_data(list, ZEL_DTM_TIN) == ZEL_OK) pp_write_dtm_index(f.index_path, index);
}

int load_tin(const char* name, const char* drive, const char* directory, Cp_tri_list* list)
{
    list->release();
    list->point_count = list->triangle_count = list->hull_count = list->edge_count = -1;
    list->dtm_index.nrows = list->dtm_index.ncols = -1;
    pp_dtm_filnam f;
    int rc = internal::data_set_names(name, drive, directory, &f);
    if (rc != ZEL_OK) return rc;
    say("Loading Nodes........");
    internal::name_the_list(f, ZEL_DTM_TIN, list);
    if ((rc = read_nodes(f, list)) != ZEL_OK) return rc;
    std::printf("Number of Points: %d.\n", list->point_count);
    say("Loading Triangles........");
    if ((rc = read_triangles(f, list)) != ZEL_OK) return rc;
    if (dtm_set_tri_orientations(list) != ZEL_OK) return ZEL_NO_MEMORY;
    std::printf("Number of Triangles: %d.\n", list->triangle_count);
    list->extent();
    list->hull_count = list->edge_count = -1;
    if ((rc = load_tables(f, list)) != ZEL_OK) return rc;
    say("Loading DTM INDEX........");
    load_index(f, list);
    say("\n");
    return ZEL_OK;
}

}  // namespace

int ReadAllocDtmData(const char* name, const char* drive, const char* directory, Cp_tri_list* list)
{
    return load_tin(name, drive, directory, list);
}

int ReadAllocDtmData(const pp_dtm_definition* dtm, Cp_tri_list* list)
{
    return load_tin(dtm->name, dtm->drive, dtm->directory, list);
}

int ReadAllocDtmData(const char* path, Cp_tri_list* list)
{
    std::string directory, name;
    internal::split_data_set_path(path, &directory, &name);
    return load_tin(name.c_str(), "", directory.c_str(), list);
}
