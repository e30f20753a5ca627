// The edit environment of a job (id 2053): defaults, copies and its file, which the job keeps.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "projectfiles/five_slot_list.h"
#include "projectfiles/fixed_fields.h"
#include "projectfiles/list_files.h"
#include "zelcommon/edit_environment.h"

using internal::TaggedFile;
using E = C_edit_environment;

namespace {

// Holds a job's settings in memory and moves them to and from a tagged file. One table pairs each
// plain record's tag with the address of its value; the writer walks it in order, while the reader
// looks tags up in it, so both agree on tags and types. The match list and setting 43 are handled
// beside the table. func_initialize ties it together: defaults first, then the file, and if that
// fails the defaults are written out as a new file.
constexpr internal::TaggedFormat kEnvironmentFile{2053, 1999};
constexpr int32_t kListCount = 1052;
constexpr int32_t kList = 1053;
constexpr int32_t kSetting43 = 1106;

// Setting 44 is twice setting 43. A file may hold any 43: the double wraps as 32-bit arithmetic
// does, instead of overflowing.
int32_t twice(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) * 2U); }

// One single-number record: its tag and where its value lives.
struct Field {
    // Exactly one of the two pointers is set in a table entry. It decides whether the record is
    // read and written as an integer or as a double.
    int32_t tag;
    int32_t* i = nullptr;
    double* d = nullptr;
};

// Every single-number record, in the order the file holds them; the list and setting 43 (1106)
// have their own places (the list after 1051, 1106 after 1105).
std::vector<Field> fields(E& e)
{
    // The table holds addresses inside e and its two parameter groups, so it may be used only
    // while e is alive. Values are not copied, and a read through the table changes e directly.
    _int_match_parameters_& m = e.intmatch;
    _zel_pmatch_params_& p = e.pmatch;
    // This is the order of the file, not of the tags: 1027 follows 1001, and 1071 comes before
    // 1059. Sorting the entries would change the bytes written, though the reader would still find
    // each tag.
    return {
        {1000, &e.setting1},
        {1001, &e.setting2},
        {1027, nullptr, &e.setting3},
        {1030, &e.setting4},
        {1031, &e.setting5},
        {1032, &e.setting6},
        {1033, &e.setting7},
        {1034, &e.setting8},
        {1035, &e.setting9},
        {1002, &e.setting10},
        {1003, &e.setting11},
        {1004, &e.setting12},
        {1005, &e.setting13},
        {1028, &e.setting15},
        {1006, &e.setting14},
        {1023, &e.setting23},
        {1024, &e.setting24},
        {1025, &e.setting25},
        {1026, &e.setting26},
        {1007, &e.setting16},
        {1008, nullptr, &e.setting17},
        {1009, nullptr, &e.setting18},
        {1010, nullptr, &e.setting19},
        {1011, nullptr, &e.setting20},
        {1012, nullptr, &e.setting21},
        {1013, nullptr, &e.setting22},
        {1045, &e.setting27},
        {1041, nullptr, &e.setting28},
        {1047, nullptr, &e.setting29},
        {1046, nullptr, &e.setting30},
        {1048, nullptr, &e.setting31},
        {1042, &e.setting32},
        {1043, &e.setting33},
        {1044, &e.setting34},
        {1050, &m.i1315},
        {1051, &m.i1316},
        // 1052, 1053: the list
        {1054, &m.i1318},
        {1055, &m.i1319},
        {1056, &m.i1320},
        {1057, &m.i1321},
        {1058, &m.i1322},
        {1071, &m.i1365},
        {1072, &m.i1366},
        {1059, &m.i1330},
        {1060, nullptr, &m.d1329},
        {1069, nullptr, &m.d1363},
        {1070, nullptr, &m.d1364},
        {1062, nullptr, &m.d1332},
        {1063, nullptr, &m.d1333},
        {1064, nullptr, &m.d1334},
        {1065, nullptr, &m.d1335},
        {1066, nullptr, &m.d1336},
        {1067, nullptr, &m.d1337},
        {1073, &m.i1338},
        {1074, nullptr, &m.d1339},
        {1075, nullptr, &m.d1340},
        {1076, nullptr, &m.d1341},
        {1068, nullptr, &m.d1362},
        {1200, &p.nstep},
        {1202, &p.normalized},
        {1203, nullptr, &p.lattice_size},
        {1204, &p.use_mask},
        {1205, nullptr, &p.z_range},
        {1206, nullptr, &p.max_angle},
        {1207, nullptr, &p.average_height},
        {1208, nullptr, &p.z_accuracy},
        {1100, &e.setting35},
        {1101, &e.setting36},
        {1102, &e.setting37},
        {1103, &e.setting38},
        {1104, &e.setting39},
        {1105, &e.setting40},
        // 1106: setting 43
        {1109, &e.setting41},
        {1118, &e.setting42},
        {1110, nullptr, &e.setting45},
        {1111, nullptr, &e.setting46},
        {1119, nullptr, &e.setting47},
        {1115, &e.setting48},
        {1116, &e.setting49},
        {1117, &e.setting50},
        {1120, &e.setting51},
    };
}

// Records of older environments: read, and their values dropped.
bool legacy_int(int32_t tag)
{
    // The values are dropped but must still be read at the right width, or the next tag would be
    // taken from the middle of a number. The table is searched before these ranges, so a tag
    // entered there would no longer be dropped.
    return (tag >= 1014 && tag <= 1022) || tag == 1029 || (tag >= 1080 && tag <= 1092) || tag == 1113 || tag == 1114 ||
           tag == 1201 || (tag >= 1301 && tag <= 1306);
}
bool legacy_double(int32_t tag) { return tag == 1040 || tag == 1061 || tag == 1112; }

// The integer pointer is tested first, and an entry without one is taken to have a double.
void write_field(TaggedFile& f, const Field& field)
{
    if (field.i)
        f.record(field.tag, *field.i);
    else
        f.record(field.tag, *field.d);
}

std::string path_of(const C_mdl_files* files) { return std::string(internal::field_view(files->environment_file)); }

}  // namespace

// Fills in both parameter groups as well as the numbered settings, so it can bring an object back
// to a known state after a failed read.
void C_edit_environment::func_set_default()
{
    setting1 = 167, setting2 = 2500, setting3 = 0.0;
    setting4 = 1, setting5 = 11, setting6 = 1, setting7 = 1, setting8 = 0, setting9 = 20;
    setting10 = 1, setting11 = 5, setting12 = 1, setting13 = 1, setting14 = 0, setting15 = 20;
    setting16 = 3;
    setting17 = 7.0, setting18 = 4.0, setting19 = 20.0, setting20 = 2.0, setting21 = 10.0, setting22 = 1.0;
    setting23 = 0, setting24 = 5, setting25 = 10, setting26 = 20;
    IntmatchParameters(&intmatch);
    setting27 = 1;
    setting28 = 0.1, setting29 = 0.17453292519943295, setting30 = 4.0, setting31 = 4.0;
    setting32 = 7, setting33 = 1, setting34 = 11;
    set_default_ppp(&pmatch);
    setting35 = 4002, setting36 = 1, setting37 = 3, setting38 = 9, setting39 = 7, setting40 = 11;
    setting41 = 0, setting42 = 0;
    // 44 is set here by hand as twice 43. Change the two together, since the reader derives 44
    // from 43.
    setting43 = 2, setting44 = 4;
    setting45 = 0.7, setting46 = 0.0, setting47 = 5.0;  // 46 has no default of its own: 0.0
    setting48 = 5, setting49 = 1, setting50 = 5, setting51 = 1;
}

void C_edit_environment::func_copy_env(const C_edit_environment* source)
{
    // The assignment below overwrites the whole object, so the target's two groups are saved and
    // put back first. Their own copy functions then work on the target's groups and decide what is
    // taken from the source.
    _int_match_parameters_ intmatch_kept = intmatch;
    _zel_pmatch_params_ pmatch_kept = pmatch;
    *this = *source;
    intmatch = intmatch_kept;
    pmatch = pmatch_kept;
    CopyIntmatchParameters(&intmatch, &source->intmatch);
    copy_zel_pmatch_params(&pmatch, &source->pmatch);
    // 44 is derived again and not trusted from the source: a source with 43 = 2 and 44 = 9 gives
    // 4.
    setting44 = twice(source->setting43);
}

int C_edit_environment::func_write_env(const C_mdl_files* files) const
{
    // Checked before the file is opened for writing, so a bad list count leaves an existing file
    // untouched.
    if (!internal::valid_list_count(intmatch.list_count)) return ZEL_MALFORMED;
    const std::string path = path_of(files);
    E& self = const_cast<E&>(*this);  // the field table is shared with the reader; nothing is changed
    int rc = internal::write_tagged_file(path.c_str(), kEnvironmentFile, [&](TaggedFile& f) {
        for (const Field& field : fields(self)) {
            write_field(f, field);
            // The list goes right after 1051, its count ahead of its values because the reader
            // needs the count to read them. The chain stops at the first write that fails.
            if (field.tag == 1051)
                f.record(kListCount, intmatch.list_count) && f.write_tag(kList) &&
                    internal::write_list_values(f, intmatch.list_count, intmatch.list);
            // Only 43 is stored. 44 has no record of its own, because reading 43 restores it.
            if (field.tag == 1105) f.record(kSetting43, setting43);
        }
    });
    // Callers see one code for a file that cannot be opened, whether it was to be read or written.
    return rc == ZEL_CANNOT_CREATE ? ZEL_CANNOT_OPEN : rc;
}

// Only the records found in the file are assigned, so settings without a record keep the value
// they had; call func_set_default first for a defined result. After a failure, the values read up
// to that point stay in the object.
int C_edit_environment::func_read_env(const C_mdl_files* files)
{
    const std::string path = path_of(files);
    const std::vector<Field> table = fields(*this);
    int rc = internal::read_tagged_file(path.c_str(), kEnvironmentFile, [&](TaggedFile& f, int32_t tag) {
        for (const Field& field : table)
            if (field.tag == tag) return (field.i ? f.read(*field.i) : f.read(*field.d)), true;
        int32_t dropped_int;
        double dropped_double;
        switch (tag) {
            case kListCount:
                internal::read_list_count(f, intmatch.list_count);
                return true;
            // Uses the count already in intmatch, which is why 1052 has to come before 1053 in the
            // file.
            case kList:
                internal::read_list_values(f, intmatch.list_count, intmatch.list);
                return true;
            case kSetting43:
                // 44 follows only if 43 was really read. A value of 1073741824 doubles to
                // -2147483648 by wrapping.
                if (f.read(setting43)) setting44 = twice(setting43);
                return true;
            default:
                if (legacy_int(tag)) return f.read(dropped_int), true;
                if (legacy_double(tag)) return f.read(dropped_double), true;
                return false;
        }
    });
    // A tag that neither the table, the cases nor the old records know gives 0, which
    // func_initialize treats like any other failed read.
    return rc == ZEL_UNKNOWN_TAG ? 0 : rc;
}

// Defaults are set before reading, so a file that lacks some records still gives a complete
// environment. Returns 1 when the file was read.
int C_edit_environment::func_initialize(const C_mdl_files* files)
{
    func_set_default();
    const std::string path = path_of(files);
    if (func_read_env(files) == 1) return 1;
    // A missing file is the normal first start and goes straight to writing the defaults, without
    // a message.
    if (!internal::file_missing(path.c_str())) {
        // Damaged, foreign or newer: kept beside, never lost.
        const std::string kept = path + ".bad";
        if (std::rename(path.c_str(), kept.c_str()) != 0) {
            std::fprintf(stderr, "%s: cannot be read, and cannot be kept as %s (%s): left as it is\n", path.c_str(),
                         kept.c_str(), std::strerror(errno));
            // Stops before func_write_env, which would otherwise replace the file that could not
            // be moved aside.
            return ZEL_WRITE_FAILED;
        }
        std::fprintf(stderr, "%s: cannot be read; kept as %s and replaced by the defaults\n", path.c_str(),
                     kept.c_str());
    }
    // The failed read may have changed some settings already, so the defaults are set again before
    // they are written. The result is then that of the write.
    func_set_default();
    return func_write_env(files);
}
