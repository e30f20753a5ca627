// zel geo: coordinate conversion on the core library, one point per line.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "cli.h"
#include "zelcommon/geodesy.h"

namespace {

const char kUsage[] =
    "usage: zel geo OPERATION [ARGS] [--dms] [FILE]\n"
    "\n"
    "Converts one point per line, read from FILE or standard input, and writes one\n"
    "result per line. Fields are separated by blanks, tabs or commas. Angles are\n"
    "decimal degrees or degrees:minutes:seconds (35:41:12.5), negative to the south\n"
    "and west. Blank lines and lines starting with '#' are copied as they are.\n"
    "\n"
    "operations:\n"
    "  to-plane ZONE        lat lon          -> x y        plane rectangular zone 1-18\n"
    "                                                       (Tokyo datum, Bessel 1841;\n"
    "                                                       x northing, y easting, metres)\n"
    "  from-plane ZONE      x y              -> lat lon\n"
    "  to-utm [ZONE]        lat lon          -> ZONE easting northing   (GRS80, metres;\n"
    "                                                       zone from the longitude unless\n"
    "                                                       given; written as 54N or 55S)\n"
    "  from-utm ZONE        easting northing -> lat lon    (ZONE 1-60, 54S or --south for\n"
    "                                                       the southern hemisphere)\n"
    "  datum FROM TO        lat lon [h]      -> lat lon h  Molodensky shift between two\n"
    "                                                       datums (row number or name)\n"
    "  datums                                              list the datum table\n"
    "  mesh [--level L]     lat lon          -> code       map mesh code: L = 1 (primary),\n"
    "                                                       2 (secondary, default) or 50\n"
    "  mesh-corners [--level 50]  code       -> lat lon x 4  corners south-west,\n"
    "                                                       north-west, north-east, south-east\n"
    "\n"
    "options:\n"
    "  --dms    write angles as degrees:minutes:seconds\n"
    "  --south  southern hemisphere for from-utm\n"
    "\n"
    "Errors stop the run with a one-line reason on standard error and exit status 1\n"
    "(2 for a wrong command line).\n";

struct Options {
    std::string op;
    std::vector<std::string> args;  // operation arguments before the input file
    std::string file;
    bool dms = false;
    bool south = false;
    int level = 2;
};

// A failure on one input line or in the command line; the text is the reason.
struct Failure {
    std::string reason;
};

using zelcli::parse_integer;
using zelcli::parse_number;

bool parse_int(std::string_view s, int* v) { return parse_integer(s, INT_MIN, INT_MAX, v); }

// Decimal degrees or d:m:s with the sign in front, as arc-seconds: a d:m:s angle stays
// exact, so a mesh corner typed in is that corner and not a hair south-west of it.
bool parse_angle(std::string_view s, double* seconds)
{
    if (s.find(':') == std::string_view::npos) {
        double deg;
        if (!parse_number(s, &deg)) return false;
        *seconds = deg * 3600.0;
        return true;
    }
    bool negative = !s.empty() && s.front() == '-';
    if (negative || (!s.empty() && s.front() == '+')) s.remove_prefix(1);
    double part[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        size_t colon = s.find(':');
        std::string_view field = s.substr(0, colon);
        if (!parse_number(field, &part[i]) || part[i] < 0) return false;
        if (colon == std::string_view::npos) {
            s = {};
            break;
        }
        if (i == 2) return false;
        s.remove_prefix(colon + 1);
    }
    if (!s.empty() || part[1] >= 60 || part[2] >= 60) return false;
    *seconds = part[0] * 3600.0 + part[1] * 60.0 + part[2];
    if (negative) *seconds = -*seconds;
    return true;
}

using zelcli::quoted;
using zelcli::split_fields;

void need_fields(const std::vector<std::string_view>& f, size_t lo, size_t hi)
{
    if (f.size() < lo || f.size() > hi) {
        std::string want = lo == hi ? std::to_string(lo) : std::to_string(lo) + " or " + std::to_string(hi);
        throw Failure{"expected " + want + " values, found " + std::to_string(f.size())};
    }
}

// An angle in arc-seconds.
double angle_field(std::string_view s, const char* what, double limit)
{
    double v;
    if (!parse_angle(s, &v)) throw Failure{std::string("bad ") + what + " " + quoted(s)};
    if (std::fabs(v) > limit * 3600.0)
        throw Failure{std::string(what) + " " + quoted(s) + " outside -" + std::to_string(int(limit)) + " .. " +
                      std::to_string(int(limit))};
    return v;
}

double number_field(std::string_view s, const char* what)
{
    double v;
    if (!parse_number(s, &v)) throw Failure{std::string("bad ") + what + " " + quoted(s)};
    return v;
}

std::string format_angle(double deg, bool dms)
{
    char buf[64];
    if (!dms) {
        std::snprintf(buf, sizeof buf, "%.9f", deg);
        return buf;
    }
    // Whole arc-seconds at 1e-6 so the text never shows 60 seconds.
    double micro = std::round(std::fabs(deg) * 3600.0e6);
    long long total = static_cast<long long>(micro);
    long long us = total % 1000000, s = (total / 1000000) % 60, m = (total / 60000000) % 60, d = total / 3600000000LL;
    std::snprintf(buf, sizeof buf, "%s%lld:%02lld:%02lld.%06lld", deg < 0 && total ? "-" : "", d, m, s, us);
    return buf;
}

Cp_blcoo point_of(double lat_seconds, double lon_seconds)
{
    return Cp_blcoo(Cp_dms(lat_seconds), Cp_dms(lon_seconds), 0.0);
}

std::string format_metres(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

// ------------------------------------------------------------------ operations

using Converter = std::string (*)(const Options&, const std::vector<std::string_view>&);

int plane_zone(const Options& o)
{
    int zone;
    if (o.args.size() != 1 || !parse_int(o.args[0], &zone) || zone < 1 || zone > 18)
        throw Failure{"give a plane rectangular zone 1 to 18"};
    return zone;
}

// UTM zone number 1..60, with an optional N or S; *south set by S.
int utm_zone(const std::string& text, bool* south)
{
    std::string digits = text;
    if (!digits.empty() &&
        (digits.back() == 'S' || digits.back() == 's' || digits.back() == 'N' || digits.back() == 'n')) {
        if (digits.back() == 'S' || digits.back() == 's') *south = true;
        digits.pop_back();
    }
    int zone;
    if (!parse_int(digits, &zone) || zone < 1 || zone > 60) throw Failure{"give a UTM zone 1 to 60 (54, 54N, 55S)"};
    return zone;
}

int zone_longitude(int zone) { return 6 * zone - 183; }

std::string to_plane(const Options& o, const std::vector<std::string_view>& f)
{
    need_fields(f, 2, 2);
    double lat = angle_field(f[0], "latitude", 90), lon = angle_field(f[1], "longitude", 180);
    Cp_dbl2 xy = point_of(lat, lon).to_sokuryo(plane_zone(o));
    return format_metres(xy.x) + " " + format_metres(xy.y);
}

std::string from_plane(const Options& o, const std::vector<std::string_view>& f)
{
    need_fields(f, 2, 2);
    double x = number_field(f[0], "x (northing)"), y = number_field(f[1], "y (easting)");
    Cp_blcoo p;
    if (!p.from_sokuryo(plane_zone(o), Cp_dbl2(0, x, y))) throw Failure{"conversion failed"};
    return format_angle(p.latitude.to_degree(), o.dms) + " " + format_angle(p.longitude.to_degree(), o.dms);
}

std::string to_utm(const Options& o, const std::vector<std::string_view>& f)
{
    need_fields(f, 2, 2);
    double lat = angle_field(f[0], "latitude", 90), lon = angle_field(f[1], "longitude", 180);
    if (lat < -80.0 * 3600 || lat >= 84.0 * 3600) throw Failure{"latitude outside UTM's -80 .. 84"};
    Cp_blcoo p = point_of(lat, lon);
    int zone;
    Cp_dbl2 en;
    if (o.args.empty()) {
        zone = std::min(60, static_cast<int>(std::floor(lon / (6.0 * 3600))) + 31);
        en = p.to_utm();
    } else {
        bool ignored = false;
        zone = utm_zone(o.args[0], &ignored);
        en = p.to_utm(zone_longitude(zone));
    }
    if (en.id != 0) throw Failure{"conversion failed"};
    return std::to_string(zone) + (lat < 0 ? "S " : "N ") + format_metres(en.x * 1000.0) + " " +
           format_metres(en.y * 1000.0);
}

std::string from_utm(const Options& o, const std::vector<std::string_view>& f)
{
    need_fields(f, 2, 2);
    if (o.args.size() != 1) throw Failure{"give a UTM zone 1 to 60 (54, 54N, 55S)"};
    bool south = o.south;
    int zone = utm_zone(o.args[0], &south);
    double e = number_field(f[0], "easting"), n = number_field(f[1], "northing");
    Cp_blcoo p;
    if (!p.from_utm(zone_longitude(zone), Cp_dbl2(0, e / 1000.0, n / 1000.0), south))
        throw Failure{"conversion failed"};
    double lat = p.latitude.to_degree();
    if (!(lat >= -90.0 && lat <= 90.0)) throw Failure{"point outside the projection"};
    return format_angle(lat, o.dms) + " " + format_angle(p.longitude.to_degree(), o.dms);
}

int datum_arg(const std::string& s)
{
    int row;
    if (!parse_int(s, &row)) row = zel_find_datum(s.c_str());
    if (!zel_datum(row)) throw Failure{"unknown datum " + quoted(s) + " (see 'zel geo datums')"};
    if (!zel_datum_usable(row)) throw Failure{"datum " + quoted(zel_datum(row)->name) + " has no shift values"};
    return row;
}

std::string datum(const Options& o, const std::vector<std::string_view>& f)
{
    if (o.args.size() != 2) throw Failure{"give the datums FROM and TO"};
    int from = datum_arg(o.args[0]), to = datum_arg(o.args[1]);
    need_fields(f, 2, 3);
    double lat = angle_field(f[0], "latitude", 90), lon = angle_field(f[1], "longitude", 180);
    double h = f.size() > 2 ? number_field(f[2], "height") : 0.0;
    lat /= 3600.0;
    lon /= 3600.0;
    // Through WGS 84, the pivot of the table's shifts; a datum to itself is no shift at
    // all (two first-order shifts would not cancel exactly).
    if (from != to) {
        if (from != ZEL_DATUM_WGS84) zel_datum_to_wgs84(lat, lon, h, from, &lat, &lon, &h);
        if (to != ZEL_DATUM_WGS84) zel_wgs84_to_datum(lat, lon, h, to, &lat, &lon, &h);
    }
    return format_angle(lat, o.dms) + " " + format_angle(lon, o.dms) + " " + format_metres(h);
}

std::string mesh(const Options& o, const std::vector<std::string_view>& f)
{
    need_fields(f, 2, 2);
    double lat = angle_field(f[0], "latitude", 90), lon = angle_field(f[1], "longitude", 180);
    Cp_blcoo p = point_of(lat, lon);
    int code = o.level == 1 ? p.itiji_mesh_name() : o.level == 50 ? p.iNijiMesh50Name() : p.iNijiMesh25Name();
    if (code < 0) throw Failure{"point outside the mesh grid (latitude 0 .. 90, longitude 100 .. 180)"};
    char buf[16];
    std::snprintf(buf, sizeof buf, o.level == 1 ? "%04d" : "%06d", code);
    return buf;
}

std::string mesh_corners(const Options& o, const std::vector<std::string_view>& f)
{
    need_fields(f, 1, 1);
    int code;
    if (!parse_int(f[0], &code) || code < 0 || (f[0].size() != 4 && f[0].size() != 6))
        throw Failure{"bad mesh code " + quoted(f[0]) + " (4 or 6 digits)"};
    Cp_blcoo sw, ne;
    bool ok;
    if (f[0].size() == 4)
        ok = sw.from_itiji_mesh(code) && ne.from_itiji_mesh_ur(code);
    else if (o.level == 50)
        ok = sw.NijiMesh50Origin(code) && ne.NijiMesh50NECorner(code);
    else
        ok = sw.NijiMeshOrigin(code) && ne.NijiMeshNECorner(code);
    if (!ok) throw Failure{"mesh code " + quoted(f[0]) + " does not exist"};
    std::string s = format_angle(sw.latitude.to_degree(), o.dms), w = format_angle(sw.longitude.to_degree(), o.dms);
    std::string n = format_angle(ne.latitude.to_degree(), o.dms), e = format_angle(ne.longitude.to_degree(), o.dms);
    return s + " " + w + " " + n + " " + w + " " + n + " " + e + " " + s + " " + e;
}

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
    return 0;
}

// ------------------------------------------------------------------ driver

Converter converter_of(const std::string& op)
{
    struct Entry {
        const char* name;
        Converter fn;
    };
    static const Entry table[] = {{"to-plane", to_plane},        {"from-plane", from_plane}, {"to-utm", to_utm},
                                  {"from-utm", from_utm},        {"datum", datum},           {"mesh", mesh},
                                  {"mesh-corners", mesh_corners}};
    for (const Entry& e : table)
        if (op == e.name) return e.fn;
    return nullptr;
}

// Positional arguments each operation takes before the optional input file.
size_t fixed_args(const std::string& op)
{
    if (op == "to-plane" || op == "from-plane" || op == "from-utm") return 1;
    if (op == "datum") return 2;
    return 0;
}

bool looks_like_zone(const std::string& s)
{
    if (s.empty() || !std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    size_t i = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    return i <= 2 && (i == s.size() || (i + 1 == s.size() && std::strchr("NnSs", s[i])));
}

std::vector<zelcli::Option> option_table(Options* o)
{
    return {
        zelcli::flag("--dms", &o->dms, "write angles as degrees:minutes:seconds"),
        zelcli::flag("--south", &o->south, "southern hemisphere for from-utm"),
        {"--level", zelcli::Kind::Value,
         [o](const std::string& v) {
             return parse_int(v, &o->level) && (o->level == 1 || o->level == 2 || o->level == 50)
                        ? std::string()
                        : std::string("--level takes 1, 2 or 50");
         },
         "1|2|50", "map mesh level (mesh, mesh-corners)"},
    };
}

Options parse_command_line(int argc, char** argv)
{
    Options o;
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(zelcli::args_of(argc, argv), option_table(&o), "geo", &a);
    if (!why.empty()) throw Failure{why};
    std::vector<std::string>& positional = a.positional;
    if (positional.empty()) throw Failure{"no operation given"};
    o.op = positional[0];
    positional.erase(positional.begin());
    size_t n = fixed_args(o.op);
    // to-utm takes an optional zone; anything else there is the input file.
    if (o.op == "to-utm" && !positional.empty() && looks_like_zone(positional[0])) n = 1;
    if (positional.size() < n) throw Failure{"missing arguments for " + o.op};
    o.args.assign(positional.begin(), positional.begin() + static_cast<long>(n));
    if (positional.size() > n + 1) throw Failure{"too many arguments"};
    if (positional.size() == n + 1) o.file = positional[n];
    return o;
}

constexpr const char* kProgram = "zel geo";

// The input's size for the progress line, when it is a regular file; 0 otherwise.
long long input_size(FILE* in)
{
    struct stat st;
    return fstat(fileno(in), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : 0;
}

int run_lines(const Options& o, Converter fn, FILE* in)
{
    // Progress only where it cannot mix with the results: a terminal, and output elsewhere.
    zelcli::ProgressLine progress(stderr, isatty(STDERR_FILENO) == 1 && isatty(STDOUT_FILENO) != 1);
    progress.stage(o.op);
    progress.range(0, input_size(in));
    char* buf = nullptr;
    size_t cap = 0;
    ssize_t got;
    long number = 0;
    long long consumed = 0;
    while ((got = getline(&buf, &cap, in)) >= 0) {
        ++number;
        consumed += got;
        if ((number & 0xFFF) == 0) {
            progress.position(consumed);
            progress.draw();
        }
        std::string_view view(buf, static_cast<size_t>(got));
        while (!view.empty() && (view.back() == '\n' || view.back() == '\r')) view.remove_suffix(1);
        size_t first = view.find_first_not_of(" \t");
        if (first == std::string_view::npos || view[first] == '#') {
            std::printf("%.*s\n", static_cast<int>(view.size()), view.data());
            continue;
        }
        try {
            std::string out = fn(o, split_fields(view));
            std::fwrite(out.data(), 1, out.size(), stdout);
            std::fputc('\n', stdout);
        } catch (const Failure& f) {
            std::free(buf);
            std::fflush(stdout);
            progress.clear();
            return zelcli::fail(kProgram, "line " + std::to_string(number) + ": " + f.reason, zelcli::kExitFailure);
        }
    }
    std::free(buf);
    progress.clear();
    if (std::ferror(in))
        return zelcli::fail(kProgram, "read error on " + (o.file.empty() ? std::string("standard input") : o.file),
                            zelcli::kExitFailure);
    return zelcli::kExitOk;
}

int run_geo(int argc, char** argv)
{
    if (zelcli::asks_for_help(zelcli::args_of(argc, argv))) {
        std::fputs(kUsage, stdout);
        return zelcli::kExitOk;
    }
    Options o;
    try {
        o = parse_command_line(argc, argv);
        if (o.op == "datums") return list_datums();
        Converter fn = converter_of(o.op);
        if (!fn) throw Failure{"unknown operation " + quoted(o.op)};
        // Check the operation's own arguments once, before any input is read.
        if (o.op == "to-plane" || o.op == "from-plane") plane_zone(o);
        if (!o.args.empty() && (o.op == "to-utm" || o.op == "from-utm")) {
            bool s = false;
            utm_zone(o.args[0], &s);
        }
        if (o.op == "datum") {
            datum_arg(o.args[0]);
            datum_arg(o.args[1]);
        }
    } catch (const Failure& f) {
        return zelcli::fail(kProgram, f.reason + " (see 'zel geo --help')", zelcli::kExitUsage);
    }
    FILE* in = stdin;
    if (!o.file.empty() && o.file != "-") {
        in = std::fopen(o.file.c_str(), "r");
        if (!in)
            return zelcli::fail(kProgram, "cannot open " + quoted(o.file) + ": " + std::strerror(errno),
                                zelcli::kExitFailure);
    }
    int rc = run_lines(o, converter_of(o.op), in);
    if (in != stdin) std::fclose(in);
    if (std::fflush(stdout) != 0) return zelcli::fail(kProgram, "write error", zelcli::kExitFailure);
    return rc;
}

}  // namespace

ZEL_SUBCOMMAND(geo, "geo", "convert coordinates: plane rectangular, UTM, datums, mesh codes", run_geo);
