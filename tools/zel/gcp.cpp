// zel gcp: a ground control point list (2024) shown and changed, one read and one write per call.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli.h"
#include "ppf_cli.h"
#include "zelcli/toolkit.h"
#include "zelcommon/control_points.h"
#include "zelcommon/tagged_file.h"

namespace {

const char kProgram[] = "zel gcp";
const char kUsage[] =
    "usage: zel gcp list FILE                            NAME X Y Z WX WY WZ per point (a 3-D point\n"
    "                                                    list is shown as it would be upgraded)\n"
    "       zel gcp add FILE NAME X Y Z [--weights WX WY WZ]   replace the point of that name or add it\n"
    "       zel gcp remove FILE NAME\n"
    "       zel gcp import FILE [TEXT]                   'NAME X Y Z' lines (standard input without TEXT)\n"
    "       zel gcp upgrade FILE                         a 3-D point list (2003) stored as control points\n"
    "\n"
    "'-' is an unset coordinate; without --weights the weights follow which coordinates are set.\n"
    "Names are compared without regard to ASCII case, over 32 bytes.\n";

// For a wrong command line: the reason, a pointer to the help and the usage status. Trouble with a
// file goes through failed instead.
int usage(const std::string& why)
{
    return zelcli::fail(kProgram, why + " (see 'zel gcp --help')", zelcli::kExitUsage);
}

int failed(const std::string& file, int code, const std::string& detail = {})
{
    return zelppf::failed(kProgram, file, code, -1, detail);
}

// Releases the list at the end of the scope, so the early returns of the actions need no release
// of their own.
struct Held {
    Cpp_gcp_list list;
    ~Held() { list.release_list(); }
};

// The points of a file as control points; a 3-D point list is converted here, never rewritten.
int read_points(const std::string& path, Cpp_gcp_list* out)
{
    // Only a file marked as a 3-D point list takes the conversion below. Anything else, a missing
    // or foreign file included, goes to the control point reader, whose code reports it.
    if (pp_get_fileid(path.c_str()) != ZEL_FILEID_GROUND_POINTS) return out->read_gcp_list(path.c_str());
    Cp_list_dbl3 points;
    int rc = pp_read_dbl3_list(path.c_str(), &points);
    if (rc == ZEL_OK) {
        Cpp_gcp_list converted(points.count);
        // A list that came out with another count than asked for is taken as a failed allocation.
        // The loop below then does not run, as it also tests rc.
        if (converted.count != points.count) rc = ZEL_NO_MEMORY;
        for (int i = 0; rc == ZEL_OK && i < points.count; ++i) {
            Cpp_gcp& g = converted.items[i];
            // A 3-D point has a number instead of a name, so its decimal text becomes the name: id
            // 12 turns into "12".
            std::snprintf(g.name, sizeof g.name, "%d", points.points[i].id);
            g.x = points.points[i].x, g.y = points.points[i].y, g.z = points.points[i].z;
            // The weights follow from which coordinates are set, so they are worked out after x, y
            // and z are stored.
            g.set_default_weight();
        }
        // What out held before is released first, since the assignment replaces it.
        out->release_list();
        *out = converted;
    }
    // Reached on success and on failure alike, so the points that were read are released in both
    // cases.
    points.release();
    return rc;
}

std::string line_of(const Cpp_gcp& g)
{
    std::string s = zelppf::text_of_field(g.name, sizeof g.name);
    for (double v : {g.x, g.y, g.z}) s += " " + zelppf::number_text(v, true);
    for (double w : {g.weight_x, g.weight_y, g.weight_z}) s += " " + zelppf::number_text(w);
    return s;
}

// "NAME X Y Z" into a point: "" or the reason it was refused.
std::string parse_point(const std::vector<std::string_view>& f, Cpp_gcp* g)
{
    // The returned text is the expected form itself, which the callers put into their messages.
    if (f.size() != 4) return "NAME X Y Z";
    if (std::string why = zelppf::field_of_text(f[0], g->name, sizeof g->name); !why.empty()) return "name: " + why;
    if (!zelppf::parse_coordinate(f[1], &g->x) || !zelppf::parse_coordinate(f[2], &g->y) ||
        !zelppf::parse_coordinate(f[3], &g->z))
        return "coordinates are numbers or '-'";
    // Comes last because it looks at the coordinates; add may still replace these weights with
    // given ones.
    g->set_default_weight();
    return "";
}

int list(const std::string& path)
{
    Held held;
    if (int rc = read_points(path, &held.list); rc != ZEL_OK) return failed(path, rc);
    for (int i = 0; i < held.list.count; ++i) std::printf("%s\n", line_of(held.list.items[i]).c_str());
    return zelcli::kExitOk;
}

// Takes its arguments by value because the weights option is taken out of them.
int add(std::vector<std::string> args)
{
    std::vector<std::string> weights;
    std::string why;
    // Removing --weights and its three values first leaves exactly FILE NAME X Y Z for the count
    // below.
    const bool weighted = zelppf::take_values(args, "--weights", 3, &weights, &why);
    if (!why.empty()) return usage(why);
    if (args.size() != 5) return usage("add needs FILE NAME X Y Z");
    Cpp_gcp g;
    why = parse_point({args[1], args[2], args[3], args[4]}, &g);
    if (!why.empty()) return usage("add: " + why);
    // Runs after parse_point, which has already set default weights; in the other order the given
    // ones would be lost.
    if (weighted)
        for (int k = 0; k < 3; ++k)
            if (!zelcli::parse_number(weights[k], k == 0 ? &g.weight_x : k == 1 ? &g.weight_y : &g.weight_z))
                return usage("bad weight " + zelcli::quoted(weights[k]));
    int rc = pp_add_to_gcp_list(args[0].c_str(), &g);
    return rc == ZEL_OK ? zelcli::kExitOk : failed(args[0], rc);
}

int remove(const std::string& path, const std::string& name)
{
    char key[ZEL_CONTROL_NAME_SIZE];
    // The name goes through the same conversion as in add and import, so the key has the form in
    // which names are stored.
    if (std::string why = zelppf::field_of_text(name, key, sizeof key); !why.empty()) return usage("name: " + why);
    // A name may fill the whole field with no terminator, so its length is bounded by the field
    // before a string is made of it.
    int rc = pp_delete_from_gcp_list(path.c_str(), std::string(key, ::strnlen(key, sizeof key)).c_str());
    // A name that is not in the list gets a message with the point's name, not just the file's
    // error text.
    if (rc == ZEL_NOTHING_TO_REMOVE)
        return zelcli::fail(kProgram, zelcli::quoted(path) + ": no point " + zelcli::quoted(name),
                            zelcli::kExitFailure);
    return rc == ZEL_OK ? zelcli::kExitOk : failed(path, rc);
}

// Replaces the point of the same name or appends it.
bool merge(Cpp_gcp_list& list, std::vector<Cpp_gcp>& added, const Cpp_gcp& g)
{
    // The list has a fixed size, so a match is overwritten in its place, while new points gather
    // in added.
    for (int i = 0; i < list.count; ++i)
        if (list.items[i] == g) return list.items[i] = g, true;
    // Searching the new points too makes the last line win when the text repeats a name.
    for (Cpp_gcp& a : added)
        if (a == g) return a = g, true;
    added.push_back(g);
    return true;
}

// Adds the points of a text to a list in one write. The text is parsed in full and the merge done
// in memory before the file is written, so a bad line leaves the file as it was.
int import(const std::string& path, const std::string* text_path)
{
    std::vector<Cpp_gcp> points;
    int status = zelppf::each_record_line(kProgram, text_path, [&](const std::vector<std::string_view>& f) {
        Cpp_gcp g;
        std::string why = parse_point(f, &g);
        if (why.empty()) points.push_back(g);
        return why;
    });
    if (status != zelcli::kExitOk) return status;
    Held held;
    int rc = read_points(path, &held.list);
    if (rc != ZEL_OK && !zelppf::missing_file(path)) return failed(path, rc);  // only a missing file is empty
    if (rc != ZEL_OK) held.list.release_list();
    std::vector<Cpp_gcp> added;
    for (const Cpp_gcp& g : points) merge(held.list, added, g);
    // With A, B, C in the file and B, D, D in the text, B is replaced in place and D is added
    // once, so the total is 3 + 1 = 4.
    const int total = held.list.count + static_cast<int>(added.size());
    Cpp_gcp_list all(total);
    // As in read_points, a count that differs means the allocation failed; the file has not been
    // touched yet.
    if (all.count != total) return failed(path, ZEL_NO_MEMORY);
    std::copy(held.list.items, held.list.items + held.list.count, all.items);
    std::copy(added.begin(), added.end(), all.items + held.list.count);
    // The old points are released only after they were copied. The merged list then passes to
    // held, which releases it after the write.
    held.list.release_list();
    held.list = all;
    rc = held.list.write_gcp_list(path.c_str());
    return rc == ZEL_OK ? zelcli::kExitOk : failed(path, rc);
}

int upgrade(const std::string& path)
{
    // Taken before the read so that the closing message can tell which kind of file it was. The
    // negative ids -1 and -2 stand for a file that cannot be opened or read.
    const int id = pp_get_fileid(path.c_str());
    if (id != ZEL_FILEID_GROUND_POINTS && id != ZEL_FILEID_GROUND_CONTROL)
        return failed(path, id == -1 ? ZEL_CANNOT_OPEN : id == -2 ? ZEL_READ_FAILED : ZEL_WRONG_FILE);
    Held held;
    // Goes straight to the control point reader, not through read_points, which would convert a
    // 3-D list in memory only and leave the file unchanged.
    int rc = held.list.read_gcp_list(path.c_str());
    if (rc != ZEL_OK) return failed(path, rc);
    std::printf("%s: %d control points%s\n", path.c_str(), held.list.count,
                id == ZEL_FILEID_GROUND_POINTS ? " (upgraded)" : "");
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
    const std::string action = args[0];
    // With the action removed, args[0] is the FILE for every action below.
    args.erase(args.begin());
    if (action == "list" && args.size() == 1) return list(args[0]);
    // No count is tested here because --weights makes it vary; add checks it after taking the
    // option out.
    if (action == "add") return add(args);
    if (action == "remove" && args.size() == 2) return remove(args[0], args[1]);
    if (action == "import" && (args.size() == 1 || args.size() == 2))
        return import(args[0], args.size() == 2 ? &args[1] : nullptr);
    if (action == "upgrade" && args.size() == 1) return upgrade(args[0]);
    return usage("unknown action or wrong arguments: " + zelcli::quoted(action));
}

}  // namespace

ZEL_SUBCOMMAND(gcp, "gcp", "ground control point lists: list, add, remove, import, upgrade", run);
