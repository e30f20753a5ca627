// The affine parameter file (id 2077): a 2 x 3 transformation of kind 1.
#include <cmath>

#include "projectfiles/matrix_records.h"
#include "zelcommon/project_files.h"

using internal::TaggedFile;

namespace {

constexpr internal::TaggedFormat kAffineFile{2077};
constexpr int32_t kKind = 27001;
constexpr int32_t kMatrix = 27002;
constexpr int32_t kAffineKind = 1;

// x' = a00 x + a01 y + a02, y' = a10 x + a11 y + a12, inverted; false when singular.
bool invert_affine(double* const* a, double** out)
{
    double d = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    if (d == 0.0 || !std::isfinite(d)) return false;
    double inv[2][3] = {{a[1][1] / d, -a[0][1] / d, (a[1][2] * a[0][1] - a[1][1] * a[0][2]) / d},
                        {-a[1][0] / d, a[0][0] / d, (a[0][2] * a[1][0] - a[1][2] * a[0][0]) / d}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(inv[r][c])) return false;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) out[r][c] = inv[r][c];
    return true;
}

}  // namespace

int pp_write_affin_params(const char* path, int kind, double** matrix)
{
    // Another kind has no matrix to write: the file says so and the call reports it with 0.
    int rc = internal::write_tagged_file(path, kAffineFile, [&](TaggedFile& f) {
        f.record(kKind, int32_t{kind});
        if (kind == kAffineKind) f.write_tag(kMatrix) && internal::write_matrix(f, matrix, 2, 3);
    });
    return rc == ZEL_OK && kind != kAffineKind ? 0 : rc;
}

int pp_read_affin_params(const char* path, int* kind, double** matrix)
{
    bool other_kind = false;
    int rc = internal::read_tagged_file(path, kAffineFile, [&](TaggedFile& f, int32_t tag) {
        if (tag == kKind) {
            int32_t k = 0;
            if (f.read(k)) *kind = k;
            if (f.ok() && k != kAffineKind) other_kind = true, f.fail(ZEL_MALFORMED);
            return true;
        }
        if (tag == kMatrix) return internal::read_matrix(f, matrix, 2, 3), true;
        return false;
    });
    return other_kind ? 0 : rc;
}

int pp_read_affin_get_invers(const char* path, int* kind, double** inverse)
{
    double rows[2][3] = {};
    double* m[2] = {rows[0], rows[1]};
    int rc = pp_read_affin_params(path, kind, m);
    if (rc != ZEL_OK) return rc;
    return invert_affine(m, inverse) ? ZEL_OK : ZEL_MALFORMED;
}
