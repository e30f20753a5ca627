// Absolute orientation by M43: planimetric similarity fits alternating with height fits.
#include <cmath>
#include <vector>

#include "orientation/absolute_internal.h"
#include "orientation/console.h"
#include "orientation/rotations.h"
#include "orientation/work_matrix.h"
#include "zelcommon/language.h"
#include "zelcommon/orientation.h"

using orient::Mat3;
using orient::operator*;
using orient::Vec3;

namespace {

// Height fits move plan positions and plan fits move heights, so the two are repeated. If the
// rounds run out, the scale comes back as -1.
constexpr int kMaxRounds = 50;
// In radians, compared with the plan angle and both tilts of one round. A 1e-7 turn moves a point
// 1000 units from the origin by 0.0001.
constexpr double kAngleTolerance = 1e-7;

struct Centroid {
    double x = 0, y = 0, z = 0;
};

}  // namespace

// Sign and zero are what count here, not the size of a weight. Weights (1, 1, 0) give 1 and (0, 0,
// 5) give 2, while (1, 0, 1) or a negative weight matches no case and gives 0.
int orient::ground_kind(const Cpp_gcp& g)
{
    const bool wx = g.weight_x > 0, wy = g.weight_y > 0, wz = g.weight_z > 0;
    if (wx && wy && wz) return 3;
    if (wx && wy && g.weight_z == 0) return 1;
    if (g.weight_x == 0 && g.weight_y == 0 && wz) return 2;
    return 0;
}

// Signed angle in radians from its cosine and sine: acos covers 0 to pi and a negative s picks the
// other half, so (0.5, -0.1) gives -pi/3. The 999 lies outside any angle and marks a cosine that
// cannot be one.
double abso_ori_chk_quad(double c, double s)
{
    // The near-one tests come before the range test, so a cosine rounded to 1.0000000001 gives 0
    // and not 999. Angles below about 4.5e-4 also come back as exactly 0.
    if (std::fabs(c - 1.0) < 1e-7) return 0.0;
    if (std::fabs(c + 1.0) < 1e-7) return orient::kPi;
    if (std::fabs(c) > 1.0) return 999.0;
    const double a = std::acos(c);
    return s < 0.0 ? -a : a;
}

// Turns m observation rows, each n coefficients and a right-hand side, into the n normal equations
// in place. The matrix needs n rows and n + 1 columns even when m is smaller.
int abso_ori_form_normal(double** matrix, int m, int n)
{
    double normal[8][9] = {};  // n is at most 4 here; 8 leaves room
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= n; ++j) {
            double s = 0.0;
            for (int k = 0; k < m; ++k) s += matrix[k][i] * matrix[k][j];
            normal[i][j] = s;
        }
    // Copied back after the last sum, because each sum still reads the original rows.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= n; ++j) matrix[i][j] = normal[i][j];
    return 1;
}

// Gaussian elimination without row exchange. The solution ends in column n, and the rest of the
// matrix is overwritten on the way.
int abso_ori_slv_normal(double** a, int n)
{
    for (int k = 0; k < n; ++k) {
        // The limit is absolute, so it depends on the units of the coordinates. Height points on
        // one line end here: offsets (-1,-1), (0,0), (1,1) give the block 2 -2 / -2 2, whose
        // second pivot becomes 2 - 2 = 0.
        if (std::fabs(a[k][k]) <= 1e-7) {
            orient::say(orient::err, "\n");
            orient::say(orient::err, "ERROR: Matrix is singular.");
            orient::say(orient::err, "\n\a");
            return 0;
        }
        for (int i = k + 1; i < n; ++i) {
            const double f = a[i][k] / a[k][k];
            for (int j = k; j <= n; ++j) a[i][j] -= f * a[k][j];
        }
    }
    // Runs from the last unknown upwards, since each row needs the unknowns after it.
    for (int k = n - 1; k >= 0; --k) {
        double s = a[k][n];
        for (int j = k + 1; j < n; ++j) s -= a[k][j] * a[j][n];
        a[k][n] = s / a[k][k];
    }
    return 1;
}

// Fits X = a x + b y + c and Y = -b x + a y + d to the planimetric points, then moves the whole
// model by the result, height points included. The caller reads c and d from column 4 of work;
// increment receives the rotation without its scale.
int abso_ori_m43_pln_adjust(double** work, double** increment, int n, int* kinds, Cpp_gcp* model, Cpp_gcp* ground,
                            double* angle, double* scale_factor)
{
    // About the centroids of the points fitted, so that the normal equations stay well
    // conditioned at map-grid magnitudes; the parameters are turned back into the same fit.
    Centroid m, g;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (!orient::has_plan(kinds[i])) continue;
        m.x += model[i].x;
        m.y += model[i].y;
        g.x += ground[i].x;
        g.y += ground[i].y;
        ++count;
    }
    if (count == 0) return 0;
    m.x /= count, m.y /= count, g.x /= count, g.y /= count;
    int row = 0;
    for (int i = 0; i < n; ++i) {
        if (!orient::has_plan(kinds[i])) continue;
        const double x = model[i].x - m.x, y = model[i].y - m.y;
        // One row for X and one for Y in the unknowns a, b, c, d: offsets (2, 3) give 2 3 1 0 and
        // 3 -2 0 1.
        const double r1[5] = {x, y, 1, 0, ground[i].x - g.x}, r2[5] = {y, -x, 0, 1, ground[i].y - g.y};
        for (int j = 0; j < 5; ++j) {
            work[row][j] = r1[j];
            work[row + 1][j] = r2[j];
        }
        row += 2;
    }
    abso_ori_form_normal(work, row, 4);
    if (!abso_ori_slv_normal(work, 4)) return 0;
    const double a = work[0][4], b = work[1][4];
    // Undoes the shift to the centroids. With a = 2, b = 0, centroids 5 and 110 and a fitted shift
    // of 0, c is 110 - 10 = 100.
    const double c = g.x + work[2][4] - a * m.x - b * m.y, d = g.y + work[3][4] + b * m.x - a * m.y;
    work[2][4] = c;
    work[3][4] = d;
    const double ds = std::sqrt(a * a + b * b);
    *angle = ds > 0.0 ? abso_ori_chk_quad(a / ds, -b / ds) : 999.0;
    // Reached when ds is zero or NaN as well, for instance when the ground points coincide in
    // plan.
    if (*angle == 999.0) return 0;
    *scale_factor = ds;
    orient::to_rows({{{a / ds, b / ds, 0}, {-b / ds, a / ds, 0}, {0, 0, 1}}}, increment);
    for (int i = 0; i < n; ++i) {
        // The old x and y are kept because both new coordinates need both of them.
        const double x = model[i].x, y = model[i].y;
        model[i].x = a * x + b * y + c;
        model[i].y = -b * x + a * y + d;
        // Heights take the plan scale too, so the model keeps its shape and the height fit needs
        // no scale of its own.
        model[i].z *= ds;
    }
    return 1;
}

// Solves two tilts and a height shift from the linear form dz = -p0 x + p1 y + p2, then applies
// them as an exact rotation. What the linear form misses is left to the next round.
int abso_ori_m43_hgt_adjust(double** work, double** increment, int n, int* kinds, Cpp_gcp* model, Cpp_gcp* ground)
{
    Centroid m;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (!orient::has_height(kinds[i])) continue;
        m.x += model[i].x;
        m.y += model[i].y;
        ++count;
    }
    if (count == 0) return 0;
    m.x /= count, m.y /= count;
    int row = 0;
    for (int i = 0; i < n; ++i) {
        if (!orient::has_height(kinds[i])) continue;
        const double r[4] = {-(model[i].x - m.x), model[i].y - m.y, 1, ground[i].z - model[i].z};
        for (int j = 0; j < 4; ++j) work[row][j] = r[j];
        ++row;
    }
    abso_ori_form_normal(work, row, 3);
    if (!abso_ori_slv_normal(work, 3)) return 0;
    const double p0 = work[0][3], p1 = work[1][3];
    // Moves the shift from the centroid back to the origin, where the rotation below is applied.
    const double p2 = work[2][3] + p0 * m.x - p1 * m.y;
    work[2][3] = p2;
    const double c0 = std::cos(p0), s0 = std::sin(p0), c1 = std::cos(p1), s1 = std::sin(p1);
    const Mat3 q = {{{c0, s0 * s1, s0 * c1}, {0, c1, -s1}, {-s0, c0 * s1, c0 * c1}}};
    orient::to_rows(q, increment);
    for (int i = 0; i < n; ++i) {
        const Vec3 v = q * Vec3{model[i].x, model[i].y, model[i].z};
        model[i].x = v[0];
        model[i].y = v[1];
        model[i].z = v[2] + p2;
    }
    return 1;
}

// Chains one step onto the running transformation. The kind here names the step, 1 plan and 2
// height, not a ground_kind. A translation of 1 under a step with scale 2 and shift 10 becomes 12.
int abso_ori_m43_updt(int kind, double** increment, double** rotation, double scale_factor,
                      Cpp_gcp* translation_increment, Cpp_gcp* translation)
{
    const Mat3 s = orient::from_rows(increment);
    // The increment goes on the left because it was fitted to a model already turned by the
    // earlier steps.
    orient::to_rows(s * orient::from_rows(rotation), rotation);
    if (kind != 1 && kind != 2) return 1;
    Vec3 t = s * Vec3{translation->x, translation->y, translation->z};
    const double k = kind == 1 ? scale_factor : 1.0;
    translation->x = k * t[0] + translation_increment->x;
    translation->y = k * t[1] + translation_increment->y;
    translation->z = k * t[2] + translation_increment->z;
    return 1;
}

// Returns 1 even when no fit is found; the scale tells the outcome: positive for a fit, 0 for no
// points, -1 for no convergence, -2 for a failed step.
int abso_ori_m43_adjust(int n, int* kinds, Cpp_gcp* model_in, Cpp_gcp* ground, double* scale, double** rotation,
                        Cpp_gcp* translation)
{
    if (n <= 0) {
        *scale = 0.0;
        return 1;
    }
    const orient::WorkArray<Cpp_gcp> model(n);
    if (!model.ok()) {
        orient::say(orient::err, "xyzmod malloc error");
        return ZEL_NO_MEMORY;
    }
    // Two rows per point at most; the extra two give a single point the four rows its normal
    // equations need. Five columns hold four unknowns and the right-hand side.
    const orient::WorkMatrix work(2 * n + 2, 5);
    if (!work.ok()) {
        orient::say(orient::err, "a : dmatrix error");
        return ZEL_NO_MEMORY;
    }
    for (int i = 0; i < n; ++i) model[i] = model_in[i];
    double inc_rows[3][3], *inc[3] = {inc_rows[0], inc_rows[1], inc_rows[2]};
    orient::to_rows(orient::identity3(), rotation);
    translation->x = translation->y = translation->z = 0.0;
    double s = 1.0;
    for (int round = 0; round < kMaxRounds; ++round) {
        // Starting at 0 lets the message below tell a failed solution from the 999 angle.
        double angle = 0.0, ds = 1.0;
        if (!abso_ori_m43_pln_adjust(work.get(), inc, n, kinds, model.get(), ground, &angle, &ds)) {
            orient::say(orient::err, angle == 999.0 ? "Plan Adjustment Abnormal Angle encountered.\n"
                                                    : "Plan Adjustment Solution failed.\n");
            orient::say(orient::err, "\n\a");
            *scale = -2.0;
            return 1;
        }
        s *= ds;
        Cpp_gcp t;
        // Taken out now, since the height fit reuses the same work matrix.
        t.x = work[2][4];
        t.y = work[3][4];
        t.z = 0.0;
        abso_ori_m43_updt(1, inc, rotation, ds, &t, translation);
        if (!abso_ori_m43_hgt_adjust(work.get(), inc, n, kinds, model.get(), ground)) {
            orient::say(orient::err, "Height Adjustment Solution failed.\n");
            orient::say(orient::err, "\n\a");
            *scale = -2.0;
            return 1;
        }
        const double p0 = work[0][3], p1 = work[1][3];
        t.x = t.y = 0.0;
        t.z = work[2][3];
        abso_ori_m43_updt(2, inc, rotation, 1.0, &t, translation);
        // The tilts alone decide: a scale that has settled says nothing of them.
        if (std::fabs(angle) < kAngleTolerance && std::fabs(p0) < kAngleTolerance && std::fabs(p1) < kAngleTolerance) {
            *scale = s;
            return 1;
        }
    }
    *scale = -1.0;
    return 1;
}

// Pairs model and ground points and fits them. The transformation is written when the scale is
// positive and holds the bare rotation and the translation; the scale stays separate.
int abso_ori_m43_slv(double** transformation, Cpp_gcp_list* model, Cpp_gcp_list* ground, double* scale)
{
    try {
        std::vector<Cpp_gcp> m, g;
        std::vector<int> kinds;
        int plan = 0, height = 0;
        for (int i = 0; i < model->count; ++i) {
            if (model->items[i].weight_x == 0) continue;
            for (int j = 0; j < ground->count; ++j) {
                if (!(model->items[i] == ground->items[j])) continue;
                const int kind = orient::ground_kind(ground->items[j]);
                if (kind == 0) continue;
                m.push_back(model->items[i]);
                g.push_back(ground->items[j]);
                kinds.push_back(kind);
                // Adds 0 or 1, so a full point counts in both totals.
                plan += orient::has_plan(kind);
                height += orient::has_height(kind);
            }
        }
        // Each fit needs its own points: two in plan, three in height.
        if (plan < 2 || height < 3) {
            *scale = 0.0;
            return 1;
        }
        double rot_rows[3][3], *rot[3] = {rot_rows[0], rot_rows[1], rot_rows[2]};
        Cpp_gcp t;
        const int n = static_cast<int>(m.size());
        if (abso_ori_m43_adjust(n, kinds.data(), m.data(), g.data(), scale, rot, &t) != 1) return ZEL_NO_MEMORY;
        if (*scale <= 0.0) return 1;
        const double tv[3] = {t.x, t.y, t.z};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) transformation[r][c] = rot[r][c];
            transformation[r][3] = tv[r];
        }
        return 1;
    } catch (const std::bad_alloc&) {
        orient::say(orient::err, "itmod malloc error");
        return ZEL_NO_MEMORY;
    }
}
