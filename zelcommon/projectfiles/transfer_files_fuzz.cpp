// libFuzzer target: any bytes as a point transfer file (by the id it announces): move-pass data,
// image move parameters, image tags, coordinate pairs (whole, and one record from the stream).
#include <cstdio>

#include "projectfiles/fuzz_file.h"
#include "zelcommon/tagged_file.h"
#include "zelcommon/transfer_files.h"

namespace {

void read_as(int32_t id, const char* path)
{
    switch (id) {
        case 2018: {
            _move_pass_data_ d;
            ReadMovepass(path, &d);
            ReleaseMovepass(&d);
            break;
        }
        case 2019: {
            C_move_image m;
            int extra;
            m.read_params(path, &extra);
            break;
        }
        case 2079: {
            Cp_int2 a[2], b[2];
            pp_read_image_tag_file(path, a, b);
            break;
        }
        default: {
            _orvane_xybl_points_ list;
            pp_read_alloc_xybls(path, &list);
            pp_release_xybls(&list);
            _orvane_xybl_point_ one;
            pp_read_xybl_with_id(path, 1, &one);
            // One record straight after the header, as a caller would read it.
            FILE* f = std::fopen(path, "rb");
            int order = 0;
            if (f && pp_read_file_id(f, 2080, &order) == 1) {
                if (pp_read_xybl(f, &one, order) == 1) std::fclose(f);  // a failure closed it
            } else if (f) {
                std::fclose(f);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = zelfuzz::save_input(data, size);
    if (path) read_as(zelfuzz::announced_id(data, size), path);
    return 0;
}
