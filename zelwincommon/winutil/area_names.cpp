/*
 * Reads comma-separated area definition files, either whole into a growing array or just far
 * enough to find one code. Both readers pass their lines to the same parser, which sorts them into
 * comments, end marks, records and bad lines. The loader links records to their parents once the
 * array has stopped growing, and its caller owns the array until releasing it.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "zelcommon/strings_matrix.h"
#include "zelsupport/number_text.h"
#include "zelwincommon/winutil.h"

namespace {

// A line feed or a blank ends a name; the copy always fits its field.
void copy_name(char* out, size_t size, const char* in)
{
    // "Tokyo Metropolis" becomes "Tokyo"; a name of 100 letters in a 64-byte field keeps 63,
    // leaving room for the terminator.
    size_t n = std::strcspn(in, " \r\n");
    if (n >= size) n = size - 1;
    std::memcpy(out, in, n);
    out[n] = '\0';
}

enum class LineKind { kComment, kEnd, kRecord, kBad };

// Copies the names out of the line, so the record stays valid when the next line overwrites the
// buffer. A line that does not split into exactly four fields is bad.
LineKind read_record(char* line, _orvane_area_name_* rec)
{
    if (line[0] == '#') return LineKind::kComment;
    if (std::strncmp(line, "END", 3) == 0) return LineKind::kEnd;
    char* f[8];
    if (zel_delimit_str(line, f, ',') != 4) return LineKind::kBad;
    std::memset(rec, 0, sizeof *rec);
    rec->code = zelsupport::c_atoi(f[0]);
    copy_name(rec->name, sizeof rec->name, f[1]);
    rec->parent_code = zelsupport::c_atoi(f[2]);
    copy_name(rec->name2, sizeof rec->name2, f[3]);
    return LineKind::kRecord;
}

void error_box(const std::string& text) { ZelMessageBox(nullptr, text.c_str(), "", MB_OK | MB_ICONHAND); }

}  // namespace

// Returns 1 on success, 42 when the file does not open, 40 for a bad line and 51 for a null list
// or lack of memory. Release a filled list before passing it in again, since its pointer is reset
// here without a free. After 40 the records read so far still belong to the caller.
int zel_set_area_names(const char* path, _orvane_area_names_* names)
{
    if (!names) return 51;
    names->count = 0;
    names->names = nullptr;
    FILE* fp = path ? std::fopen(path, "r") : nullptr;
    if (!fp) {
        error_box(std::string("地域名定義ファイルをオープンできません........\n") + (path ? path : ""));
        return 42;
    }
    int capacity = 1;
    names->names = static_cast<_orvane_area_name_list_*>(std::malloc(sizeof(_orvane_area_name_list_)));
    if (!names->names) {
        std::fclose(fp);
        error_box(std::string("域名定義ファイルの設定に失敗........\nメモリー不足の可能性があります\n") + path);
        return 51;
    }
    char line[256];
    while (true) {
        clear_strings(line, static_cast<int>(sizeof line));
        if (!std::fgets(line, sizeof line, fp)) break;
        std::string original = line;
        _orvane_area_name_ rec;
        LineKind kind = read_record(line, &rec);
        if (kind == LineKind::kComment) continue;
        if (kind == LineKind::kEnd) break;
        if (kind == LineKind::kBad) {
            std::fclose(fp);
            error_box("地域名定義ファイルに不正が有ります........\n" + original + "\nin " + path);
            return 40;
        }
        // Capacity doubles 1, 2, 4, 8, so six records take three reallocations. The old pointer
        // stays in place until realloc succeeds, so a failure does not lose the array.
        if (names->count == capacity) {
            void* grown =
                std::realloc(names->names, sizeof(_orvane_area_name_list_) * static_cast<size_t>(capacity) * 2);
            if (!grown) {
                std::fclose(fp);
                error_box(std::string("域名定義ファイルの設定に失敗........\nメモリー不足の可能性があります\n") + path);
                return 51;
            }
            names->names = static_cast<_orvane_area_name_list_*>(grown);
            capacity *= 2;
        }
        _orvane_area_name_list_& e = names->names[names->count++];
        e.code = rec.code;
        std::memcpy(e.name, rec.name, sizeof e.name);
        std::memcpy(e.name2, rec.name2, sizeof e.name2);
        e.parent_code = rec.parent_code;
        e.parent_index = -1;
        e.parent = nullptr;
    }
    std::fclose(fp);
    // Each record's parent is the last record before it that carries the parent's code.
    for (int i = 1; i < names->count; ++i)
        for (int j = i - 1; j >= 0; --j)
            if (names->names[j].code == names->names[i].parent_code) {
                // Pointers into the array are stored after the last realloc, because growing may
                // move the block.
                names->names[i].parent_index = j;
                names->names[i].parent = &names->names[j];
                break;
            }
    return 1;
}

void zel_release_area_names(_orvane_area_names_* names)
{
    if (!names) return;
    std::free(names->names);
    names->names = nullptr;
    names->count = 0;
}

// Unlike the loader it skips bad lines and shows no box; the first record with the code wins.
// Gives 1 when found, 0 when not and 42 when the file does not open. A null name just tests for
// the code.
int zel_get_area_name(const char* path, int code, _orvane_area_name_* name)
{
    FILE* fp = path ? std::fopen(path, "r") : nullptr;
    if (!fp) return 42;
    char line[256];
    int rc = 0;
    while (true) {
        clear_strings(line, static_cast<int>(sizeof line));
        if (!std::fgets(line, sizeof line, fp)) break;
        _orvane_area_name_ rec;
        LineKind kind = read_record(line, &rec);
        if (kind == LineKind::kEnd) break;
        if (kind == LineKind::kRecord && rec.code == code) {
            if (name) *name = rec;
            rc = 1;
            break;
        }
    }
    std::fclose(fp);
    return rc;
}
