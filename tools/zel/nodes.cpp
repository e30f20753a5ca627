// zel nodes: work on node files (.nod, one "x,y,z" point per line).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli.h"
#include "zelcommon/node_files.h"
#include "zelsupport/replacing_file.h"

namespace {

const char kUsage[] =
    "usage: zel nodes renumber IN.nod OUT.nod\n"
    "\n"
    "  renumber   load IN.nod, number its nodes 0..n-1 by position, save them to OUT.nod\n"
    "             (lines with fewer than two fields are dropped; OUT.nod may be IN.nod)\n";

int fail(const std::string& why)
{
    std::fprintf(stderr, "zel nodes: %s\n", why.c_str());
    return 1;
}

// Returns the exit status: 0 when the file was saved, 1 when reading or saving failed. Nothing
// goes to standard output before the save has succeeded.
int renumber(const char* in, const char* out)
{
    std::vector<Cp_dbl3> nodes;
    ZelNodeFileReport report;
    if (!bReadNodeFile_TRI(in, &nodes, &report)) return fail(std::string("cannot read '") + in + "': " + report.error);
    for (size_t i = 0; i < nodes.size(); ++i) nodes[i].id = static_cast<int32_t>(i);
    // The count is taken now because the vector is moved into the save below and its size cannot
    // be relied on afterwards.
    const size_t kept = nodes.size();
    // Cleared so that an error left by an earlier call is not reported as the reason for a failed
    // save.
    errno = 0;
    if (!bSaveNodeFile_TRI(out, std::move(nodes)))
        return fail(std::string("cannot write '") + out + "': " + zelsupport::describe_write_failure(out, errno));
    // With no nodes the range is left out; kept - 1 would wrap round to a huge unsigned number.
    char ids[48] = "";
    if (kept > 0) std::snprintf(ids, sizeof ids, " (ids 0..%zu)", kept - 1);
    char first[64] = "";
    if (report.skipped > 0)
        std::snprintf(first, sizeof first, " (%lld not x,y,z, the first on line %lld)",
                      static_cast<long long>(report.skipped), static_cast<long long>(report.first_skipped));
    // The skipped total is lines minus kept nodes, so it can exceed report.skipped, which the
    // bracketed text gives separately.
    std::printf("zel nodes renumber: read %lld lines from %s, kept %zu nodes%s, skipped %lld lines%s, wrote %s\n",
                static_cast<long long>(report.lines), in, kept, ids,
                static_cast<long long>(report.lines) - static_cast<long long>(kept), first, out);
    // This is a warning: the nodes were saved and the status stays 0.
    if (report.unclean > 0)
        std::fprintf(stderr,
                     "zel nodes: %lld nodes of '%s' have fields that are more than a number (the first on line %lld); "
                     "they were read as far as they are numbers\n",
                     static_cast<long long>(report.unclean), in, static_cast<long long>(report.first_unclean));
    return 0;
}

// Here argv[0] is the subcommand's own word and argv[1] the action. Wrong usage returns 2, which
// keeps it apart from the 1 of a failed file.
int run(int argc, char** argv)
{
    if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 2) {
        std::fprintf(stderr, "zel nodes: missing action (see 'zel nodes --help')\n");
        return 2;
    }
    if (!std::strcmp(argv[1], "renumber")) {
        if (argc == 3 && (!std::strcmp(argv[2], "--help") || !std::strcmp(argv[2], "-h"))) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argc != 4) {
            std::fprintf(stderr, "zel nodes renumber: expected IN.nod OUT.nod (see 'zel nodes --help')\n");
            return 2;
        }
        return renumber(argv[2], argv[3]);
    }
    std::fprintf(stderr, "zel nodes: unknown action '%s' (see 'zel nodes --help')\n", argv[1]);
    return 2;
}

}  // namespace

ZEL_SUBCOMMAND(nodes, "nodes", "node files: renumber", run);
