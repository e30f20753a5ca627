// The absolute orientation file (id 2006).
#include "projectfiles/matrix_records.h"
#include "zelcommon/project_files.h"

using internal::TaggedFile;

namespace {

constexpr internal::TaggedFormat kAbsoluteFile{2006};

enum Tag : int32_t {
    kName = 8001,
    kTransformation = 8002,
    kScale = 8003,
    kRotationLeft = 8004,
    kStationLeft = 8005,
    kRotationRight = 8006,
    kStationRight = 8007,
    kAngles = 8008,
    kTrailing = 8009,
};

// True means the tag belongs to this file, even when reading its payload failed: that failure
// stays in f. Only an unknown tag gives false. A record absent from the file leaves its field in p
// as it was.
bool read_absolute_record(TaggedFile& f, int32_t tag, _orvane_absolute_orientation_params_* p)
{
    switch (tag) {
        case kName:
            f.read_name(p->name);
            return true;
        case kTransformation:
            internal::read_matrix(f, p->transformation, 3, 4);
            return true;
        case kScale:
            f.read(p->scale);
            return true;
        case kRotationLeft:
            internal::read_matrix(f, p->rotation_left, 3, 3);
            return true;
        case kStationLeft:
            f.read_array(p->station_left, 3);
            return true;
        case kRotationRight:
            internal::read_matrix(f, p->rotation_right, 3, 3);
            return true;
        case kStationRight:
            f.read_array(p->station_right, 3);
            return true;
        case kAngles: {
            // One record holds both triples, left first: a[0] to a[2] go to angles_left and a[3]
            // to a[5] to angles_right. They pass through a local so that a short record changes
            // neither side.
            double a[6];
            if (f.read_array(a, 6))
                for (int i = 0; i < 3; ++i) p->angles_left[i] = a[i], p->angles_right[i] = a[3 + i];
            return true;
        }
        case kTrailing:
            f.read(p->trailing);
            return true;
        default:
            return false;
    }
}

}  // namespace

int WriteAbsoluteOrientation(const char* path, const _orvane_absolute_orientation_params_* p)
{
    // The matrices hang off pointers in p, so the marker is tested before anything follows them
    // and before the write starts.
    if (p->alloc_marker != ZEL_ORIENTATION_ALLOCATED) return ZEL_MALFORMED;
    return internal::write_tagged_file(path, kAbsoluteFile, [&](TaggedFile& f) {
        // The && keeps a payload from being written after a tag that failed.
        f.write_tag(kName) && f.write_name(p->name);
        f.write_tag(kTransformation) && internal::write_matrix(f, p->transformation, 3, 4);
        f.record(kScale, p->scale);
        f.write_tag(kRotationLeft) && internal::write_matrix(f, p->rotation_left, 3, 3);
        f.write_tag(kStationLeft) && f.write_array(p->station_left, 3);
        f.write_tag(kRotationRight) && internal::write_matrix(f, p->rotation_right, 3, 3);
        f.write_tag(kStationRight) && f.write_array(p->station_right, 3);
        // Two writes of three values make the six that read_absolute_record takes back as one
        // array.
        f.write_tag(kAngles) && f.write_array(p->angles_left, 3) && f.write_array(p->angles_right, 3);
        f.record(kTrailing, p->trailing);
    });
}

int ReadAbsoluteOrientation(const char* path, _orvane_absolute_orientation_params_* p)
{
    if (p->alloc_marker != ZEL_ORIENTATION_ALLOCATED) return ZEL_MALFORMED;
    return internal::read_tagged_file(path, kAbsoluteFile,
                                      [&](TaggedFile& f, int32_t tag) { return read_absolute_record(f, tag, p); });
}
