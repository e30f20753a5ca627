// The file of a TIN's derived tables (id 2052): the counts, the edge table, the triangle tables.
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "dtm/tin_arrays.h"
#include "projectfiles/tagged_file_io.h"
#include "zelcommon/dtm.h"
#include "zelcommon/tagged_file.h"

using internal::TaggedFile;

namespace {

// Saves the derived tables of a Cp_tri_list as tagged records and loads them back into a list that
// already holds its points and triangles. Writing turns the separate arrays into rows, one per
// edge and one per triangle. Reading collects those rows in vectors, checks their indices against
// the list, and only then sizes the list's arrays and copies the rows in. A file refused by these
// checks therefore leaves the list's tables as they were.
constexpr internal::TaggedFormat kTablesFile{ZEL_FILEID_TIN_CONTAINER};
constexpr int32_t kTriangleCount = 25001, kEdgeCount = 25002, kEdges = 25003, kTriangles = 25004;

bool tables_present(const Cp_tri_list& l)
{
    // A null array is accepted only while its count is zero, so a TIN without triangles can still
    // be written.
    for (const int32_t* a : {l.edge_nodes[0], l.edge_nodes[1], l.edge_triangles[0], l.edge_triangles[1]})
        if (!a && l.edge_count > 0) return false;
    for (int k = 0; k < 3; ++k)
        if ((!l.triangle_edges[k] || !l.triangle_neighbours[k]) && l.triangle_count > 0) return false;
    return true;
}

bool in(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v < hi; }

}  // namespace

int Cp_tri_list::write(const char* path)
{
    if (triangle_count < 0 || edge_count < 0 || !tables_present(*this)) return 0;
    return internal::write_tagged_file(path, kTablesFile, [&](TaggedFile& f) {
        // The counts go first because read() needs them to size the two tables.
        f.record(kTriangleCount, triangle_count);
        f.record(kEdgeCount, edge_count);
        f.write_tag(kEdges);
        for (int32_t i = 0; i < edge_count && f.ok(); ++i)
            f.write(edge_nodes[0][i]) && f.write(edge_nodes[1][i]) && f.write(edge_triangles[0][i]) &&
                f.write(edge_triangles[1][i]);
        f.write_tag(kTriangles);
        // A row is the three edges of the triangle, then its three neighbours; read() relies on
        // this order when it takes r[k] and r[3 + k].
        for (int32_t t = 0; t < triangle_count && f.ok(); ++t)
            for (int32_t* const* group : {triangle_edges, triangle_neighbours})
                for (int k = 0; k < 3; ++k) f.write(group[k][t]);
    });
}

int Cp_tri_list::read(const char* path)
{
    // -1 means that the count has not been read yet, which a count of 0 could not express.
    int32_t file_triangles = -1, file_edges = -1;
    std::vector<int32_t> edges, tris;  // 4 per edge, 6 per triangle
    // Flags rather than empty(): a table of zero rows is valid and leaves its vector empty too.
    bool have_edges = false, have_tris = false;
    int rc;
    try {
        rc = internal::read_tagged_file(path, kTablesFile, [&](TaggedFile& f, int32_t tag) {
            switch (tag) {
                case kTriangleCount:
                    // The tables refer to triangles by position, so a file made for a list of
                    // another length cannot belong to this one.
                    if (f.read(file_triangles) && file_triangles != triangle_count) f.fail(ZEL_MALFORMED);
                    return true;
                case kEdgeCount:
                    f.read_count(file_edges, 16);
                    return true;
                case kEdges:
                    if (file_edges < 0) return f.fail(ZEL_MALFORMED), true;
                    f.read_vector(edges, int64_t{file_edges} * 4);
                    have_edges = true;
                    return true;
                case kTriangles:
                    if (file_triangles < 0) return f.fail(ZEL_MALFORMED), true;
                    f.read_vector(tris, int64_t{file_triangles} * 6);
                    have_tris = true;
                    return true;
                default:
                    return false;
            }
        });
    } catch (const std::bad_alloc&) {
        return ZEL_NO_MEMORY;
    }
    if (rc != ZEL_OK) return rc;
    if (!have_edges || !have_tris) return ZEL_MALFORMED;
    // Every entry must point into its table.
    for (int32_t i = 0; i < file_edges; ++i) {
        const int32_t* e = &edges[static_cast<size_t>(i) * 4];
        // The first triangle of an edge must exist, while the second is -1 on the border, where
        // set_extended() met the edge once.
        if (!in(e[0], 0, point_count) || !in(e[1], 0, point_count) || !in(e[2], 0, triangle_count) ||
            !in(e[3], -1, triangle_count))
            return ZEL_MALFORMED;
    }
    for (int32_t t = 0; t < file_triangles; ++t) {
        const int32_t* r = &tris[static_cast<size_t>(t) * 6];
        // Both halves of the row allow -1: a triangle with nodes 5, 5, 5 has one edge, so two of
        // its slots stay empty. Edges are checked against file_edges because edge_count still
        // describes the old tables.
        for (int k = 0; k < 3; ++k)
            if (!in(r[k], -1, file_edges) || !in(r[3 + k], -1, triangle_count)) return ZEL_MALFORMED;
    }
    // alloc() works from edge_count, so the new count must be set before the call and put back if
    // it fails.
    const int32_t keep_edges = edge_count;
    edge_count = file_edges;
    if (alloc() != ZEL_OK) {
        edge_count = keep_edges;
        return ZEL_NO_MEMORY;
    }
    for (int32_t i = 0; i < file_edges; ++i) {
        const int32_t* e = &edges[static_cast<size_t>(i) * 4];
        edge_nodes[0][i] = e[0], edge_nodes[1][i] = e[1], edge_triangles[0][i] = e[2], edge_triangles[1][i] = e[3];
    }
    for (int32_t t = 0; t < file_triangles; ++t) {
        const int32_t* r = &tris[static_cast<size_t>(t) * 6];
        for (int k = 0; k < 3; ++k) triangle_edges[k][t] = r[k], triangle_neighbours[k][t] = r[3 + k];
    }
    return ZEL_OK;
}
