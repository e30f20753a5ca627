// libFuzzer target: any bytes as the derived-table file of a small TIN; tables read in are used for
// walks across neighbours, as a caller would.
#include "projectfiles/fuzz_file.h"
#include "zelcommon/dtm.h"

namespace {

// Six points and four triangles, the list the seeds were written for.
void small_tin(Cp_tri_list* l)
{
    const Cp_dbl3 p[6] = {Cp_dbl3(0, 0, 0, 1), Cp_dbl3(1, 2, 0, 2), Cp_dbl3(2, 1, 2, 3),
                          Cp_dbl3(3, 0, 2, 4), Cp_dbl3(4, 2, 2, 5), Cp_dbl3(5, 1, 4, 6)};
    const int t[4][3] = {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}, {3, 5, 4}};
    for (const auto& k : t) l->add(&p[k[0]], &p[k[1]], &p[k[2]]);
    // Share the nodes: six points, triangles over them.
    l->point_count = 6;
    for (int i = 0; i < 6; ++i) l->points[i] = p[i];
    for (int i = 0; i < 4; ++i) l->triangles[i].Set(t[i][0], t[i][1], t[i][2]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = zelfuzz::save_input(data, size);
    if (!path) return 0;
    Cp_tri_list l;
    small_tin(&l);
    if (l.read(path) == 1) {
        int steps = 0;
        for (int t = 0; t < l.triangle_count; ++t)
            for (int k = 0; k < 3; ++k) {
                const int e = l.triangle_edges[k][t], n = l.triangle_neighbours[k][t];
                if (e >= 0) steps += l.edge_nodes[0][e] + l.edge_triangles[0][e];
                if (n >= 0) steps += l.triangle_edges[0][n];
            }
        if (steps == -1) return 1;
    }
    l.set_extended();
    Cp_dbl3 p(1.5, 1, 0);
    l.including_tri(&p);
    return 0;
}
