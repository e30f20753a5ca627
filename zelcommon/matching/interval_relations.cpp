// How two intervals of an image row relate, when two matched pairs count as the same feature, and
// the 3-D segment a matched pair defines.
#include <cmath>

#include "matching/matching_internal.h"
#include "zelcommon/matching.h"

using zelmatch::kEnd;
using zelmatch::kLength;
using zelmatch::kStart;

// The result tells where b lies as seen from a: ZEL_INTV_BEFORE means b ends before a starts.
// Disjoint intervals leave *out untouched. Covering stores the difference of the stored lengths,
// and a partial overlap stores the distance between its end columns, one less than the pixels
// shared: a = 10..20 with b = 5..15 gives 15 - 10 = 5.
int IntervalsRelation(const _int_match_interval_* a, const _int_match_interval_* b, int* out)
{
    const int as = a->values[kStart], ae = a->values[kEnd], al = a->values[kLength];
    const int bs = b->values[kStart], be = b->values[kEnd], bl = b->values[kLength];
    if (be < as) return ZEL_INTV_BEFORE;
    if (ae < bs) return ZEL_INTV_AFTER;
    // Equal ends count as covering, so that identical runs are the same run.
    if (bs <= as && ae <= be) {
        *out = bl - al;
        return ZEL_INTV_B_COVERS_A;
    }
    if (as <= bs && be <= ae) {
        *out = al - bl;
        return ZEL_INTV_A_COVERS_B;
    }
    if (bs < as && as <= be && be < ae) {
        *out = be - as;
        return ZEL_INTV_OVERLAPS_START;
    }
    *out = ae - bs;
    // For ordered intervals only as < bs <= ae < be is left here, so this return needs no test of
    // its own.
    return ZEL_INTV_OVERLAPS_END;
}

// Covering compares the shorter run with the longer one, whichever is a, but a partial overlap is
// measured against b's length alone, so swapping the arguments can change the answer there.
int IntervalDuplication(const _int_match_parameters_* params, const _int_match_interval_* a,
                        const _int_match_interval_* b)
{
    const double al = a->values[kLength], bl = b->values[kLength];
    // Keeps zero and negative lengths out of the divisions below.
    if (al <= 0 || bl <= 0) return 0;
    int out = 0;
    double ratio;
    switch (IntervalsRelation(a, b, &out)) {
        case ZEL_INTV_B_COVERS_A:
            ratio = al / bl;
            break;
        case ZEL_INTV_A_COVERS_B:
            ratio = bl / al;
            break;
        case ZEL_INTV_OVERLAPS_START:
        case ZEL_INTV_OVERLAPS_END:
            // bl is a double, so this is no integer division: a = 10..20 and b = 4..16 of length
            // 13 give 6 / 13, about 0.46, which fails a limit of 0.5.
            ratio = out / bl;
            break;
        default:
            return 0;
    }
    return ratio >= params->d1337 ? 1 : 0;
}

// Only q's validity mark is tested, so p must be a valid entry already.
int ConnectInterval(const _int_match_parameters_* params, const _int_match_common_interval_* p,
                    const _int_match_common_interval_* q)
{
    if (q->first < 0) return 0;
    if (!IntervalDuplication(params, &p->intervals[0], &q->intervals[0])) return 0;
    if (!IntervalDuplication(params, &p->intervals[1], &q->intervals[1])) return 0;
    const double sp = p->extras[zelmatch::kSlope], sq = q->extras[zelmatch::kSlope];
    if (!(std::fabs(sp - sq) <= params->d1335)) return 0;
    const double lp = p->extras[zelmatch::kGroundLength], lq = q->extras[zelmatch::kGroundLength];
    // The negated comparison also refuses two zero lengths, whose ratio 0 / 0 is NaN.
    if (!(std::fmin(lp, lq) / std::fmax(lp, lq) >= params->d1336)) return 0;
    return std::fabs(lp - lq) <= params->d1334 ? 1 : 0;
}

namespace {

// The rectified photo coordinates of an image location through a header made from the legacy one.
Cp_dbl2 location_coordinates(int column, int row, const PPT_IMAGE_Head* head)
{
    const Cp_int2 location(column, row);
    return pp_image_loc_image_coo(&location, head);
}

}  // namespace

// Returns 0 in two different states: when a header cannot be made the entry stays as it was, but
// when an end has no intersection its first becomes -1 and its extras keep their old values.
int CommonIntervalModel(const _int_match_parameters_* /*params*/, int row, C_mdl_info* model,
                        const _old_brenn_image_header_ heads[2], _int_match_common_interval_* entry)
{
    PPT_IMAGE_Head head[2];
    bool made = true;
    for (int i = 0; i < 2; ++i) {
        // Runs before made is looked at, so both headers are filled before the loop at the end
        // releases both.
        ppt_trans_head_from_old(&head[i], &heads[i]);
        made = made && head[i].affin;
    }
    int rc = 0;
    if (made) {
        const _int_match_interval_& left = entry->intervals[0];
        const _int_match_interval_& right = entry->intervals[1];
        rc = 1;
        for (int end = 0; end < 2; ++end) {
            const int k = end ? kEnd : kStart;
            Cp_dbl2 l = location_coordinates(left.values[k], row, &head[0]);
            Cp_dbl2 r = location_coordinates(right.values[k], row, &head[1]);
            Cp_dbl3* model_point = &entry->points[end ? zelmatch::kModelEnd : zelmatch::kModelStart];
            Cp_dbl3* ground = &entry->points[end ? zelmatch::kGroundEnd : zelmatch::kGroundStart];
            if (!pp_rctd_xy_to_model_ground_xyz(model, &l, &r, model_point, ground)) rc = 0;
        }
        if (rc) {
            const Cp_dbl3& s = entry->points[zelmatch::kGroundStart];
            const Cp_dbl3& e = entry->points[zelmatch::kGroundEnd];
            // Horizontal length only; the height difference goes into the slope.
            const double length = std::hypot(e.x - s.x, e.y - s.y);
            entry->extras[zelmatch::kGroundLength] = length;
            // atan of the rise over the run, +-pi/2 for a vertical segment.
            entry->extras[zelmatch::kSlope] = std::atan2(e.z - s.z, length);
        } else {
            // A segment whose rays do not meet is no valid entry.
            entry->first = -1;
        }
    }
    for (PPT_IMAGE_Head& h : head) ppt_relse_img_head(&h);
    return rc;
}
