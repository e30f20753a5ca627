#pragma once
// zel ppf: the descriptions of the tagged project files it can show, change and build.
//
// Each kind of file is one table: its file id, a name, and one row per record tag saying what the
// tag's values are. The dumper, the JSON form, `build` and `set` all work from that table alone;
// `rewrite` calls the kind's own reader and writer through the kind's rewrite function.
//
// Adding a kind is one new file (for example tools/zel/ppt_ppf_kinds.cpp) with one table:
//
//   #include "ppf_kinds.h"
//   using namespace zelppf;
//   ZEL_PPF_KIND(camera, {2004, "camera information",
//                         {{4001, "name", {name(16)}},
//                          {4004, "mark_count", {i32()}},
//                          {4005, "marks", {counted_by(4004, pnt2())}},   // count from the last 4004
//                          {4007, "coefficients", {times(4, f64())}}},
//                         rewrite_camera});                                // optional
//
// Values: i16, i32, f32, f64, text(n) (n raw bytes), name(n) (n widened characters), int2, pnt2,
// pnt3. A value or a group({...}) of values repeats times(n, ...), counted_by(TAG, ...) (the first
// value of the last record TAG; counted_by(TAG1, TAG2, ...) the product of two), or
// counted_inline(...) (a 32-bit count read just before, stored as such). Sub-records (entries
// closed by a tag of their own) are simply more rows; a closer is a row without values. Files with
// 16-bit tags or another end tag set tag_bytes / end_tag; a file without tags (the job file) lists
// its counted sections instead of records. Where sub-records are closed by the end tag itself (the
// coordinate-pair list, the control-point map), end_closed says after which record how many follow
// (the first value of its count record), and the closer is a row of the end tag. A kind whose
// files may carry data after the end tag that its reader and writer do not (a grid header, image
// move parameters) sets trailing_data, and rewrite refuses such a file rather than lose the data.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zelppf {

using Json = nlohmann::ordered_json;

enum class Value { group, i16, i32, f32, f64, text, name, int2, pnt2, pnt3 };

struct Count {
    enum class By { once, fixed, records, inline_count } by = By::once;
    int64_t n = 1;
    int32_t tag = 0, tag2 = 0;  // records: the first value of the last record tag (times that of tag2)
    int64_t missing = -1;       // records: the count while no such record was met (-1: malformed)
};

struct Item {
    Value value = Value::group;
    int size = 0;  // bytes of a text, characters of a name
    Count count;
    std::vector<Item> items;  // of a group
};

struct RecordDescription {
    int32_t tag;
    const char* member;
    std::vector<Item> items;
};

// A section of a file without tags: a 32-bit count, then that many entries.
struct SectionDescription {
    const char* key;
    Item entry;
};

struct Decoded;

// Sub-records closed by the end tag: they start after the record opener, and the first value of
// the last record count_tag says how many there are.
struct EndClosedEntries {
    int32_t opener = 0;  // 0: none
    int32_t count_tag = 0;
};

struct KindDescription {
    int32_t file_id;
    const char* name;
    std::vector<RecordDescription> records;
    // The kind's reader, then its writer; the decoded input is at hand for sizing. 1 or a code.
    int (*rewrite)(const char* in, const char* out, const Decoded& decoded) = nullptr;
    int32_t end_tag = 9999;
    int tag_bytes = 4;
    std::vector<SectionDescription> sections = {};  // only for a file without tags
    EndClosedEntries end_closed = {};
    bool trailing_data = false;  // data after the end tag that rewrite would not carry
};

inline Item value(Value v, int size = 0) { return Item{v, size, {}, {}}; }
inline Item i16() { return value(Value::i16); }
inline Item i32() { return value(Value::i32); }
inline Item f32() { return value(Value::f32); }
inline Item f64() { return value(Value::f64); }
inline Item text(int bytes) { return value(Value::text, bytes); }
inline Item name(int characters) { return value(Value::name, characters); }
inline Item int2() { return value(Value::int2); }
inline Item pnt2() { return value(Value::pnt2); }
inline Item pnt3() { return value(Value::pnt3); }
inline Item group(std::vector<Item> items) { return Item{Value::group, 0, {}, std::move(items)}; }
inline Item times(int64_t n, Item item)
{
    item.count = {Count::By::fixed, n, 0, 0, -1};
    return item;
}
inline Item counted_by(int32_t tag, Item item)
{
    item.count = {Count::By::records, 1, tag, 0, -1};
    return item;
}
inline Item counted_by(int32_t tag, int32_t tag2, Item item)
{
    item.count = {Count::By::records, 1, tag, tag2, -1};
    return item;
}
// A count a reader holds before the file gives one (the cleared record's value).
inline Item counted_by_or(int32_t tag, int64_t missing, Item item)
{
    item.count = {Count::By::records, 1, tag, 0, missing};
    return item;
}
inline Item counted_inline(Item item)
{
    item.count = {Count::By::inline_count, 1, 0, 0, -1};
    return item;
}

bool register_kind(KindDescription kind);
// The description of a file id, or null.
const KindDescription* find_kind(int32_t file_id);
const std::vector<KindDescription>& described_kinds();

}  // namespace zelppf

#define ZEL_PPF_KIND(ident, ...) static const bool zel_ppf_kind_##ident = zelppf::register_kind(__VA_ARGS__)
