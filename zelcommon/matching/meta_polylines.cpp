// Polylines of the matching's meta text files: comma-separated lines, the first field a code.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zelcommon/matching.h"
#include "zelcommon/strings_matrix.h"
#include "zelsupport/number_text.h"

namespace {

constexpr int kBegin = 4001;
constexpr int kEnd = 4002;
constexpr int kType = 4003;
constexpr int kDimension = 4004;
constexpr int kPoint = 4006;
constexpr int kHeight = 4007;
// Only meta_load_file acts on this code; within a polyline it is passed over like an unknown one.
constexpr int kStop = 37151626;

// One line at a time, of any length, without its line end.
class LineReader {
public:
    explicit LineReader(FILE* stream) : stream_(stream) {}
    ~LineReader() { std::free(buffer_); }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The returned text lives in the reader's buffer and is overwritten by the next call, as are
    // the fields split from it. Null means end of file or a read error.
    char* next()
    {
        const ssize_t n = ::getline(&buffer_, &size_, stream_);
        if (n < 0) return nullptr;
        size_t end = static_cast<size_t>(n);
        while (end > 0 && (buffer_[end - 1] == '\n' || buffer_[end - 1] == '\r')) --end;
        buffer_[end] = '\0';
        return buffer_;
    }

private:
    FILE* stream_;
    char* buffer_ = nullptr;
    size_t size_ = 0;
};

// The fields of a line that is no comment; 0 for a comment or an empty line.
template <size_t N>
int split(char* line, char* (&fields)[N])
{
    if (line[0] == '#') return 0;
    return zel_delimit_str(line, fields, ',');
}

double number(const char* field) { return zelsupport::c_atof(field); }

int code_of(const char* field) { return zelsupport::c_atoi(field); }

}  // namespace

// Reads up to the end code or the end of the stream, and both count as success. The list's count
// restarts at 0, but its type stays unless a type line sets it. After a failure the points added
// so far remain in the list, and dimension_out is still set.
int meta_load_poly(FILE* stream, Cp_list_dbl3* list, int* dimension_out)
{
    LineReader lines(stream);
    list->count = 0;
    int dimension = 2;
    double height = 0;
    int32_t id = 0;
    int rc = 1;
    for (char* line; (line = lines.next());) {
        char* f[8];
        const int n = split(line, f);
        if (n == 0) continue;
        const int code = code_of(f[0]);
        if (code == kEnd) break;
        if (code == kType && n >= 2) {
            list->type = code_of(f[1]) ? 1 : 0;
        } else if (code == kDimension && n >= 2) {
            dimension = code_of(f[1]) == 2 ? 2 : 3;
        } else if (code == kHeight && n >= 2) {
            height = number(f[1]);
        } else if (code == kPoint) {
            // A point short of its coordinates cannot be added.
            if (n < dimension + 1) {
                rc = 0;
                break;
            }
            // The height holds for the 2-D points after its line, not for earlier ones: 4007,12.25
            // and then 4006,3,4 gives (3, 4, 12.25). With dimension 3 the check above has made
            // sure that f[3] exists.
            const double z = dimension == 3 ? number(f[3]) : height;
            if (list->add(id, number(f[1]), number(f[2]), z) != 1) {
                rc = 0;
                break;
            }
            ++id;
        }
    }
    if (dimension_out) *dimension_out = dimension;
    return rc;
}

int meta_load_poly(FILE* stream, Cp_list_dbl3* list) { return meta_load_poly(stream, list, nullptr); }

int meta_load_file(const char* path, int /*unused*/)
{
    FILE* stream = std::fopen(path, "r");
    if (!stream) return ZEL_CANNOT_OPEN;
    int rc = 1;
    {
        // This reader and the one inside meta_load_poly share the stream. Read-ahead stays in the
        // FILE, not in the reader, so each goes on at the line where the other stopped.
        LineReader lines(stream);
        for (char* line; rc == 1 && (line = lines.next());) {
            char* f[2];
            if (split(line, f) == 0) continue;
            const int code = code_of(f[0]);
            if (code == kStop) break;
            if (code != kBegin) continue;
            Cp_list_dbl3 polyline;
            rc = meta_load_poly(stream, &polyline) == 1 ? 1 : 0;
            // Needed after a failure too, since points may have been added before the broken line.
            polyline.release();
        }
    }
    std::fclose(stream);
    return rc;
}
