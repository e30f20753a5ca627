// zel geom: the geometry kernel on record lines: polylines and polygons, segments, circles, facets.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "cli.h"
#include "zelcommon/geometry.h"

namespace {

constexpr const char* kProgram = "zel geom";
// Degrees in one radian; dividing by it turns degrees into radians.
constexpr double kDegrees = 57.29577951308232;

// run_geom() prints the option list of option_table() between this text and kUsageEnd, so options
// are described there and operations here.
const char kUsage[] =
    "usage: zel geom OPERATION [ARGS] [OPTIONS] [FILE]\n"
    "\n"
    "Reads records from FILE or standard input, one per line, fields separated by\n"
    "blanks, tabs or commas; blank lines and lines starting with '#' are skipped.\n"
    "A polyline or polygon is the whole input, one vertex \"x y\" or \"x y z\" per line\n"
    "(all lines alike); a polygon closes from its last vertex back to the first.\n"
    "\n"
    "operations on a polyline (the whole input):\n"
    "  simplify --tolerance T   the vertices kept by generalisation in x and y (each\n"
    "                           dropped vertex lies within T of the line kept), as\n"
    "                           their input lines, in order\n"
    "  smooth --angle DEG       the outline (taken as closed) without its spikes: vertices\n"
    "                           turning by less than DEG, as their input lines\n"
    "  resample --step S [--keep-vertices] [--closed]\n"
    "                           \"x y\" every S along the line (the vertices too with\n"
    "                           --keep-vertices; the closing edge with --closed)\n"
    "  spline --step S [--closed]\n"
    "                           \"x y z\" every S along a natural cubic spline through the\n"
    "                           vertices (chord-length parameters)\n"
    "  hull                     the convex hull's vertices, counter-clockwise from the\n"
    "                           lowest of the leftmost, as their input lines\n"
    "  measure [--closed]       area (of the closed figure), perimeter (x and y), length\n"
    "                           (x, y and z) and z range, one \"name value\" per line\n"
    "\n"
    "operations on each line:\n"
    "  inside POLYGON           \"x y\" -> the line followed by 1 (inside the polygon of the\n"
    "                           file POLYGON, or on its boundary) or 0\n"
    "  intersect                \"x1 y1 x2 y2 x3 y3 x4 y4\" -> the relation of the segments\n"
    "                           1-2 and 3-4: 0 parallel, 1 crossing (then the crossing\n"
    "                           \"x y\"), 2 apart, 3 touching (an end on the other)\n"
    "  circle                   \"x1 y1 x2 y2 x3 y3\" -> centre and radius \"x y r\" of the\n"
    "                           circle through the three points\n"
    "  facet                    \"x1 y1 z1 x2 y2 z2 x3 y3 z3\" -> \"slope aspect\" in degrees\n"
    "                           (aspect: the direction the facet faces, counter-clockwise\n"
    "                           from east, 360 for east itself; 0 for a level facet)\n"
    "\n"
    "options:\n";

const char kUsageEnd[] =
    "\n"
    "Errors stop the run with a one-line reason on standard error and exit status 1\n"
    "(2 for a wrong command line).\n";

// A failure of the input; the text is the reason.
struct Failure {
    // for_each_record() puts the line number before this text; run() and run_geom() catch failures
    // that belong to no single line.
    std::string reason;
};

// What the command line asks for. option_table() stores pointers to these fields, so the object
// must outlive the parsing.
struct Options {
    std::string op;
    std::string polygon;  // inside
    std::string file;
    // Zero means not given; parse_command_line() refuses to run an operation without the one it
    // requires.
    double tolerance = 0, angle = 0, step = 0;
    bool keep_vertices = false, closed = false;
};

// The vertices of a polyline: their lines as read (without the line ends), all in one buffer,
// and their numbers, "x y" or "x y z" on every line alike.
class Vertices {
public:
    size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    size_t width() const { return width_; }
    std::string_view line(size_t i) const
    {
        const size_t b = i ? ends_[i - 1] : 0;
        return std::string_view{text_}.substr(b, ends_[i] - b);
    }
    double x(size_t i) const { return v_[i * width_]; }
    double y(size_t i) const { return v_[i * width_ + 1]; }
    // Planar vertices count as lying at height 0, which lets spline and measure take "x y" input.
    double z(size_t i) const { return width_ > 2 ? v_[i * width_ + 2] : 0.0; }
    void add(std::string_view line, const std::vector<double>& v)
    {
        // Vertex numbers travel through the kernel as 32-bit ids and list sizes as int, so the
        // count must fit them.
        if (ends_.size() >= static_cast<size_t>(INT32_MAX)) throw Failure{"more vertices than a list holds"};
        // The width applies to all vertices at once, and x(), y() and z() index by it. Callers
        // must pass the same number of values each time, which read_vertices() sees to.
        width_ = v.size();
        text_.append(line);
        ends_.push_back(text_.size());
        v_.insert(v_.end(), v.begin(), v.end());
    }

private:
    std::string text_;
    // Where each line ends in text_, one past its last byte.
    std::vector<size_t> ends_;
    // width_ numbers for each vertex, one vertex after the other.
    std::vector<double> v_;
    // 0 until the first vertex is added, which read_vertices() takes as the sign that the width is
    // still open.
    size_t width_ = 0;
};

// ------------------------------------------------------------------ numbers

// The shortest text that reads back as v.
std::string num(double v)
{
    // The shortest form of a double has at most 24 characters, so the buffer always suffices.
    // to_chars writes no closing NUL; the length comes from res.ptr.
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// As "%.17g" prints, whatever the locale.
std::string num17(double v)
{
    // 0.1 comes out as 0.10000000000000001 here and as 0.1 from num().
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 17);
    return std::string(buf, res.ptr);
}

// Gives "8" for 8 and 8, "2 or 3" for 2 and 3; a wider range would need other words.
std::string count_text(size_t lo, size_t hi)
{
    return lo == hi ? std::to_string(lo) : std::to_string(lo) + " or " + std::to_string(hi);
}

// Turns a record into its numbers, or throws a Failure when there are fewer than lo or more than
// hi, or when one does not parse. Callers can index the result up to lo without a check of their
// own.
std::vector<double> numbers_of(std::string_view line, size_t lo, size_t hi)
{
    const std::vector<std::string_view> f = zelcli::split_fields(line);
    if (f.size() < lo || f.size() > hi)
        throw Failure{"expected " + count_text(lo, hi) + " values, found " + std::to_string(f.size())};
    std::vector<double> v(f.size());
    for (size_t i = 0; i < f.size(); ++i)
        if (!zelcli::parse_number(f[i], &v[i])) throw Failure{"bad number " + zelcli::quoted(f[i])};
    return v;
}

// ------------------------------------------------------------------ reading

long long input_size(FILE* in)
{
    // Only a regular file has a size known ahead; pipes and terminals give 0.
    struct stat st;
    return fstat(fileno(in), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : 0;
}

// Calls each(line number, text) for every record line of in; a Failure names its line. "" on
// success, else the one-line reason.
template <typename Each>
std::string for_each_record(FILE* in, const std::string& name, const std::string& stage, Each each)
{
    // Progress only where it cannot mix with the results: a terminal, and output elsewhere.
    zelcli::ProgressLine progress(stderr, isatty(STDERR_FILENO) == 1 && isatty(STDOUT_FILENO) != 1);
    progress.stage(stage);
    progress.range(0, input_size(in));
    zelcli::LineReader lines(in);
    std::string_view line;
    while (lines.next(&line)) {
        // True for every 4096th line, to keep the cost of drawing low. It stands before the
        // skipping of comments, so long runs of them move the progress too.
        if ((lines.number() & 0xFFF) == 0) {
            progress.position(lines.consumed());
            progress.draw();
        }
        if (zelcli::is_blank_or_comment(line)) continue;
        // The first bad record ends the run. Only Failure is turned into a reason; other
        // exceptions pass through.
        try {
            each(line);
        } catch (const Failure& f) {
            // The progress line shares standard error with the message, so it is cleared before
            // the reason goes back to be printed.
            progress.clear();
            return name + "line " + std::to_string(lines.number()) + ": " + f.reason;
        }
    }
    progress.clear();
    // next() ends the loop on a read error as well as at the end of the input; only failed() tells
    // them apart.
    if (lines.failed()) return "read error on " + (name.empty() ? std::string("standard input") : name);
    return {};
}

std::string read_vertices(FILE* in, const std::string& name, const std::string& stage, Vertices* out)
{
    return for_each_record(in, name, stage, [&](std::string_view line) {
        // The first record may have 2 or 3 numbers and settles the width for the rest: after "1 2
        // 3", the line "4 5" fails with "expected 3 values, found 2".
        const size_t want = out->width();
        out->add(line, want ? numbers_of(line, want, want) : numbers_of(line, 2, 3));
    });
}

// Gives each point its index as id. Operations that keep some of the input vertices find the
// original lines again by that id.
std::vector<Cp_dbl2> planar(const Vertices& vs)
{
    std::vector<Cp_dbl2> v;
    v.reserve(vs.size());
    for (size_t i = 0; i < vs.size(); ++i) v.emplace_back(static_cast<int32_t>(i), vs.x(i), vs.y(i));
    return v;
}

// Like planar(), with the height, or 0 for vertices that have none.
std::vector<Cp_dbl3> spatial(const Vertices& vs)
{
    std::vector<Cp_dbl3> v;
    v.reserve(vs.size());
    for (size_t i = 0; i < vs.size(); ++i) v.emplace_back(static_cast<int32_t>(i), vs.x(i), vs.y(i), vs.z(i));
    return v;
}

// A planar list that releases its points (the lists never free by themselves).
struct List2 : Cp_list_dbl2 {
    explicit List2(const std::vector<Cp_dbl2>& pts, int closed)
    {
        // Any result but 1 is reported as lack of memory, so a List2 that exists holds all its
        // points.
        if (Set(static_cast<int>(pts.size()), pts.data(), closed) != 1) throw Failure{"out of memory"};
    }
    ~List2() { release(); }
};

void print_line(std::string_view s)
{
    // Written by length, because a view into a larger buffer has no NUL at its end.
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fputc('\n', stdout);
}

// ------------------------------------------------------------------ operations on the whole input

using ListOp = void (*)(const Options&, const Vertices&);

void simplify(const Options& o, const Vertices& rs)
{
    // Empty input is no error here: nothing is printed and the run succeeds.
    if (rs.empty()) return;
    const std::vector<Cp_dbl2> in = planar(rs);
    // Only input vertices are kept, so the result cannot outgrow the input.
    std::vector<Cp_dbl2> out(in.size());
    const int n = zel_generalize_polyline(static_cast<int>(in.size()), in.data(), out.data(), o.tolerance);
    if (n < 0) throw Failure{"out of memory"};
    // Printing by id gives back the text as it was read, with its own spacing, number format and
    // z.
    for (int i = 0; i < n; ++i) print_line(rs.line(out[i].id));
}

// Works like simplify(): the kernel picks vertices, and their input lines are printed by id.
void smooth(const Options& o, const Vertices& rs)
{
    if (rs.empty()) return;
    const std::vector<Cp_dbl2> in = planar(rs);
    std::vector<Cp_dbl2> out(in.size());
    // The kernel takes radians, so an option of 90 is passed as about 1.5708.
    const int n = zel_smooth_polyline(static_cast<int>(in.size()), in.data(), out.data(), o.angle / kDegrees);
    if (n < 0) throw Failure{"out of memory"};
    for (int i = 0; i < n; ++i) print_line(rs.line(out[i].id));
}

void resample(const Options& o, const Vertices& rs)
{
    if (rs.size() < 2) throw Failure{"resampling needs 2 vertices or more"};
    const List2 line(planar(rs), o.closed ? 1 : 0);
    // The result is a plain list that does not free its points, unlike line, hence the release()
    // at the end.
    Cp_list_dbl2 points = line.divide(o.step, o.keep_vertices ? 1 : 0);
    // A negative count is the kernel's refusal; the step is named because a larger one is the
    // cure.
    if (points.count < 0) throw Failure{"too many points at step " + num(o.step)};
    // The points lie between the input vertices, so they are printed as numbers rather than as
    // input lines.
    for (int i = 0; i < points.count; ++i) print_line(num(points.points[i].x) + " " + num(points.points[i].y));
    points.release();
}

void spline(const Options& o, const Vertices& rs)
{
    const std::vector<Cp_dbl3> pts = spatial(rs);
    Cp_list_dbl3 line, out;
    // This list is not a List2 and frees nothing by itself, so each way out must release it.
    if (line.set(static_cast<int>(pts.size()), pts.data(), o.closed ? 1 : 0) != 1) throw Failure{"out of memory"};
    const int rc = line.spline(o.step, &out);
    // The input list is done with once the spline is computed; releasing it before the result is
    // looked at leaves only out for both ways below.
    line.release();
    if (rc != 1) {
        out.release();
        // Code 51 is told apart as lack of memory; other codes are put down to the vertices, too
        // few or coinciding.
        throw Failure{rc == 51 ? "out of memory" : "a spline needs 3 vertices or more, apart from each other"};
    }
    for (int i = 0; i < out.count; ++i) {
        const Cp_dbl3& p = out.points[i];
        print_line(num(p.x) + " " + num(p.y) + " " + num(p.z));
    }
    out.release();
}

void hull(const Options&, const Vertices& rs)
{
    if (rs.size() < 3) throw Failure{"a hull needs 3 points or more"};
    const List2 points(planar(rs), 0);
    Cp_list_dbl2 h = points.convex_hul();
    if (h.count < 0) throw Failure{"out of memory"};
    // The hull's points keep the ids given by planar(), so their input lines can be printed.
    for (int i = 0; i < h.count; ++i) print_line(rs.line(h.points[i].id));
    h.release();
}

// There is no minimum of vertices here, so empty input also reaches the kernel, with a count of 0.
void measure(const Options& o, const Vertices& rs)
{
    const std::vector<Cp_dbl2> p2 = planar(rs);
    const std::vector<Cp_dbl3> p3 = spatial(rs);
    const int n = static_cast<int>(rs.size()), closed = o.closed ? 1 : 0;
    // The kernel's sum is twice the area, so it is halved: a unit square gives 2 and prints "area
    // 1". The area is of the closed figure in any case; --closed changes only the perimeter and
    // the length.
    print_line("area " + num(polygon_area(n, p2.data()) / 2.0));
    print_line("perimeter " + num(polygon_perimeter(n, p2.data(), closed)));
    print_line("length " + num(PassLengthDbl3(n, p3.data(), closed)));
    print_line("zrange " + num(polygon_zrange(n, p3.data())));
}

// ------------------------------------------------------------------ operations on each line

// The polygon of inside, with its extent.
struct Polygon {
    std::vector<Cp_dbl2> v;
    // The smallest and largest coordinates, set once by read_polygon() and handed to the kernel
    // with every point tested. They must be computed anew if v changes.
    Cp_dbl2 lo, hi;
};

using LineOp = std::string (*)(const Polygon& polygon, std::string_view line);

std::string inside(const Polygon& polygon, std::string_view line)
{
    // A third number is accepted and ignored, so "x y z" records can be tested as they are.
    const std::vector<double> v = numbers_of(line, 2, 3);
    const Cp_dbl2 p(v[0], v[1]);
    const int in =
        ZelPointInPolygon2(static_cast<int>(polygon.v.size()), polygon.v.data(), &p, &polygon.lo, &polygon.hi);
    // Any result other than 0 counts as inside, the boundary included. The line is repeated as
    // read, with its z if it has one.
    return std::string(line) + (in ? " 1" : " 0");
}

std::string intersect(const Polygon&, std::string_view line)
{
    const std::vector<double> v = numbers_of(line, 8, 8);
    const Cp_dbl2 p1(v[0], v[1]), p2(v[2], v[3]), p3(v[4], v[5]), p4(v[6], v[7]);
    Cp_dbl2 x;
    const int rel = segments_intersect(&p1, &p2, &p3, &p4, &x);
    // The crossing point is read only for relation 1; the others print the bare number. The
    // segments "0 0 2 2" and "0 2 2 0" give "1 1 1": the relation, then x and y.
    return rel == 1 ? "1 " + num17(x.x) + " " + num17(x.y) : std::to_string(rel);
}

std::string circle(const Polygon&, std::string_view line)
{
    const std::vector<double> v = numbers_of(line, 6, 6);
    const Cp_dbl2 a(v[0], v[1]), b(v[2], v[3]), c(v[4], v[5]);
    Cp_dbl2 centre;
    const double r = OuterCircle(&a, &b, &c, &centre);
    // A negative radius is the kernel's sign that no circle goes through the points.
    if (r < 0) throw Failure{"the three points lie on one line"};
    return num(centre.x) + " " + num(centre.y) + " " + num(r);
}

std::string facet(const Polygon&, std::string_view line)
{
    const std::vector<double> v = numbers_of(line, 9, 9);
    const Cp_dbl3 a(v[0], v[1], v[2]), b(v[3], v[4], v[5]), c(v[6], v[7], v[8]);
    double aspect, slope;
    // The kernel's single refusal has two causes. If all three heights are present, the points
    // themselves must be at fault; otherwise a height equals the value that stands for unset.
    if (!sZelTriangleSlopeAspect3(&a, &b, &c, &aspect, &slope, 2))
        throw Failure{zel_is_present(a.z) && zel_is_present(b.z) && zel_is_present(c.z)
                          ? "the three points do not span a facet"
                          : "a height is the unset value"};
    // The slope is printed first, although the kernel is handed aspect before slope.
    return num(slope) + " " + num(aspect);
}

// ------------------------------------------------------------------ driver

struct Operation {
    const char* name;
    // Exactly one of list and line is set in each row of the table; run() chooses its way by
    // whether list is null.
    ListOp list;                       // on the whole input, or
    LineOp line;                       // on each line
    std::vector<const char*> options;  // the options it takes (the first, when marked, is required)
    // When set, options must not be empty, as parse_command_line() then looks at its first
    // element.
    bool first_required;
};

const std::vector<Operation>& operations()
{
    // Built on the first call and kept until the program ends, so pointers to its rows stay valid.
    // An option named here must also stand in option_table(), or the parser does not know it.
    static const std::vector<Operation> table = {
        {"simplify", simplify, nullptr, {"--tolerance"}, true},
        {"smooth", smooth, nullptr, {"--angle"}, true},
        {"resample", resample, nullptr, {"--step", "--keep-vertices", "--closed"}, true},
        {"spline", spline, nullptr, {"--step", "--closed"}, true},
        {"hull", hull, nullptr, {}, false},
        {"measure", measure, nullptr, {"--closed"}, false},
        {"inside", nullptr, inside, {}, false},
        {"intersect", nullptr, intersect, {}, false},
        {"circle", nullptr, circle, {}, false},
        {"facet", nullptr, facet, {}, false},
    };
    return table;
}

// Ties each option to a field of *o, so parsing writes the values straight into it. The same table
// supplies the option list of the help text.
std::vector<zelcli::Option> option_table(Options* o)
{
    constexpr double kLargest = std::numeric_limits<double>::max();
    return {
        zelcli::number("--tolerance", "T", 0, kLargest, &o->tolerance, "simplify: the largest distance dropped",
                       "a distance, 0 or more"),
        zelcli::number("--angle", "DEG", 0, 180, &o->angle, "smooth: spikes are sharper than this (0 ... 180)"),
        {"--step", zelcli::Kind::Value,
         [o](const std::string& v) {
             // The step must be above 0, whereas the range of --tolerance includes its lower end,
             // so this option checks itself. An empty string means accepted.
             return zelcli::parse_number(v, &o->step) && o->step > 0
                        ? std::string()
                        : zelcli::bad_value("--step", v, "a distance above 0");
         },
         "S", "resample, spline: the spacing along the line"},
        zelcli::flag("--keep-vertices", &o->keep_vertices, "resample: the vertices too"),
        zelcli::flag("--closed", &o->closed, "resample, spline, measure: the closing edge too"),
    };
}

// Fills *o and returns the operation's row, or throws a Failure with the reason. Positional
// arguments are taken off the front in turn: the operation, the POLYGON of inside, then FILE.
const Operation* parse_command_line(int argc, char** argv, Options* o)
{
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(zelcli::args_of(argc, argv), option_table(o), "geom", &a);
    if (!why.empty()) throw Failure{why};
    std::vector<std::string>& pos = a.positional;
    if (pos.empty()) throw Failure{"no operation given"};
    o->op = pos[0];
    pos.erase(pos.begin());
    const auto& ops = operations();
    const auto op = std::find_if(ops.begin(), ops.end(), [&](const Operation& e) { return o->op == e.name; });
    if (op == ops.end()) throw Failure{"unknown operation " + zelcli::quoted(o->op)};
    // The parser accepts every option for every operation, so those that do not apply are refused
    // here: "hull --closed" gives "--closed is not an option of hull".
    for (const std::string& given : a.given)
        if (std::none_of(op->options.begin(), op->options.end(), [&](const char* n) { return given == n; }))
            throw Failure{given + " is not an option of " + o->op};
    // Without this check a missing --step would reach the kernel as 0, a value the option itself
    // refuses.
    if (op->first_required && !a.has(op->options[0])) throw Failure{o->op + " needs " + op->options[0]};
    if (o->op == "inside") {
        if (pos.empty()) throw Failure{"inside needs the POLYGON file"};
        // Standard input can be read only once, and here it is kept for the points.
        if (pos[0] == "-") throw Failure{"the POLYGON of inside must be a file; the points come on standard input"};
        o->polygon = pos[0];
        pos.erase(pos.begin());
    }
    // With the operation and the polygon taken off, at most FILE may be left.
    if (pos.size() > 1) throw Failure{"too many arguments"};
    if (!pos.empty()) o->file = pos[0];
    return &*op;
}

// Opens FILE for reading ("-" and "" are standard input); null with the reason in *why.
FILE* open_input(const std::string& path, std::string* why)
{
    // Callers compare the result with stdin before closing it, since that stream is not theirs.
    if (path.empty() || path == "-") return stdin;
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) *why = "cannot open " + zelcli::quoted(path) + ": " + std::strerror(errno);
    return f;
}

// The polygon of inside: its vertices, 3 or more.
std::string read_polygon(const std::string& path, Polygon* polygon)
{
    std::string why;
    FILE* f = open_input(path, &why);
    if (!f) return why;
    Vertices rs;
    why = read_vertices(f, "polygon " + zelcli::quoted(path) + " ", "polygon", &rs);
    // Closed before the reason is looked at, so a failed read does not leave the file open.
    if (f != stdin) std::fclose(f);
    if (!why.empty()) return why;
    if (rs.size() < 3) return "polygon " + zelcli::quoted(path) + ": 3 vertices or more are needed";
    polygon->v = planar(rs);
    ZelMiniMax(static_cast<int>(rs.size()), polygon->v.data(), &polygon->lo, &polygon->hi);
    return {};
}

int run(const Operation& op, const Options& o, FILE* in)
{
    // The blank at the end joins the name to the "line N" that for_each_record() adds. Standard
    // input has an empty name, so its messages start with "line N".
    const std::string name = o.file.empty() || o.file == "-" ? std::string() : zelcli::quoted(o.file) + " ";
    // Whole-input operations start only after every record has been read, so a bad line means no
    // results at all.
    if (op.list) {
        Vertices rs;
        std::string why = read_vertices(in, name, o.op, &rs);
        if (!why.empty()) return zelcli::fail(kProgram, why, zelcli::kExitFailure);
        // Failures of the operation itself concern the whole input, so they are reported without a
        // line number.
        try {
            op.list(o, rs);
        } catch (const Failure& f) {
            return zelcli::fail(kProgram, f.reason, zelcli::kExitFailure);
        }
        return zelcli::kExitOk;
    }
    Polygon polygon;
    // The polygon is read before the first record; for the other operations it stays empty and
    // they ignore it.
    if (o.op == "inside") {
        const std::string why = read_polygon(o.polygon, &polygon);
        if (!why.empty()) return zelcli::fail(kProgram, why, zelcli::kExitFailure);
    }
    const std::string why =
        for_each_record(in, name, o.op, [&](std::string_view line) { print_line(op.line(polygon, line)); });
    if (!why.empty()) {
        // Sends the results of the earlier lines out ahead of the message, which goes to another
        // stream.
        std::fflush(stdout);
        return zelcli::fail(kProgram, why, zelcli::kExitFailure);
    }
    return zelcli::kExitOk;
}

int run_geom(int argc, char** argv)
{
    // Help is looked for before anything is checked, so it works beside an otherwise wrong command
    // line.
    if (zelcli::asks_for_help(zelcli::args_of(argc, argv))) {
        // The option table needs fields to point to even when it is only printed.
        Options ignored;
        std::fputs(kUsage, stdout);
        zelcli::print_options(stdout, option_table(&ignored));
        std::fputs(kUsageEnd, stdout);
        return zelcli::kExitOk;
    }
    Options o;
    const Operation* op = nullptr;
    try {
        op = parse_command_line(argc, argv, &o);
    } catch (const Failure& f) {
        // A wrong command line exits with the usage status; failures after this point use
        // kExitFailure.
        return zelcli::fail(kProgram, f.reason + " (see 'zel geom --help')", zelcli::kExitUsage);
    }
    std::string why;
    FILE* in = open_input(o.file, &why);
    if (!in) return zelcli::fail(kProgram, why, zelcli::kExitFailure);
    const int rc = run(*op, o, in);
    if (in != stdin) std::fclose(in);
    // Buffered output may meet a full disk only now, so the flush comes before the exit status is
    // settled, and its failure replaces rc.
    if (std::fflush(stdout) != 0) return zelcli::fail(kProgram, "write error", zelcli::kExitFailure);
    return rc;
}

}  // namespace

// Ties the word geom on the command line to run_geom(), with the summary shown for it.
ZEL_SUBCOMMAND(geom, "geom", "geometry: simplify, smooth, resample, hull, point in polygon, segments, circles, facets",
               run_geom);
