// zel ppf: the point transfer files, each one table.
#include "ppf_codec.h"
#include "zelcommon/transfer_files.h"

using namespace zelppf;

namespace {

// The release runs whether or not the read succeeded, so whatever a failed read had already
// allocated is handed back too. The result is 1, or the code of the step that failed.
int rewrite_move_pass(const char* in, const char* out, const Decoded&)
{
    _move_pass_data_ d;
    int rc = ReadMovepass(in, &d);
    if (rc == 1) rc = WriteMovepass(out, &d);
    ReleaseMovepass(&d);
    return rc;
}

// These two members report failure with a negative number, not with a code other than 1, so it is
// turned into 40 for reading and 41 for writing. The extra integer is kept outside m and has to be
// carried from the read to the write.
int rewrite_image_move(const char* in, const char* out, const Decoded&)
{
    C_move_image m;
    int extra = 0;
    if (m.read_params(in, &extra) < 0) return 40;
    return m.write_params(out, &extra) < 0 ? 41 : 1;
}

// The arrays are fixed and local, so nothing needs releasing. Their four elements correspond to
// the four int2 of the image_tags table.
int rewrite_image_tags(const char* in, const char* out, const Decoded&)
{
    Cp_int2 a[2], b[2];
    int rc = pp_read_image_tag_file(in, a, b);
    return rc == 1 ? pp_write_image_tag_file(out, a, b) : rc;
}

// As in rewrite_move_pass, the list is released after a failed read or write as well.
int rewrite_xybls(const char* in, const char* out, const Decoded&)
{
    _orvane_xybl_points_ list;
    int rc = pp_read_alloc_xybls(in, &list);
    if (rc == 1) rc = pp_write_xybls(out, &list);
    pp_release_xybls(&list);
    return rc;
}

}  // namespace

// The counted lists take their length from another row: list1 from 18032, list2 and list3 both
// from 18033. A change to count2 therefore affects two lists, which must stay equally long.
ZEL_PPF_KIND(move_pass, {2018,
                         "move-pass data",
                         {{18014, "first_form", {i32()}},
                          {18002, "name", {text(32)}},
                          {18003, "text", {text(256)}},
                          {18015, "point_a", {pnt3()}},
                          {18016, "point_b", {pnt3()}},
                          {18017, "second_text", {text(256)}},
                          {18004, "second_form", {i32()}},
                          {18005, "value0", {f64()}},
                          {18006, "value1", {f64()}},
                          {18008, "value2", {f64()}},
                          {18009, "integer", {i32()}},
                          {18010, "more_value0", {f64()}},
                          {18011, "more_value1", {f64()}},
                          {18012, "more_value2", {f64()}},
                          {18013, "more_value3", {f64()}},
                          {18030, "point_c", {pnt3()}},
                          {18031, "point_d", {pnt3()}},
                          {18032, "count1", {i32()}},
                          {18033, "count2", {i32()}},
                          {18035, "list1", {counted_by(18032, pnt3())}},
                          {18036, "list2", {counted_by(18033, pnt3())}},
                          {18037, "list3", {counted_by(18033, pnt3())}}},
                         rewrite_move_pass});

// Tag numbers do not follow the field names: "fourth" is 19004 and "third" is 19007. 19006 has no
// row of its own; it is passed in the place where xybls passes 9999, its record_end.
ZEL_PPF_KIND(image_move, {2019,
                          "image move parameters",
                          {{19001, "name", {text(32)}},
                           {19002, "first", {i32()}},
                           {19003, "second", {i32()}},
                           {19004, "fourth", {i32()}},
                           {19007, "third", {i32()}},
                           {19005, "extra", {i32()}}},
                          rewrite_image_move,
                          19006,
                          4,
                          {},
                          {},
                          true});

// One row holds all four pairs, two for each array in rewrite_image_tags.
ZEL_PPF_KIND(image_tags, {2079, "image tags", {{29001, "pairs", {times(4, int2())}}}, rewrite_image_tags});

// 9999 appears twice, as the record_end row and after the rewrite function, and the two have to
// agree. The closing pair names the records tag 30002 and the count tag 30001, so renumbering
// either row means changing it there too.
ZEL_PPF_KIND(xybls, {2080,
                     "coordinate pairs",
                     {{30001, "count", {i32()}},
                      {30002, "records", {}},
                      {30100, "direction", {i32()}},
                      {30101, "zone", {i32()}},
                      {30102, "text", {text(256)}},
                      {30103, "point", {pnt3()}},
                      {30106, "input_form", {i32()}},
                      {30107, "lat_seconds", {f64()}},
                      {30108, "lon_seconds", {f64()}},
                      {30109, "lat_degrees", {i32()}},
                      {30110, "lat_minutes", {i32()}},
                      {30111, "lat_dms_seconds", {f64()}},
                      {30112, "lon_degrees", {i32()}},
                      {30113, "lon_minutes", {i32()}},
                      {30114, "lon_dms_seconds", {f64()}},
                      {30115, "fourth", {i32()}},
                      {30116, "fifth", {i32()}},
                      {9999, "record_end", {}}},
                     rewrite_xybls,
                     9999,
                     4,
                     {},
                     {30002, 30001}});
