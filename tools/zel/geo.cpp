// zel geo: coordinate conversion on the core library, one point per line.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli.h"
#include "geo_ops.h"
#include "geo_stream.h"
#include "zelcommon/geodesy.h"

namespace {

using zelcli::quoted;
using zelgeo::Failure;
using zelgeo::Job;

const char kUsage[] =
    "usage: zel geo OPERATION [ARGS] [--dms] [FILE]\n"
    "\n"
    "Converts one point per line, read from FILE or standard input, and writes one\n"
    "result per line. Fields are separated by blanks, tabs or commas. Angles are\n"
    "decimal degrees or degrees:minutes:seconds (35:41:12.5), negative to the south\n"
    "and west: latitudes -90 to 90, longitudes -180 to 180. Blank lines and lines\n"
    "starting with '#' are copied as they are.\n"
    "\n"
    "operations:\n"
    "  to-plane ZONE        lat lon          -> x y        plane rectangular zone 1-18\n"
    "                                                       (Tokyo datum, Bessel 1841;\n"
    "                                                       x northing, y easting, metres)\n"
    "  from-plane ZONE      x y              -> lat lon\n"
    "  to-utm [ZONE]        lat lon          -> ZONE easting northing   (GRS80, metres;\n"
    "                                                       latitude -80 up to 84, 84 itself\n"
    "                                                       excluded; zone from the longitude\n"
    "                                                       unless given; written as 54N or\n"
    "                                                       55S; a zone given as 55S or 55N\n"
    "                                                       keeps that hemisphere's false\n"
    "                                                       northing for every point)\n"
    "  from-utm ZONE        easting northing -> lat lon    (ZONE 1-60, 54S or --south for\n"
    "                                                       the southern hemisphere)\n"
    "  datum FROM TO        lat lon [h]      -> lat lon h  Molodensky shift between two\n"
    "                                                       datums (row number or name; not\n"
    "                                                       within a fraction of a degree of\n"
    "                                                       a pole)\n"
    "  datums                                              list the datum table\n"
    "  mesh [--level L]     lat lon          -> code       map mesh code: L = 1 (primary),\n"
    "                                                       2 (secondary, default) or 50;\n"
    "                                                       latitude 0 up to 66:40, longitude\n"
    "                                                       100 up to 180 (the ends excluded)\n"
    "  mesh-corners [--level 50]  code       -> lat lon x 4  corners south-west,\n"
    "                                                       north-west, north-east, south-east\n"
    "\n"
    "The projections serve points within 35 degrees of the zone's central meridian;\n"
    "a point farther out, or a plane point that is none of the earth's, is refused.\n"
    "\n"
    "options:\n"
    "  --dms    write angles as degrees:minutes:seconds\n"
    "  --south  southern hemisphere for from-utm\n"
    "\n"
    "Errors stop the run with a one-line reason on standard error and exit status 1\n"
    "(2 for a wrong command line). Lines over 1 MiB are refused. Long inputs are\n"
    "converted on several threads, the results in input order; ZEL_GEO_THREADS=n sets\n"
    "how many (default the cores, at most 8).\n";

constexpr const char* kProgram = "zel geo";
constexpr const char* kHelp = "zel geo --help";

// What a valid command line comes to: the operation, its arguments, the input file (empty for
// standard input) and the settings that the converters read from job.
struct CommandLine {
    std::string op;
    std::vector<std::string> args;  // the operation's own arguments, before the input file
    std::string file;
    bool south = false;
    Job job;
};

int plane_zone(const std::string& text)
{
    int zone;
    if (!zelcli::parse_integer(text, 1, 18, &zone)) throw Failure{"give a plane rectangular zone 1 to 18", kHelp};
    return zone;
}

// A UTM zone 1 ... 60, with N or S for its hemisphere ('\0' when none is given).
int utm_zone(const std::string& text, char* hemisphere)
{
    // The letter is cut off a copy before the number is parsed: "55s" gives hemisphere 'S' and
    // zone 55, while "54" leaves the hemisphere at '\0'.
    std::string digits = text;
    *hemisphere = '\0';
    if (!digits.empty() && std::strchr("NnSs", digits.back())) {
        *hemisphere = static_cast<char>(std::toupper(static_cast<unsigned char>(digits.back())));
        digits.pop_back();
    }
    int zone;
    if (!zelcli::parse_integer(digits, 1, 60, &zone)) throw Failure{"give a UTM zone 1 to 60 (54, 54N, 55S)", kHelp};
    return zone;
}

// Accepts a row number or a name and returns a row that has shift values.
int datum_row(const std::string& text)
{
    int row;
    // The number is tried first. Text that is no number in range is looked up as a name, and a row
    // that does not exist is caught by the next test.
    if (!zelcli::parse_integer(text, 0, zel_datum_count() - 1, &row)) row = zel_find_datum(text.c_str());
    if (!zel_datum(row)) throw Failure{"unknown datum " + quoted(text), "zel geo datums"};
    // Some rows are listed without shift values. They are refused here, before any input is read,
    // rather than at the first point.
    if (!zel_datum_usable(row)) throw Failure{"datum " + quoted(zel_datum(row)->name) + " has no shift values", kHelp};
    return row;
}

// The operations: their own arguments and the conversion of a line.
struct Operation {
    const char* name;
    size_t args;  // fixed arguments before the input file
    // Called once per input line with the job, the line's fields and the string that takes the
    // result.
    zelgeo::Converter convert;
};

// to-utm counts no fixed argument because its zone is optional; read_command_line raises the
// number when one is given. datums is absent, as it converts nothing.
const Operation kOperations[] = {
    {"to-plane", 1, zelgeo::to_plane},         {"from-plane", 1, zelgeo::from_plane}, {"to-utm", 0, zelgeo::to_utm},
    {"from-utm", 1, zelgeo::from_utm},         {"datum", 2, zelgeo::datum},           {"mesh", 0, zelgeo::mesh},
    {"mesh-corners", 0, zelgeo::mesh_corners},
};

const Operation* operation_of(const std::string& name)
{
    for (const Operation& op : kOperations)
        if (name == op.name) return &op;
    return nullptr;
}

// Tells an optional zone from a file name by form alone: one or two digits and perhaps a
// hemisphere letter. "54" and "54N" pass, "540" and "54N.txt" do not.
bool looks_like_zone(const std::string& s)
{
    if (s.empty() || !std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    size_t i = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    // The range is not tested, so "99" passes here and utm_zone then refuses it. A file really
    // named "12" has to be given as "./12".
    return i <= 2 && (i == s.size() || (i + 1 == s.size() && std::strchr("NnSs", s[i])));
}

// The options write straight into c, so it must outlive the parsing that uses the table.
std::vector<zelcli::Option> option_table(CommandLine* c)
{
    return {
        zelcli::flag("--dms", &c->job.dms, "write angles as degrees:minutes:seconds"),
        zelcli::flag("--south", &c->south, "southern hemisphere for from-utm"),
        {"--level", zelcli::Kind::Value,
         [c](const std::string& v) {
             // An empty string accepts the value. The integer test alone would let through
             // everything from 1 to 50, so the three levels are compared one by one.
             int& level = c->job.level;
             return zelcli::parse_integer(v, 1, 50, &level) && (level == 1 || level == 2 || level == 50)
                        ? std::string()
                        : std::string("--level takes 1, 2 or 50");
         },
         "1|2|50", "map mesh level (mesh, mesh-corners)"},
    };
}

// The command line, checked whole before any input is read.
CommandLine read_command_line(int argc, char** argv)
{
    CommandLine c;
    zelcli::Arguments a;
    const std::string why = zelcli::parse_arguments(zelcli::args_of(argc, argv), option_table(&c), "geo", &a);
    if (!why.empty()) throw Failure{why, kHelp};
    std::vector<std::string>& positional = a.positional;
    if (positional.empty()) throw Failure{"no operation given", kHelp};
    c.op = positional[0];
    positional.erase(positional.begin());
    // Has to return before the lookup, since datums is not in kOperations and would be reported as
    // unknown.
    if (c.op == "datums") return c;
    const Operation* op = operation_of(c.op);
    if (!op) throw Failure{"unknown operation " + quoted(c.op), kHelp};
    // The number of arguments that belong to the operation; one more positional may follow, the
    // input file. For "datum 0 3 pts.txt" it is 2, so "0" and "3" become args and "pts.txt" the
    // file.
    size_t n = op->args;
    // to-utm takes an optional zone; anything else there is the input file.
    if (c.op == "to-utm" && !positional.empty() && looks_like_zone(positional[0])) n = 1;
    if (positional.size() < n) throw Failure{"missing arguments for " + c.op, kHelp};
    if (positional.size() > n + 1) throw Failure{"too many arguments", kHelp};
    c.args.assign(positional.begin(), positional.begin() + static_cast<long>(n));
    if (positional.size() == n + 1) c.file = positional[n];

    Job& job = c.job;
    if (c.op == "to-plane" || c.op == "from-plane") job.plane_zone = plane_zone(c.args[0]);
    // Without a zone to-utm has no args and job.utm_zone is not set here; to_utm takes 0 as the
    // sign to choose the zone from the longitude.
    if (!c.args.empty() && (c.op == "to-utm" || c.op == "from-utm"))
        job.utm_zone = utm_zone(c.args[0], &job.hemisphere);
    // The option adds a hemisphere to from-utm. With "54N" it contradicts the zone and is refused;
    // with "54S" it merely repeats it.
    if (c.south) {
        if (c.op != "from-utm") throw Failure{"--south applies to from-utm only", kHelp};
        if (job.hemisphere == 'N') throw Failure{"zone " + quoted(c.args[0]) + " and --south disagree", kHelp};
        job.hemisphere = 'S';
    }
    if (c.op == "datum") {
        // Both names are resolved once here, so the converter works with row numbers and an
        // unknown datum stops the run before the first line.
        job.datum_from = datum_row(c.args[0]);
        job.datum_to = datum_row(c.args[1]);
    }
    return c;
}

// Prints each row with the number that datum accepts. Rows without shift values are listed too,
// marked as such, so the numbers have no gaps.
int list_datums()
{
    for (int i = 0; i < zel_datum_count(); ++i) {
        const ZelDatum* d = zel_datum(i);
        if (zel_datum_usable(i))
            std::printf("%3d  %-24s %-24s %8.1f %8.1f %8.1f\n", i, d->name, zel_ellipsoid(d->ellipsoid)->name, d->dx,
                        d->dy, d->dz);
        else
            std::printf("%3d  %-24s (no shift values)\n", i, d->name);
    }
    return zelcli::kExitOk;
}

// Reads the command line, opens the input, runs the conversion and turns the outcome into an exit
// status.
int run_geo(int argc, char** argv)
{
    if (zelcli::asks_for_help(zelcli::args_of(argc, argv))) {
        std::fputs(kUsage, stdout);
        return zelcli::kExitOk;
    }
    CommandLine c;
    // A Failure from here is a wrong command line and ends with the usage status; trouble with the
    // data further down ends with the failure status.
    try {
        c = read_command_line(argc, argv);
    } catch (const Failure& f) {
        return zelcli::fail(kProgram, f.reason + " (see '" + f.see + "')", zelcli::kExitUsage);
    }
    if (c.op == "datums") return list_datums();
    // Standard input is used when no file is given or when it is "-".
    int in = STDIN_FILENO;
    if (!c.file.empty() && c.file != "-") {
        in = ::open(c.file.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0)
            return zelcli::fail(kProgram, "cannot open " + quoted(c.file) + ": " + std::strerror(errno),
                                zelcli::kExitFailure);
    }
    // Progress only where it cannot mix with the results: a terminal, and the output elsewhere.
    zelcli::ProgressLine progress(stderr, isatty(STDERR_FILENO) == 1 && isatty(STDOUT_FILENO) != 1);
    progress.stage(c.op);
    zelgeo::StreamOptions options;
    options.threads = zelgeo::stream_threads();
    options.progress = &progress;
    // Set only for a named file, so that messages can say where a line came from.
    if (in != STDIN_FILENO) options.source = quoted(c.file);
    struct stat st;
    // The size is known only for a regular file, which includes standard input redirected from
    // one; for a pipe or a terminal it stays unset.
    if (fstat(in, &st) == 0 && S_ISREG(st.st_mode)) options.size = st.st_size;
    std::string why;
    const bool ok = zelgeo::convert_stream(in, stdout, c.job, operation_of(c.op)->convert, options, &why);
    // Closes only what was opened here; standard input is left open.
    if (in != STDIN_FILENO) ::close(in);
    // The flush brings out errors still held in the buffer, and ferror those of earlier writes.
    const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
    // The progress line is removed before a message goes to the same terminal.
    progress.clear();
    // Tested before the write result, so the conversion's own reason is reported when both went
    // wrong.
    if (!ok) return zelcli::fail(kProgram, why, zelcli::kExitFailure);
    if (!written)
        return zelcli::fail(kProgram, std::string("write error: ") + std::strerror(errno), zelcli::kExitFailure);
    return zelcli::kExitOk;
}

}  // namespace

ZEL_SUBCOMMAND(geo, "geo", "convert coordinates: plane rectangular, UTM, datums, mesh codes", run_geo);
