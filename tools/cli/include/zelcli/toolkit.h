#pragma once
// The command-line toolkit of quarnel's batch mode and zel: one way to read options and numbers,
// to say what went wrong and to show progress.
//
//   - options.h        a table of options (name, kind, parser, help) read by parse_arguments()
//   - numbers.h        parse_number() and parse_integer(): whole fields only, any locale
//   - fields.h         split_fields(), is_blank_or_comment(), LineReader: record lines
//   - errors.h         fail(): "PROGRAM: REASON" on standard error; exit 1 for a failed job,
//                      2 for bad usage; quoted() bounds what a message echoes
//   - progress_line.h  one progress line on standard error, shown only on a terminal
//
// A zel subcommand on the toolkit (see tools/zel/cli.h for the registration):
//
//   int run_hello(int argc, char** argv)
//   {
//       bool loud = false;
//       double times = 1;
//       const std::vector<zelcli::Option> options = {
//           zelcli::flag("--loud", &loud, "shout"),
//           zelcli::number("--times", "N", 1, 100, &times, "how often (1 ... 100)"),
//       };
//       zelcli::Arguments a;
//       std::string why = zelcli::parse_arguments(zelcli::args_of(argc, argv), options, "hello", &a);
//       if (why.empty() && a.positional.size() != 1) why = "hello needs a name";
//       if (!why.empty()) return zelcli::fail("zel hello", why, zelcli::kExitUsage);
//       for (int i = 0; i < times; ++i) std::printf(loud ? "HELLO %s\n" : "hello %s\n", a.positional[0].c_str());
//       return zelcli::kExitOk;
//   }
//   ZEL_SUBCOMMAND(hello, "hello", "greets", run_hello);
//
// Usage errors are found before any work starts; a failure while working names what failed
// (the line, the file) in its one line.
#include "zelcli/errors.h"
#include "zelcli/fields.h"
#include "zelcli/numbers.h"
#include "zelcli/options.h"
#include "zelcli/progress_line.h"
