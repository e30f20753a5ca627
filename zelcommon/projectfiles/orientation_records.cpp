// Clearing and releasing the orientation records: their matrices are allocated once and marked so.
#include <cstring>
#include <new>

#include "zelcommon/project_files.h"
#include "zelcommon/strings_matrix.h"

namespace {

// Rows and columns 0..n of which the orientation uses fewer; all of it zeroed.
void zero_matrix(double** m, int last_row, int last_col)
{
    // Both bounds are inclusive: 3 and 4 clear 4 x 5 = 20 elements.
    for (int r = 0; r <= last_row; ++r)
        for (int c = 0; c <= last_col; ++c) m[r][c] = 0.0;
}

// Allocates each of the matrices in order; on a failure frees the ones made and nulls them all.
template <size_t N>
bool allocate_all(double** (&out)[N], const int (&last)[N][2])
{
    for (size_t i = 0; i < N; ++i) {
        out[i] = dmatrix(last[i][0], last[i][1]);
        if (!out[i]) {
            // Matrix i is the one that failed, so only those before it are freed, each with the
            // bounds it was allocated with.
            for (size_t k = 0; k < i; ++k) free_dmatrix(out[k], last[k][0], last[k][1]);
            for (double**& m : out) m = nullptr;
            return false;
        }
    }
    return true;
}

// Last row and column index of each matrix, in the order the pointers are assigned below. The
// bounds written out in the clearing and releasing calls must agree with these.
constexpr int kRelativeShape[4][2] = {{3, 3}, {3, 3}, {3, 3}, {3, 3}};
constexpr int kAbsoluteShape[3][2] = {{3, 4}, {3, 3}, {3, 3}};

}  // namespace

int ClearRelativeParameters(_Relative_Ori* ori)
{
    // The marker decides whether matrices exist, so it must hold some other value before the first
    // call. Later calls reuse the matrices and only zero them.
    if (ori->alloc_marker != ZEL_ORIENTATION_ALLOCATED) {
        // Allocation goes through a local array, so a failure leaves the record as it was.
        double** m[4];
        if (!allocate_all(m, kRelativeShape)) return ZEL_NO_MEMORY;
        ori->model_rotation_left = m[0];
        ori->model_rotation_right = m[1];
        ori->rectification_left = m[2];
        ori->rectification_right = m[3];
        // Marked only once all four pointers are in place, since the release frees all four on the
        // strength of it.
        ori->alloc_marker = ZEL_ORIENTATION_ALLOCATED;
    }
    ori->status = 0;
    std::memset(ori->name, 0, sizeof ori->name);
    std::memset(ori->texts, 0, sizeof ori->texts);
    for (int i = 0; i < 2; ++i) ori->kappa[i] = ori->phi[i] = ori->omega[i] = 0.0;
    ori->nominal_depth = 0.0;
    ori->base_sign = 0.0;
    for (int i = 0; i < 3; ++i) ori->centre_left[i] = ori->centre_right[i] = 0.0;
    for (double** m :
         {ori->model_rotation_left, ori->model_rotation_right, ori->rectification_left, ori->rectification_right})
        zero_matrix(m, 3, 3);
    return ZEL_OK;
}

void ReleaseRelativeParameters(_Relative_Ori* ori)
{
    if (ori->alloc_marker == ZEL_ORIENTATION_ALLOCATED) {
        for (double*** m : {&ori->model_rotation_left, &ori->model_rotation_right, &ori->rectification_left,
                            &ori->rectification_right}) {
            free_dmatrix(*m, 3, 3);
            *m = nullptr;
        }
    }
    // Set even when there was nothing to free. With the marker changed, a second release frees
    // nothing.
    ori->alloc_marker = ZEL_RELATIVE_RELEASED;
}

int ClearAbsoluteOrientation(_orvane_absolute_orientation_params_* p)
{
    if (p->alloc_marker != ZEL_ORIENTATION_ALLOCATED) {
        double** m[3];
        if (!allocate_all(m, kAbsoluteShape)) return ZEL_NO_MEMORY;
        // Follows the order of kAbsoluteShape: the transformation comes first and is the only one
        // with a column 4.
        p->transformation = m[0];
        p->rotation_left = m[1];
        p->rotation_right = m[2];
        p->alloc_marker = ZEL_ORIENTATION_ALLOCATED;
    }
    p->computed = 0;
    std::memset(p->name, 0, sizeof p->name);
    p->scale = 0.0;
    p->angle_case_left = p->angle_case_right = 0;
    for (int i = 0; i < 3; ++i) {
        p->angles_left[i] = p->angles_right[i] = 0.0;
        p->station_left[i] = p->station_right[i] = 0.0;
    }
    zero_matrix(p->transformation, 3, 4);
    zero_matrix(p->rotation_left, 3, 3);
    zero_matrix(p->rotation_right, 3, 3);
    return ZEL_OK;
}

void ReleaseAbsoluteOrientation(_orvane_absolute_orientation_params_* p)
{
    // A record not marked as allocated is left entirely alone, marker included.
    if (p->alloc_marker != ZEL_ORIENTATION_ALLOCATED) return;
    free_dmatrix(p->transformation, 3, 4);
    free_dmatrix(p->rotation_left, 3, 3);
    free_dmatrix(p->rotation_right, 3, 3);
    p->transformation = p->rotation_left = p->rotation_right = nullptr;
    p->alloc_marker = 0;
}

Cpp_absolute_results::Cpp_absolute_results(int count)
{
    if (count <= 0) return;
    // The nothrow form returns null instead of throwing, and the count then becomes 0, so the
    // count never promises entries that are not there.
    gcp_res = new (std::nothrow) Cpp_gcp_residual[static_cast<size_t>(count)];
    gcp_count = gcp_res ? count : 0;
}

void Cpp_absolute_results::release_list()
{
    // Deleting null does nothing, so the list can be released twice.
    delete[] gcp_res;
    gcp_res = nullptr;
    gcp_count = 0;
}
