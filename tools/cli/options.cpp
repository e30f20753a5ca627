/*
 * Reads command lines through a table of options and builds the rows of such a table.
 * parse_arguments() finds the row for each option and hands the value to the row's parser, which
 * stores it through a captured pointer or returns a refusal. The targets must therefore outlive
 * the table. Refusals go through bad_value(), which bounds the echoed text, and the first one ends
 * the reading.
 */
#include "zelcli/options.h"

#include <algorithm>

#include "zelcli/errors.h"
#include "zelcli/numbers.h"

namespace zelcli {

namespace {

// The size test leaves "-" alone as a positional argument; "-5" counts as an option unless it is
// consumed as a value.
bool is_option(const std::string& a) { return a.size() > 1 && a[0] == '-'; }

std::string range_hint(double lo, double hi)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "%g ... %g", lo, hi);
    return buf;
}

}  // namespace

bool Arguments::has(std::string_view name) const { return std::find(given.begin(), given.end(), name) != given.end(); }

// On a refusal, options already read keep their effect on their targets, so the caller should not
// use those after an error. A repeated option runs its parser again: the last value wins and the
// name is listed twice in given.
std::string parse_arguments(const std::vector<std::string>& args, const std::vector<Option>& table,
                            std::string_view command, Arguments* out)
{
    *out = Arguments();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!is_option(a)) {
            out->positional.push_back(a);
            continue;
        }
        const auto row = std::find_if(table.begin(), table.end(), [&](const Option& o) { return o.name == a; });
        if (row == table.end()) return "unknown option " + bounded(a) + " for " + std::string(command);
        std::string value;
        if (row->kind == Kind::Value) {
            if (i + 1 >= args.size()) return "option " + a + " needs a value";
            // Stepping i here keeps the value from being read as an argument of its own, even when
            // it starts with '-'.
            value = args[++i];
        }
        if (row->parse) {
            std::string why = row->parse(value);
            if (!why.empty()) return why;
        }
        out->given.push_back(row->name);
    }
    return {};
}

std::vector<std::string> args_of(int argc, char** argv)
{
    // The guard covers argc 0 as well, where argv + 1 would lie past argv + argc.
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

bool asks_for_help(const std::vector<std::string>& args)
{
    return std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; });
}

std::string bad_value(std::string_view option, std::string_view value, std::string_view hint)
{
    std::string s = "bad " + std::string(option) + " " + quoted(value);
    if (!hint.empty()) s += " (" + std::string(hint) + ")";
    return s;
}

Option flag(std::string name, bool* target, std::string help)
{
    return {std::move(name),
            Kind::Flag,
            [target](const std::string&) {
                *target = true;
                return std::string();
            },
            {},
            std::move(help)};
}

Option text(std::string name, std::string value_name, std::string* target, std::string help)
{
    return {std::move(name), Kind::Value,
            [target](const std::string& v) {
                *target = v;
                return std::string();
            },
            std::move(value_name), std::move(help)};
}

Option number(std::string name, std::string value_name, double lo, double hi, double* target, std::string help,
              std::string hint)
{
    if (hint.empty()) hint = range_hint(lo, hi);
    // The name is copied, not moved, because the lambda after it captures the same string for its
    // refusals.
    return {name, Kind::Value,
            [name, lo, hi, target, hint](const std::string& v) {
                double d = 0;
                // Parsing goes into d first, so a number outside lo ... hi never reaches the
                // target.
                if (!parse_number(v, &d) || d < lo || d > hi) return bad_value(name, v, hint);
                *target = d;
                return std::string();
            },
            std::move(value_name), std::move(help)};
}

Option integer(std::string name, std::string value_name, long long lo, long long hi, long long* target,
               std::string help, std::string hint)
{
    if (hint.empty()) hint = std::to_string(lo) + " ... " + std::to_string(hi);
    return {name, Kind::Value,
            [name, lo, hi, target, hint](const std::string& v) {
                if (!parse_integer(v, lo, hi, target)) return bad_value(name, v, hint);
                return std::string();
            },
            std::move(value_name), std::move(help)};
}

void print_options(std::FILE* out, const std::vector<Option>& table)
{
    size_t width = 0;
    // The extra 1 is the blank between name and value: "--name NAME" gives 6 + 1 + 4 = 11.
    for (const Option& o : table) width = std::max(width, o.name.size() + 1 + o.value_name.size());
    for (const Option& o : table) {
        const std::string left = o.value_name.empty() ? o.name : o.name + " " + o.value_name;
        std::fprintf(out, "  %-*s  %s\n", static_cast<int>(width), left.c_str(), o.help.c_str());
    }
}

}  // namespace zelcli
