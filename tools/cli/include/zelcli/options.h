#pragma once
// Option tables: each option of a command is one row (name, kind, parser, help), and one reader
// takes the command line through the table. Anything that starts with '-' and is not "-" alone is
// an option; the rest are positional arguments, kept in order for the command to check.
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zelcli {

enum class Kind {
    Flag,   // "--dms"
    Value,  // "--level 2": the next argument is the value, whatever it looks like ("--azimuth -90")
};

struct Option {
    std::string name;  // "--level"
    Kind kind = Kind::Flag;
    // Takes the value (empty for a flag): "" when accepted, else the one-line reason.
    std::function<std::string(const std::string& value)> parse;
    std::string value_name;  // how the help shows the value: "1|2|50"
    std::string help;        // one line for the command's help
};

// What the reader found besides the options it handed to their parsers.
struct Arguments {
    std::vector<std::string> positional;
    std::vector<std::string> given;  // names of the options met, in order
    bool has(std::string_view name) const;
};

// Reads args through table; "" on success, else the reason for the first wrong argument:
// "unknown option --x for COMMAND", "option --x needs a value" or what the option's parser said.
std::string parse_arguments(const std::vector<std::string>& args, const std::vector<Option>& table,
                            std::string_view command, Arguments* out);

// argv[1 ... argc-1] as strings (argv[0] is the program or the subcommand).
std::vector<std::string> args_of(int argc, char** argv);

// True when any argument is --help or -h.
bool asks_for_help(const std::vector<std::string>& args);

// "bad --size '10x10' (WxH, each 16 ... 8192)": the refusal of a value, with what would do.
std::string bad_value(std::string_view option, std::string_view value, std::string_view hint);

// Rows of the common kinds. A hint is what a good value looks like, for the refusal.
Option flag(std::string name, bool* target, std::string help);
Option text(std::string name, std::string value_name, std::string* target, std::string help);
Option number(std::string name, std::string value_name, double lo, double hi, double* target, std::string help,
              std::string hint = {});
Option integer(std::string name, std::string value_name, long long lo, long long hi, long long* target,
               std::string help, std::string hint = {});

// The table as help lines: "  --level 1|2|50    map mesh level".
void print_options(std::FILE* out, const std::vector<Option>& table);

}  // namespace zelcli
