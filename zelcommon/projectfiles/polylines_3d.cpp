// The 3-D polyline set (id 2046): named lines of 3-D points, each as the records of a 3-D point
// list without an end tag of its own.
#include "projectfiles/ground_point_list.h"
#include "projectfiles/stream_entries.h"
#include "zelcommon/terrain_files.h"

using internal::TaggedFile;

namespace {

// Stores a set of named 3-D lines as a line count and one 7005 tag, after which the lines follow
// one another. write_line and read_line handle a single line and serve both the whole file and the
// functions that work on an open stream. Counts have to precede their data at both levels, since
// lines and points are allocated from them. read_line hands back a code of its own, which the set
// reader keeps apart from the file's status.
constexpr internal::TaggedFormat kPolylineFile{2046};
constexpr int32_t kLineCount = 7004;
constexpr int32_t kLines = 7005;
constexpr size_t kPointBytes = internal::wire_size<Cp_dbl3>;
// Count tag, count and points tag take 4 bytes each, 12 in all; read_line does not insist on a
// name.
constexpr size_t kSmallestLine = 12;  // a point count and an empty point record

bool valid_line(const Cp_list_dbl3& line) { return line.count >= 0 && (line.count == 0 || line.points); }

bool write_line(TaggedFile& f, const Cp_list_dbl3& line)
{
    return f.record(internal::kGroundCount, line.count) && f.write_tag(internal::kGroundName) &&
           f.write_bytes(line.name, 32) && f.write_tag(internal::kGroundPoints) &&
           f.write_array(line.points, line.count);
}

// The records of one line up to its points: 1; 41 for a short name; 47 for another tag; 48 for
// points before their count; else the failure.
int read_line(TaggedFile& f, Cp_list_dbl3& line)
{
    line.release();
    bool counted = false;
    for (;;) {
        int32_t tag;
        if (!f.read_tag(tag)) return f.status();
        switch (tag) {
            case internal::kGroundCount: {
                int32_t n;
                if (!f.read_count(n, kPointBytes)) return f.status();
                if (line.alloc(n) != 1) return f.fail(ZEL_NO_MEMORY), ZEL_NO_MEMORY;
                counted = true;
                break;
            }
            case internal::kGroundName:
                if (!f.read_bytes(line.name, 32)) return ZEL_WRITE_FAILED;
                break;
            case internal::kGroundPoints:
                if (!counted) return f.fail(ZEL_MALFORMED), ZEL_MALFORMED;
                if (!f.read_array(line.points, line.count)) return f.status();
                line.minimax();
                return ZEL_OK;
            default:
                return ZEL_UNKNOWN_TAG;
        }
    }
}

}  // namespace

int pp_write_3d_polylines(const char* path, int count, const Cp_list_dbl3* lines)
{
    if (count < 0 || (count > 0 && !lines)) return ZEL_MALFORMED;
    for (int i = 0; i < count; ++i)
        if (!valid_line(lines[i])) return ZEL_MALFORMED;
    return internal::write_tagged_file(path, kPolylineFile, [&](TaggedFile& f) {
        f.record(kLineCount, count);
        f.write_tag(kLines);
        for (int i = 0; i < count && f.ok(); ++i) write_line(f, lines[i]);
    });
}

int pp_read_3d_polylines(const char* path, Cpp_3d_plines* set)
{
    set->release();
    bool counted = false;
    int line_code = ZEL_OK;
    int rc = internal::read_tagged_file(path, kPolylineFile, [&](TaggedFile& f, int32_t tag) {
        if (tag == kLineCount) {
            int32_t n;
            if (!f.read_count(n, kSmallestLine)) return true;
            if (set->alloc(n) != 1) {
                // A zero count keeps the loop over set->lines from running on lines that were not
                // allocated.
                set->count = 0;
                f.fail(ZEL_NO_MEMORY);
            }
            counted = true;
            return true;
        }
        if (tag != kLines) return false;
        if (!counted) return f.fail(ZEL_MALFORMED), true;
        for (int32_t i = 0; i < set->count && line_code == ZEL_OK; ++i) line_code = read_line(f, set->lines[i]);
        // An unknown tag inside a line ends read_line without marking f, so the failure is put on
        // f here.
        if (line_code != ZEL_OK && f.ok()) f.fail(line_code);
        return true;
    });
    // The line's own code goes first, so a short name is reported as 41 whatever status the file
    // read ends with.
    if (line_code != ZEL_OK) return line_code;
    if (rc == ZEL_OK) set->func_get_range();
    return rc;
}

int pp_write_single_3d_polyline(FILE* stream, const Cp_list_dbl3* line)
{
    // Checked first, so a refused line leaves the stream untouched.
    if (!valid_line(*line)) return ZEL_MALFORMED;
    return internal::write_entry_on_stream(stream, write_line, *line);
}

int pp_read_single_3d_polyline(FILE* stream, Cp_list_dbl3* line, int order)
{
    internal::ByteOrder o;
    if (!TaggedFile::order_from_code(order, &o)) {
        // A bad order code also costs the caller the stream: it is closed here and must not be
        // used or closed again.
        if (stream) std::fclose(stream);
        return ZEL_READ_FAILED;
    }
    TaggedFile f(stream, o, TaggedFile::Ownership::borrowed, TaggedFile::OnFailure::close);
    return read_line(f, *line);
}
