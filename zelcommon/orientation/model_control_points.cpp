// Ground control points into a loaded model: their model coordinates from the image points.
#include <cstring>

#include "zelcommon/orientation.h"

// Computes model coordinates for ground control points seen in both images. Left and right image
// points are first reduced to common pairs, then each ground entry is looked up among them and its
// pair goes through zel_mcoord_abs. The output keeps the order and count of the ground list, with
// weights 1 where coordinates were found. One function matches by numeric id, the other by name.
void zel_input_mod_abs(C_mdl_info* model, Cp_list_dbl2* left, Cp_list_dbl2* right,
                       _orvane_ground_control_points_* model_points, _orvane_ground_control_points_* ground)
{
    Cp_list_dbl2 l, r;
    const int n = pp_common_icp_list(*left, *right, &l, &r);
    for (int i = 0; i < ground->count; ++i) {
        const int32_t id = ground->entries[i].id;
        // Entries without a pair are not left as they were: unset, and weights 0.
        _orvane_ground_control_point_ e{id, ZEL_UNSET, ZEL_UNSET, ZEL_UNSET, 0.0, 0.0, 0.0};
        for (int k = 0; k < n; ++k) {
            if (l.points[k].id != id) continue;
            double m[3], yp;
            if (zel_mcoord_abs(l.points[k].x, l.points[k].y, r.points[k].x, r.points[k].y, m, &yp, model))
                e = {id, m[0], m[1], m[2], 1.0, 1.0, 1.0};
            break;
        }
        // Nothing is allocated here, so model_points must already have room for ground->count
        // entries.
        model_points->entries[i] = e;
    }
    model_points->count = ground->count;
    l.release();
    r.release();
}

void zel_input_model_coo_list(C_mdl_info* model, Cpp_icp_list* left, Cpp_icp_list* right, Cpp_gcp_list* model_points,
                              Cpp_gcp_list* ground)
{
    Cpp_icp_list l, r;
    const int n = pp_common_icp_list2(left, right, &l, &r);
    model_points->release_list();
    *model_points = Cpp_gcp_list(ground->count);
    for (int i = 0; i < model_points->count; ++i) {
        Cpp_gcp& out = model_points->items[i];
        std::memcpy(out.name, ground->items[i].name, sizeof out.name);
        // Set before the search, so a name without a pair, or a pair whose computation fails,
        // keeps unset coordinates and zero weights.
        out.x = out.y = out.z = ZEL_UNSET;
        out.weight_x = out.weight_y = out.weight_z = 0.0;
        for (int k = 0; k < n; ++k) {
            if (!(l.items[k] == ground->items[i].name)) continue;
            double m[3], yp;
            if (zel_mcoord_abs(l.items[k].x, l.items[k].y, r.items[k].x, r.items[k].y, m, &yp, model)) {
                out.x = m[0], out.y = m[1], out.z = m[2];
                out.weight_x = out.weight_y = out.weight_z = 1.0;
            }
            // The first matching pair decides, even if its computation failed.
            break;
        }
    }
    l.release_list();
    r.release_list();
}
