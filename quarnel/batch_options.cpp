/*
 * Turns the command line into a BatchCommand by tables: Commands() says what each command accepts
 * and needs, and OptionTable() says how an option's text is checked and stored. ParseBatch() finds
 * the rule for the first word, lets the toolkit parse the rest with that rule's options, and then
 * checks the positional and the required arguments, in that order. The option handlers write
 * straight into the caller's BatchCommand, and an empty string means success for handlers and
 * checks alike. The first error ends the parse.
 */
#include "batch_options.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "construct_job.h"
#include "zelcli/toolkit.h"

namespace {

using zelcli::bad_value;
using zelcli::Kind;
using zelcli::Option;

// What each command takes: its options, its positional arguments and the options it cannot do without.
struct CommandRule {
    const char* name;
    BatchKind kind;
    // Each entry has to equal the name of an option in OptionTable(); a misspelt one would match
    // nothing there, and the command would lack that option.
    std::vector<std::string> options;
    size_t positionals;
    const char* positional_what;        // "construct needs a node file"
    std::vector<const char*> required;  // "draw needs --picture OUT.png"
};

const std::vector<CommandRule>& Commands()
{
    // Static, so the pointers that RuleFor() hands out stay valid after the call.
    static const std::vector<CommandRule> rules = {
        {"construct", BatchKind::Construct, {"--convex-hull", "--engine", "--picture", "--size"}, 1, "a node file", {}},
        {"draw",
         BatchKind::Draw,
         {"--style", "--azimuth", "--elevation", "--field-angle", "--size", "--picture"},
         1,
         "a node file",
         {"--style", "--picture OUT.png"}},
        {"sample", BatchKind::Sample, {"--seed"}, 2, "random|oskel and an output file", {}},
        {"soak", BatchKind::Soak, {"--passes", "--engine"}, 1, "a folder", {"--passes N"}},
        {"polygon-test", BatchKind::PolygonTest, {}, 0, "", {}},
        {"--help", BatchKind::Help, {}, 0, "", {}},
        {"-h", BatchKind::Help, {}, 0, "", {}},
        {"help", BatchKind::Help, {}, 0, "", {}},
    };
    return rules;
}

const CommandRule* RuleFor(const char* name)
{
    for (const CommandRule& r : Commands())
        if (std::strcmp(r.name, name) == 0) return &r;
    return nullptr;
}

bool ParseSize(const std::string& s, int* w, int* h)
{
    // Splits at the first x: 800x600 gives 800 and 600, while 800x600x2 leaves 600x2 as the height
    // text. Without an x nothing is parsed. The width is parsed first and may already be stored
    // when the height fails, so the sizes count only after true.
    const size_t x = s.find('x');
    return x != std::string::npos && zelcli::parse_integer(std::string_view{s}.substr(0, x), 16, 8192, w) &&
           zelcli::parse_integer(std::string_view{s}.substr(x + 1), 16, 8192, h);
}

// An angle in degrees within lo ... hi.
Option Degrees(const char* name, const char* value_name, double lo, double hi, double* target, const char* help)
{
    char hint[48];
    std::snprintf(hint, sizeof hint, "degrees, %g ... %g", lo, hi);
    return zelcli::number(name, value_name, lo, hi, target, help, hint);
}

// Every option of the batch commands, once; each command takes the ones its rule names.
std::vector<Option> OptionTable(BatchCommand* cmd)
{
    // The handlers keep the cmd pointer, so the BatchCommand must outlive the table. Each returns
    // an empty string for an accepted value, or else the text of the error.
    return {
        zelcli::flag("--convex-hull", &cmd->convex_hull, "close the TIN to the convex hull"),
        {"--engine", Kind::Value,
         [cmd](const std::string& v) {
             return ParseEngine(v, &cmd->engine) ? std::string() : bad_value("--engine", v, "staged, scalable or auto");
         },
         "staged|scalable|auto", "the engine that builds the TIN"},
        {"--picture", Kind::Value,
         [cmd](const std::string& v) {
             cmd->picture = v;
             return v.empty() ? std::string("--picture needs a file name") : std::string();
         },
         "OUT.png", "the picture to write"},
        {"--size", Kind::Value,
         [cmd](const std::string& v) {
             return ParseSize(v, &cmd->width, &cmd->height) ? std::string()
                                                            : bad_value("--size", v, "WxH, each 16 ... 8192");
         },
         "WxH", "the picture's size in pixels"},
        {"--style", Kind::Value,
         [cmd](const std::string& v) {
             cmd->style = StyleFromName(v);
             return cmd->style != 0 ? std::string()
                                    : bad_value("--style", v, "2d-nodes, 2d-lines, 3d-nodes, 3d-lines or 3d-facets");
         },
         "2d-nodes|2d-lines|3d-nodes|3d-lines|3d-facets", "what to draw"},
        {"--azimuth", Kind::Value,
         [cmd](const std::string& v) {
             if (!zelcli::parse_number(v, &cmd->azimuth)) return bad_value("--azimuth", v, "degrees");
             // fmod() keeps the sign of its first argument, so a negative rest is shifted up by
             // one turn: -90 becomes 270, and 725 becomes 5. An azimuth may thus lie outside one
             // turn, while elevation and field angle have fixed ranges.
             cmd->azimuth = std::fmod(cmd->azimuth, 360.0);
             if (cmd->azimuth < 0.0) cmd->azimuth += 360.0;
             return std::string();
         },
         "A", "the camera's azimuth in degrees"},
        Degrees("--elevation", "E", 1.0, 89.0, &cmd->elevation, "the camera's elevation"),
        Degrees("--field-angle", "F", 10.0, 150.0, &cmd->field_angle, "the camera's field of view"),
        {"--seed", Kind::Value,
         [cmd](const std::string& v) {
             return zelcli::parse_integer(v, 0u, 4294967295u, &cmd->seed) ? std::string()
                                                                          : bad_value("--seed", v, "0 ... 4294967295");
         },
         "S", "the random sample's seed"},
        {"--passes", Kind::Value,
         [cmd](const std::string& v) {
             return zelcli::parse_integer(v, 1, 100000000, &cmd->passes)
                        ? std::string()
                        : bad_value("--passes", v, "a positive number");
         },
         "N", "how many soak passes"},
    };
}

std::vector<Option> OptionsOf(const CommandRule& rule, BatchCommand* cmd)
{
    std::vector<Option> all = OptionTable(cmd), mine;
    // The options keep the table's order, not the rule's. They can be moved out because the table
    // was built for this call alone.
    for (Option& o : all)
        if (std::find(rule.options.begin(), rule.options.end(), o.name) != rule.options.end())
            mine.push_back(std::move(o));
    return mine;
}

std::string CheckPositionals(const CommandRule& rule, const std::vector<std::string>& positional)
{
    // ParseBatch() relies on this check before it indexes the positional arguments. "sample
    // random" stops at the first test with 1 of 2, and "construct a.nod b.nod" reports b.nod, the
    // first surplus one.
    const size_t n = rule.positionals;
    if (positional.size() < n) return std::string(rule.name) + " needs " + rule.positional_what;
    if (positional.size() > n) return "unexpected argument " + zelcli::quoted(positional[n]);
    return {};
}

std::string CheckRequired(const CommandRule& rule, const zelcli::Arguments& given)
{
    for (const char* r : rule.required) {
        // Cuts the entry at the first space: "--picture OUT.png" is looked up as --picture, while
        // the message shows it whole. An entry without a space, such as --style, is used as it is.
        const std::string option(r, std::strcspn(r, " "));
        if (!given.has(option)) return std::string(rule.name) + " needs " + r;
    }
    return {};
}

std::string CheckSample(const BatchCommand& cmd)
{
    if (cmd.sample_kind != "random" && cmd.sample_kind != "oskel")
        return "bad sample kind " + zelcli::quoted(cmd.sample_kind) + " (random or oskel)";
    if (cmd.seed_given && cmd.sample_kind != "random") return "--seed applies to the random sample only";
    return {};
}

}  // namespace

const char* BatchUsage()
{
    return "usage: quarnel                     start the workbench window\n"
           "       quarnel construct FILE.nod [--convex-hull] [--engine staged|scalable|auto]\n"
           "                         [--picture OUT.png] [--size WxH]\n"
           "           triangulate FILE.nod and write FILE.tri beside it; the picture is the monitor\n"
           "       quarnel draw FILE.nod --style 2d-nodes|2d-lines|3d-nodes|3d-lines|3d-facets\n"
           "                    [--azimuth A] [--elevation E] [--field-angle F] [--size WxH] --picture OUT.png\n"
           "           render FILE.nod and FILE.tri as the Draw menu does, without a display\n"
           "       quarnel sample random|oskel OUT.nod [--seed S]\n"
           "           write the random sample (1350 points) or the built-in 52-point sample\n"
           "       quarnel soak --passes N FOLDER [--engine staged|scalable|auto]\n"
           "           N passes of: random sample, convex-hull construction, triangle file\n"
           "       quarnel polygon-test\n"
           "           triangulate the built-in 18-vertex polygon\n"
           "       quarnel --help\n"
           "pictures: a name ending in .jpg or .jpeg gives a JPEG (baseline, 4:4:4, quality 100), any other a PNG\n"
           "exit status: 0 success, 1 failure (missing or unreadable file, write error), 2 bad usage\n";
}

int StyleFromName(const std::string& name)
{
    static const char* names[] = {"2d-nodes", "2d-lines", "3d-nodes", "3d-lines", "3d-facets"};
    // The order of the names carries the numbers: 2d-nodes is 1 and 3d-facets is 5, which leaves 0
    // for no match. Reordering them changes the style that a name selects.
    for (int i = 0; i < 5; ++i)
        if (name == names[i]) return i + 1;
    return 0;
}

bool IsBatchInvocation(int argc, char** argv)
{
    // Past this test argv[1] exists. -h and --help are found as rules despite the dash, and a word
    // without a dash counts as well, so site.nod gives true too; a caller that wants the window
    // for it has to ask NamesNodeFile() first.
    if (argc < 2) return false;
    // Anything else that does not look like a toolkit option is a mistyped command.
    return RuleFor(argv[1]) || argv[1][0] != '-';
}

std::vector<std::string> BatchOptionSynopses()
{
    // The table needs a target for its handlers, but none of them runs here, so scratch is never
    // filled.
    BatchCommand scratch;
    std::vector<std::string> synopses;
    for (const Option& o : OptionTable(&scratch))
        synopses.push_back(o.value_name.empty() ? o.name : o.name + " " + o.value_name);
    return synopses;
}

bool ParseBatch(const std::vector<std::string>& args, BatchCommand* cmd, std::string* error)
{
    *cmd = BatchCommand();
    if (args.empty()) {
        *error = "no command given (try quarnel --help)";
        return false;
    }
    const CommandRule* rule = RuleFor(args[0].c_str());
    if (!rule) {
        *error = "unknown command " + zelcli::quoted(args[0]) + " (try quarnel --help)";
        return false;
    }
    cmd->kind = rule->kind;
    // Help skips the parser, so further words after it are accepted and ignored.
    if (cmd->kind == BatchKind::Help) return true;

    zelcli::Arguments a;
    *error = zelcli::parse_arguments(std::vector<std::string>(args.begin() + 1, args.end()), OptionsOf(*rule, cmd),
                                     rule->name, &a);
    if (error->empty()) *error = CheckPositionals(*rule, a.positional);
    if (!error->empty()) return false;
    // These flags record presence, which the values alone cannot show: DoDraw() uses them to leave
    // the scene's camera alone, and OptionsFor() to keep the stored engine.
    cmd->engine_given = a.has("--engine");
    cmd->azimuth_given = a.has("--azimuth");
    cmd->elevation_given = a.has("--elevation");
    cmd->field_given = a.has("--field-angle");
    cmd->seed_given = a.has("--seed");
    if (cmd->kind == BatchKind::Sample) {
        cmd->sample_kind = a.positional[0];
        cmd->input = a.positional[1];
    } else if (!a.positional.empty()) {
        cmd->input = a.positional[0];
    }
    *error = CheckRequired(*rule, a);
    // Tested last, as it needs sample_kind and seed_given filled in. When the result is false,
    // *cmd may hold part of the values and is not meant to be run.
    if (error->empty() && cmd->kind == BatchKind::Sample) *error = CheckSample(*cmd);
    return error->empty();
}
