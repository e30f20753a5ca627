// zel nodes: work on node files (.nod, one "x,y,z" point per line).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli.h"
#include "zelcommon/node_files.h"

namespace {

const char kUsage[] =
    "usage: zel nodes renumber IN.nod OUT.nod\n"
    "\n"
    "  renumber   load IN.nod, number its nodes 0..n-1 by position, save them to OUT.nod\n"
    "             (lines with fewer than two fields are dropped; OUT.nod may be IN.nod)\n";

// Physical lines of the file, a last line without a line feed included; -1 when unreadable.
long long count_lines(const char* path)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return -1;
    char buf[1 << 16];
    long long lines = 0;
    bool open_line = false;
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        for (const char* p = buf;
             (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(buf + n - p)))); ++p)
            ++lines;
        open_line = buf[n - 1] != '\n';
    }
    const bool failed = std::ferror(f);
    std::fclose(f);
    if (failed) return -1;
    return lines + (open_line ? 1 : 0);
}

int fail(const std::string& why)
{
    std::fprintf(stderr, "zel nodes: %s\n", why.c_str());
    return 1;
}

int renumber(const char* in, const char* out)
{
    std::vector<Cp_dbl3> nodes;
    errno = 0;
    if (!bLoadNodeFile_TRI(in, &nodes))
        return fail(std::string("cannot read '") + in + "': " + std::strerror(errno ? errno : EIO));
    const long long lines = count_lines(in);
    for (size_t i = 0; i < nodes.size(); ++i) nodes[i].id = static_cast<int32_t>(i);
    const size_t kept = nodes.size();
    errno = 0;
    if (!bSaveNodeFile_TRI(out, std::move(nodes)))
        return fail(std::string("cannot write '") + out + "': " + std::strerror(errno ? errno : EIO));
    char ids[48] = "";
    if (kept > 0) std::snprintf(ids, sizeof ids, " (ids 0..%zu)", kept - 1);
    std::printf("zel nodes renumber: read %lld lines from %s, kept %zu nodes%s, skipped %lld lines, wrote %s\n", lines,
                in, kept, ids, lines - static_cast<long long>(kept), out);
    return 0;
}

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
