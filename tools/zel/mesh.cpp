// zel mesh: terrain mesh (Xem) files through the display library: the header, the grid points in
// a coordinate system, the grid's triangles as DXF, and plane positions back to longitude and
// latitude.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli.h"
#include "zelsupport/number_text.h"
#include "zelsupport/replacing_file.h"
#include "zelwincommon/terrain_mesh.h"

namespace {

using zelcli::quoted;

// Each operation takes its arguments, checks them, loads a mesh or a stream of positions, and
// prints the result or writes a DXF file. run_mesh takes the operation's name off the argument
// list and passes on the rest. Argument checks come before any file is opened and report through a
// string that is empty when all is well; they end in the usage exit code, while trouble with files
// or data ends in the failure code. Mesh loaders return 1 for success, and fail_mesh turns their
// other codes into messages.
constexpr const char* kProgram = "zel mesh";

const char kUsage[] =
    "usage: zel mesh info FILE\n"
    "       zel mesh xyz FILE --system utm|plane|seconds [--zone Z]\n"
    "       zel mesh tin FILE --step S OUT.dxf [--system utm|plane|seconds] [--zone Z]\n"
    "       zel mesh to-bl --system utm|plane|seconds [--zone Z] [FILE]\n"
    "\n"
    "FILE is a terrain mesh of 50 m (.MEM), 250 m (.SEM) or 1 km (.TEM); its last row and column\n"
    "come from the neighbouring meshes in the same folder. Caches of heights and coordinates go to\n"
    "the temporary directory.\n"
    "\n"
    "info   the header, one 'name: value' a line\n"
    "xyz    'row col x y z' (%.3f) for every grid point, the last row and column included; no data\n"
    "       is -99999999.000\n"
    "tin    the triangles of every S x S cells (those with three heights) as 3DFACEs of a DXF file\n"
    "       (system seconds unless given)\n"
    "to-bl  'x y' a line, from FILE or standard input, to 'longitude latitude' in degrees\n"
    "\n"
    "systems: utm (zone 1 ... 60, metres), plane (plane rectangular zone 1 ... 18: x easting,\n"
    "y northing, metres), seconds (x longitude, y latitude in seconds of arc).\n";

// Turns a loader's code into a message that names the file, and returns the failure exit code so
// that callers can return the call itself. Code 51 also comes from tin, which uses it when the
// triangles cannot be set up.
int fail_mesh(const std::string& path, int code)
{
    std::string why;
    switch (code) {
        case 40:
            why =
                "cannot be read (a header shorter than 1009 characters, more than 320 rows or 407 columns, or a "
                "record line missing or short)";
            break;
        case 42:
            // This reads errno as the failed open left it, so callers must come here directly
            // after the load, with no library call in between.
            why = std::string("cannot open: ") + std::strerror(errno);
            break;
        case 44:
            why = "not a terrain mesh (.MEM, .SEM or .TEM)";
            break;
        case 51:
            why = "out of memory";
            break;
        default:
            why = "failed with code " + std::to_string(code);
    }
    return zelcli::fail(kProgram, quoted(path) + ": " + why, zelcli::kExitFailure);
}

// The option parser fills name and zone; check_system then sets the rest. system stays -1 until a
// name is recognised, and that is how a missing or unknown name is noticed.
struct SystemChoice {
    std::string name;
    long long zone = 0;
    bool zone_given = false;
    int system = -1;
};

// The options hold pointers into s, so s must outlive the parsing. The range given for --zone is
// wider than either system takes: 100 is within it, and check_system then refuses it for both
// plane and utm.
std::vector<zelcli::Option> system_options(SystemChoice* s)
{
    return {
        zelcli::text("--system", "utm|plane|seconds", &s->name, "the coordinate system"),
        zelcli::integer("--zone", "Z", -180, 180, &s->zone, "UTM zone 1 ... 60 or plane zone 1 ... 18"),
    };
}

// The system's code, or the reason it is not one.
std::string check_system(SystemChoice* s, const zelcli::Arguments& a, bool required)
{
    // Only tin passes required as false, so only there does a missing --system mean seconds.
    if (s->name.empty() && !required) s->name = "seconds";
    s->zone_given = a.has("--zone");
    if (s->name == "utm") s->system = ZEL_MESH_UTM;
    if (s->name == "plane") s->system = ZEL_MESH_PLANE;
    if (s->name == "seconds") s->system = ZEL_MESH_SECONDS;
    // An empty name gets the hint to supply the option; another unknown name is reported as a bad
    // value.
    if (s->system < 0)
        return s->name.empty() ? "give --system utm|plane|seconds"
                               : zelcli::bad_value("--system", s->name, "utm, plane or seconds");
    // The limit depends on the system: zone 30 is refused here but accepted for utm below. With
    // seconds the zone is not checked at all.
    if (s->system == ZEL_MESH_PLANE && (!s->zone_given || s->zone < 1 || s->zone > 18))
        return "plane needs --zone 1 ... 18";
    if (s->system == ZEL_MESH_UTM && (!s->zone_given || s->zone < 1 || s->zone > 60))
        return "utm needs --zone 1 ... 60";
    return "";
}

// Ties the loaded points and triangles to a scope, so every return in the operations releases
// them, including returns after a failed load. The destructor calls both releases even if only the
// header was read.
struct Mesh {
    CDT_TerrainHead head;
    ~Mesh()
    {
        head.ReleaseXyz();
        head.ReleaseTri();
    }
};

std::string dms(const Cp_dms& d)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d:%02d:%06.3f", d.degrees, std::abs(d.minutes), std::abs(d.seconds));
    return buf;
}

// Reads the header alone, so it needs no coordinate system and loads no grid points.
int info(const std::vector<std::string>& p)
{
    if (p.size() != 1) return zelcli::fail(kProgram, "info needs FILE", zelcli::kExitUsage);
    Mesh m;
    const int rc = m.head.Read(p[0].c_str());
    if (rc != 1) return fail_mesh(p[0], rc);
    const CDT_TerrainHead& h = m.head;
    std::printf("mesh code: %d\n", h.mesh_code);
    std::printf("mesh kind: %d\n", h.mesh_kind);
    std::printf("mesh size: %g\n", h.mesh_size);
    std::printf("rows: %d\n", h.rows);
    std::printf("columns: %d\n", h.columns);
    std::printf("south: %s\nwest: %s\nnorth: %s\neast: %s\n", dms(h.south_latitude).c_str(),
                dms(h.west_longitude).c_str(), dms(h.north_latitude).c_str(), dms(h.east_longitude).c_str());
    std::printf("latitude step: %.9g\"\n", h.latitude_step.to_second());
    std::printf("longitude step: %.9g\"\n", h.longitude_step.to_second());
    std::printf("header numbers: %d %d %d %d %d\n", h.header_number1, h.header_number2, h.header_number3,
                h.header_number4, h.header_number5);
    std::printf("sheets: %d\n", h.sheet_count);
    // All four entries are printed whatever sheet_count says, numbered from 1.
    for (int s = 0; s < 4; ++s) std::printf("sheet %d: %s (%d)\n", s + 1, h.sheets[s].name, h.sheets[s].code);
    std::printf("title: %s\n", h.title);
    int absent = 0;
    // Each comparison adds 0 or 1, so the sum is the number of rows whose flag is the character
    // '0'.
    for (int i = 0; i < h.rows; ++i) absent += h.record_flags[i] == '0';
    std::printf("absent records: %d\n", absent);
    return zelcli::kExitOk;
}

int xyz(std::vector<std::string> args)
{
    SystemChoice s;
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(args, system_options(&s), "mesh xyz", &a);
    if (why.empty()) why = check_system(&s, a, true);
    if (why.empty() && a.positional.size() != 1) why = "xyz needs FILE";
    if (!why.empty()) return zelcli::fail(kProgram, why, zelcli::kExitUsage);
    Mesh m;
    const int rc = m.head.AllocReadXyz(a.positional[0].c_str(), s.system, static_cast<int>(s.zone));
    if (rc != 1) return fail_mesh(a.positional[0], rc);
    // Both bounds are inclusive because the grid has one more row and column than the header
    // counts: 200 by 200 gives 201 x 201 = 40401 lines.
    for (int i = 0; i <= m.head.rows; ++i)
        for (int j = 0; j <= m.head.columns; ++j) {
            const Cp_dbl3 p = m.head.GetPoint(i, j);
            std::printf("%d %d %.3f %.3f %.3f\n", i, j, p.x, p.y, p.z);
        }
    // Output may still sit in the buffer here; flushing before the return lets a failure to write
    // it reach the exit code.
    return std::fflush(stdout) == 0 ? zelcli::kExitOk : zelcli::fail(kProgram, "write error", zelcli::kExitFailure);
}

// Appends one DXF group, a line with the code and a line with the value.
void group(std::string* out, int code, double v) { *out += std::to_string(code) + "\n" + zelsupport::fixed6(v) + "\n"; }

int tin(std::vector<std::string> args)
{
    SystemChoice s;
    long long step = 0;
    std::vector<zelcli::Option> table = system_options(&s);
    table.push_back(zelcli::integer("--step", "S", 1, 1000, &step, "cells a triangle pair spans"));
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(args, table, "mesh tin", &a);
    if (why.empty()) why = check_system(&s, a, false);
    if (why.empty() && !a.has("--step")) why = "tin needs --step S";
    if (why.empty() && a.positional.size() != 2) why = "tin needs FILE and OUT.dxf";
    if (!why.empty()) return zelcli::fail(kProgram, why, zelcli::kExitUsage);
    const std::string& path = a.positional[0];
    const std::string& out = a.positional[1];
    Mesh m;
    int rc = m.head.AllocReadXyz(path.c_str(), s.system, static_cast<int>(s.zone));
    // Triangles are set up only after a successful load, so a load error keeps its own code. A
    // result other than 1 from this step becomes 51.
    if (rc == 1) rc = m.head.AllocSetTri(static_cast<int>(step)) == 1 ? 1 : 51;
    if (rc != 1) return fail_mesh(path, rc);

    // commit() is the last step on this file, so the early returns below leave without committing
    // it.
    zelsupport::ReplacingFile file(out.c_str());
    // The header goes straight to the stream, ahead of the entities, which are gathered in a
    // string and written in one piece at the end.
    if (!file.stream() || m.head.WriteHeaderDxf(file.stream()) != 1)
        return zelcli::fail(kProgram, "cannot write " + quoted(out), zelcli::kExitFailure);
    std::string entities = "0\nSECTION\n2\nENTITIES\n";
    int written = 0;
    for (int t = 0; t < m.head.triangle_count; ++t) {
        const ZelMeshTriangle& tri = m.head.triangles[t];
        // A triangle with even one corner lacking a height is left out; otherwise the no-data
        // value would be drawn as a real height.
        bool complete = true;
        for (int k = 0; k < 3; ++k) complete = complete && m.head.ZGiven(tri.rows[k], tri.columns[k]);
        if (!complete) continue;
        entities += "0\n3DFACE\n8\nMESH\n";
        // A 3DFACE has four corners, so the third is repeated to make a triangle: k = 0, 1, 2, 3
        // takes corners 0, 1, 2, 2. The codes follow k, giving 10 to 13 for x, 20 to 23 for y and
        // 30 to 33 for z.
        for (int k = 0; k < 4; ++k) {
            const Cp_dbl3 p = m.head.GetPoint(tri.rows[k < 3 ? k : 2], tri.columns[k < 3 ? k : 2]);
            group(&entities, 10 + k, p.x);
            group(&entities, 20 + k, p.y);
            group(&entities, 30 + k, p.z);
        }
        ++written;
    }
    entities += "0\nENDSEC\n0\nEOF\n";
    // The commit is tried only once every byte was accepted, and a failure of either step is
    // reported the same way.
    if (std::fwrite(entities.data(), 1, entities.size(), file.stream()) != entities.size() || !file.commit())
        return zelcli::fail(kProgram, "cannot write " + quoted(out), zelcli::kExitFailure);
    // The number counts the faces written, which is below triangle_count when some were left out.
    std::printf("%s: %d triangles\n", out.c_str(), written);
    return zelcli::kExitOk;
}

// Splits at runs of blanks, tabs, commas and carriage returns, so "1, 2\r" gives "1" and "2" and
// no empty fields. The results are views into the caller's line and must not outlive it.
std::vector<std::string_view> fields_of(std::string_view line)
{
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == ',' || line[i] == '\r')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != ',' && line[j] != '\r') ++j;
        // j equals i only when separators reach the end of the line; the test keeps an empty field
        // out.
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// Converts line by line and stops at the first bad one. Lines before it have already been printed,
// so a failure can follow partial output.
int to_bl(std::vector<std::string> args)
{
    SystemChoice s;
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(args, system_options(&s), "mesh to-bl", &a);
    if (why.empty()) why = check_system(&s, a, true);
    if (why.empty() && a.positional.size() > 1) why = "to-bl takes one FILE at most";
    if (!why.empty()) return zelcli::fail(kProgram, why, zelcli::kExitUsage);
    FILE* in = stdin;
    if (!a.positional.empty() && !(in = std::fopen(a.positional[0].c_str(), "r")))
        return zelcli::fail(kProgram, "cannot open " + quoted(a.positional[0]) + ": " + std::strerror(errno),
                            zelcli::kExitFailure);
    // No mesh is read into this object; it is there for its conversion method, which gets the
    // system and zone with each call.
    const CDT_TerrainHead converter;
    char buffer[4096];
    int line_number = 0, rc = zelcli::kExitOk;
    while (rc == zelcli::kExitOk && std::fgets(buffer, sizeof buffer, in)) {
        ++line_number;
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        const std::vector<std::string_view> f = fields_of(line);
        // The emptiness test must come first, since f[0] needs a field. Blank lines and those
        // starting with # are echoed, so output lines stay in step with input lines.
        if (f.empty() || f[0][0] == '#') {
            std::printf("%s\n", line.c_str());
            continue;
        }
        double x, y;
        // The count is checked before f[0] and f[1] are parsed, so a line with one field never
        // reaches f[1].
        if (f.size() != 2 || !zelcli::parse_number(f[0], &x) || !zelcli::parse_number(f[1], &y)) {
            rc = zelcli::fail(kProgram,
                              "line " + std::to_string(line_number) + ": expected 'x y', found " + quoted(line),
                              zelcli::kExitFailure);
            break;
        }
        const Cp_dbl2 bl = converter.GroundCoo2Bl(x, y, s.system, static_cast<int>(s.zone));
        // An id of -1 marks a position that could not be converted.
        if (bl.id == -1) {
            rc = zelcli::fail(kProgram, "line " + std::to_string(line_number) + ": does not convert",
                              zelcli::kExitFailure);
            break;
        }
        std::printf("%.9f %.9f\n", bl.x, bl.y);
    }
    // Errors in the loop break out instead of returning, so an opened file is closed on those
    // paths too; standard input is left open.
    if (in != stdin) std::fclose(in);
    // The flush is checked only when nothing failed earlier, so the first error is the one
    // reported.
    if (rc == zelcli::kExitOk && std::fflush(stdout) != 0)
        rc = zelcli::fail(kProgram, "write error", zelcli::kExitFailure);
    return rc;
}

// Help is looked for before the operation, so it works with or without one.
int run_mesh(int argc, char** argv)
{
    std::vector<std::string> args = zelcli::args_of(argc, argv);
    if (zelcli::asks_for_help(args)) {
        std::fputs(kUsage, stdout);
        return zelcli::kExitOk;
    }
    if (args.empty()) return zelcli::fail(kProgram, "give an operation (see 'zel mesh --help')", zelcli::kExitUsage);
    // This must be a copy: after the erase below, a reference to args[0] would name the next
    // argument.
    const std::string op = args[0];
    args.erase(args.begin());
    if (op == "xyz") return xyz(args);
    if (op == "tin") return tin(args);
    if (op == "to-bl") return to_bl(args);
    if (op == "info") {
        // info has no options of its own, but its arguments still go through the parser with an
        // empty table; info() then checks that exactly one file is left.
        zelcli::Arguments a;
        const std::string why = zelcli::parse_arguments(args, {}, "mesh info", &a);
        if (!why.empty()) return zelcli::fail(kProgram, why, zelcli::kExitUsage);
        return info(a.positional);
    }
    return zelcli::fail(kProgram, "unknown operation " + quoted(op) + " (see 'zel mesh --help')", zelcli::kExitUsage);
}

}  // namespace

ZEL_SUBCOMMAND(mesh, "mesh", "terrain mesh files: header, grid points, triangles, positions", run_mesh);
