/*
 * Finds the similarity (one scale, a rotation and an offset) that carries two source points onto
 * two target points, and applies it forwards or backwards. ppa_get_img_trans must succeed first:
 * it fills the forward matrix a and derives its inverse b, and the point functions read only these
 * two. Integer locations go through the same matrices and are cut to int at the end.
 */
#include <cmath>
#include <cstdint>

#include "zelcommon/angles.h"
#include "zelcommon/vectors_matrices.h"

// One scale for both axes (the ratio of the pairs' distances) and the rotation that turns the
// source direction onto the target direction; the offsets then put s1 onto t1, and with them s2
// lands on t2.
int ppa_get_img_trans(const Cp_dbl2* t1, const Cp_dbl2* s1, const Cp_dbl2* t2, const Cp_dbl2* s2,
                      _orvane_image_transform_parameters_* params)
{
    // Coincident source points would divide by zero, and coincident targets would give scale 0,
    // which has no inverse. params is left untouched.
    if ((s1->x == s2->x && s1->y == s2->y) || (t1->x == t2->x && t1->y == t2->y)) return 0;
    const double k = std::hypot(t2->x - t1->x, t2->y - t1->y) / std::hypot(s2->x - s1->x, s2->y - s1->y);
    // Source minus target, since R turns by -rotation. For a source along +x and a target along +y
    // this is -pi/2, brought to 3*pi/2; then c = 0 and s = -1, and (1, 0) goes to (0, 1).
    const double rotation = GoodRadian(get_angle_atan(s1, s2) - get_angle_atan(t1, t2));
    const double c = std::cos(rotation), s = std::sin(rotation);
    // R = [[c, s], [-s, c]] turns a vector by -rotation.
    const double x_offset = t1->x - k * (c * s1->x + s * s1->y);
    const double y_offset = t1->y - k * (-s * s1->x + c * s1->y);

    params->rotation = rotation;
    params->x_scale = k;
    params->y_scale = k;
    params->x_offset = x_offset;
    params->y_offset = y_offset;
    double* a = params->a;
    a[0] = k * c, a[1] = k * s, a[2] = x_offset;
    a[3] = -k * s, a[4] = k * c, a[5] = y_offset;
    // Both matrices are two rows of three stored one after the other; the inversion takes them as
    // row pointers.
    double* fwd[2] = {a, a + 3};
    double* inv[2] = {params->b, params->b + 3};
    pp_invs_affin_mtx(fwd, inv);
    return 1;
}

int ppa_get_imgloc_trans(const Cp_int2* t1, const Cp_int2* s1, const Cp_int2* t2, const Cp_int2* s2,
                         _orvane_image_transform_parameters_* params)
{
    const Cp_dbl2 dt1(0, t1->x, t1->y), ds1(0, s1->x, s1->y), dt2(0, t2->x, t2->y), ds2(0, s2->x, s2->y);
    return ppa_get_img_trans(&dt1, &ds1, &dt2, &ds2, params);
}

namespace {

void Apply(const double* m, double x, double y, double* ox, double* oy)
{
    *ox = m[0] * x + m[1] * y + m[2];
    *oy = m[3] * x + m[4] * y + m[5];
}

// Truncated toward zero, held to the int range.
int32_t ToLoc(double v)
{
    // The comparisons are negated so that NaN, which fails every comparison, ends here as
    // INT32_MIN instead of reaching the cast, where it would be undefined.
    if (!(v > -2147483648.0)) return INT32_MIN;
    if (!(v < 2147483648.0)) return INT32_MAX;
    return static_cast<int32_t>(v);
}

void ApplyToLoc(const double* m, const Cp_int2* in, Cp_int2* out)
{
    double x, y;
    Apply(m, in->x, in->y, &x, &y);
    out->x = ToLoc(x);
    out->y = ToLoc(y);
}

}  // namespace

int ppa_img_trans_point(const Cp_dbl2* in, Cp_dbl2* out, const _orvane_image_transform_parameters_* params)
{
    // The coordinates are passed by value, so in and out may be the same point. The id of out is
    // not touched.
    Apply(params->a, in->x, in->y, &out->x, &out->y);
    return 1;
}

int ppa_img_invs_trans_point(const Cp_dbl2* in, Cp_dbl2* out, const _orvane_image_transform_parameters_* params)
{
    Apply(params->b, in->x, in->y, &out->x, &out->y);
    return 1;
}

int ppa_img_trans_loc(const Cp_int2* in, Cp_int2* out, const _orvane_image_transform_parameters_* params)
{
    ApplyToLoc(params->a, in, out);
    return 1;
}

int ppa_img_invs_trans_loc(const Cp_int2* in, Cp_int2* out, const _orvane_image_transform_parameters_* params)
{
    ApplyToLoc(params->b, in, out);
    return 1;
}

Cp_dbl2 ppa_rotate_point(const Cp_dbl2* p, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    // A positive angle turns clockwise: (1, 0) by pi/2 gives (0, -1).
    return Cp_dbl2(0, c * p->x + s * p->y, c * p->y - s * p->x);
}
