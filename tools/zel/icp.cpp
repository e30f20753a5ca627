// zel icp: an image control point list (2025) shown and changed, one read and one write per call.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli.h"
#include "ppf_cli.h"
#include "zelcli/toolkit.h"
#include "zelcommon/control_points.h"

namespace {

// Prints an image control point list, or changes one point of it by name. run() takes the action
// off the front and picks the handler by action and exact argument count, so handlers index their
// arguments without checking again. list() loads the points and prints them itself, while add()
// and remove() convert their text first and leave the change in the file to a single library call.
// Text that does not convert ends as a usage error before the file is touched.
const char kProgram[] = "zel icp";
const char kUsage[] =
    "usage: zel icp list FILE             NAME X Y per point\n"
    "       zel icp add FILE NAME X Y     replace the point of that name or add it ('-' unset)\n"
    "       zel icp remove FILE NAME\n";

int usage(const std::string& why)
{
    return zelcli::fail(kProgram, why + " (see 'zel icp --help')", zelcli::kExitUsage);
}

// The list belongs to this function once read and is released after the last point is printed.
int list(const std::string& path)
{
    Cpp_icp_list l;
    if (int rc = l.read_icp_list(path.c_str()); rc != ZEL_OK) return zelppf::failed(kProgram, path, rc);
    for (int i = 0; i < l.count; ++i) {
        const Cpp_icp& p = l.items[i];
        std::printf("%s %s %s\n", zelppf::text_of_field(p.name, sizeof p.name).c_str(),
                    zelppf::number_text(p.x, true).c_str(), zelppf::number_text(p.y, true).c_str());
    }
    l.release_list();
    return zelcli::kExitOk;
}

// The arguments are FILE NAME X Y in that order. The name goes into the record's fixed-size field,
// and a non-empty reason from that conversion means it was refused.
int add(const std::vector<std::string>& a)
{
    Cpp_icp p;
    if (std::string why = zelppf::field_of_text(a[1], p.name, sizeof p.name); !why.empty())
        return usage("name: " + why);
    if (!zelppf::parse_coordinate(a[2], &p.x) || !zelppf::parse_coordinate(a[3], &p.y))
        return usage("coordinates are numbers or '-'");
    int rc = pp_add_to_igc_list(a[0].c_str(), &p);
    return rc == ZEL_OK ? zelcli::kExitOk : zelppf::failed(kProgram, a[0], rc);
}

int remove(const std::string& path, const std::string& name)
{
    char key[ZEL_CONTROL_NAME_SIZE];
    if (std::string why = zelppf::field_of_text(name, key, sizeof key); !why.empty()) return usage("name: " + why);
    // strnlen stops at the end of the array, so key need not hold a terminating null; the
    // temporary string supplies one for the call.
    int rc = pp_delete_from_icp_list(path.c_str(), std::string(key, ::strnlen(key, sizeof key)).c_str());
    // A name that is not in the list gets its own message with the name in it.
    if (rc == ZEL_NOTHING_TO_REMOVE)
        return zelcli::fail(kProgram, zelcli::quoted(path) + ": no point " + zelcli::quoted(name),
                            zelcli::kExitFailure);
    return rc == ZEL_OK ? zelcli::kExitOk : zelppf::failed(kProgram, path, rc);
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
    // From here on, sizes count only what follows the action.
    args.erase(args.begin());
    if (action == "list" && args.size() == 1) return list(args[0]);
    if (action == "add" && args.size() == 4) return add(args);
    if (action == "remove" && args.size() == 2) return remove(args[0], args[1]);
    return usage("unknown action or wrong arguments: " + zelcli::quoted(action));
}

}  // namespace

ZEL_SUBCOMMAND(icp, "icp", "image control point lists: list, add, remove", run);
