// The absolute orientation reference file (id 2008): the control points of an absolute orientation
// and their residuals. The first list's count sizes all three arrays.
#include <cstring>

#include "projectfiles/fixed_fields.h"
#include "projectfiles/matrix_records.h"
#include "zelcommon/project_files.h"

using internal::TaggedFile;

namespace {

constexpr internal::TaggedFormat kReferenceFile{2008};

// These numbers are part of the file format. The reader takes the records in whatever order they
// come, except that the count has to precede the three arrays whose loops run on it.
enum Tag : int32_t {
    kName = 9001,
    kCount = 9002,
    kFirstPoints = 9003,
    kSecondWeights = 9004,
    kResiduals = 9005,
    kGcpCount = 9006,
    kPlanCount = 9007,
    kPlanMax = 9008,
    kPlanRms = 9009,
    kHeightCount = 9010,
    kHeightMax = 9011,
    kHeightRms = 9012,
    kMethod = 9013,
};

// A lower bound for read_count, which refuses a count that the rest of the file cannot hold at
// this size: with 240 bytes left, 10 entries pass and 11 are malformed.
constexpr size_t kSmallestEntry = 3 * 8;  // a weight or residual triple

// Tells whether a list can supply count entries. It may hold more, and for a count of 0 its
// entries pointer may be null.
bool has_entries(const _orvane_ground_control_points_* list, int32_t count)
{
    return list && list->count >= count && (count == 0 || list->entries);
}

// Keeps the state that must last from one record to the next, since read is called anew for every
// tag. The capacities are copies because reading overwrites the counts they come from.
struct ReferenceReader {
    char* name;
    _orvane_ground_control_points_* first;
    _orvane_ground_control_points_* second;
    Cpp_absolute_results* results;
    int32_t capacity;          // the smallest of the three arrays
    int32_t results_capacity;  // residual entries of the results
    int32_t count = 0;
    internal::CountedArray arrays;

    // Returns false only for a tag it does not know. After a failed read it still returns true, as
    // read_records looks at the status of f first.
    bool read(TaggedFile& f, int32_t tag)
    {
        switch (tag) {
            case kName:
                f.read_name(name, 32);
                return true;
            case kCount:
                // count is already set when it is compared with capacity, so the test of f.ok()
                // below is what keeps an oversized count out of the caller's lists.
                if (arrays.count_allowed(f) && f.read_count(count, kSmallestEntry) && count > capacity)
                    f.fail(ZEL_MALFORMED);
                if (f.ok()) first->count = second->count = count;
                return true;
            case kFirstPoints:
                if (!arrays.array_allowed(f)) return true;
                for (int32_t i = 0; i < count && f.ok(); ++i) {
                    _orvane_ground_control_point_& p = first->entries[i];
                    f.read(p.id) && f.read(p.x) && f.read(p.y) && f.read(p.z) && f.read(p.wx) && f.read(p.wy) &&
                        f.read(p.wz);
                }
                return true;
            case kSecondWeights:
                if (!arrays.array_allowed(f)) return true;
                for (int32_t i = 0; i < count && f.ok(); ++i) {
                    _orvane_ground_control_point_& p = second->entries[i];
                    // Only the weights are stored for the second list: the ids and coordinates in
                    // its entries stay as the caller had them.
                    f.read(p.wx) && f.read(p.wy) && f.read(p.wz);
                }
                return true;
            case kResiduals:
                if (!arrays.array_allowed(f)) return true;
                for (int32_t i = 0; i < count && f.ok(); ++i) {
                    Cpp_gcp_residual& r = results->gcp_res[i];
                    f.read(r.dx) && f.read(r.dy) && f.read(r.dz);
                }
                return true;
            case kGcpCount: {
                int32_t n = 0;
                // Checked against the room for residuals, not against count, so it may exceed the
                // number of residuals in the file.
                if (f.read(n) && (n < 0 || n > results_capacity)) f.fail(ZEL_MALFORMED);
                if (f.ok()) results->gcp_count = n;
                return true;
            }
            case kPlanCount:
                f.read(results->plan_count);
                return true;
            case kPlanMax:
                f.read(results->plan_max);
                return true;
            case kPlanRms:
                f.read(results->plan_rms);
                return true;
            case kHeightCount:
                f.read(results->height_count);
                return true;
            case kHeightMax:
                f.read(results->height_max);
                return true;
            case kHeightRms:
                f.read(results->height_rms);
                return true;
            case kMethod:
                f.read(results->method);
                return true;
            default:
                return false;
        }
    }
};

}  // namespace

// Checks the lists and the results before a file is created, so a refusal leaves an existing one
// as it was. The second list and the results may be longer than the first: with 5, 8 and 6
// entries, 5 of each are written and 6 is stored as gcp_count.
int WriteAbsoluteRefference(const char* path, const char* name, const _orvane_ground_control_points_* first,
                            const _orvane_ground_control_points_* second, const Cpp_absolute_results* results)
{
    if (!first || first->count < 0 || !has_entries(first, first->count) || !has_entries(second, first->count) ||
        !results || results->gcp_count < first->count || (first->count > 0 && !results->gcp_res))
        return ZEL_MALFORMED;
    char stored_name[32];
    // write_name takes its length from the array type, and the reader expects exactly 32
    // characters, which are 128 bytes in the file.
    internal::set_field(stored_name, internal::field_view(name, 32));
    const int32_t n = first->count;
    return internal::write_tagged_file(path, kReferenceFile, [&](TaggedFile& f) {
        f.write_tag(kName) && f.write_name(stored_name);
        f.record(kCount, n);
        f.write_tag(kFirstPoints);
        for (int32_t i = 0; i < n && f.ok(); ++i) {
            const _orvane_ground_control_point_& p = first->entries[i];
            f.write(p.id) && f.write(p.x) && f.write(p.y) && f.write(p.z) && f.write(p.wx) && f.write(p.wy) &&
                f.write(p.wz);
        }
        f.write_tag(kSecondWeights);
        for (int32_t i = 0; i < n && f.ok(); ++i) {
            const _orvane_ground_control_point_& p = second->entries[i];
            f.write(p.wx) && f.write(p.wy) && f.write(p.wz);
        }
        f.write_tag(kResiduals);
        for (int32_t i = 0; i < n && f.ok(); ++i) {
            const Cpp_gcp_residual& r = results->gcp_res[i];
            f.write(r.dx) && f.write(r.dy) && f.write(r.dz);
        }
        f.record(kGcpCount, results->gcp_count);
        f.record(kPlanCount, results->plan_count);
        f.record(kPlanMax, results->plan_max);
        f.record(kPlanRms, results->plan_rms);
        f.record(kHeightCount, results->height_count);
        f.record(kHeightMax, results->height_max);
        f.record(kHeightRms, results->height_rms);
        f.record(kMethod, results->method);
    });
}

// On entry the counts of both lists and of the results give the room in their arrays; on success
// they hold the file's counts. A failure part way can leave the outputs partly overwritten.
int ReadAbsoluteRefference(const char* path, char* name, _orvane_ground_control_points_* first,
                           _orvane_ground_control_points_* second, Cpp_absolute_results* results)
{
    if (!name || !first || !second || !results) return ZEL_MALFORMED;
    auto usable = [](int32_t count, const void* entries) { return entries ? std::max(count, 0) : 0; };
    // With room for 10, 8 and 12 entries, capacity is 8 and results_capacity 12: a file of 9
    // points is refused, while one of 8 with a gcp_count of 12 is read.
    ReferenceReader r{name,
                      first,
                      second,
                      results,
                      std::min({usable(first->count, first->entries), usable(second->count, second->entries),
                                usable(results->gcp_count, results->gcp_res)}),
                      usable(results->gcp_count, results->gcp_res),
                      0,
                      {}};
    return internal::read_tagged_file(path, kReferenceFile, [&](TaggedFile& f, int32_t tag) { return r.read(f, tag); });
}
