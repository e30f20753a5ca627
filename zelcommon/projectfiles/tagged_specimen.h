/*
 * Maps the tags of one test file kind to the fields of Record, for reading and for writing. The
 * two read functions hand read_record to the skeleton as a callback, which stores the value of a
 * tag in its field; write_file sends the fields out in one fixed order. Record also carries state
 * between tags, since a count read under one tag sizes the array read under another. Counts must
 * therefore come before their arrays in the file.
 */
#pragma once
// Tests and the fuzz target only: a file kind that holds one record of every value kind, a counted
// array that the reader allocates, and a counted array into a fixed field, read and written
// through the skeletons the way a project file does it.
#include <cstring>
#include <vector>

#include "projectfiles/tagged_file_io.h"

namespace internal::specimen {

inline constexpr int32_t kFileId = 2099;
// Serves both as the size of Record::fixed and as the limit passed to read_count; if the two
// differed, a count from a file could exceed the array.
inline constexpr int kMaxFixed = 8;

enum Tag : int32_t {
    kShort = 101,
    kInt = 102,
    kFloat = 103,
    kDouble = 104,
    kInt2 = 105,
    kPnt2 = 106,
    kPnt3 = 107,
    kText = 108,
    kName = 109,
    kCount = 110,
    kPoints = 111,
    kFixedCount = 112,
    kFixed = 113,
};

struct Record {
    int16_t s = 0;
    int32_t i = 0;
    float f = 0;
    double d = 0;
    Cp_int2 p_int2;
    Cp_dbl2 p_dbl2;
    Cp_dbl3 p_dbl3;
    char text[16] = {};
    char name[32] = {};
    // Starts at 0, so a kPoints tag that arrives before kCount asks for an empty array.
    int32_t count = 0;
    std::vector<Cp_dbl3> points;  // count entries
    int32_t fixed_count = 0;
    Cp_dbl2 fixed[kMaxFixed];
};

// True means that the tag is known, not that its value was read: a failed read has to be
// remembered by f. False reports an unknown tag to the skeleton.
inline bool read_record(TaggedFile& f, int32_t tag, Record& r)
{
    switch (tag) {
        case kShort:
            f.read(r.s);
            return true;
        case kInt:
            f.read(r.i);
            return true;
        case kFloat:
            f.read(r.f);
            return true;
        case kDouble:
            f.read(r.d);
            return true;
        case kInt2:
            f.read(r.p_int2);
            return true;
        case kPnt2:
            f.read(r.p_dbl2);
            return true;
        case kPnt3:
            f.read(r.p_dbl3);
            return true;
        case kText:
            f.read_text(r.text);
            return true;
        case kName:
            f.read_name(r.name);
            return true;
        case kCount:
            f.read_count(r.count, wire_size<Cp_dbl3>);
            return true;
        case kPoints:
            f.read_vector(r.points, r.count);
            return true;
        case kFixedCount:
            // Unlike kCount this count has an upper limit, since its array cannot grow.
            f.read_count(r.fixed_count, wire_size<Cp_dbl2>, kMaxFixed);
            return true;
        case kFixed:
            f.read_array(r.fixed, r.fixed_count);
            return true;
        default:
            return false;
    }
}

inline int read_stream(FILE* stream, Record& r)
{
    return read_tagged_stream(stream, {kFileId}, [&](TaggedFile& f, int32_t tag) { return read_record(f, tag, r); });
}

inline int read_file(const char* path, Record& r)
{
    return read_tagged_file(path, {kFileId}, [&](TaggedFile& f, int32_t tag) { return read_record(f, tag, r); });
}

inline int write_file(const char* path, const Record& r)
{
    return write_tagged_file(path, {kFileId}, [&](TaggedFile& f) {
        f.record(kShort, r.s);
        f.record(kInt, r.i);
        f.record(kFloat, r.f);
        f.record(kDouble, r.d);
        f.record(kInt2, r.p_int2);
        f.record(kPnt2, r.p_dbl2);
        f.record(kPnt3, r.p_dbl3);
        // The && keeps the payload back when its tag could not be written. The result is dropped,
        // so write_tagged_file has to learn of a failure from f.
        f.write_tag(kText) && f.write_text(r.text);
        f.write_tag(kName) && f.write_name(r.name);
        // Taken from points and not from r.count, so that it matches the entries written next even
        // if r.count was never set.
        f.record(kCount, static_cast<int32_t>(r.points.size()));
        f.write_tag(kPoints) && f.write_array(r.points.data(), static_cast<int64_t>(r.points.size()));
        // Written as it stands, so the caller must keep fixed_count between 0 and kMaxFixed.
        f.record(kFixedCount, r.fixed_count);
        f.write_tag(kFixed) && f.write_array(r.fixed, r.fixed_count);
    });
}

}  // namespace internal::specimen
