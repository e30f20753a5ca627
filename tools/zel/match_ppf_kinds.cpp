// zel ppf: the matching parameter and result files, each one table.
#include "ppf_codec.h"
#include "zelcommon/matching_files.h"

using namespace zelppf;

namespace {

// Four tables describe the tagged records of the matching files, and each names a function that
// copies such a file through its own reader and writer. The rewriters load the input into a plain
// struct and write the struct back out, so their output comes from the struct and not from the
// decoded form, which arrives as an unused last argument. Status 1 means success throughout;
// another code from the reader is handed back as it is and the writer is not called.
int rewrite_pmatch(const char* in, const char* out, const Decoded&)
{
    _zel_pmatch_params_ p;
    int rc = pp_read_zel_pmatch_params(in, &p);
    return rc == 1 ? pp_write_zel_pmatch_params(out, &p) : rc;
}

int rewrite_pmatch_results(const char* in, const char* out, const Decoded&)
{
    _auto_dtm_results_ r;
    int rc = ReadZelPmatchResults(in, &r);
    // The writer's code replaces the reader's, so the caller gets 1 only when both steps
    // succeeded.
    if (rc == 1) rc = WriteZelPmatchResults(out, &r);
    // Release comes after the write, which still needs the contents of r, and it also runs when
    // the read failed.
    ReleaseZelPmatchResults(&r);
    return rc;
}

int rewrite_intmatch(const char* in, const char* out, const Decoded&)
{
    _int_match_parameters_ p;
    int rc = ReadIntmatchInfo(in, &p);
    // The output path is not passed on unless the read gave 1, so a failed read returns before the
    // writer is called.
    return rc == 1 ? WriteIntmatchInfo(out, &p) : rc;
}

int rewrite_autopoly(const char* in, const char* out, const Decoded&)
{
    _auto_poly_results_ r;
    int rc = ReadAutopolyResults(in, &r);
    if (rc == 1) rc = WriteAutopolyResults(out, &r);
    // The same order as for the point results: write first, then release on either outcome, with
    // rc kept for the return.
    ReleaseAutopolyResults(&r);
    return rc;
}

Item text256() { return text(256); }
// Four pnt2 in a row form a single item, so records 14008 to 14010 each hold one whole set.
Item corners() { return times(4, pnt2()); }

}  // namespace

// Each row gives a tag, a name and the items the record holds in order; fphoto, for one, holds two
// texts of 256 under a single tag. Names need not be unique, as 14014 and 14015 share one, so the
// tag is what tells rows apart. The tags have gaps at 14011 and 14025.
ZEL_PPF_KIND(pmatch, {2014,
                      "point matching parameters",
                      {{14001, "job_directory", {text256()}},
                       {14002, "job_name", {text(32)}},
                       {14003, "model_name", {text(32)}},
                       {14004, "data_name", {text(32)}},
                       {14005, "data_directory", {text256()}},
                       {14006, "fphoto", {text256(), text256()}},
                       {14007, "fmasks", {text256(), text256()}},
                       {14008, "photo_left", {corners()}},
                       {14009, "photo_right", {corners()}},
                       {14010, "ground_rect", {corners()}},
                       {14012, "nstep", {i32()}},
                       {14013, "window_size", {i32()}},
                       {14014, "dropped", {i32()}},
                       {14015, "dropped", {i32()}},
                       {14016, "normalized", {i32()}},
                       {14017, "lattice_size", {f64()}},
                       {14018, "use_mask", {i32()}},
                       {14019, "z_range", {f64()}},
                       {14020, "max_angle", {f64()}},
                       {14021, "average_height", {f64()}},
                       {14022, "npoints", {i32()}},
                       {14023, "nrows", {i32()}},
                       {14024, "ncols", {i32()}},
                       {14026, "z_accuracy", {f64()}},
                       {14027, "orig_nrows", {i32()}},
                       {14028, "orig_ncols", {i32()}}},
                      rewrite_pmatch});

// The rows are not in tag order: 15011 and 15012 come before 15002. Records 15002 and 15007 have
// an empty item list, so they carry no values and only stand on either side of ground, photo,
// pixel and value. No row here uses counted_by, so the table itself does not tie count to the
// points.
ZEL_PPF_KIND(pmatch_results, {2015,
                              "point matching results",
                              {{15011, "count", {i32()}},
                               {15012, "ncols", {i32()}},
                               {15002, "points", {}},
                               {15003, "ground", {pnt3()}},
                               {15004, "photo", {pnt2(), pnt2()}},
                               {15005, "pixel", {int2(), int2()}},
                               {15006, "value", {f64()}},
                               {15007, "point_end", {}}},
                              rewrite_pmatch_results});

// Names made of i or d and the tag follow the item type: i1305 is an i32, d1329 an f64. Rows named
// dropped still need their right type, since 1306 and 1307 are i32 but 1331 is f64. The lists in
// 1317 and 1324 are counted_inline, with no other record named for their length; an element of
// 1324 is a group of two pnt2.
ZEL_PPF_KIND(intmatch, {2012,
                        "interval matching parameters",
                        {{1305, "i1305", {i32()}},
                         {1306, "dropped", {i32()}},
                         {1307, "dropped", {i32()}},
                         {1308, "i1308", {i32()}},
                         {1309, "i1309", {i32()}},
                         {1310, "photo_files", {text256(), text256()}},
                         {1311, "mask_files", {text256(), text256()}},
                         {1312, "caller_texts", {text256(), text256()}},
                         {1313, "caller_texts", {text256(), text256()}},
                         {1314, "vector_file", {text256()}},
                         {1315, "i1315", {i32()}},
                         {1316, "i1316", {i32()}},
                         {1317, "list", {counted_inline(i32())}},
                         {1318, "i1318", {i32()}},
                         {1319, "i1319", {i32()}},
                         {1320, "i1320", {i32()}},
                         {1321, "i1321", {i32()}},
                         {1322, "i1322", {i32()}},
                         {1324, "caller_points", {counted_inline(group({pnt2(), pnt2()}))}},
                         {1325, "job_directory", {text256()}},
                         {1326, "job_name", {text(32)}},
                         {1327, "model_name", {text(32)}},
                         {1328, "ground_file", {text256()}},
                         {1329, "d1329", {f64()}},
                         {1330, "i1330", {i32()}},
                         {1331, "dropped", {f64()}},
                         {1332, "d1332", {f64()}},
                         {1333, "d1333", {f64()}},
                         {1334, "d1334", {f64()}},
                         {1335, "d1335", {f64()}},
                         {1336, "d1336", {f64()}},
                         {1337, "d1337", {f64()}},
                         {1338, "i1338", {i32()}},
                         {1339, "d1339", {f64()}},
                         {1340, "d1340", {f64()}},
                         {1341, "d1341", {f64()}},
                         {1360, "points_1360", {times(2, pnt3())}},
                         {1361, "pairs_1361", {times(4, pnt2())}},
                         {1362, "d1362", {f64()}},
                         {1363, "d1363", {f64()}},
                         {1364, "d1364", {f64()}},
                         {1365, "i1365", {i32()}},
                         {1366, "i1366", {i32()}}},
                        rewrite_intmatch});

// Two lists take their length from another record, named by its tag: counts from 1540 and pairs
// from 1542. Changing either tag therefore means changing the counted_by that refers to it. Each
// element of pairs is itself a list with its own count: with npairs 2 and inner lists of 3 and 1,
// the record holds four couples, or eight i32 besides the two inner counts. Records 1502 and 1530
// carry no values.
ZEL_PPF_KIND(autopoly, {2017,
                        "automatic polyline results",
                        {{1540, "count", {i32()}},
                         {1541, "counts", {counted_by(1540, i32())}},
                         {1542, "npairs", {i32()}},
                         {1502, "intervals", {}},
                         {1503, "first", {i32()}},
                         {1504, "second", {i32()}},
                         {1505, "interval0", {times(3, i32())}},
                         {1506, "interval1", {times(3, i32())}},
                         {1507, "kind", {i32()}},
                         {1508, "value", {f64()}},
                         {1509, "point0", {pnt3()}},
                         {1510, "point1", {pnt3()}},
                         {1511, "point2", {pnt3()}},
                         {1512, "point3", {pnt3()}},
                         {1513, "extra0", {f64()}},
                         {1514, "extra1", {f64()}},
                         {1530, "interval_end", {}},
                         {1544, "pairs", {counted_by(1542, group({counted_inline(group({i32(), i32()}))}))}}},
                        rewrite_autopoly});
