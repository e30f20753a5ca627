// Stage 2 of relative orientation: a candidate coplanarity matrix E ~ R1^T [ex] R2 decomposed
// into the five angles kappa1, phi1 (left) and kappa2, phi2, omega2 (right).
#include <cmath>

#include "orientation/console.h"
#include "orientation/rotations.h"
#include "zelcommon/orientation.h"
#include "zelcommon/vectors_matrices.h"

using orient::dot;
using orient::kPi;
using orient::Vec3;

// Recovers five angles from candidate matrices by trying the discrete solutions that arc cosine
// and arc sine leave open. rela_get_rotation_mtx takes the candidates in order and stops at the
// first that decompose accepts. decompose walks through two phi1, four kappa1 and four phi2 values
// and returns the first combination that passes its closeness tests. Angles stay in radians until
// they are stored in degrees. The function below clamps to -1..1 so that acos and asin accept
// slightly noisy values; a NaN passes through.
double rela_trnc_value(double x) { return x > 1.0 ? 1.0 : (x < -1.0 ? -1.0 : x); }

// The signs of cosine and sine pick the quadrant, and the arc cosine and arc sine estimates are
// averaged in it. On success the inputs are replaced by the cosine and sine of that angle, so
// later formulas use a consistent pair. The flag is written only on failure, so the caller must
// preset it.
void rela_angle_adjust(double* cosine, double* sine, double* angle, int* flag)
{
    double c = *cosine, s = *sine;
    // Accepts lengths between 0.85 and 1.15. The negated form also turns away NaN, for which every
    // comparison is false.
    if (!(std::fabs(std::sqrt(c * c + s * s) - 1.0) < 0.15)) {
        *flag = -11;
        return;
    }
    c = rela_trnc_value(c);
    s = rela_trnc_value(s);
    const double alpha = std::acos(c), beta = std::asin(s);
    double a;
    if (c > 0.0)
        a = s > 0.0 ? (beta + alpha) / 2.0 : (beta - alpha) / 2.0;
    else
        a = s > 0.0 ? (alpha + kPi - beta) / 2.0 : (-alpha - kPi - beta) / 2.0;
    *angle = a;
    *cosine = std::cos(a);
    *sine = std::sin(a);
}

namespace {

// The angles of one successful decomposition, radians.
struct Angles {
    double kappa1, phi1, kappa2, phi2, omega2;
};

// The third row t of R2 (up to sign) from the candidate's rows, by the best-conditioned form for
// this kappa1; the warning's letter goes with it.
Vec3 third_row(const Vec3& g, const Vec3& o, const Vec3& g1, const Vec3& o1, double kappa1, char* letter)
{
    const double sk = std::sin(kappa1), ck = std::cos(kappa1);
    auto scaled = [](const Vec3& v, double k) { return Vec3{v[0] * k, v[1] * k, v[2] * k}; };
    // The row follows from g by dividing by the sine or from o by dividing by the cosine. The
    // forms are chosen so that the divisor is never near zero.
    if (std::fabs(sk) < 0.1) {
        *letter = 'A';
        return scaled(o, 1.0 / ck);
    }
    if (std::fabs(ck) < 0.1) {
        *letter = 'B';
        return scaled(g, -1.0 / sk);
    }
    // The kappa1 candidates lie between 0 and 2 pi, so these two intervals cover the quarters
    // where the sine outweighs the cosine.
    const bool steep = (kappa1 >= kPi / 4 && kappa1 < 3 * kPi / 4) || (kappa1 >= 5 * kPi / 4 && kappa1 < 7 * kPi / 4);
    if (steep) {
        *letter = 'C';
        return scaled(g1, -1.0 / sk);
    }
    *letter = 'D';
    return scaled(o1, 1.0 / ck);
}

// Tries one candidate (its rows, as given); the flag of its last failed test, or 1 with angles.
int decompose(const Vec3 rows[3], Angles* out)
{
    Vec3 g = rows[0], o = rows[1], n = rows[2];
    // The length of the third row stands for the cosine of phi1. A length of 1.1 still passes the
    // tests and is clamped to 1 below.
    double j = std::sqrt(dot(n, n));
    if (j > 1.2) {
        orient::say(orient::err, "error: cos phi1 goes beyond %f.\a\n", 1.2);
        return -1;
    }
    orient::say(orient::out, "am[2][2] for this model %f.\n", j);
    if (std::fabs(j) < 0.6) {
        orient::say(orient::err, "error: cos phi1 = 0 can not make a model %f.\a\n", 0.6);
        return -2;
    }
    const double n_norm = j;  // a = -n / |n| is a unit vector whatever the clamp does to j
    j = rela_trnc_value(j);
    // Since n is reversed here, a = -n / |n| points along the third row as given, while g and o
    // are used reversed.
    for (Vec3* v : {&g, &o, &n})
        for (double& e : *v) e = -e;

    const double phi1_candidates[2] = {std::acos(j), 2 * kPi - std::acos(j)};
    const Vec3 a = {-n[0] / n_norm, -n[1] / n_norm, -n[2] / n_norm};
    const double sg = -dot(g, a), so = -dot(o, a);
    // g1 and o1 are g and o without their parts along a; sg and so are those parts with the sign
    // turned.
    const Vec3 g1 = {g[0] + sg * a[0], g[1] + sg * a[1], g[2] + sg * a[2]};
    const Vec3 o1 = {o[0] + so * a[0], o[1] + so * a[1], o[2] + so * a[2]};

    // With g1 = -sin(kappa1) t and o1 = cos(kappa1) t for a unit vector t, this product is sin(2
    // kappa1).
    double s2 = -2.0 * dot(g1, o1);
    if (std::fabs(s2) > 1.2) {
        orient::say(orient::err, "error: sin ( kappa1 ) goes beyond %f.\n", 1.2);
        return -3;
    }
    s2 = rela_trnc_value(s2);
    const double h = 0.5 * std::asin(s2);
    // The sine of a doubled angle has four solutions in a full turn. For s2 = -0.5, h is -15
    // degrees and the candidates are 165, 105, 345 and 285 degrees.
    const double k0 = s2 < 0.0 ? h + kPi : h, k1 = kPi / 2 - h;
    const double kappa1_candidates[4] = {k0, k1, k0 + kPi, k1 + kPi};

    int flag = 0;
    for (const double phi1 : phi1_candidates) {
        for (const double kappa1 : kappa1_candidates) {
            char letter = 0;
            const Vec3 t = third_row(g, o, g1, o1, kappa1, &letter);
            // Adding pi to kappa1 reverses t, so at most one of two opposite candidates passes
            // here.
            if (t[2] <= 0.1) {
                orient::say(orient::out,
                            letter == 'D' ? "warning: %c an[2][2] unacceptable %f.\n"
                                          : "warning: %c an[2][2] unacceptable %f....\n",
                            letter, t[2]);
                continue;
            }
            // The two phi1 candidates have opposite sines, and this comparison decides between
            // them unless the sine is small.
            if (std::fabs(sg - std::cos(kappa1) * std::sin(phi1)) > 0.2 ||
                std::fabs(so - std::sin(phi1) * std::sin(kappa1)) > 0.2)
                continue;
            double c2 = std::sqrt(t[2] * t[2] + a[2] * a[2]);
            if (c2 > 1.2) {
                flag = -4;
                continue;
            }
            c2 = c2 > 1.0 ? 1.0 : c2;
            const double ac = std::acos(c2);
            const double phi2_candidates[4] = {ac, kPi - ac, kPi + ac, 2 * kPi - ac};
            bool abandon = false;
            for (const double phi2 : phi2_candidates) {
                const double cp = std::cos(phi2), sp = std::sin(phi2);
                // t[2] above 0.1 keeps cos(phi2) away from zero, so both divisions are well
                // defined.
                double cw = t[2] / cp, sw = a[2] / cp, omega2 = 0.0;
                int angle_flag = 0;
                rela_angle_adjust(&cw, &sw, &omega2, &angle_flag);
                if (angle_flag == -11) {
                    flag = -11;
                    // The length of (cw, sw) depends only on the size of cos(phi2), which the four
                    // candidates share, so the others would fail too.
                    abandon = true;
                    break;
                }
                // -cw sk + sp sw ck = a0, sp sw sk + cw ck = a1
                double sk = 0.0, ck = 0.0, kappa2 = 0.0;
                // The right-hand sides go in negated, that is as equations of the form a x + b y +
                // c = 0.
                solve_renritsu_nigen(-cw, sp * sw, -a[0], sp * sw, cw, -a[1], &sk, &ck);
                rela_angle_adjust(&ck, &sk, &kappa2, &angle_flag);
                if (angle_flag == -11) {
                    flag = -11;
                    abandon = true;
                    break;
                }
                // t[0] and t[1] took no part in finding phi2, omega2 and kappa2, so they can judge
                // the combination.
                const double d31 = std::fabs(ck * cw * sp + sk * sw - t[0]);
                const double d32 = std::fabs(sp * cw * sk - ck * sw - t[1]);
                if (d31 > 0.1) {
                    orient::say(orient::out, "warning: E dan31 unacceptable %f....\n", d31);
                    continue;
                }
                if (d32 > 0.1) {
                    orient::say(orient::out, "warning: F dan32 unacceptable %f....\n", d32);
                    continue;
                }
                *out = {kappa1, phi1, kappa2, phi2, omega2};
                return 1;
            }
            if (abandon) continue;
        }
    }
    if (flag == 0) {
        orient::say(orient::out, "error: cannot make angle-decomposition.\n");
        flag = -5;
    }
    return flag;
}

}  // namespace

int rela_get_rotation_mtx(int candidates, int* accepted, double** matrices, _Relative_Ori* ori, int* flag)
{
    *flag = -5;
    // Success is told by flag alone, as the function returns 1 in any case. Without candidates the
    // flag stays -5, and accepted is written only for a success, counting from 1.
    for (int i = 0; i < candidates; ++i) {
        const Vec3 rows[3] = {{matrices[3 * i][0], matrices[3 * i][1], matrices[3 * i][2]},
                              {matrices[3 * i + 1][0], matrices[3 * i + 1][1], matrices[3 * i + 1][2]},
                              {matrices[3 * i + 2][0], matrices[3 * i + 2][1], matrices[3 * i + 2][2]}};
        Angles a{};
        *flag = decompose(rows, &a);
        orient::say(orient::out, "-> nbr_egn=%d ..... iflag=%d.\n", i, *flag);
        if (*flag != 1) continue;
        *accepted = i + 1;
        const double d = orient::kDegreesPerRadian;
        ori->kappa[0] = a.kappa1 * d;
        ori->phi[0] = a.phi1 * d;
        // Turning both photographs together about the base changes no coplanarity, so one omega
        // can be fixed at zero.
        ori->omega[0] = 0.0;
        ori->kappa[1] = a.kappa2 * d;
        ori->phi[1] = a.phi2 * d;
        ori->omega[1] = a.omega2 * d;
        break;
    }
    return 1;
}
