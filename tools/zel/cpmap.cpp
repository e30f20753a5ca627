// zel cpmap: a control-point map file (2090) made from text lines, listed, windowed and counted.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli.h"
#include "ppf_cli.h"
#include "zelcli/toolkit.h"
#include "zelcommon/control_point_map.h"

namespace {

// Makes a control-point map from text lines, and lists or summarises an existing one. import
// gathers the parsed points in a vector and writes them through a CDT_MapSetKijunten only when the
// whole input was accepted; list and stats fill such a set from the file. The parsing helpers
// report either true or an empty reason for success. Wrong command lines go through usage and file
// errors through failed, which keeps their exit codes apart.
const char kProgram[] = "zel cpmap";
const char kUsage[] =
    "usage: zel cpmap import OUT [TEXT]      'NAME LAT LON HEIGHT [A1 A2 A3 A4]' lines (standard input\n"
    "                                        without TEXT); angles d:m:s, stored as given, or degrees\n"
    "       zel cpmap list FILE [--window LATMIN LATMAX LONMIN LONMAX] [--plane ZONE]\n"
    "                                        NAME LAT LON HEIGHT A1 A2 A3 A4 per point (degrees);\n"
    "                                        --plane adds the easting and northing of the zone (1-18)\n"
    "       zel cpmap stats FILE             the points, and the heights given: count, min, max, mean\n"
    "\n"
    "'-' is an unset height. The window's bounds are degrees and belong to it.\n";

int usage(const std::string& why)
{
    return zelcli::fail(kProgram, why + " (see 'zel cpmap --help')", zelcli::kExitUsage);
}

int failed(const std::string& file, int code) { return zelppf::failed(kProgram, file, code); }

// "D:M:S", "D:M" (each part carrying the sign written in front) or decimal degrees, within limit.
bool parse_angle(std::string_view text, double limit, Cp_dms* angle)
{
    // Without a colon the text is decimal degrees, and from_degree derives the parts; with one,
    // the parts are stored as typed.
    if (text.find(':') == std::string_view::npos) {
        double degrees;
        if (!zelcli::parse_number(text, &degrees) || std::fabs(degrees) > limit) return false;
        angle->from_degree(degrees);
        return true;
    }
    // The sign is taken off before the split because an integer 0 cannot carry it: "-0:30:00" has
    // 0 degrees but must become minutes -30. The parts are then parsed from 0 upwards, so a second
    // sign is refused.
    const bool negative = !text.empty() && text[0] == '-';
    if (negative || (!text.empty() && text[0] == '+')) text.remove_prefix(1);
    std::vector<std::string_view> parts;
    // Each round stores the text before a colon and drops it. At least one colon is present here,
    // so with the remainder added below there are two or more parts and parts[1] exists.
    for (size_t at; (at = text.find(':')) != std::string_view::npos; text.remove_prefix(at + 1))
        parts.push_back(text.substr(0, at));
    parts.push_back(text);
    int degrees = 0, minutes = 0;
    double seconds = 0;
    if (parts.size() > 3 || !zelcli::parse_integer(parts[0], 0, static_cast<int>(limit), &degrees) ||
        !zelcli::parse_integer(parts[1], 0, 59, &minutes) ||
        (parts.size() == 3 && (!zelcli::parse_number(parts[2], &seconds) || seconds < 0 || seconds >= 60)))
        return false;
    const int sign = negative ? -1 : 1;
    // Zero seconds are stored as plain 0.0, since -1 * 0.0 is negative zero and would put
    // different bytes into the file.
    angle->set(sign * degrees, sign * minutes, seconds == 0 ? 0.0 : sign * seconds);
    // The degree part alone may equal the limit, so the sum is checked again: 90:30:00 passes the
    // test above but makes 90.5 and is refused as a latitude.
    return angle->to_degree() >= -limit && angle->to_degree() <= limit;
}

// Returns the reason for refusal, or "" when accepted. With four fields the attributes keep the
// values a new CDT_MapKijunten has; p may be half filled after a refusal, and import then discards
// it.
std::string parse_point(const std::vector<std::string_view>& f, CDT_MapKijunten* p)
{
    if (f.size() != 4 && f.size() != 8) return "NAME LAT LON HEIGHT [A1 A2 A3 A4]";
    if (std::string why = zelppf::field_of_text(f[0], p->name, sizeof p->name); !why.empty()) return "name: " + why;
    if (!parse_angle(f[1], 90, &p->latitude)) return "bad latitude";
    if (!parse_angle(f[2], 180, &p->longitude)) return "bad longitude";
    if (!zelppf::parse_coordinate(f[3], &p->height)) return "bad height";
    // Field k goes to attributes[k - 4], so the eighth field, k = 7, lands in attr4.
    int16_t* attributes[] = {&p->attr1, &p->attr2, &p->attr3, &p->attr4};
    for (size_t k = 4; k < f.size(); ++k)
        if (!zelcli::parse_integer(f[k], static_cast<int16_t>(INT16_MIN), static_cast<int16_t>(INT16_MAX),
                                   attributes[k - 4]))
            return "attributes are integers of 16 bits";
    return "";
}

int import(const std::string& out, const std::string* text)
{
    std::vector<CDT_MapKijunten> points;
    int status = zelppf::each_record_line(kProgram, text, [&](const std::vector<std::string_view>& f) {
        CDT_MapKijunten p;
        std::string why = parse_point(f, &p);
        if (why.empty()) points.push_back(p);
        return why;
    });
    // Leaves before the output is opened, so refused input does not replace an existing map.
    if (status != zelcli::kExitOk) return status;
    CDT_MapSetKijunten set;
    // Empty input gives a null array and count 0. The copy below then has an empty range and never
    // touches the pointer, and an empty map is written.
    set.points = points.empty() ? nullptr : new CDT_MapKijunten[points.size()];
    set.count = static_cast<int32_t>(points.size());
    std::copy(points.begin(), points.end(), set.points);
    int rc = set.sWrite(out.c_str());
    return rc == ZEL_OK ? zelcli::kExitOk : failed(out, rc);
}

int list(std::vector<std::string> args)
{
    std::vector<std::string> window;
    std::string why;
    // Must run before parse_arguments, whose option table knows only --plane. args is a copy, so
    // it may be changed here.
    const bool windowed = zelppf::take_values(args, "--window", 4, &window, &why);
    long long zone = 0;
    const std::vector<zelcli::Option> options = {
        zelcli::integer("--plane", "ZONE", 1, 18, &zone, "plane rectangular zone", "1 ... 18")};
    zelcli::Arguments a;
    // The first reason found is kept: each later check runs only while why is still empty, and the
    // FILE is used only after exactly one was confirmed.
    if (why.empty()) why = zelcli::parse_arguments(args, options, "cpmap list", &a);
    if (why.empty() && a.positional.size() != 1) why = "list needs one FILE";
    double bounds[4];
    for (size_t k = 0; why.empty() && windowed && k < 4; ++k)
        if (!zelcli::parse_number(window[k], &bounds[k])) why = "bad --window value " + zelcli::quoted(window[k]);
    if (!why.empty()) return usage(why);
    const std::string& path = a.positional[0];
    CDT_MapSetKijunten set;
    short ok;
    if (windowed) {
        Cp_dms lat_lo, lat_hi, lon_lo, lon_hi;
        lat_lo.from_degree(bounds[0]), lat_hi.from_degree(bounds[1]);
        lon_lo.from_degree(bounds[2]), lon_hi.from_degree(bounds[3]);
        // The argument order differs from the command line: longitudes come first, and each upper
        // bound precedes its lower one. "--window 35.5 36 139 140" is passed as 140, 139, 36,
        // 35.5.
        ok = set.sAllocRangeRead(path.c_str(), lon_hi, lon_lo, lat_hi, lat_lo);
    } else {
        ok = set.sAllocRead(path.c_str());
    }
    // These readers return 1 for success. missing_file is asked only after a failure, to tell an
    // absent file from an unreadable one.
    if (ok != 1) return failed(path, zelppf::missing_file(path) ? ZEL_CANNOT_OPEN : ZEL_READ_FAILED);
    for (int i = 0; i < set.count; ++i) {
        const CDT_MapKijunten& p = set.points[i];
        std::string line = zelppf::text_of_field(p.name, sizeof p.name);
        line += " " + zelppf::number_text(p.latitude.to_degree()) + " " + zelppf::number_text(p.longitude.to_degree());
        // The extra argument lets an unset height print as "-", which import accepts again. With
        // --plane a line has two fields too many for import.
        line += " " + zelppf::number_text(p.height, true);
        for (int v : {p.attr1, p.attr2, p.attr3, p.attr4}) line += " " + std::to_string(v);
        if (a.has("--plane")) {
            Cp_dbl2 xy;
            if (p.sToSokuryo(static_cast<int>(zone), &xy) != 1) return usage("zone outside 1 ... 18");
            line += " " + zelppf::number_text(xy.x) + " " + zelppf::number_text(xy.y);
        }
        std::printf("%s\n", line.c_str());
    }
    return zelcli::kExitOk;
}

int stats(const std::string& path)
{
    CDT_MapSetKijunten set;
    if (set.sAllocRead(path.c_str()) != 1)
        return failed(path, zelppf::missing_file(path) ? ZEL_CANNOT_OPEN : ZEL_READ_FAILED);
    double lo, hi, mean;
    const int n = set.iZStat(&lo, &hi, &mean);
    std::printf("points %d\nheights %d\n", set.count, n);
    // lo, hi and mean are uninitialised when no height was given, so they are used only if n is
    // positive.
    if (n > 0)
        std::printf("min %s\nmax %s\nmean %s\n", zelppf::number_text(lo).c_str(), zelppf::number_text(hi).c_str(),
                    zelppf::number_text(mean).c_str());
    return zelcli::kExitOk;
}

int run(int argc, char** argv)
{
    std::vector<std::string> args = zelcli::args_of(argc, argv);
    if (zelcli::asks_for_help(args)) {
        std::fputs(kUsage, stdout);
        return zelcli::kExitOk;
    }
    if (args.empty()) return usage("missing action");
    // Copied, not referenced: the erase below shifts the next argument into that slot.
    const std::string action = args[0];
    args.erase(args.begin());
    if (action == "import" && (args.size() == 1 || args.size() == 2))
        return import(args[0], args.size() == 2 ? &args[1] : nullptr);
    if (action == "list") return list(args);
    if (action == "stats" && args.size() == 1) return stats(args[0]);
    return usage("unknown action or wrong arguments: " + zelcli::quoted(action));
}

}  // namespace

ZEL_SUBCOMMAND(cpmap, "cpmap", "control-point map files: import, list (window, plane), stats", run);
