// Absolute orientation in closed form: centroids, the scale of the spreads and the rotation from
// the singular value decomposition of the cross-covariance.
#include <cmath>
#include <vector>

#include "orientation/absolute_internal.h"
#include "orientation/console.h"
#include "orientation/rotations.h"
#include "zelcommon/orientation.h"

using orient::Mat3;
using orient::operator*;
using orient::Vec3;

namespace {

constexpr int kMaxRotations = 1000;
constexpr double kLineRatio = 1e-12;  // second singular value to the first: the points lie on a line

Vec3 at(const Cpp_gcp& p) { return {p.x, p.y, p.z}; }

}  // namespace

void abso_ori_svd_comscale(int n, Cpp_gcp* model, Cpp_gcp* ground, Cpp_gcp* model_centroid, Cpp_gcp* ground_centroid,
                           double* scale)
{
    Vec3 cm{0, 0, 0}, cg{0, 0, 0};
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) {
            cm[k] += at(model[i])[k] / n;
            cg[k] += at(ground[i])[k] / n;
        }
    double sm = 0.0, sg = 0.0;
    for (int i = 0; i < n; ++i) {
        const Vec3 a = at(model[i]), b = at(ground[i]);
        sm += std::sqrt((a[0] - cm[0]) * (a[0] - cm[0]) + (a[1] - cm[1]) * (a[1] - cm[1]) +
                        (a[2] - cm[2]) * (a[2] - cm[2]));
        sg += std::sqrt((b[0] - cg[0]) * (b[0] - cg[0]) + (b[1] - cg[1]) * (b[1] - cg[1]) +
                        (b[2] - cg[2]) * (b[2] - cg[2]));
    }
    model_centroid->x = cm[0], model_centroid->y = cm[1], model_centroid->z = cm[2];
    ground_centroid->x = cg[0], ground_centroid->y = cg[1], ground_centroid->z = cg[2];
    *scale = sm > 0.0 ? sg / sm : 0.0;
}

int abso_ori_svd_adjust(int n, Cpp_gcp* model, Cpp_gcp* ground, double* scale, double** rotation, Cpp_gcp* translation)
{
    Cpp_gcp cm, cg;
    double s = 0.0;
    abso_ori_svd_comscale(n, model, ground, &cm, &cg, &s);
    orient::say(orient::out, "computed scale= %10.5f.\n", s);
    if (std::fabs(s) < 0.01) {
        orient::say(orient::out, "model/object coord-systems NOT consistant.\n\a");
        return 0;
    }
    // H = sum b a^T with a the centred model point and b the centred ground point over the scale.
    Mat3 h{};
    for (int i = 0; i < n; ++i) {
        const Vec3 a = {model[i].x - cm.x, model[i].y - cm.y, model[i].z - cm.z};
        const Vec3 b = {(ground[i].x - cg.x) / s, (ground[i].y - cg.y) / s, (ground[i].z - cg.z) / s};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) h[r][c] += b[r] * a[c];
    }
    // V and the singular values from the eigen decomposition of L = H^T H.
    Mat3 l = orient::transpose(h) * h, v{};
    double* lr[3] = {l[0].data(), l[1].data(), l[2].data()};
    double* vr[3] = {v[0].data(), v[1].data(), v[2].data()};
    // Rotated to rounding level of L: a fixed tolerance (1e-7) would leave the rotation of a model
    // measured in base units some 1e-7 off.
    const double tolerance = 1e-15 * (l[0][0] + l[1][1] + l[2][2]);
    const int rotations = pp_get_egn_vector(3, lr, vr, kMaxRotations, tolerance);
    if (rotations == 0) {
        orient::say(orient::out, "NOT converge after %d iterations.\n", kMaxRotations);
        return -2;
    }
    // A matrix that is diagonal already has the axes for eigenvectors (v is the identity).
    orient::say(orient::out, "converged after %d iterations.\n", rotations > 0 ? rotations : 0);
    int order[3] = {0, 1, 2};  // by descending eigenvalue
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            if (l[order[j]][order[j]] > l[order[i]][order[i]]) std::swap(order[i], order[j]);
    const double s0 = std::sqrt(std::fmax(l[order[0]][order[0]], 0.0));
    const double s1 = std::sqrt(std::fmax(l[order[1]][order[1]], 0.0));
    if (!(s1 > kLineRatio * s0)) {
        orient::say(orient::out, "model / object control points lie on one line.\n\a");
        return 0;
    }
    Vec3 vc[3], u[3];
    for (int i = 0; i < 3; ++i) vc[i] = {v[0][order[i]], v[1][order[i]], v[2][order[i]]};
    u[0] = h * vc[0];
    u[1] = h * vc[1];
    for (double& e : u[0]) e /= s0;
    const double along = orient::dot(u[0], u[1]);  // rounding only; keep the columns orthonormal
    for (int k = 0; k < 3; ++k) u[1][k] -= along * u[0][k];
    const double norm1 = std::sqrt(orient::dot(u[1], u[1]));
    for (double& e : u[1]) e /= norm1;
    u[2] = orient::cross(u[0], u[1]);
    // R = U diag(1, 1, det(U V^T)) V^T, which with U's third column u0 x u1 is det(V) there: never
    // a reflection, and the plane's normal is well defined for flat control too.
    const double det_v = orient::dot(orient::cross(vc[0], vc[1]), vc[2]);
    const double w[3] = {1.0, 1.0, det_v < 0.0 ? -1.0 : 1.0};
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int rr = 0; rr < 3; ++rr)
            for (int c = 0; c < 3; ++c) r[rr][c] += w[i] * u[i][rr] * vc[i][c];
    orient::to_rows(r, rotation);
    const Vec3 rc = r * Vec3{cm.x, cm.y, cm.z};
    translation->x = cg.x - s * rc[0];
    translation->y = cg.y - s * rc[1];
    translation->z = cg.z - s * rc[2];
    *scale = s;
    return 1;
}

double abso_ori_svd_slv(double** transformation, Cpp_gcp_list* model, Cpp_gcp_list* ground)
{
    std::vector<Cpp_gcp> m, g;
    try {
        for (int i = 0; i < model->count; ++i) {
            if (model->items[i].weight_x == 0) continue;
            for (int j = 0; j < ground->count; ++j)
                if (model->items[i] == ground->items[j] && orient::ground_kind(ground->items[j]) == 3) {
                    m.push_back(model->items[i]);
                    g.push_back(ground->items[j]);
                }
        }
    } catch (const std::bad_alloc&) {
        return -2.0;
    }
    orient::say(orient::out, "\n");
    orient::say(orient::out, "Actual Working List of MODEL & GROUND Coordinates.\n\n");
    for (size_t i = 0; i < m.size(); ++i) {
        orient::say(orient::out, "%15.5f %15.5f %15.5f %4d\n", m[i].x, m[i].y, m[i].z, 3);
        orient::say(orient::out, "%15.5f %15.5f %15.5f %4d\n\n", g[i].x, g[i].y, g[i].z, 3);
    }
    orient::say(orient::out, "Given Number of GCPs = %4d\n", ground->count);
    orient::say(orient::out, "Valid Control Points= %3d\n", static_cast<int>(m.size()));
    if (m.size() < 3) return 0.0;
    double rot_rows[3][3], *rot[3] = {rot_rows[0], rot_rows[1], rot_rows[2]};
    Cpp_gcp t;
    double s = 0.0;
    const int rc = abso_ori_svd_adjust(static_cast<int>(m.size()), m.data(), g.data(), &s, rot, &t);
    if (rc == 0) return -1.0;
    if (rc != 1) return -2.0;
    const double tv[3] = {t.x, t.y, t.z};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) transformation[r][c] = rot[r][c];
        transformation[r][3] = tv[r];
    }
    return s;
}
