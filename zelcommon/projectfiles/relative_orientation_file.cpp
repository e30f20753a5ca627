// The relative orientation file (id 2005), with the records of older files read and dropped.
#include "projectfiles/matrix_records.h"
#include "zelcommon/project_files.h"

using internal::TaggedFile;

namespace {

constexpr internal::TaggedFormat kRelativeFile{2005};

// The old tags share a number range with the current ones, so a new record must not take 6001,
// 6002 or 6011 to 6018. The writer below emits none of the old ones.
enum Tag : int32_t {
    kAngles = 6003,
    kRectifications = 6004,
    kDepth = 6005,
    kBaseSign = 6006,
    kRotationLeft = 6007,
    kCentreLeft = 6008,
    kRotationRight = 6009,
    kCentreRight = 6010,
    // Older files only.
    kOldName = 6001,
    kOldNames = 6002,
    kOldDouble1 = 6011,
    kOldInt1 = 6012,
    kOldInt2 = 6013,
    kOldPairCount = 6014,
    kOldDouble2 = 6015,
    kOldPairs = 6016,
    kOldPointCount = 6017,
    kOldPoints = 6018,
};

// What the old records leave behind: nothing but the counts of their arrays.
struct OldRecords {
    int32_t pair_count = 0, point_count = 0;
    internal::CountedArray pairs, points;
};

// Consumes a record without keeping its values. Records carry no length, so each value must be
// read in its stored type for the next tag to be found. Returning false makes read_records end
// with ZEL_UNKNOWN_TAG.
bool read_old_record(TaggedFile& f, int32_t tag, OldRecords& old)
{
    char name[32];
    int32_t i;
    double d;
    switch (tag) {
        case kOldName:
            f.read_name(name);
            return true;
        case kOldNames:
            f.read_name(name) && f.read_name(name);
            return true;
        case kOldDouble1:
        case kOldDouble2:
            f.read(d);
            return true;
        case kOldInt1:
        case kOldInt2:
            f.read(i);
            return true;
        case kOldPairCount:
            // A pair takes 12 bytes, an integer and a double, so with 36 bytes left a count above
            // 3 is refused, and pair_count then keeps its earlier value.
            if (old.pairs.count_allowed(f)) f.read_count(old.pair_count, 4 + 8);
            return true;
        case kOldPairs:
            // The reads sit in the loop's condition, so it ends after the last pair or at the
            // first failed read.
            if (old.pairs.array_allowed(f))
                for (int32_t k = 0; k < old.pair_count && f.read(i) && f.read(d); ++k) {}
            return true;
        case kOldPointCount:
            if (old.points.count_allowed(f)) f.read_count(old.point_count, internal::wire_size<Cp_dbl3>);
            return true;
        case kOldPoints:
            if (old.points.array_allowed(f)) {
                Cp_dbl3 p;
                for (int32_t k = 0; k < old.point_count && f.read(p); ++k) {}
            }
            return true;
        default:
            return false;
    }
}

// Stores a current record in o and passes other tags on to read_old_record. Fields whose record is
// absent keep what they held, and a failure part way leaves the earlier records stored.
bool read_relative_record(TaggedFile& f, int32_t tag, _Relative_Ori* o, OldRecords& old)
{
    switch (tag) {
        case kAngles: {
            double a[6];
            // Read into a local array first, so a short record changes none of the angles. The
            // file holds both phi, both kappa, then both omega: 1 2 3 4 5 6 gives phi 1 2, kappa 3
            // 4 and omega 5 6.
            if (f.read_array(a, 6)) {
                o->phi[0] = a[0], o->phi[1] = a[1], o->kappa[0] = a[2], o->kappa[1] = a[3];
                o->omega[0] = a[4], o->omega[1] = a[5];
            }
            return true;
        }
        case kRectifications:
            internal::read_matrix(f, o->rectification_left, 3, 3) &&
                internal::read_matrix(f, o->rectification_right, 3, 3);
            return true;
        case kDepth:
            f.read(o->nominal_depth);
            return true;
        case kBaseSign:
            f.read(o->base_sign);
            return true;
        case kRotationLeft:
            internal::read_matrix(f, o->model_rotation_left, 3, 3);
            return true;
        case kCentreLeft:
            f.read_array(o->centre_left, 3);
            return true;
        case kRotationRight:
            internal::read_matrix(f, o->model_rotation_right, 3, 3);
            return true;
        case kCentreRight:
            f.read_array(o->centre_right, 3);
            return true;
        default:
            return read_old_record(f, tag, old);
    }
}

}  // namespace

// o must not be null and must carry the allocated marker, which is tested before a file is
// created, so a refusal leaves the file at path as it was.
int pp_write_relative_ori(const char* path, const _Relative_Ori* o)
{
    if (o->alloc_marker != ZEL_ORIENTATION_ALLOCATED) return ZEL_MALFORMED;
    return internal::write_tagged_file(path, kRelativeFile, [&](TaggedFile& f) {
        // The order of these six values has to match the array that the reader unpacks.
        f.record(kAngles, o->phi[0], o->phi[1], o->kappa[0], o->kappa[1], o->omega[0], o->omega[1]);
        f.write_tag(kRectifications) && internal::write_matrix(f, o->rectification_left, 3, 3) &&
            internal::write_matrix(f, o->rectification_right, 3, 3);
        f.record(kDepth, o->nominal_depth);
        f.record(kBaseSign, o->base_sign);
        f.write_tag(kRotationLeft) && internal::write_matrix(f, o->model_rotation_left, 3, 3);
        f.write_tag(kCentreLeft) && f.write_array(o->centre_left, 3);
        f.write_tag(kRotationRight) && internal::write_matrix(f, o->model_rotation_right, 3, 3);
        f.write_tag(kCentreRight) && f.write_array(o->centre_right, 3);
    });
}

int pp_read_relative_ori(const char* path, _Relative_Ori* o)
{
    if (o->alloc_marker != ZEL_ORIENTATION_ALLOCATED) return ZEL_MALFORMED;
    // Declared outside the handler because an old count and its array arrive in separate calls.
    OldRecords old;
    return internal::read_tagged_file(path, kRelativeFile,
                                      [&](TaggedFile& f, int32_t tag) { return read_relative_record(f, tag, o, old); });
}
