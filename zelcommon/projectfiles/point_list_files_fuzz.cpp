// libFuzzer target: any bytes as a point or control point list (by the id it announces), read whole,
// into arrays of the announced size, and one entry in place.
#include <vector>

#include "projectfiles/fuzz_file.h"
#include "zelcommon/control_points.h"

namespace {

void read_as(int32_t id, const char* path)
{
    switch (id) {
        case 2003: {
            Cp_list_dbl3 list;
            list.read(path);
            list.release();
            Cp_list_dbl2 planar;
            pp_read_dbl3_list_dbl2(path, &planar);
            planar.release();
            const int n = pp_read_ground_coo_count(path);
            std::vector<Cp_dbl3> points(n > 0 && n < 100000 ? static_cast<size_t>(n) : 1);
            ReadGroundCoordinate(path, points.data(), static_cast<int>(points.size()));
            Cp_dbl3 p, lo, hi;
            pp_read_nth_gcp(path, n > 0 ? n - 1 : 0, &p);
            zel_read_gcp_extent(path, &lo, &hi);
            pp_get_gcp_from_id_from_file(path, 1, &p);
            break;
        }
        case 2007: {
            Cp_list_dbl2 list;
            ReadImageControlPoints(path, &list);
            list.release();
            const int n = pp_read_image_coo_count(path);
            std::vector<Cp_dbl2> points(n > 0 && n < 100000 ? static_cast<size_t>(n) : 1);
            pp_read_image_coo(path, points.data(), static_cast<int>(points.size()));
            Cp_dbl2 p;
            ReadSingleImageControlPoints(path, 1, &p);
            break;
        }
        case 2024: {
            Cpp_gcp_list list;
            list.read_gcp_list(path);  // a 2024 file is never rewritten by its reader
            list.release_list();
            Cpp_gcp g;
            g.read_nth_gcp(path, 0);
            g.read_nth_gcp(path, 3);
            break;
        }
        default: {
            Cpp_icp_list list;
            list.read_icp_list(path);
            list.release_list();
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
