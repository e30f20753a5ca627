/*
 * Collects subcommands in a list and runs the one whose name matches the first argument, returning
 * its result as the exit code. With no argument the usage text goes to stderr as an error; when
 * asked for, it goes to stdout.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cli.h"

namespace zelcli {

// The list is built on first use, so registrations made during static initialization in other
// source files find it ready whatever order they run in.
static std::vector<Subcommand>& registry()
{
    static std::vector<Subcommand> list;
    return list;
}

bool register_subcommand(const Subcommand& cmd)
{
    registry().push_back(cmd);
    return true;
}

const std::vector<Subcommand>& subcommands() { return registry(); }

}  // namespace zelcli

static void print_usage(FILE* out)
{
    std::fprintf(out, "usage: zel COMMAND [ARGS...]\n\ncommands:\n");
    // Names and summaries stay two blanks apart however long a name is (man pages read them so).
    int width = 0;
    for (const auto& c : zelcli::subcommands()) width = std::max(width, static_cast<int>(std::strlen(c.name)));
    for (const auto& c : zelcli::subcommands()) std::fprintf(out, "  %-*s  %s\n", width, c.name, c.summary);
    std::fprintf(out, "\n'zel COMMAND --help' describes a command.\n");
}

int main(int argc, char** argv)
{
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        print_usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? zelcli::kExitUsage : zelcli::kExitOk;
    }
    // Dropping the program name makes the command's own name its argv[0].
    for (const auto& c : zelcli::subcommands())
        if (!std::strcmp(argv[1], c.name)) return c.run(argc - 1, argv + 1);
    return zelcli::fail("zel", "unknown command " + zelcli::quoted(argv[1]) + " (see 'zel --help')",
                        zelcli::kExitUsage);
}
