// zel ppf: the control point lists, each one table.
#include <vector>

#include "ppf_codec.h"
#include "zelcommon/control_points.h"

using namespace zelppf;

namespace {

// The two rewriters below use this to tell which of two layouts the input has, by whether an
// optional record is among those decoded.
bool has_record(const Decoded& d, int32_t tag)
{
    for (const DecodedRecord& r : d.records)
        if (r.tag == tag) return true;
    return false;
}

// The library reads the file again from its path; d serves only to choose the writer. With record
// 5004 the list goes through sWrite, without it through pp_write_image_coo. A failed read skips
// the writer and its code is returned after the release.
int rewrite_image_points(const char* in, const char* out, const Decoded& d)
{
    Cp_list_dbl2 list;
    int rc = list.sRead(in);
    // A list without its type record is the array writer's form.
    if (rc == 1) rc = has_record(d, 5004) ? list.sWrite(out) : pp_write_image_coo(out, list.count, list.points);
    list.release();
    return rc;
}

// Works as the image version does, with record 7003 as the sign: a file that has it keeps it, and
// one without it is not given one by the wrong writer.
int rewrite_ground_points(const char* in, const char* out, const Decoded& d)
{
    Cp_list_dbl3 list;
    int rc = pp_read_dbl3_list(in, &list);
    // A list without its name record is the array writer's form.
    if (rc == 1) rc = has_record(d, 7003) ? pp_write_dbl3_list(out, &list) : pp_write_gcp(out, list.count, list.points);
    list.release();
    return rc;
}

int rewrite_gcps(const char* in, const char* out, const Decoded&)
{
    Cpp_gcp_list list;
    int rc = list.read_gcp_list(in);
    // 1 is success for these calls. Any other code from the reader is returned as it is, and the
    // writer is not called.
    if (rc == 1) rc = list.write_gcp_list(out);
    list.release_list();
    return rc;
}

int rewrite_icps(const char* in, const char* out, const Decoded&)
{
    Cpp_icp_list list;
    int rc = list.read_icp_list(in);
    if (rc == 1) rc = list.write_icp_list(out);
    list.release_list();
    return rc;
}

}  // namespace

// counted_by names the count record by its tag, so the 5002 here must stay equal to the tag of the
// "count" line above it.
ZEL_PPF_KIND(image_points, {2007,
                            "image coordinate list",
                            {{5001, "name", {name(32)}},
                             {5002, "count", {i32()}},
                             {5003, "points", {counted_by(5002, pnt2())}},
                             {5004, "type", {i32()}}},
                            rewrite_image_points});

// The records stand in file order, not in order of their tags: 7003 comes between 7001 and 7002.
ZEL_PPF_KIND(ground_points,
             {2003,
              "3-D point list",
              {{7001, "count", {i32()}}, {7003, "name", {text(32)}}, {7002, "points", {counted_by(7001, pnt3())}}},
              rewrite_ground_points});

// Each point is a 32-byte name followed by six doubles: three coordinates, then their three
// weights.
ZEL_PPF_KIND(gcps,
             {2024,
              "ground control point list",
              {{17001, "count", {i32()}}, {17002, "points", {counted_by(17001, group({name(32), times(6, f64())}))}}},
              rewrite_gcps});

// Image points carry two doubles after the name and no weights.
ZEL_PPF_KIND(icps,
             {2025,
              "image control point list",
              {{21001, "count", {i32()}}, {21002, "points", {counted_by(21001, group({name(32), f64(), f64()}))}}},
              rewrite_icps});
