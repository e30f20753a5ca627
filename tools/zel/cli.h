#pragma once
// Subcommands of the zel program register themselves here, one file per family.
#include <string>
#include <vector>

namespace zelcli {

struct Subcommand {
    const char* name;                   // first word on the command line, e.g. "geo"
    const char* summary;                // one line for `zel --help`
    int (*run)(int argc, char** argv);  // argv[0] is the subcommand's name
};

bool register_subcommand(const Subcommand& cmd);
const std::vector<Subcommand>& subcommands();

}  // namespace zelcli

#define ZEL_SUBCOMMAND(ident, name, summary, fn) \
    static const bool zel_registered_##ident = zelcli::register_subcommand({name, summary, fn})
