#pragma once
// Subcommands of the zel program register themselves here, one file per family:
//
//   int run_geo(int argc, char** argv);  // argv[0] is "geo"
//   ZEL_SUBCOMMAND(geo, "geo", "convert coordinates", run_geo);
//
// A subcommand reads its command line with the toolkit (zelcli/toolkit.h: option tables, the
// number parser, the error style, the progress line), which this header brings in.
#include <string>
#include <vector>

#include "zelcli/toolkit.h"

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
