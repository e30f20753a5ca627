// libFuzzer target: any bytes as a lattice file: its header, its rows, windows, nodes and heights at
// positions, its range, and its contour lines.
#include <vector>

#include "projectfiles/fuzz_file.h"
#include "zelcommon/dtm.h"

// Saves the input as a file and drives the lattice reader over it through the path calls. The full
// read, the point matrix and the contours run only when the whole value block is in the file. The
// single reads of rows, nodes and heights follow in either case, with positions on both sides of
// the origin.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = zelfuzz::save_input(data, size);
    if (!path) return 0;
    Cp_lattice_head h;
    const int rc = h.read(path);
    // 47 goes on as well: its fields were stored without a grid check, so the reads below meet
    // sizes such as zero.
    if (rc != 1 && rc != 47) return 0;
    double lo, hi;
    h.data_range(path, &lo, &hi);
    if (rc == 1 && zel_lattice_in_file(&h, path) == 1) {
        if (h.read_all(path) == 1) {
            Cp_dbl3_mtx m;
            if (h.lattice_points(&m) >= 0) {
                _zel_lattice_contour_ rec;
                rec.interval = 1;
                // With an interval of 1 the height span bounds the number of levels, and so the
                // time one input takes.
                if (m.max.z - m.min.z < 64) zel_init_contour(&m, &rec);
                pp_contour_release(&rec);
            }
            m.release();
        }
        h.release();
        const double levels[3] = {-1, 0.5, 3};
        zel_trace_contours(path, levels, 3, [](const ZelContourLine& l) { return l.count > 0; });
    }
    std::vector<double> row(8);
    for (int r : {-1, 0, 1, h.rows - 1}) {
        h.read_row_buff(path, r, -2, 8, row.data());
        h.read_pixel(path, r, 1);
    }
    for (double x : {0.0, 0.5, 3.0, -7.0})
        for (double y : {0.0, -0.5, -3.0}) {
            h.read_coo(path, h.origin_x + x, h.origin_y + y, ZEL_LATTICE_BILINEAR);
            h.read_coo(path, h.origin_x + x, h.origin_y + y, 0);
        }
    return 0;
}
