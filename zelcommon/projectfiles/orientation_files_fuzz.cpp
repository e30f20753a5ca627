// libFuzzer target: any bytes as an orientation file, read by the reader of the id it announces.
#include <cstring>

#include "projectfiles/fuzz_file.h"
#include "zelcommon/project_files.h"

namespace {

// Feeds arbitrary bytes to the orientation file readers. The entry point saves the input as a file
// and passes the id it announces to read_as, which picks the matching reader. Each case prepares
// the buffers or cleared records its reader needs and releases what was allocated, so that leaks
// show up as the reader's own. Any other id goes to the relative point readers.
void read_as(int32_t id, const char* path)
{
    switch (id) {
        case 2005: {
            _Relative_Ori o;
            ClearRelativeParameters(&o);
            pp_read_relative_ori(path, &o);
            ReleaseRelativeParameters(&o);
            break;
        }
        case 2006: {
            _orvane_absolute_orientation_params_ p;
            ClearAbsoluteOrientation(&p);
            ReadAbsoluteOrientation(path, &p);
            ReleaseAbsoluteOrientation(&p);
            break;
        }
        case 2008: {
            // Both point lists and the results have room for eight entries.
            _orvane_ground_control_point_ a[8], b[8];
            _orvane_ground_control_points_ first{8, a}, second{8, b};
            Cpp_absolute_results results(8);
            char name[32];
            ReadAbsoluteRefference(path, name, &first, &second, &results);
            results.release_list();
            break;
        }
        case 2013: {
            char t1[32], t2[256], t3[32], t4[256], t5[256];
            Cp_dbl2 points[2];
            double v1, v2;
            ReadImageRectifParams(path, t1, t2, t3, t4, t5, points, &v1, &v2);
            break;
        }
        case 2077: {
            double rows[2][3];
            // The reader takes row pointers, here into a 2 by 3 array on the stack.
            double* m[2] = {rows[0], rows[1]};
            int kind;
            pp_read_affin_get_invers(path, &kind, m);
            break;
        }
        default: {
            C_relative_pnts list;
            list.pp_read_alloc_list(path);
            list.pp_release();
            C_relative_pnt p;
            p.pp_read_single_pnt(path, 1);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = zelfuzz::save_input(data, size);
    // Input that could not be saved is skipped.
    if (path) read_as(zelfuzz::announced_id(data, size), path);
    return 0;
}
