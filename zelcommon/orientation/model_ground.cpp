// Between model and ground coordinates: G = s R m + T.
#include "zelcommon/orientation.h"

// Applies the absolute orientation both ways: forward rotates, scales and shifts, while the
// reverse undoes these steps in the opposite order.
Cp_dbl3 pp_model_to_ground_xyz(Cp_dbl3* m, _orvane_absolute_orientation_params_* params)
{
    double** t = params->transformation;
    const double s = params->scale;
    double g[3];
    for (int r = 0; r < 3; ++r) g[r] = s * (t[r][0] * m->x + t[r][1] * m->y + t[r][2] * m->z) + t[r][3];
    return Cp_dbl3(m->id, g[0], g[1], g[2]);
}

Cp_dbl3 pp_ground_to_model_xyz(Cp_dbl3* g, _orvane_absolute_orientation_params_* params)
{
    double** t = params->transformation;
    const double s = params->scale;
    const double d[3] = {g->x - t[0][3], g->y - t[1][3], g->z - t[2][3]};
    double m[3];
    // Indexing down the columns applies the transpose, which inverts only a pure rotation; the
    // scale must not be zero.
    for (int c = 0; c < 3; ++c) m[c] = (t[0][c] * d[0] + t[1][c] * d[1] + t[2][c] * d[2]) / s;
    return Cp_dbl3(0, m[0], m[1], m[2]);
}
