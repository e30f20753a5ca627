// The coordinate chain of a loaded model: image <-> photo <-> rectified <-> model <-> ground, and
// the pixels a ground point falls on.
#include <cmath>

#include "orientation/relative_internal.h"
#include "orientation/rotations.h"
#include "zelcommon/orientation.h"

using orient::Mat3;
using orient::operator*;
using orient::Vec3;

namespace {

// Converts points between the coordinate systems of a loaded stereo model. Affines link image and
// photo, a rotation with reprojection links photo and rectified, and the x parallax of a rectified
// pair gives depth, from which model and ground points follow. The larger conversions are chained
// from the small ones, down to the pixel of an image. Index 0 is the left image and 1 the right.
// Failure shows as id -1 in a returned point or as 0 or -1 from functions that return a status, so
// callers check that before using coordinates.
Cp_dbl2 unset2(int32_t id) { return Cp_dbl2(id, ZEL_UNSET, ZEL_UNSET); }
Cp_dbl3 unset3(int32_t id) { return Cp_dbl3(id, ZEL_UNSET, ZEL_UNSET, ZEL_UNSET); }
bool valid_index(int index) { return index == 0 || index == 1; }

Cp_dbl2 affine(const Cp_dbl2& p, double* const* a)
{
    return Cp_dbl2(p.id, a[0][0] * p.x + a[0][1] * p.y + a[0][2], a[1][0] * p.x + a[1][1] * p.y + a[1][2]);
}

// The rectification of a camera: its matrix and its photo-side principal distance. Both rectified
// images have the left camera's principal distance, as the ground and model conversions take it.
struct Rectification {
    // Turns a photo ray into the rectified frame. It is taken as a rotation, as the way back uses
    // its transpose for the inverse.
    Mat3 q;
    double photo_f, rectified_f;
};

Rectification rectification(const C_mdl_info* m, bool left)
{
    const double fl = m->camera[0].focal_length;
    return left ? Rectification{orient::from_rows(m->relative.rectification_left), fl, fl}
                : Rectification{orient::from_rows(m->relative.rectification_right), m->camera[1].focal_length, fl};
}

// Unrectified photo point -> rectified, and back.
Cp_dbl2 to_rectified(const Rectification& r, const Cp_dbl2& p)
{
    // The image plane lies at z = -f, so the turned ray is scaled back to that depth. With q the
    // identity, photo_f 0.21 and rectified_f 0.15, x = 0.021 becomes -0.15 * 0.021 / -0.21 =
    // 0.015.
    const Vec3 w = r.q * Vec3{p.x, p.y, -r.photo_f};
    return Cp_dbl2(p.id, -r.rectified_f * w[0] / w[2], -r.rectified_f * w[1] / w[2]);
}

Cp_dbl2 to_unrectified(const Rectification& r, const Cp_dbl2& p)
{
    // The same steps backwards: the ray starts at the rectified distance, is turned by the
    // transpose and is cut at the camera's own distance.
    const Vec3 w = orient::transposed_times(r.q, {p.x, p.y, -r.rectified_f});
    return Cp_dbl2(p.id, -r.photo_f * w[0] / w[2], -r.photo_f * w[1] / w[2]);
}

// Image coordinates -> pixel of an image: id 1 inside, -1 outside.
Cp_int2 located(const Cp_dbl2& image_coo, const PPT_IMAGE_Head& head)
{
    Cp_int2 loc = pp_image_coo_image_loc(&image_coo, &head);
    // The id of the point is given up here for the inside or outside mark.
    loc.id = pixel_in_image(&loc, &head) ? 1 : -1;
    return loc;
}

}  // namespace

// An index other than 0 or 1 gives an unset point with id -1; otherwise the id of the input is
// kept.
Cp_dbl2 pp_image_to_photo_xy(Cp_dbl2* image, C_mdl_info* model, int index)
{
    return valid_index(index) ? affine(*image, model->image_to_photo[index]) : unset2(-1);
}

Cp_dbl2 pp_photo_to_image_xy(Cp_dbl2* photo, C_mdl_info* model, int index)
{
    return valid_index(index) ? affine(*photo, model->photo_to_image[index]) : unset2(-1);
}

void pp_image_coo_photo_coo(Cp_dbl2* in, Cp_dbl2* out, PPT_IMAGE_Head* head) { *out = affine(*in, head->affin); }

void pp_photo_coo_image_coo(Cp_dbl2* in, Cp_dbl2* out, PPT_IMAGE_Head* head)
{
    double** a = head->affin;
    const double d = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    if (d == 0.0) {  // no inverse: nothing to give
        *out = unset2(-1);
        return;
    }
    // The shift comes off first, then the 2x2 part is inverted through its determinant d.
    const double dx = in->x - a[0][2], dy = in->y - a[1][2];
    *out = Cp_dbl2(in->id, (a[1][1] * dx - a[0][1] * dy) / d, (a[0][0] * dy - a[1][0] * dx) / d);
}

// Index 0 takes the left camera, any other value the right.
Cp_dbl2 pp_unrect_xy_rect_xy(C_mdl_info* model, Cp_dbl2* unrectified, int index)
{
    return to_rectified(rectification(model, index == 0), *unrectified);
}

Cp_dbl2 pp_rctd_xy_unrctd_xy(C_mdl_info* model, Cp_dbl2* rectified, int index)
{
    if (!valid_index(index)) return unset2(-1);
    return to_unrectified(rectification(model, index == 0), *rectified);
}

Cp_dbl2 ppo_rectd_to_unrect_xy(C_mdl_info* model, Cp_dbl2* rectified, int index)
{
    return pp_rctd_xy_unrctd_xy(model, rectified, index);
}

Cp_dbl2 pp_rctd_xy_unrect_imgcoo(C_mdl_info* model, Cp_dbl2* rectified, int index)
{
    if (!valid_index(index)) return unset2(-1);
    Cp_dbl2 photo = pp_rctd_xy_unrctd_xy(model, rectified, index);
    return pp_photo_to_image_xy(&photo, model, index);
}

// The id of the result is 1 for a pixel inside the image and -1 for one outside or for an invalid
// index.
Cp_int2 pp_rctd_xy_unrctd_imgloc(C_mdl_info* model, Cp_dbl2* rectified, int index)
{
    if (!valid_index(index)) return Cp_int2(-1, 0, 0);
    return located(pp_rctd_xy_unrect_imgcoo(model, rectified, index), model->image[index]);
}

// Predicts the right partner of a left point by assuming that it lies at the nominal depth; the
// true partner differs where the terrain does.
Cp_dbl2 pp_unrectd_left_to_right_xy(Cp_dbl2* left, C_mdl_info* model)
{
    const Rectification l = rectification(model, true), r = rectification(model, false);
    const Vec3 ray = l.q * Vec3{left->x, left->y, -l.photo_f};
    const double k = model->relative.nominal_depth;
    // The ray is cut at depth k in units of the base, and the right camera stands at x = 1. With k
    // = -2, f = 0.15 and px = 0.4 the rectified x is 0.03 on the left and -0.15 * (0.4 - 1) / -2 =
    // -0.045 on the right.
    const double px = ray[0] * k / ray[2], py = ray[1] * k / ray[2];
    const Cp_dbl2 right_rectified(left->id, -r.rectified_f * (px - 1.0) / k, -r.rectified_f * py / k);
    return to_unrectified(r, right_rectified);
}

Cp_dbl2 pp_rectd_left_to_right_xy(Cp_dbl2* left, C_mdl_info* model)
{
    // The prediction works on unrectified points, so the rectified one goes back to the photo
    // first and its partner is rectified again at the end.
    Cp_dbl2 photo = pp_rctd_xy_unrctd_xy(model, left, 0);
    Cp_dbl2 right = pp_unrectd_left_to_right_xy(&photo, model);
    return pp_unrect_xy_rect_xy(model, &right, 1);
}

int zel_mcoord_abs(double xl, double yl, double xr, double yr, double* model_point, double* y_parallax,
                   C_mdl_info* model)
{
    if (orient::intersect_model(model->relative, model->camera[0].focal_length, model->camera[1].focal_length, xl, yl,
                                xr, yr, model_point, y_parallax))
        return 1;
    // Without an intersection the outputs become unset, so no values of an earlier call remain.
    model_point[0] = model_point[1] = model_point[2] = *y_parallax = ZEL_UNSET;
    return 0;
}

Cp_dbl3 pp_unrctd_xy_to_model_xyz(Cp_dbl2* left, Cp_dbl2* right, C_mdl_info* model, double* y_parallax)
{
    double m[3];
    if (!zel_mcoord_abs(left->x, left->y, right->x, right->y, m, y_parallax, model)) return unset3(-1);
    return Cp_dbl3(0, m[0], m[1], m[2]);
}

Cp_dbl3 pp_rctd_xy_to_model_xyz(Cp_dbl2* left, Cp_dbl2* right, C_mdl_info* model)
{
    // The base has length 1, so dividing by the x parallax gives base units: x 0.03 and -0.045
    // with f 0.15 give p = 0.075, and the point (0.4, y / p, -2) before it is turned into the
    // model frame. The right y is not used.
    const double p = left->x - right->x;
    if (p == 0.0) return unset3(-1);
    const double fl = model->camera[0].focal_length;
    const Vec3 m = orient::transposed_times(orient::from_rows(model->relative.rectification_left),
                                            {left->x / p, left->y / p, -fl / p});
    return Cp_dbl3(1, m[0], m[1], m[2]);
}

// Undone by pp_rctd_xy_to_ground_xyz. Returns 0 and leaves both points untouched when the ground
// point has no depth in the rectified frame.
unsigned char pp_ground_xyz_to_rctd_xy(C_mdl_info* model, Cp_dbl3* ground, Cp_dbl2* left, Cp_dbl2* right)
{
    double** t = model->absolute.transformation;
    // The origin of the model is subtracted before the rotation, which keeps the large ground
    // coordinates out of the products.
    const Vec3 u = orient::from_rows(model->ground_to_rectified) *
                   Vec3{ground->x - t[0][3], ground->y - t[1][3], ground->z - t[2][3]};
    if (u[2] == 0.0) return 0;
    const double q = model->cr / u[2];
    left->x = q * u[0];
    left->y = q * u[1];
    // One base is scale ground units long. With u = (240, 0, -1200), scale 600 and cr -0.15, q is
    // 0.000125 and x is 0.03 on the left, -0.045 on the right.
    right->x = q * (u[0] - model->absolute.scale);
    right->y = q * u[1];
    return 1;
}

Cp_dbl3 pp_rctd_xy_to_ground_xyz(C_mdl_info* model, Cp_dbl2* left, Cp_dbl2* right)
{
    const double p = left->x - right->x;
    if (p == 0.0) return unset3(-1);  // parallel rays: no ground point
    double** t = model->absolute.transformation;
    // The vector is in base units (240 / 600 = 0.4 for x 0.03 and parallax 0.075), so
    // rectified_to_ground has to carry the scale as well as the rotation.
    const Vec3 g = orient::from_rows(model->rectified_to_ground) * Vec3{left->x / p, left->y / p, model->cr / p};
    return Cp_dbl3(0, t[0][3] + g[0], t[1][3] + g[1], t[2][3] + g[2]);
}

int pp_rctd_xy_to_model_ground_xyz(C_mdl_info* model, Cp_dbl2* left, Cp_dbl2* right, Cp_dbl3* model_out,
                                   Cp_dbl3* ground_out)
{
    *model_out = pp_rctd_xy_to_model_xyz(left, right, model);
    if (model_out->id < 0) {
        ground_out->id = -1;
        return 0;
    }
    // Replaces the fixed id of the model conversion, so the id of the left point goes on to the
    // ground point.
    model_out->id = left->id;
    *ground_out = pp_model_to_ground_xyz(model_out, &model->absolute);
    return 1;
}

int pp_ground_xyz_both_image_locs(C_mdl_info* model, Cp_dbl3* ground, Cp_int2 locations[2])
{
    Cp_dbl2 left, right;
    if (!pp_ground_xyz_to_rctd_xy(model, ground, &left, &right)) return 0;
    locations[0] = pp_rctd_xy_unrctd_imgloc(model, &left, 0);
    locations[1] = pp_rctd_xy_unrctd_imgloc(model, &right, 1);
    return 1;
}

// Returns the index of the first image that shows the point, so the left wins where both do; first
// receives the row and second the column.
int pp_ground_xyz_image_loc(C_mdl_info* model, Cp_dbl3* ground, int* first, int* second)
{
    Cp_dbl2 rect[2];
    if (!pp_ground_xyz_to_rctd_xy(model, ground, &rect[0], &rect[1])) return -1;
    for (int i = 0; i < 2; ++i) {
        // Rectified images are addressed by the rectified point directly; otherwise it goes back
        // through the photo to the original image.
        const Cp_int2 loc = model->rectified ? located(rect[i], model->rectified_image[i])
                                             : pp_rctd_xy_unrctd_imgloc(model, &rect[i], i);
        if (loc.id == 1) {
            *first = loc.y;
            *second = loc.x;
            return i;
        }
    }
    *first = *second = -1;
    return -1;
}

// Scales by focal length over height above ground: with f 0.15, the model origin at 1800 and z
// 300, a length of 100 becomes 100 * 0.15 / 1500 = 0.01. z has to lie below the origin, as at
// equal height the divisor is zero.
double pp_ground_to_photo_size(C_mdl_info* model, double length, double z)
{
    return length * model->camera[0].focal_length / (model->absolute.transformation[2][3] - z);
}

double pp_photo_to_ground_size(C_mdl_info* model, double length, double z)
{
    return (model->absolute.transformation[2][3] - z) / model->camera[0].focal_length * length;
}
