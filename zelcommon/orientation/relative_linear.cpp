// Stage 1 of relative orientation: the linear solution of the coplanarity condition.
#include <cmath>

#include "orientation/console.h"
#include "orientation/work_matrix.h"
#include "zelcommon/language.h"
#include "zelcommon/orientation.h"

namespace {

// The equations are formed from rays divided by their focal length, so the threshold and the
// eigen-solver's tolerance are the values that suit a 150 mm camera measured in millimetres
// (2 n fL fR and 1e-7), brought to that unit-free scale.
constexpr double kNominalFocal = 150.0;
constexpr int kMaxRotations = 2000;
// Each element of the normal matrix sums products of four ray components, hence the fourth power.
// The result is about 2e-16.
constexpr double kTolerance = 1e-7 / (kNominalFocal * kNominalFocal * kNominalFocal * kNominalFocal);

}  // namespace

// Selection sort of the diagonal into ascending order. Each exchange also swaps the matching
// vector columns, so value i keeps its vector; off-diagonal elements are not moved.
void rela_min_egn(int n, double** values, double** vectors)
{
    for (int i = 0; i < n; ++i) {
        int smallest = i;
        for (int j = i + 1; j < n; ++j)
            if (values[j][j] < values[smallest][smallest]) smallest = j;
        if (smallest == i) continue;
        const double d = values[i][i];
        values[i][i] = values[smallest][smallest];
        values[smallest][smallest] = d;
        for (int k = 0; k < n; ++k) {
            const double v = vectors[k][i];
            vectors[k][i] = vectors[k][smallest];
            vectors[k][smallest] = v;
        }
    }
}

// Eigenvector i is a column, and its nine numbers fill rows 3i to 3i + 2 of out, which needs 3n
// rows. Element 5 of vector 1, for example, goes to out[4][2].
int rela_egn_vector_to_mtx(int n, double** eigenvectors, double** out)
{
    for (int i = 0; i < n; ++i)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) out[3 * i + r][c] = eigenvectors[3 * r + c][i];
    return 1;
}

int rela_get_egn(int count, Cp_list_dbl2 left, Cp_list_dbl2 right, double* focal, double* threshold,
                 double** eigenvectors, int* candidates)
{
    const double fl = focal[0], fr = focal[1];
    // Ten points give 20 / 22500, about 0.00089.
    const double thd = 2.0 * count / (kNominalFocal * kNominalFocal);
    *threshold = thd;
    orient::say(orient::out, "ntotalpoints %d, focal %f %f........\n", count, fl, fr);
    orient::say(orient::out, "THD in rela_get_egn %f........\n", thd);
    if (count < 6) return -1;

    const orient::WorkMatrix normal(9, 9);
    if (!normal.ok()) return ZEL_NO_MEMORY;
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) normal[i][j] = 0.0;
    for (int k = 0; k < count; ++k) {
        const double vl[3] = {left.points[k].x / fl, left.points[k].y / fl, -1.0};
        const double vr[3] = {right.points[k].x / fr, right.points[k].y / fr, -1.0};
        double row[9];
        // Written as row * e = 0, the coplanarity condition has the matrix elements in this
        // row-by-row order, which rela_egn_vector_to_mtx relies on.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) row[3 * r + c] = vl[r] * vr[c];
        for (int i = 0; i < 9; ++i)
            for (int j = i; j < 9; ++j) normal[i][j] += row[i] * row[j];
    }
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < i; ++j) normal[i][j] = normal[j][i];

    const int rotations = pp_get_egn_vector(9, normal.get(), eigenvectors, kMaxRotations, kTolerance);
    if (rotations == -1) {
        *candidates = -2;
        return 1;
    }
    if (rotations == 0) {
        orient::say(orient::out, "Not coverged after %d iteration.\n", kMaxRotations);
        *candidates = 0;
        return 1;
    }
    orient::say(orient::err, "Coverged after %d iteration.\n", rotations);
    rela_min_egn(9, normal.get(), eigenvectors);
    int n = 0;
    for (int i = 0; i < 9; ++i) {
        // A sum of squares has no negative eigenvalues; rounding can still leave a tiny one.
        if (normal[i][i] < 0.0) normal[i][i] = 0.0;
        // The values are in ascending order, so the first one above the threshold ends the count.
        if (normal[i][i] > thd) break;
        ++n;
    }
    const double root2 = std::sqrt(2.0);
    // A unit eigenvector has squares summing to 1, while those of R1^T [ex] R2 sum to 2. Without
    // this scale the row lengths tested in the decomposition would not be cosines.
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 9; ++k) eigenvectors[k][i] *= root2;
    *candidates = n;
    return 1;
}
