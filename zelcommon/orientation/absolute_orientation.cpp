// Absolute orientation as a whole: the method's fit, the exterior orientation of both photographs
// and the residuals at the ground points.
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "orientation/absolute_internal.h"
#include "orientation/console.h"
#include "orientation/rotations.h"
#include "orientation/work_matrix.h"
#include "zelcommon/language.h"
#include "zelcommon/orientation.h"

using orient::Mat3;
using orient::operator*;
using orient::Vec3;

// Carries both cameras from the model into the ground system: rotations are multiplied by R from
// the left and centres go through scale * R * c + t. The printed values are those before the
// change.
int abso_conform_rela(double** transformation, double scale, _Relative_Ori* model, _Relative_Ori* out)
{
    const Mat3 r = {{{transformation[0][0], transformation[0][1], transformation[0][2]},
                     {transformation[1][0], transformation[1][1], transformation[1][2]},
                     {transformation[2][0], transformation[2][1], transformation[2][2]}}};
    const Vec3 t = {transformation[0][3], transformation[1][3], transformation[2][3]};
    const Mat3 ml = orient::from_rows(model->model_rotation_left), mr = orient::from_rows(model->model_rotation_right);
    for (int i = 0; i < 3; ++i)
        orient::say(orient::out, "ROTM %9.4f %9.4f %9.4f : ROTN %9.4f %9.4f %9.4f\n", ml[i][0], ml[i][1], ml[i][2],
                    mr[i][0], mr[i][1], mr[i][2]);
    const double* cl = model->centre_left;
    const double* cr = model->centre_right;
    orient::say(orient::out, "X0M  %9.4f %9.4f %9.4f : X0N  %9.4f %9.4f %9.4f\n", cl[0], cl[1], cl[2], cr[0], cr[1],
                cr[2]);
    // The scale is left out here, so the products remain pure rotations from which angles can be
    // taken.
    orient::to_rows(r * ml, out->model_rotation_left);
    orient::to_rows(r * mr, out->model_rotation_right);
    const Vec3 gl = r * Vec3{cl[0], cl[1], cl[2]}, gr = r * Vec3{cr[0], cr[1], cr[2]};
    for (int i = 0; i < 3; ++i) {
        out->centre_left[i] = scale * gl[i] + t[i];
        out->centre_right[i] = scale * gr[i] + t[i];
    }
    return 1;
}

// Residuals are ground minus transformed model, one entry per ground point in the order of the
// ground list. Needs transformation and scale already set in params.
int abso_ori_comp_residuals(_orvane_absolute_orientation_params_* params, Cpp_gcp_list* model, Cpp_gcp_list* ground,
                            Cpp_absolute_results* results)
{
    // Drops the list of an earlier run first, so the same results record can be filled again.
    results->release_list();
    const int n = ground->count > 0 ? ground->count : 0;
    if (n > 0) {
        results->gcp_res = new (std::nothrow) Cpp_gcp_residual[static_cast<size_t>(n)];
        if (!results->gcp_res) {
            orient::say(orient::err, "abs->gcp_res malloc error");
            return ZEL_NO_MEMORY;
        }
    }
    results->gcp_count = n;
    // These values remain when no point contributes. The maxima start below any distance, so the
    // first residual replaces them.
    results->plan_rms = results->height_rms = -1.0;
    results->plan_max = results->height_max = -99999.9;
    results->plan_count = results->height_count = 0;
    double** m = params->transformation;
    const double s = params->scale;
    double plan_sum = 0.0, height_sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const Cpp_gcp& g = ground->items[i];
        Cpp_gcp_residual& res = results->gcp_res[i];
        std::memcpy(res.name, g.name, sizeof res.name);
        // Set before the search, so a point without a partner, or a component its weights exclude,
        // stays unset.
        res.dx = res.dy = res.dz = ZEL_UNSET;
        const Cpp_gcp* p = nullptr;
        // Stops at the first match; a model point with weight_x 0 is passed over, as it is in
        // abso_ori_m43_slv.
        for (int j = 0; j < model->count && !p; ++j)
            if (model->items[j].weight_x != 0 && model->items[j] == g) p = &model->items[j];
        if (!p) continue;
        double t[3];
        // The scale multiplies the rotated point but not the translation, which is already in
        // ground units.
        for (int r = 0; r < 3; ++r) t[r] = s * (m[r][0] * p->x + m[r][1] * p->y + m[r][2] * p->z) + m[r][3];
        const int kind = orient::ground_kind(g);
        if (orient::has_plan(kind)) {
            res.dx = g.x - t[0];
            res.dy = g.y - t[1];
            // Plan error is the distance, so dx = 3 and dy = 4 count as 5, and the RMS below
            // divides by points rather than by coordinates.
            const double d2 = res.dx * res.dx + res.dy * res.dy;
            plan_sum += d2;
            results->plan_max = std::fmax(results->plan_max, std::sqrt(d2));
            ++results->plan_count;
        }
        if (orient::has_height(kind)) {
            res.dz = g.z - t[2];
            height_sum += res.dz * res.dz;
            results->height_max = std::fmax(results->height_max, std::fabs(res.dz));
            ++results->height_count;
        }
    }
    if (results->plan_count > 0) results->plan_rms = std::sqrt(plan_sum / results->plan_count);
    if (results->height_count > 0) results->height_rms = std::sqrt(height_sum / results->height_count);
    return 1;
}

namespace {

enum class Method { m43, svd };

// Goes to the error stream, and runs for failed fits too because the caller prints before it looks
// at the scale.
void print_transformation(Method method, double** m, double scale)
{
    const std::string dashes(48, '-');
    const char* label = method == Method::m43 ? "M43 AFFIN : " : "SVD AFFIN : ";
    orient::say(orient::err, "%s\n", dashes.c_str());
    for (int r = 0; r < 3; ++r)
        orient::say(orient::err, "%s%10.3f %10.3f %10.3f %10.3f \n", label, m[r][0], m[r][1], m[r][2], m[r][3]);
    orient::say(orient::err, "%s\n", dashes.c_str());
    if (method == Method::m43) orient::say(orient::err, "M43 SCALE : %10.3f\n", scale);
}

// Common path of both methods: fit, move the cameras, extract angles, store, compute residuals.
// Returns 1, or -1 for a scale of 0, -2 for -1, -5 for -2, -3 or -4 for angles of the left or
// right camera, and -6 when a solver, record or residual step fails. Nothing is written to params
// until both sets of angles are found.
int absolute_frame(Method method, Cpp_gcp_list* ground, Cpp_gcp_list* model, _Relative_Ori* relative,
                   _orvane_absolute_orientation_params_* params, Cpp_absolute_results* results)
{
    const orient::WorkMatrix m(4, 5);
    if (!m.ok()) return -6;
    // M43 leaves the matrix untouched when it finds no fit, and it is printed regardless, so it
    // has to hold defined values.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) m[r][c] = 0.0;
    double scale = 0.0;
    if (method == Method::m43) {
        if (abso_ori_m43_slv(m.get(), model, ground, &scale) != 1) return -6;
    } else {
        // This solver hands back the scale as its return value, so its failures pass through the
        // same tests as those of M43.
        scale = abso_ori_svd_slv(m.get(), model, ground);
    }
    print_transformation(method, m.get(), scale);
    // Exact comparison works because M43 assigns these failure values as constants and does not
    // compute them.
    if (scale == 0.0) return -1;
    if (scale == -1.0) return -2;
    if (scale == -2.0) return -5;

    _Relative_Ori exterior;
    if (ClearRelativeParameters(&exterior) != 1) return -6;
    // Gives the temporary record back on each return below, the angle failures included.
    struct Release {
        _Relative_Ori& r;
        ~Release() { ReleaseRelativeParameters(&r); }
    } release{exterior};
    abso_conform_rela(m.get(), scale, relative, &exterior);
    int case_left = 0, case_right = 0;
    double left[3], right[3];
    // Angles go to locals first, so a failure on either side leaves the caller's params as they
    // were.
    if (!pp_rotmtx_to_angles(exterior.model_rotation_left, &case_left, &left[0], &left[1], &left[2])) return -3;
    if (!pp_rotmtx_to_angles(exterior.model_rotation_right, &case_right, &right[0], &right[1], &right[2])) return -4;

    // A record already marked as allocated keeps its storage and is overwritten, which allows
    // repeated runs on one record.
    if (params->alloc_marker != ZEL_ORIENTATION_ALLOCATED && ClearAbsoluteOrientation(params) != 1) return -6;
    params->computed = 1;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) params->transformation[r][c] = m[r][c];
    params->scale = scale;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            params->rotation_left[r][c] = exterior.model_rotation_left[r][c];
            params->rotation_right[r][c] = exterior.model_rotation_right[r][c];
        }
    for (int i = 0; i < 3; ++i) {
        params->station_left[i] = exterior.centre_left[i];
        params->station_right[i] = exterior.centre_right[i];
        params->angles_left[i] = left[i];
        params->angles_right[i] = right[i];
    }
    params->angle_case_left = case_left;
    params->angle_case_right = case_right;
    if (method == Method::svd) {
        orient::say(orient::out, "GCP points= %3d\n", ground->count);
        orient::say(orient::out, "MODEL points= %3d\n", model->count);
    }
    // Has to follow the copying above, since it reads the transformation and scale from params. If
    // it fails, params already hold the new orientation.
    if (abso_ori_comp_residuals(params, model, ground, results) != 1) return -6;
    results->method = method == Method::m43 ? ZEL_ABSOLUTE_M43 : ZEL_ABSOLUTE_SVD;
    return 1;
}

}  // namespace

// Ground comes before model here, while the solvers take model first; both lists have the same
// type, so the compiler would not catch a swap.
int abso_ori_m43_start(Cpp_gcp_list* ground, Cpp_gcp_list* model, _Relative_Ori* relative,
                       _orvane_absolute_orientation_params_* params, Cpp_absolute_results* results)
{
    return absolute_frame(Method::m43, ground, model, relative, params, results);
}

int abso_ori_svd_calc(Cpp_gcp_list* ground, Cpp_gcp_list* model, _Relative_Ori* relative,
                      _orvane_absolute_orientation_params_* params, Cpp_absolute_results* results)
{
    return absolute_frame(Method::svd, ground, model, relative, params, results);
}
