// The coordinate-pair list (id 2080): records of plane and geographic coordinates, each closed by
// its own 9999, and the replacement of one record by its point id.
#include <algorithm>
#include <new>

#include "projectfiles/list_files.h"
#include "projectfiles/stream_entries.h"
#include "zelcommon/transfer_files.h"

using internal::TaggedFile;

namespace {

// Records vary in length because a reader accepts any subset of the tags, so one cannot be found
// by position. Looking up or replacing a record therefore loads the whole list and compares point
// ids.
constexpr internal::TaggedFormat kXyblFile{2080};
constexpr int32_t kCount = 30001;
constexpr int32_t kRecords = 30002;

enum Tag : int32_t {
    kDirection = 30100,
    kZone = 30101,
    kText = 30102,
    kPoint = 30103,
    kInputForm = 30106,
    kLatSeconds = 30107,
    kLonSeconds = 30108,
    kLatDegrees = 30109,
    kLatMinutes = 30110,
    // Only the seconds part of degrees, minutes and seconds, while kLatSeconds holds the whole
    // angle in seconds: 35 degrees 42 minutes 13 seconds is 13 here and 128533 there. The
    // longitude tags are split the same way.
    kLatSecondsDms = 30111,
    kLonDegrees = 30112,
    kLonMinutes = 30113,
    kLonSecondsDms = 30114,
    kFourth = 30115,
    kFifth = 30116,
};

// read_record accepts a record that has nothing before its 9999, so no larger minimum would hold
// for each counted record.
constexpr size_t kSmallestRecord = 4;  // its closing tag

// Single writes are not checked here; the caller learns the outcome from the closing tag's result
// and from f.
bool write_record(TaggedFile& f, const _orvane_xybl_point_& r)
{
    f.record(kDirection, r.direction);
    f.record(kZone, r.zone);
    f.write_tag(kText) && f.write_text(r.text);
    f.record(kPoint, r.point);
    f.record(kInputForm, r.input_form);
    f.record(kLatSeconds, r.lat_seconds);
    f.record(kLonSeconds, r.lon_seconds);
    f.record(kLatDegrees, r.latitude.degrees);
    f.record(kLatMinutes, r.latitude.minutes);
    f.record(kLatSecondsDms, r.latitude.seconds);
    f.record(kLonDegrees, r.longitude.degrees);
    f.record(kLonMinutes, r.longitude.minutes);
    f.record(kLonSecondsDms, r.longitude.seconds);
    f.record(kFourth, r.fourth);
    f.record(kFifth, r.fifth);
    return f.write_tag(internal::kEndTag);
}

// One record up to its 9999: 1; 47 for another tag; else the failure.
int read_record(TaggedFile& f, _orvane_xybl_point_& r)
{
    // Stands when the record has no 30116. Other fields without a tag keep what r held before.
    // Tags may come in any order, and a repeated one overwrites the earlier value.
    r.fifth = 1;
    for (;;) {
        int32_t tag;
        if (!f.read_tag(tag)) return f.status();
        switch (tag) {
            case internal::kEndTag:
                return ZEL_OK;
            case kDirection:
                f.read(r.direction);
                break;
            case kZone:
                f.read(r.zone);
                break;
            case kText:
                f.read_text(r.text);
                break;
            case kPoint:
                f.read(r.point);
                break;
            case kInputForm:
                f.read(r.input_form);
                break;
            case kLatSeconds:
                f.read(r.lat_seconds);
                break;
            case kLonSeconds:
                f.read(r.lon_seconds);
                break;
            case kLatDegrees:
                f.read(r.latitude.degrees);
                break;
            case kLatMinutes:
                f.read(r.latitude.minutes);
                break;
            case kLatSecondsDms:
                f.read(r.latitude.seconds);
                break;
            case kLonDegrees:
                f.read(r.longitude.degrees);
                break;
            case kLonMinutes:
                f.read(r.longitude.minutes);
                break;
            case kLonSecondsDms:
                f.read(r.longitude.seconds);
                break;
            case kFourth:
                f.read(r.fourth);
                break;
            case kFifth:
                f.read(r.fifth);
                break;
            default:
                // Marking f as failed, besides returning the code, is what stops the loop in
                // pp_read_alloc_xybls.
                f.fail(ZEL_UNKNOWN_TAG);
                return ZEL_UNKNOWN_TAG;
        }
        if (!f.ok()) return f.status();
    }
}

// Frees the list on every way out of the functions below, early error returns included.
struct HeldList {
    _orvane_xybl_points_ list;
    ~HeldList() { pp_release_xybls(&list); }
};

// Gives the index of the first match, or -1. With duplicate ids only the first record is found or
// replaced.
int find_id(const _orvane_xybl_points_& list, int id)
{
    for (int i = 0; i < list.count; ++i)
        if (list.items[i].point.id == id) return i;
    return -1;
}

}  // namespace

int pp_write_xybl(FILE* stream, const _orvane_xybl_point_* record)
{
    return internal::write_entry_on_stream(stream, write_record, *record);
}

int pp_read_xybl(FILE* stream, _orvane_xybl_point_* record, int order)
{
    internal::ByteOrder o;
    if (!TaggedFile::order_from_code(order, &o)) {
        // Closing here keeps one rule for callers: after a failure the stream is closed, after a
        // success it is still open and theirs.
        if (stream) std::fclose(stream);
        return ZEL_READ_FAILED;
    }
    TaggedFile f(stream, o, TaggedFile::Ownership::borrowed, TaggedFile::OnFailure::close);
    return read_record(f, *record);
}

int pp_write_xybls(const char* path, const _orvane_xybl_points_* list)
{
    if (list->count < 0 || (list->count > 0 && !list->items)) return ZEL_MALFORMED;
    return internal::write_tagged_file(path, kXyblFile, [&](TaggedFile& f) {
        f.record(kCount, list->count);
        f.write_tag(kRecords);
        for (int32_t i = 0; i < list->count && f.ok(); ++i) write_record(f, list->items[i]);
    });
}

int pp_read_alloc_xybls(const char* path, _orvane_xybl_points_* list)
{
    // Frees what the list held before, so the caller must pass an initialised list, not raw
    // memory.
    pp_release_xybls(list);
    internal::CountedArray order;
    int32_t count = 0;
    bool record_failed = false;
    int rc = internal::read_tagged_file(path, kXyblFile, [&](TaggedFile& f, int32_t tag) {
        if (tag == kCount) {
            // The order object decides whether a count may come at this point; the records further
            // down are read only if it allows them as well.
            if (order.count_allowed(f)) f.read_count(count, kSmallestRecord);
            return true;
        }
        if (tag != kRecords) return false;
        if (!order.array_allowed(f)) return true;
        pp_release_xybls(list);
        list->items = count > 0 ? new (std::nothrow) _orvane_xybl_point_[static_cast<size_t>(count)] : nullptr;
        if (count > 0 && !list->items) return f.fail(ZEL_NO_MEMORY), true;
        // Set only after the allocation succeeded, so count never promises items that do not
        // exist.
        list->count = count;
        // The flag is overwritten on each turn, yet a failure is not lost: it also fails f, which
        // ends the loop. Entries up to that point stay in the list for the caller to release.
        for (int32_t i = 0; i < count && f.ok(); ++i) record_failed = read_record(f, list->items[i]) != ZEL_OK;
        return true;
    });
    return record_failed ? ZEL_READ_FAILED : rc;  // a record that cannot be read, whatever the reason
}

int pp_write_replace_xybl(const char* path, const _orvane_xybl_point_* record)
{
    HeldList held;
    _orvane_xybl_points_& list = held.list;
    int rc = pp_read_alloc_xybls(path, &list);
    if (rc != ZEL_OK) {
        // Only a missing file counts as an empty list. Any other failure returns before the write,
        // so a damaged file is not replaced by a list that lost its records.
        if (!internal::file_missing(path)) return rc;
        pp_release_xybls(&list);
    }
    int i = find_id(list, record->point.id);
    if (i >= 0) {
        list.items[i] = *record;
    } else {
        // One slot more than before. If this allocation fails, held still owns the old items and
        // frees them.
        auto* grown = new (std::nothrow) _orvane_xybl_point_[static_cast<size_t>(list.count) + 1];
        if (!grown) return ZEL_NO_MEMORY;
        std::copy(list.items, list.items + list.count, grown);
        grown[list.count] = *record;
        // Only after the copy, which reads from the old array. From the next line on, held owns
        // the new one.
        delete[] list.items;
        list.items = grown;
        ++list.count;
    }
    return pp_write_xybls(path, &list);
}

// Returns 1 when found, 2 when the list was read but lacks the id, otherwise the read's failure
// code. The caller's record is written only in the first case.
int pp_read_xybl_with_id(const char* path, int id, _orvane_xybl_point_* record)
{
    HeldList held;
    int rc = pp_read_alloc_xybls(path, &held.list);
    if (rc != ZEL_OK) return rc;
    int i = find_id(held.list, id);
    if (i < 0) return 2;
    *record = held.list.items[i];
    return 1;
}

void pp_release_xybls(_orvane_xybl_points_* list)
{
    delete[] list->items;
    // Clearing the pointer and count makes a second release harmless, which the callers here rely
    // on when they release a list and then read into it.
    list->items = nullptr;
    list->count = 0;
}
