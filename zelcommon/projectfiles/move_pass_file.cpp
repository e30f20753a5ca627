// The move-pass record (id 2018): which records the file carries follows the record's two forms.
#include <cstdlib>

#include "projectfiles/matrix_records.h"
#include "projectfiles/tagged_file_io.h"
#include "zelcommon/transfer_files.h"

using internal::TaggedFile;

namespace {

// Stores a _move_pass_data_ as tagged records and reads it back. WriteMovepass checks the lists
// against their counts, then writes the records that first_form and second_form call for.
// ReadMovepass hands each tag to a Reader, which fills the caller's struct and allocates the
// lists. A count has to come before its lists in the file, and both sides depend on that order.
// The lists belong to the caller afterwards and are freed with ReleaseMovepass.
constexpr internal::TaggedFormat kMovePassFile{2018};

// These numbers stand in the files, so changing one makes existing files unreadable.
enum Tag : int32_t {
    kName = 18002,
    kText = 18003,
    kSecondForm = 18004,
    kValue0 = 18005,
    kValue1 = 18006,
    kValue2 = 18008,  // 18007 is not used
    kInteger = 18009,
    kMore0 = 18010,  // ... 18013
    kFirstForm = 18014,
    kPointA = 18015,
    kPointB = 18016,
    kSecondText = 18017,
    kPointC = 18030,
    kPointD = 18031,
    kCount1 = 18032,
    kCount2 = 18033,
    kList1 = 18035,
    kList2 = 18036,
    kList3 = 18037,
};

constexpr size_t kPointBytes = internal::wire_size<Cp_dbl3>;

// Which lists the second form carries.
bool carries_list2(int form) { return form == 0 || form == 1; }
// Form 0 carries list 2 alone, form 1 both lists, and form 2 list 3 alone.
bool carries_list3(int form) { return form == 1 || form == 2; }
// List 1 and both counts go with each of these three forms; with another form the file has no
// lists at all.
bool carries_lists(int form) { return form >= 0 && form <= 2; }

// A null list is accepted only with a count of 0.
bool list_ready(int32_t count, const Cp_dbl3* list) { return count >= 0 && (count == 0 || list); }

void write_list(TaggedFile& f, int32_t tag, const Cp_dbl3* list, int32_t count)
{
    // The points are written only if their tag was.
    f.write_tag(tag) && f.write_array(list, count);
}

// The state of one read. ReadMovepass initialises it by position, so a new or moved member has to
// be matched there.
struct Reader {
    _move_pass_data_* d;
    internal::CountedArray first;   // count1 before list 1
    internal::CountedArray second;  // count2 before lists 2 and 3

    bool allocated[3] = {false, false, false};  // lists of this read (the caller's stay theirs)

    // A list of the count read before, allocated zero-filled; a second record of it replaces the
    // list the first allocated.
    void read_list(TaggedFile& f, internal::CountedArray& state, int32_t count, Cp_dbl3*& list, int which)
    {
        // Without a count record in this file the list is refused, so a count left in the struct
        // from before never sizes an allocation.
        if (!state.array_allowed(f) || !f.check_count(count, kPointBytes)) return;
        // At least one element is requested, because calloc may return null for a size of zero,
        // which would then pass for a lack of memory.
        auto* fresh = static_cast<Cp_dbl3*>(std::calloc(count > 0 ? static_cast<size_t>(count) : 1, sizeof(Cp_dbl3)));
        if (!fresh) {
            f.fail(ZEL_NO_MEMORY);
            return;
        }
        // Only a list made by this read is freed. A pointer that was in the struct before is
        // overwritten, so the caller must hold another copy of it.
        if (allocated[which]) std::free(list);
        allocated[which] = true;
        // The list is stored before it is filled, so that ReleaseMovepass can still free it when
        // the read fails.
        list = fresh;
        f.read_array(list, count);
    }

    // The result tells whether the tag is known, not whether its value could be read; the comma
    // operator drops the outcome of each read.
    bool read(TaggedFile& f, int32_t tag)
    {
        // Four consecutive tags map to the array by their offset: 18012 goes to more_values[2].
        if (tag >= kMore0 && tag < kMore0 + 4) return f.read(d->more_values[tag - kMore0]), true;
        switch (tag) {
            case kFirstForm:
                return f.read(d->first_form), true;
            case kName:
                return f.read_text(d->name), true;
            case kText:
                return f.read_text(d->text), true;
            case kPointA:
                return f.read(d->point_a), true;
            case kPointB:
                return f.read(d->point_b), true;
            case kSecondText:
                return f.read_text(d->second_text), true;
            case kSecondForm:
                return f.read(d->second_form), true;
            case kValue0:
                return f.read(d->values[0]), true;
            case kValue1:
                return f.read(d->values[1]), true;
            case kValue2:
                return f.read(d->values[2]), true;
            case kInteger:
                return f.read(d->integer), true;
            case kPointC:
                return f.read(d->point_c), true;
            case kPointD:
                return f.read(d->point_d), true;
            case kCount1:
                // A count may be repeated until its list has been read; after that it is refused,
                // since the list would no longer match it.
                if (first.count_allowed(f)) f.read_count(d->count1, kPointBytes);
                return true;
            case kCount2:
                if (second.count_allowed(f)) f.read_count(d->count2, kPointBytes);
                return true;
            case kList1:
                read_list(f, first, d->count1, d->list1, 0);
                return true;
            case kList2:
                // Lists 2 and 3 share count2 and its state, so once either has been read the count
                // is fixed for the other.
                read_list(f, second, d->count2, d->list2, 1);
                return true;
            case kList3:
                read_list(f, second, d->count2, d->list3, 2);
                return true;
            default:
                return false;
        }
    }
};

}  // namespace

int WriteMovepass(const char* path, const _move_pass_data_* d)
{
    const int form = d->second_form;
    // Checked before the file is opened for writing, so a refused record leaves an existing file
    // alone. With form 0, for example, list 3 may be null.
    if (carries_lists(form) && (!list_ready(d->count1, d->list1) || d->count2 < 0 ||
                                (carries_list2(form) && !list_ready(d->count2, d->list2)) ||
                                (carries_list3(form) && !list_ready(d->count2, d->list3))))
        return ZEL_MALFORMED;
    return internal::write_tagged_file(path, kMovePassFile, [&](TaggedFile& f) {
        f.record(kFirstForm, d->first_form);
        if (d->first_form == 0) {
            f.write_tag(kName) && f.write_text(d->name);
            f.write_tag(kText) && f.write_text(d->text);
        } else if (d->first_form == 1) {
            f.record(kPointA, d->point_a);
            f.record(kPointB, d->point_b);
        } else if (d->first_form == 2) {
            f.write_tag(kSecondText) && f.write_text(d->second_text);
        }
        f.record(kSecondForm, form);
        f.record(kValue0, d->values[0]);
        f.record(kValue1, d->values[1]);
        f.record(kValue2, d->values[2]);
        f.record(kInteger, d->integer);
        for (int i = 0; i < 4; ++i) f.record(kMore0 + i, d->more_values[i]);
        if (!carries_lists(form)) return;
        if (form == 0) f.record(kPointC, d->point_c);
        if (form == 2) f.record(kPointD, d->point_d);
        // The counts go first because the reader refuses a list whose count it has not seen.
        f.record(kCount1, d->count1);
        f.record(kCount2, d->count2);
        write_list(f, kList1, d->list1, d->count1);
        if (carries_list2(form)) write_list(f, kList2, d->list2, d->count2);
        if (carries_list3(form)) write_list(f, kList3, d->list3, d->count2);
    });
}

// Nothing is cleared beforehand: a field without a record keeps its value, and a list pointer must
// be null or freeable if ReleaseMovepass is to follow. Lists allocated before a failure stay in
// the struct.
int ReadMovepass(const char* path, _move_pass_data_* data)
{
    Reader reader{data, {}, {}, {false, false, false}};
    return internal::read_tagged_file(path, kMovePassFile,
                                      [&](TaggedFile& f, int32_t tag) { return reader.read(f, tag); });
}

void ReleaseMovepass(_move_pass_data_* d)
{
    // Nulling each pointer makes a second call harmless. The counts keep their values.
    for (Cp_dbl3** list : {&d->list1, &d->list2, &d->list3}) {
        std::free(*list);
        *list = nullptr;
    }
}
