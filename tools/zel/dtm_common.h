#pragma once
// zel dtm: what its operations share: the error type, numbers as text, the sources (node files, data
// sets, lattice files), the TIN of a source, the grid options and the lattice of a TIN.
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cli.h"
#include "zelcommon/dtm.h"
#include "zelsupport/replacing_file.h"

namespace zeldtm {

inline constexpr const char* kProgram = "zel dtm";

// A failure of the job; the text is the one-line reason.
struct Failure {
    std::string reason;
};

// The shortest text that reads back as v.
std::string num(double v);
// As "%.6f" prints, whatever the locale.
std::string fixed6(double v);
// The text of a library code (40: "read failed", ...).
std::string code_text(int code);

struct FileCloser {
    void operator()(FILE* f) const
    {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<FILE, FileCloser>;

enum class SourceKind { node_file, data_set, lattice };
// A lattice file (id 2042), a data set (NAME.nod a tagged point file, given as NAME or NAME.nod), or
// else a node file of text lines; a Failure when it does not exist.
SourceKind source_kind(const std::string& path);

// A lattice head whose values are released with it.
struct Lattice : Cp_lattice_head {
    Lattice() = default;
    Lattice(const Lattice&) = delete;
    Lattice& operator=(const Lattice&) = delete;
    ~Lattice() { release(); }
};

// The TIN of a node file (convex-hull mode unless asked otherwise) into the list, every node of the
// file in input order (ids 0, 1, ...); a Failure when none can be built.
void tin_of_node_file(const std::string& path, Cp_tri_list* list, bool convex_hull = true);
// The data set DIR/NAME (or DIR/NAME.nod) loaded with its tables, index and triangle grid; the
// loader's progress goes to standard error.
void load_data_set(const std::string& path, Cp_tri_list* list);
// The TIN of a source that is a node file or a data set.
void tin_of_source(const std::string& path, Cp_tri_list* list);

// While it lives, what the library prints on standard output goes to standard error (standard
// output carries the command's own results).
class StdoutToStderr {
public:
    StdoutToStderr();
    ~StdoutToStderr();
    StdoutToStderr(const StdoutToStderr&) = delete;
    StdoutToStderr& operator=(const StdoutToStderr&) = delete;

private:
    int saved_;
};

// Each record line of in (blank lines and comments passed over) as the fields x and y; a Failure
// names the line. name is "FILE: " or empty for standard input.
template <typename Each>
void for_each_position(FILE* in, const std::string& name, Each each)
{
    zelcli::LineReader lines(in);
    std::string_view line;
    while (lines.next(&line)) {
        if (zelcli::is_blank_or_comment(line)) continue;
        const std::vector<std::string_view> f = zelcli::split_fields(line);
        double x, y;
        const std::string where = name + "line " + std::to_string(lines.number()) + ": ";
        if (f.size() != 2) throw Failure{where + "expected \"x y\", found " + std::to_string(f.size()) + " fields"};
        if (!zelcli::parse_number(f[0], &x)) throw Failure{where + "bad number " + zelcli::quoted(f[0])};
        if (!zelcli::parse_number(f[1], &y)) throw Failure{where + "bad number " + zelcli::quoted(f[1])};
        each(f[0], f[1], x, y);
    }
    if (lines.failed()) throw Failure{"read error on " + (name.empty() ? std::string("standard input") : name)};
}
// The positions file of a command (standard input when none is named) and its name for messages.
struct PositionInput {
    File file;
    std::string name;
    FILE* stream() const { return file ? file.get() : stdin; }
};
PositionInput open_positions(const std::vector<std::string>& positional, size_t at);

// The grid options: --spacing D[,DY], --origin X,Y, --size CxR, --angle DEG.
struct GridShape {
    double dx = 0, dy = 0;
    bool has_origin = false;
    double x0 = 0, y0 = 0;
    bool has_size = false;
    int columns = 0, rows = 0;
    double angle = 0;  // degrees, counter-clockwise from east
};
void add_grid_options(std::vector<zelcli::Option>* table, GridShape* shape);
// The lattice over the TIN: node (0, 0) at the origin (default the TIN's north-west corner), columns
// along the angle, rows at angle - 90 degrees; by default as many nodes as cover every point. Heights
// as dtm_find_including_tri gives them, -99999999.0 outside; the values are in memory.
void grid_of_tin(const Cp_tri_list& tin, const GridShape& shape, Lattice* out);
// Writes a lattice (header and values) in place of path.
void write_lattice(const std::string& path, Cp_lattice_head* head);

// Output written beside its target and renamed over it when commit() is called.
class Output {
public:
    explicit Output(const std::string& path);
    FILE* stream() const { return out_.stream(); }
    void commit();

private:
    std::string path_;
    zelsupport::ReplacingFile out_;
};

// Runs fn, turning a Failure into the one-line error and exit status 1.
template <typename Fn>
int guarded(Fn&& fn)
{
    try {
        return fn();
    } catch (const Failure& f) {
        return zelcli::fail(kProgram, f.reason, zelcli::kExitFailure);
    } catch (const std::bad_alloc&) {
        return zelcli::fail(kProgram, "out of memory", zelcli::kExitFailure);
    }
}

// The operations.
int run_grid(const std::vector<std::string>& args);
int run_sample(const std::vector<std::string>& args);
int run_contour(const std::vector<std::string>& args);
int run_export(const std::vector<std::string>& args);
int run_import(const std::vector<std::string>& args);
int run_info(const std::vector<std::string>& args);
int run_tin(const std::vector<std::string>& args);
int run_tin_index(const std::vector<std::string>& args);
int run_query(const std::vector<std::string>& args);

}  // namespace zeldtm
