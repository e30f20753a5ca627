// Chains of matched pairs: their members, edges, extent, outlines and the cleaning of an edge.
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "matching/matching_internal.h"
#include "zelcommon/geometry.h"
#include "zelcommon/matching.h"

namespace zelmatch {

// Each index is checked before it is used to read: line against count, then position against that
// line's own count. Code that has already validated a chain dereferences the result without
// testing it again.
const _int_match_common_interval_* chain_member(const _auto_poly_results_* results, int line, int position)
{
    if (!results || !results->lines || !results->counts) return nullptr;
    if (line < 0 || line >= results->count) return nullptr;
    if (position < 0 || position >= results->counts[line] || !results->lines[line]) return nullptr;
    return &results->lines[line][position];
}

_int_match_common_interval_* chain_member(_auto_poly_results_* results, int line, int position)
{
    // The cast to a const pointer selects the other overload; without it this function would call
    // itself without end.
    return const_cast<_int_match_common_interval_*>(
        chain_member(static_cast<const _auto_poly_results_*>(results), line, position));
}

// A count of zero or less passes, even with null arrays, so callers that need members must test
// the count themselves.
bool chain_members_valid(const _auto_poly_results_* results, int count, const int* line_numbers, const int* positions)
{
    // An outline holds 2 count points, counted in an int.
    if (count > kMaxChainMembers) return false;
    if (count > 0 && (!line_numbers || !positions)) return false;
    for (int j = 0; j < count; ++j)
        if (!chain_member(results, line_numbers[j], positions[j])) return false;
    return true;
}

// The argument results must not be null, since npairs is read at once. Callers run this over all
// chains before they write any output, so one bad chain refuses the whole call.
bool all_chains_valid(const _auto_poly_results_* results)
{
    if (results->npairs > 0 && !results->pairs) return false;
    for (int i = 0; i < results->npairs; ++i) {
        const _auto_poly_pair_& chain = results->pairs[i];
        if (chain.count > 0 && (!chain.first || !chain.second)) return false;
        // In a chain, first holds the line numbers and second the positions within those lines.
        if (!chain_members_valid(results, chain.count, chain.first, chain.second)) return false;
    }
    return true;
}

}  // namespace zelmatch

using zelmatch::chain_member;
using zelmatch::kGroundEnd;
using zelmatch::kGroundStart;

namespace {

int edge_of(int side) { return side ? kGroundEnd : kGroundStart; }

double distance3(const Cp_dbl3& a, const Cp_dbl3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// fmin and fmax return the other argument when one is NaN, so a NaN coordinate never widens the
// box, and one in the starting point gives way to the first real number.
void widen(const Cp_dbl3& p, Cp_dbl3* min, Cp_dbl3* max)
{
    min->x = std::fmin(min->x, p.x);
    min->y = std::fmin(min->y, p.y);
    min->z = std::fmin(min->z, p.z);
    max->x = std::fmax(max->x, p.x);
    max->y = std::fmax(max->y, p.y);
    max->z = std::fmax(max->z, p.z);
}

}  // namespace

// Takes positions before line_numbers, the reverse of chain_members_valid; both are int pointers,
// so the compiler will not notice a swap. The result 0.0 stands for a chain too short, for bad
// members and for points that coincide.
double interval_edge_size(int count, const int* positions, const int* line_numbers, const _auto_poly_results_* results,
                          int side)
{
    if (count < 2 || !zelmatch::chain_members_valid(results, count, line_numbers, positions)) return 0.0;
    const int edge = edge_of(side);
    double length = 0;
    // Sums the gaps between neighbours: edge points (0, 0, 10), (0, 1, 11) and (0, 2, 12) give
    // twice the square root of 2.
    for (int j = 1; j < count; ++j)
        length += distance3(chain_member(results, line_numbers[j - 1], positions[j - 1])->points[edge],
                            chain_member(results, line_numbers[j], positions[j])->points[edge]);
    return length;
}

int interval_ground_range(const _auto_poly_results_* results, Cp_dbl3* min, Cp_dbl3* max)
{
    if (!zelmatch::all_chains_valid(results)) return ZEL_MALFORMED;
    bool started = false;
    Cp_dbl3 lo, hi;
    for (int i = 0; i < results->npairs; ++i) {
        const _auto_poly_pair_& chain = results->pairs[i];
        for (int j = 0; j < chain.count; ++j) {
            const _int_match_common_interval_* m = chain_member(results, chain.first[j], chain.second[j]);
            // Starting from a real point, not from zeros, keeps the origin out of the extent when
            // all members lie far from it.
            if (!started) lo = hi = m->points[kGroundStart], started = true;
            widen(m->points[kGroundStart], &lo, &hi);
            widen(m->points[kGroundEnd], &lo, &hi);
        }
    }
    // Without any member there is no first point to start from.
    if (!started) return 0;
    *min = lo;
    *max = hi;
    return 1;
}

// Rewrites one edge of the chain in place and returns the number of points kept, or -1 with the
// chain unchanged. The kept points move to the front: if six members on a straight line have an
// invalid third one and two points remain, members 0 and 1 receive the two ends and members 2 to 5
// get id -1.
int interval_edge_screening(int count, const int* positions, const int* line_numbers, _auto_poly_results_* results,
                            int side, double tolerance, double angle)
try {
    if (count < 2 || !zelmatch::chain_members_valid(results, count, line_numbers, positions)) return -1;
    const int edge = edge_of(side);
    // The kept points carry their collection position as id, through generalising and smoothing,
    // so each finds its height again.
    std::vector<Cp_dbl2> planar;
    std::vector<double> heights;
    for (int j = 0; j < count; ++j) {
        const _int_match_common_interval_* m = chain_member(results, line_numbers[j], positions[j]);
        if (m->first < 0) continue;
        const Cp_dbl3& p = m->points[edge];
        // The id is the index into heights, not j: with member 2 passed over, member 3 gets id 2.
        planar.emplace_back(static_cast<int32_t>(planar.size()), p.x, p.y);
        heights.push_back(p.z);
    }
    const int collected = static_cast<int>(planar.size());
    if (collected < 2) return -1;
    // Both buffers have room for the collected points, so neither call below may produce more than
    // that.
    std::vector<Cp_dbl2> general(collected), smooth(collected);
    const int g = zel_generalize_polyline(collected, planar.data(), general.data(), tolerance);
    if (g <= 0) return -1;
    const int n = zel_smooth_polyline(g, general.data(), smooth.data(), angle);
    if (n <= 0) return -1;
    // Each failing return and each allocation lies above this loop, so the members are either all
    // rewritten or not touched.
    for (int j = 0; j < count; ++j) {
        Cp_dbl3& p = chain_member(results, line_numbers[j], positions[j])->points[edge];
        if (j < n) {
            const int at = smooth[j].id;
            // The new id is the place in the cleaned edge. An id outside the collected range has
            // no height to look up, so the point is left without one.
            p = Cp_dbl3(j, smooth[j].x, smooth[j].y, at >= 0 && at < collected ? heights[at] : ZEL_UNSET);
        } else {
            p.id = -1;
        }
    }
    return n;
} catch (const std::bad_alloc&) {
    return -1;
}

namespace {

// The chain's outline: ground starts of members 0 ... n-1, then ground ends back to member 0.
bool outline_of(const _auto_poly_results_* results, int count, const int* line_numbers, const int* positions,
                Cp_dbl3* out)
{
    // Filling from both ends makes a ring: with three members the starts take slots 0, 1, 2 and
    // the ends of members 0, 1, 2 take 5, 4, 3. The buffer must hold 2 * count points, and it may
    // be partly written when false is returned.
    for (int k = 0; k < count; ++k) {
        const _int_match_common_interval_* m = chain_member(results, line_numbers[k], positions[k]);
        if (!m) return false;
        out[k] = m->points[kGroundStart];
        out[k].id = k;
        out[2 * count - 1 - k] = m->points[kGroundEnd];
        out[2 * count - 1 - k].id = 2 * count - 1 - k;
    }
    return true;
}

}  // namespace

// Tests p against the chain's outline in plan, ignoring heights. Bad members and a failed
// allocation also give 0, the same answer as a point outside. Both index arrays must hold count
// entries, as they are read without a null test.
int point_in_interval(const Cp_dbl2* p, int count, const int* line_numbers, const int* positions,
                      const _auto_poly_results_* results)
try {
    if (count <= 0 || count > zelmatch::kMaxChainMembers) return 0;
    std::vector<Cp_dbl3> outline(2 * static_cast<size_t>(count));
    if (!outline_of(results, count, line_numbers, positions, outline.data())) return 0;
    std::vector<Cp_dbl2> polygon;
    polygon.reserve(outline.size());
    for (const Cp_dbl3& q : outline) polygon.emplace_back(q.id, q.x, q.y);
    return ZelPointInPolygon2(static_cast<int>(polygon.size()), polygon.data(), p, nullptr, nullptr);
} catch (const std::bad_alloc&) {
    return 0;
}

// The set is not touched when a chain is malformed. Otherwise its old contents are overwritten
// without being freed, and the caller then owns the new ones and hands them to
// pe_release_polyline_set, also after ZEL_NO_MEMORY.
int ap_results_to_pline_set(const _auto_poly_results_* results, _poly_line_set_* set)
{
    if (!zelmatch::all_chains_valid(results)) return ZEL_MALFORMED;
    set->count = 0;
    set->entries = nullptr;
    if (results->npairs <= 0) return 1;
    // Zeroed entries matter: a chain without members keeps a zero count, and if a later allocation
    // fails, the entries not yet reached can still be released.
    set->entries = static_cast<_poly_line_*>(std::calloc(static_cast<size_t>(results->npairs), sizeof(_poly_line_)));
    if (!set->entries) return ZEL_NO_MEMORY;
    set->count = results->npairs;
    for (int i = 0; i < results->npairs; ++i) {
        const _auto_poly_pair_& chain = results->pairs[i];
        _poly_line_& line = set->entries[i];
        if (chain.count <= 0) continue;
        const size_t n = 2 * static_cast<size_t>(chain.count);
        line.points = static_cast<Cp_dbl3*>(std::malloc(n * sizeof(Cp_dbl3)));
        if (!line.points) return ZEL_NO_MEMORY;
        // Set only once the points exist, so an entry never announces points it does not have.
        line.count = static_cast<int32_t>(n);
        // The result can be ignored because all_chains_valid has already accepted each member.
        outline_of(results, chain.count, chain.first, chain.second, line.points);
    }
    return 1;
}

// Clearing the pointers and counts makes a second call do nothing. The set must have been filled
// or zeroed before, since entries is read and freed as it stands.
int pe_release_polyline_set(_poly_line_set_* set)
{
    if (set->entries)
        for (int i = 0; i < set->count; ++i) {
            std::free(set->entries[i].points);
            set->entries[i].points = nullptr;
            set->entries[i].count = 0;
        }
    std::free(set->entries);
    set->entries = nullptr;
    set->count = 0;
    return 1;
}
