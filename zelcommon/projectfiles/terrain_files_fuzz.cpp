// libFuzzer target: any bytes as a terrain file (by the id it announces): triangles, grid header,
// DTM index, 3-D polylines, render parameters.
#include <cstdio>
#include <vector>

#include "projectfiles/fuzz_file.h"
#include "zelcommon/terrain_files.h"

namespace {

// Return codes are ignored, and the release calls run after a failed read too, so they also meet
// whatever a broken file leaves behind.
void read_as(int32_t id, const char* path)
{
    switch (id) {
        case 2010: {
            const int n = ReadTriangleNumber(path);
            // The count comes from the file, so the buffer is capped: outside 1 to 99999 it has a
            // single element. ReadTriangles gets the real capacity from t.size().
            std::vector<Cp_dtri> t(n > 0 && n < 100000 ? static_cast<size_t>(n) : 1);
            ReadTriangles(path, t.data(), static_cast<int>(t.size()));
            Cp_dtri one;
            // Asks for the last triangle, or for index 0 when the count is 0 or could not be read.
            pp_read_nth_triangle(path, n > 0 ? n - 1 : 0, &one);
            break;
        }
        case 2041: {
            _grid_dtm_head_ h;
            ReadGridDtmHead(path, &h);
            break;
        }
        case 2051: {
            pp_dtm_index x;
            pp_read_alloc_dtm_index(path, &x);
            dtm_index_release_param(&x);
            break;
        }
        case 2046: {
            Cpp_3d_plines set;
            pp_read_3d_polylines(path, &set);
            set.release();
            break;
        }
        // Takes each id without a case of its own, not just that of a render file.
        default: {
            _zel_model_names_ names;
            pp_dtm_definition dtm;
            Cp_dbl3 lo, hi;
            _render_view_params_ view;
            pp_read_render_params(path, &names, &dtm, &lo, &hi, &view);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static initialiser runs for the first input only. libFuzzer reports on stderr, so its
    // messages stay visible.
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;  // the render echo
    (void)quiet;
    const char* path = zelfuzz::save_input(data, size);
    if (path) read_as(zelfuzz::announced_id(data, size), path);
    return 0;
}
