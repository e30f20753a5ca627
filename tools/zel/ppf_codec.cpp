// zel ppf: decoding and encoding by description, texts as code page 932, numbers that read back.
#include "ppf_codec.h"

#include <iconv.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>

#include "zelsupport/byte_order.h"

namespace zelppf {

namespace {

using zelsupport::ByteOrder;

// Success is 1, not 0, so results are compared with kOk rather than tested as booleans. The other
// codes separate input that ends or lacks a usable header, a tag or file id without a description,
// and values or counts that do not fit the table.
constexpr int kOk = 1, kReadFailed = 40, kUnknownTag = 47, kMalformed = 48;
// Added to each byte of a name when it is stored as a 32-bit integer: 'A' (0x41) is written as
// 0x2041, and the zero padding as 0x2000.
constexpr int32_t kNameOffset = 0x2000;

// ---- texts -------------------------------------------------------------------------------------

bool convert(const char* to, const char* from, const std::string& in, std::string* out)
{
    // iconv_open takes the target encoding first, which is why this function's parameters are in
    // that order too.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // Four output bytes per input byte, plus four for an empty input. If the space still ran out,
    // iconv would report an error and the conversion would fail instead of being cut short.
    std::string result(in.size() * 4 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size(), dst_left = result.size();
    char* dst = result.data();
    // The second call, without input, writes out whatever shift state the converter still holds.
    // It runs only when the whole input was converted.
    bool ok = iconv(cd, &src, &src_left, &dst, &dst_left) != static_cast<size_t>(-1) &&
              iconv(cd, nullptr, nullptr, &dst, &dst_left) != static_cast<size_t>(-1);
    iconv_close(cd);
    if (!ok) return false;
    // dst_left is the unused tail of the buffer, so this leaves just the converted bytes. *out is
    // assigned only from here on; a failed conversion leaves the caller's string as it was.
    result.resize(result.size() - dst_left);
    *out = result;
    return true;
}

std::string hex_of(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string h;
    for (unsigned char c : bytes) h += {digits[c >> 4], digits[c & 15]};
    return h;
}

// Reverses hex_of and takes upper-case digits as well. On a bad digit *out keeps the bytes read up
// to there, so it is meaningful only when the result is true.
bool bytes_of_hex(const std::string& h, std::string* out)
{
    if (h.size() % 2) return false;
    out->clear();
    for (size_t i = 0; i < h.size(); i += 2) {
        unsigned v;
        auto r = std::from_chars(h.data() + i, h.data() + i + 2, v, 16);
        // The end pointer must be checked too: for "1g" from_chars succeeds after one digit and
        // stops at the 'g'.
        if (r.ec != std::errc() || r.ptr != h.data() + i + 2) return false;
        out->push_back(static_cast<char>(v));
    }
    return true;
}

// The bytes before the first NUL, as a string when they are code page 932.
Json text_value(const std::string& field)
{
    // A field filled to its last byte has no NUL; find then returns npos and substr takes the
    // whole field. What follows a NUL does not reach the JSON, and encoding the text again puts
    // zeros there.
    std::string bytes = field.substr(0, field.find('\0')), utf8;
    if (convert("UTF-8", "CP932", bytes, &utf8)) return utf8;
    return Json{{"hex", hex_of(bytes)}};
}

// Turns a JSON text, or the {"hex": ...} form that text_value gives for unconvertible bytes, into
// exactly `size` bytes. The reason goes to *why on failure.
bool field_bytes(const Json& v, size_t size, std::string* bytes, std::string* why)
{
    if (v.is_object() && v.contains("hex") && v["hex"].is_string()) {
        if (!bytes_of_hex(v["hex"].get<std::string>(), bytes)) return *why = "bad hex text", false;
    } else if (v.is_string()) {
        if (!convert("CP932", "UTF-8", v.get<std::string>(), bytes))
            return *why = "text not in code page 932: " + v.get<std::string>(), false;
    } else {
        return *why = "a text was expected, not " + v.dump(), false;
    }
    // The limit counts code page 932 bytes, not characters, so a two-byte character uses two. A
    // text that fills the field exactly is accepted and then has no terminating NUL; "abc" in a
    // field of 8 becomes three bytes and five zeros.
    if (bytes->size() > size) return *why = "text longer than its field of " + std::to_string(size), false;
    bytes->resize(size, '\0');
    return true;
}

// ---- numbers -----------------------------------------------------------------------------------

Json special(double v) { return std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf"); }

// Widening a float directly would show its binary error: 0.1f would be dumped as
// 0.10000000149011612. Going through the shortest decimal text gives the double 0.1 instead.
Json float_value(float f)
{
    if (!std::isfinite(f)) return special(f);
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, f);  // the shortest text that reads back as f
    double d = 0;
    std::from_chars(buf, r.ptr, d);
    return d;
}

// JSON has no notation for NaN or the infinities, so they travel as the strings that number_of
// recognises.
Json double_value(double d) { return std::isfinite(d) ? Json(d) : special(d); }

// Integers are accepted for floating-point fields, so a hand-written 20 works as well as 20.0. Of
// the strings, just the three that special produces are numbers.
bool number_of(const Json& v, double* d)
{
    if (v.is_number()) return *d = v.get<double>(), true;
    if (!v.is_string()) return false;
    const std::string& s = v.get_ref<const std::string&>();
    if (s == "nan") return *d = NAN, true;
    if (s == "inf") return *d = INFINITY, true;
    if (s == "-inf") return *d = -INFINITY, true;
    return false;
}

// A number written with a fraction, even 3.0, is refused: is_number_integer looks at how the JSON
// value is stored, not at whether it is whole.
bool integer_of(const Json& v, int64_t lo, int64_t hi, int64_t* n)
{
    if (!v.is_number_integer()) return false;
    *n = v.get<int64_t>();
    return *n >= lo && *n <= hi;
}

// ---- decoding ----------------------------------------------------------------------------------

size_t value_size(const Item& item)
{
    // The point types start with a 32-bit integer followed by their coordinates: int2 is 4 + 2*4 =
    // 12 bytes, pnt2 is 4 + 2*8 = 20 and pnt3 is 4 + 3*8 = 28.
    switch (item.value) {
        case Value::i16:
            return 2;
        case Value::i32:
        case Value::f32:
            return 4;
        case Value::f64:
            return 8;
        case Value::text:
            return static_cast<size_t>(item.size);
        case Value::name:
            return 4 * static_cast<size_t>(item.size);
        case Value::int2:
            return 12;
        case Value::pnt2:
            return 20;
        case Value::pnt3:
            return 28;
        case Value::group:
            break;
    }
    // For a group this is a lower bound, since repeated members are left out: a group of i32 and
    // times(4, f64) gives 4, not 36. It serves to reject impossible counts, not to skip over
    // entries.
    size_t total = 0;
    for (const Item& i : item.items)
        if (i.count.by == Count::By::once) total += value_size(i);
    return total;
}

// Cursor over the file's bytes, shared by all decoding functions. It holds a reference, so the
// vector must outlive it.
struct Reader {
    const std::vector<unsigned char>& bytes;
    ByteOrder order;
    int64_t pos;
    int error = kOk;
    std::string detail;
    std::map<int32_t, int64_t> first_values;  // the first value of the last record of each tag

    // Keeps only the first failure, so a later, more general message cannot hide the cause. It
    // returns false so that callers can fail and return in one statement.
    bool fail(int code, std::string why)
    {
        if (error == kOk) error = code, detail = std::move(why);
        return false;
    }
    int64_t left() const { return static_cast<int64_t>(bytes.size()) - pos; }
    // On a short read the position stays where it was and the error is recorded; callers need only
    // pass the null on.
    const unsigned char* take(size_t n)
    {
        if (left() < static_cast<int64_t>(n)) return fail(kReadFailed, "the file ends inside a record"), nullptr;
        const unsigned char* p = bytes.data() + pos;
        pos += static_cast<int64_t>(n);
        return p;
    }
    template <typename T>
    bool get(T* v)
    {
        const unsigned char* p = take(sizeof(T));
        if (p) *v = zelsupport::decode<T>(p, order);
        return p != nullptr;
    }
};

// Decodes one value and appends it to out as one element; a point becomes a nested array such as
// [id, x, y]. Groups are handled in decode_item and never get here.
bool decode_value(Reader& r, const Item& item, Json& out)
{
    int16_t s;
    int32_t i, x, y;
    float f;
    double a, b, c;
    switch (item.value) {
        case Value::i16:
            return r.get(&s) && (out.push_back(s), true);
        case Value::i32:
            return r.get(&i) && (out.push_back(i), true);
        case Value::f32:
            return r.get(&f) && (out.push_back(float_value(f)), true);
        case Value::f64:
            return r.get(&a) && (out.push_back(double_value(a)), true);
        case Value::text: {
            const unsigned char* p = r.take(static_cast<size_t>(item.size));
            if (p) out.push_back(text_value(std::string(reinterpret_cast<const char*>(p), item.size)));
            return p != nullptr;
        }
        case Value::name: {
            std::string field;
            for (int k = 0; k < item.size; ++k) {
                if (!r.get(&i)) return false;
                // The subtraction is unsigned so that no stored integer can overflow it, and the
                // mask keeps the low byte: 0x2041 gives 'A'. Both 0x2000 and a plain 0 give NUL,
                // which ends the text in text_value.
                field += static_cast<char>((static_cast<uint32_t>(i) - kNameOffset) & 0xFF);
            }
            out.push_back(text_value(field));
            return true;
        }
        case Value::int2:
            return r.get(&i) && r.get(&x) && r.get(&y) && (out.push_back({i, x, y}), true);
        case Value::pnt2:
            return r.get(&i) && r.get(&a) && r.get(&b) && (out.push_back({i, double_value(a), double_value(b)}), true);
        case Value::pnt3:
            return r.get(&i) && r.get(&a) && r.get(&b) && r.get(&c) &&
                   (out.push_back({i, double_value(a), double_value(b), double_value(c)}), true);
        case Value::group:
            break;
    }
    return false;
}

bool decode_items(Reader& r, const std::vector<Item>& items, Json& out);

// Finds how often an item repeats. Counts read from the file are checked against the bytes left
// before decode_item loops over them; counts fixed by the table skip that check and rely on take
// to notice the end of the file.
bool repeat_count(Reader& r, const Item& item, Json& out, int64_t* n)
{
    switch (item.count.by) {
        case Count::By::once:
        case Count::By::fixed:
            *n = item.count.n;
            return true;
        case Count::By::inline_count: {
            int32_t k;
            if (!r.get(&k)) return false;
            // The count becomes part of the record's values, because encode_item expects to take
            // it from there. decode_sections removes it again.
            out.push_back(k);
            *n = k;
            break;
        }
        case Count::By::records: {
            auto a = r.first_values.find(item.count.tag);
            if (a == r.first_values.end() && item.count.missing < 0)
                return r.fail(kMalformed, "an array before its count " + std::to_string(item.count.tag));
            *n = a == r.first_values.end() ? item.count.missing : a->second;
            // A negative second factor becomes -1 outright. Otherwise two negative counts, say -2
            // and -3, would multiply to a plausible 6 and pass the check below.
            if (item.count.tag2) {
                auto b = r.first_values.find(item.count.tag2);
                if (b == r.first_values.end())
                    return r.fail(kMalformed, "an array before its count " + std::to_string(item.count.tag2));
                *n = b->second < 0 ? -1 : *n * b->second;
            }
        }
    }
    size_t each = value_size(item);
    // Dividing the bytes left avoids a product that could overflow. With 60 bytes left, five pnt2
    // are refused because 60 / 20 = 3. The test for zero covers groups whose members all repeat,
    // for which value_size gives 0.
    if (*n < 0 || (each > 0 && *n > r.left() / static_cast<int64_t>(each)))
        return r.fail(kMalformed, "a count of " + std::to_string(*n) + " beyond the bytes left");
    return true;
}

bool decode_item(Reader& r, const Item& item, Json& out)
{
    int64_t n;
    if (!repeat_count(r, item, out, &n)) return false;
    // Each entry of a repeated group gets its own array, while the members of a group that occurs
    // once are merged into the surrounding values. Encoding flattens both, so the nesting only
    // serves the reader of the JSON.
    const bool repeated = item.count.by != Count::By::once;
    for (int64_t k = 0; k < n; ++k) {
        if (item.value != Value::group) {
            if (!decode_value(r, item, out)) return false;
            continue;
        }
        Json entry = Json::array();
        if (!decode_items(r, item.items, entry)) return false;
        if (repeated)
            out.push_back(std::move(entry));
        else
            for (Json& v : entry) out.push_back(std::move(v));
    }
    return true;
}

bool decode_items(Reader& r, const std::vector<Item>& items, Json& out)
{
    for (const Item& item : items)
        if (!decode_item(r, item, out)) return false;
    return true;
}

const RecordDescription* find_record(const KindDescription& kind, int32_t tag)
{
    for (const RecordDescription& d : kind.records)
        if (d.tag == tag) return &d;
    return nullptr;
}

// Remembers a count for later arrays. A record that is empty or does not start with an integer
// leaves an earlier value of the same tag in place.
void note_first_value(Reader& r, int32_t tag, const Json& values)
{
    if (!values.empty() && values[0].is_number_integer()) r.first_values[tag] = values[0].get<int64_t>();
}

// Reads records until the end tag that closes the file. On damage the records already read are
// kept, and r.pos is set back to the start of the failing record, since decode reports it as the
// error offset.
void decode_tagged(Reader& r, Decoded& d)
{
    const KindDescription& kind = *d.kind;
    int64_t open_entries = 0;  // sub-records still to be closed by the end tag
    for (;;) {
        const int64_t at = r.pos;
        int32_t tag;
        if (kind.tag_bytes == 2) {
            int16_t t;
            if (!r.get(&t)) break;
            tag = t;
        } else if (!r.get(&tag)) {
            break;
        }
        // While sub-records are open, the end tag only closes one of them. It then goes through
        // the table like any other tag, so such a kind needs a row for its end tag.
        if (tag == kind.end_tag && open_entries == 0) {
            d.ended = true, d.end_offset = at, d.end_tag = tag;
            return;
        }
        const RecordDescription* desc = find_record(kind, tag);
        if (!desc) {
            r.pos = at;
            r.fail(kUnknownTag, "unknown tag " + std::to_string(tag));
            break;
        }
        Json values = Json::array();
        if (!decode_items(r, desc->items, values)) {
            r.pos = at;
            break;
        }
        // Done after the record's items are decoded, so an array counted by records depends on
        // earlier records, never on its own. Done before the opener is handled below, so the
        // opener may itself carry the count.
        note_first_value(r, tag, values);
        if (tag == kind.end_tag) --open_entries;
        // With a count of 2, the next two end tags are stored as records and the third ends the
        // file. A missing or negative count opens nothing, and the next end tag is final.
        if (kind.end_closed.opener && tag == kind.end_closed.opener) {
            auto n = r.first_values.find(kind.end_closed.count_tag);
            open_entries = n == r.first_values.end() ? 0 : std::max<int64_t>(n->second, 0);
        }
        d.records.push_back({at, tag, desc, std::move(values)});
    }
    if (r.error == kOk) r.fail(kReadFailed, "no end tag");
}

// Reads each section in table order, as no tags identify them. If one fails, the sections before
// it stay in d, the failing one is not stored, and `ended` stays false.
void decode_sections(Reader& r, Decoded& d)
{
    for (const SectionDescription& s : d.kind->sections) {
        Json entries = Json::array();
        Item counted = counted_inline(s.entry);
        if (!decode_item(r, counted, entries)) return;
        // repeat_count pushed the inline count in front of the entries; encode writes it anew from
        // the array's length.
        entries.erase(entries.begin());  // the count is the array's length
        d.sections[s.key] = std::move(entries);
    }
    d.ended = true;
}

// ---- encoding ----------------------------------------------------------------------------------

struct Writer {
    // Writes straight into the caller's vector, so a refused document leaves the bytes produced up
    // to that point in it.
    std::vector<unsigned char>* out;
    // The table, not the nesting of the JSON, decides how these are grouped: each field takes the
    // next value from the front.
    std::deque<Json> values;  // of the record being written, flattened
    std::map<int32_t, int64_t> first_values;
    int code = kOk;
    std::string why;

    bool fail(int c, std::string w)
    {
        if (code == kOk) code = c, why = std::move(w);
        return false;
    }
    template <typename T>
    void put(T v)
    {
        // Output is little-endian whatever the byte order of the decoded file; encode marks the
        // header with 'I' to match.
        unsigned char b[sizeof(T)];
        zelsupport::encode_little(v, b);
        out->insert(out->end(), b, b + sizeof(T));
    }
    bool next(Json* v)
    {
        if (values.empty()) return fail(kMalformed, "too few values");
        *v = std::move(values.front());
        values.pop_front();
        return true;
    }
    bool integer(int64_t lo, int64_t hi, int64_t* n)
    {
        Json v;
        if (!next(&v)) return false;
        if (!integer_of(v, lo, hi, n)) return fail(kMalformed, "not an integer of the field's range: " + v.dump());
        return true;
    }
    bool number(double* d)
    {
        Json v;
        if (!next(&v)) return false;
        if (!number_of(v, d)) return fail(kMalformed, "not a number: " + v.dump());
        return true;
    }
};

// Objects are not opened up, so a {"hex": ...} text stays one value.
void flatten(const Json& v, std::deque<Json>& out)
{
    if (v.is_array())
        for (const Json& e : v) flatten(e, out);
    else
        out.push_back(v);
}

bool encode_value(Writer& w, const Item& item)
{
    int64_t n;
    double d;
    switch (item.value) {
        case Value::i16:
            return w.integer(INT16_MIN, INT16_MAX, &n) && (w.put(static_cast<int16_t>(n)), true);
        case Value::i32:
            return w.integer(INT32_MIN, INT32_MAX, &n) && (w.put(static_cast<int32_t>(n)), true);
        case Value::f32:
            return w.number(&d) && (w.put(static_cast<float>(d)), true);
        case Value::f64:
            return w.number(&d) && (w.put(d), true);
        case Value::text:
        case Value::name: {
            Json v;
            std::string bytes, why;
            if (!w.next(&v)) return false;
            if (!field_bytes(v, static_cast<size_t>(item.size), &bytes, &why)) return w.fail(kMalformed, why);
            if (item.value == Value::text)
                w.out->insert(w.out->end(), bytes.begin(), bytes.end());
            else
                for (unsigned char c : bytes) w.put(static_cast<int32_t>(c + kNameOffset));
            return true;
        }
        case Value::int2:
        case Value::pnt2:
        case Value::pnt3: {
            // All three point types begin with an integer; only the number and type of the
            // coordinates after it differ.
            if (!w.integer(INT32_MIN, INT32_MAX, &n)) return false;
            w.put(static_cast<int32_t>(n));
            const int coordinates = item.value == Value::pnt3 ? 3 : 2;
            for (int k = 0; k < coordinates; ++k) {
                if (item.value == Value::int2) {
                    if (!w.integer(INT32_MIN, INT32_MAX, &n)) return false;
                    w.put(static_cast<int32_t>(n));
                } else {
                    if (!w.number(&d)) return false;
                    w.put(d);
                }
            }
            return true;
        }
        case Value::group:
            break;
    }
    return false;
}

bool encode_items(Writer& w, const std::vector<Item>& items);

// The count decides how many values are taken, not the length of the JSON array. If the count
// record says 3 but two pnt2 are given, the 6 flattened values run out at the third point ("too
// few values"); with four points, 3 values remain and encode_values refuses them.
bool encode_item(Writer& w, const Item& item)
{
    int64_t n = item.count.n;
    if (item.count.by == Count::By::inline_count) {
        // An inline count is the next of the record's own values, placed there by repeat_count. It
        // must be changed together with the number of entries that follow it.
        if (!w.integer(0, INT32_MAX, &n)) return false;
        w.put(static_cast<int32_t>(n));
    } else if (item.count.by == Count::By::records) {
        auto a = w.first_values.find(item.count.tag);
        if (a == w.first_values.end() && item.count.missing < 0) return w.fail(kMalformed, "an array before its count");
        n = a == w.first_values.end() ? item.count.missing : a->second;
        if (item.count.tag2) {
            auto b = w.first_values.find(item.count.tag2);
            if (b == w.first_values.end()) return w.fail(kMalformed, "an array before its count");
            n *= b->second;
        }
        if (n < 0) return w.fail(kMalformed, "a negative count");
    }
    for (int64_t k = 0; k < n; ++k)
        if (!(item.value == Value::group ? encode_items(w, item.items) : encode_value(w, item))) return false;
    return true;
}

bool encode_items(Writer& w, const std::vector<Item>& items)
{
    for (const Item& item : items)
        if (!encode_item(w, item)) return false;
    return true;
}

// One record's or section's values through its items, all of them used.
bool encode_values(Writer& w, const std::vector<Item>& items, const Json& values, const std::string& what)
{
    // Drops whatever a previous record left, so that its values cannot slip into this one.
    w.values.clear();
    flatten(values, w.values);
    if (!encode_items(w, items)) return w.why = what + ": " + w.why, false;
    if (!w.values.empty())
        return w.fail(kMalformed, what + ": " + std::to_string(w.values.size()) + " values too many");
    return true;
}

}  // namespace

// The header is five bytes: a 32-bit file id, then the byte-order letter. Problems are reported in
// the result's error fields, along with everything read before them. Reading stops at the closing
// end tag; bytes after it are not looked at.
Decoded decode(const std::vector<unsigned char>& bytes)
{
    Decoded d;
    d.size = static_cast<int64_t>(bytes.size());
    Reader r{bytes, ByteOrder::little, 0, kOk, {}, {}};
    if (bytes.size() < 5) {
        d.error = kReadFailed, d.error_offset = 0, d.detail = "no file header";
        return d;
    }
    // Lower-case i and m are accepted too; d.order holds the upper-case letter.
    const int marker = std::toupper(bytes[4]);
    if (marker != 'I' && marker != 'M') {
        d.error = kReadFailed, d.error_offset = 4, d.detail = "the byte order is neither I nor M";
        return d;
    }
    d.order = static_cast<char>(marker);
    r.order = marker == 'M' ? ByteOrder::big : ByteOrder::little;
    // The id comes first in the file but can only be read once the letter after it has given the
    // byte order.
    d.file_id = zelsupport::decode<int32_t>(bytes.data(), r.order);
    d.kind = find_kind(d.file_id);
    r.pos = 5;
    if (!d.kind) {
        d.error = kUnknownTag, d.error_offset = 0, d.detail = "no description of kind " + std::to_string(d.file_id);
        return d;
    }
    if (d.kind->sections.empty())
        decode_tagged(r, d);
    else
        decode_sections(r, d);
    // For tagged files r.pos is the start of the damaged record; for files of sections it is where
    // reading stopped, which may be inside an entry.
    if (r.error != kOk) d.error = r.error, d.error_offset = r.pos, d.detail = r.detail;
    return d;
}

// Sections become top-level keys of the document; tagged records go into "records" with their
// offsets. A file of unknown kind still gives a document, with the kind "unknown", no records and
// an error.
Json to_json(const Decoded& d)
{
    Json doc = Json::object();
    doc["file_id"] = d.file_id;
    doc["kind"] = d.kind ? d.kind->name : "unknown";
    doc["byte_order"] = std::string(1, d.order);
    doc["size"] = d.size;
    if (d.kind && !d.kind->sections.empty()) {
        for (const auto& [key, entries] : d.sections.items()) doc[key] = entries;
    } else {
        Json records = Json::array();
        for (const DecodedRecord& r : d.records)
            records.push_back({{"offset", r.offset}, {"tag", r.tag}, {"values", r.values}});
        doc["records"] = std::move(records);
        if (d.ended) doc["end"] = {{"offset", d.end_offset}, {"tag", d.end_tag}};
    }
    if (d.error != kOk) doc["error"] = {{"offset", d.error_offset}, {"code", d.error}, {"detail", d.detail}};
    return doc;
}

// Uses "file_id" and either "records" or the section keys. Offsets, "size", "byte_order", "end"
// and "error" are ignored, so records can be added or removed without adjusting them. *code and
// *why are set only when the result is false.
bool encode(const Json& doc, std::vector<unsigned char>* out, int* code, std::string* why)
{
    out->clear();
    auto refuse = [&](int c, std::string w) {
        *code = c, *why = std::move(w);
        return false;
    };
    if (!doc.is_object() || !doc.contains("file_id") || !doc["file_id"].is_number_integer())
        return refuse(kMalformed, "no \"file_id\"");
    const int32_t id = doc["file_id"].get<int32_t>();
    const KindDescription* kind = find_kind(id);
    if (!kind) return refuse(kUnknownTag, "no description of kind " + std::to_string(id));
    Writer w{out, {}, {}, kOk, {}};
    w.put(id);
    out->push_back('I');
    if (!kind->sections.empty()) {
        for (const SectionDescription& s : kind->sections) {
            const Json entries = doc.contains(s.key) ? doc[s.key] : Json::array();
            if (!entries.is_array()) return refuse(kMalformed, std::string("\"") + s.key + "\" is no array");
            // The count always comes from the array's length, and a section absent from the
            // document is written with a count of 0.
            w.put(static_cast<int32_t>(entries.size()));
            for (const Json& e : entries)
                if (!encode_values(w, {s.entry}, e, s.key)) return refuse(w.code, w.why);
        }
        return true;
    }
    const Json records = doc.contains("records") ? doc["records"] : Json::array();
    if (!records.is_array()) return refuse(kMalformed, "\"records\" is no array");
    for (const Json& rec : records) {
        if (!rec.is_object() || !rec.contains("tag") || !rec["tag"].is_number_integer())
            return refuse(kMalformed, "a record without a \"tag\"");
        const int32_t tag = rec["tag"].get<int32_t>();
        // End tags that close sub-records are ordinary entries of "records" and need their row in
        // the table. The one that closes the file must not be listed, as it is appended after the
        // loop.
        const RecordDescription* desc = find_record(*kind, tag);
        if (!desc) return refuse(kUnknownTag, "unknown tag " + std::to_string(tag));
        if (kind->tag_bytes == 2)
            w.put(static_cast<int16_t>(tag));
        else
            w.put(tag);
        const Json values = rec.contains("values") ? rec["values"] : Json::array();
        if (!encode_values(w, desc->items, values, "tag " + std::to_string(tag))) return refuse(w.code, w.why);
        // encode_values has used up the writer's queue, so the values are flattened again to find
        // the first one. It is noted only now, after the record is written, so it counts arrays in
        // later records.
        std::deque<Json> first;
        flatten(values, first);
        if (!first.empty() && first.front().is_number_integer()) w.first_values[tag] = first.front().get<int64_t>();
    }
    if (kind->tag_bytes == 2)
        w.put(static_cast<int16_t>(kind->end_tag));
    else
        w.put(kind->end_tag);
    return true;
}

std::string value_text(const Json& value) { return value.dump(); }

bool cp932_of_utf8(const std::string& utf8, std::string* cp932) { return convert("CP932", "UTF-8", utf8, cp932); }
bool utf8_of_cp932(const std::string& cp932, std::string* utf8) { return convert("UTF-8", "CP932", cp932, utf8); }

namespace {

// A static inside a function is built on first use, so kinds can register from other source files
// during static initialisation in whatever order those run.
std::vector<KindDescription>& registry()
{
    static std::vector<KindDescription> kinds;
    return kinds;
}

}  // namespace

// Returns true so that ZEL_PPF_KIND can call it as the initialiser of a static constant. Adding a
// kind may move the vector's elements, so kinds must be registered before pointers from find_kind,
// including those in a Decoded, are in use.
bool register_kind(KindDescription kind)
{
    registry().push_back(std::move(kind));
    return true;
}

// The kinds are in the order they registered, which across source files is not specified.
const std::vector<KindDescription>& described_kinds() { return registry(); }

// If two kinds share a file id, the one registered first is returned.
const KindDescription* find_kind(int32_t file_id)
{
    for (const KindDescription& k : registry())
        if (k.file_id == file_id) return &k;
    return nullptr;
}

}  // namespace zelppf
