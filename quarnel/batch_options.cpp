#include "batch_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "construct_job.h"

namespace {

bool ParseDouble(const std::string& s, double* v)
{
    if (s.empty()) return false;
    // Locale-independent: the decimal point is always '.'.
    char* end = nullptr;
    std::string copy = s;
    errno = 0;
    const double d = std::strtod(copy.c_str(), &end);
    if (errno != 0 || !end || *end != '\0' || !std::isfinite(d)) return false;
    if (copy.find(',') != std::string::npos) return false;
    *v = d;
    return true;
}

bool ParseInt(const std::string& s, long lo, long hi, long* v)
{
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || n < lo || n > hi) return false;
    *v = n;
    return true;
}

bool ParseSize(const std::string& s, int* w, int* h)
{
    const size_t x = s.find('x');
    if (x == std::string::npos) return false;
    long a = 0, b = 0;
    if (!ParseInt(s.substr(0, x), 16, 8192, &a) || !ParseInt(s.substr(x + 1), 16, 8192, &b)) return false;
    *w = static_cast<int>(a);
    *h = static_cast<int>(b);
    return true;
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
           "exit status: 0 success, 1 failure (missing or unreadable file, write error), 2 bad usage\n";
}

int StyleFromName(const std::string& name)
{
    static const char* names[] = {"2d-nodes", "2d-lines", "3d-nodes", "3d-lines", "3d-facets"};
    for (int i = 0; i < 5; ++i)
        if (name == names[i]) return i + 1;
    return 0;
}

bool IsBatchInvocation(int argc, char** argv)
{
    if (argc < 2) return false;
    static const char* commands[] = {"construct", "draw", "sample", "soak", "polygon-test", "--help", "-h", "help"};
    for (const char* c : commands)
        if (std::strcmp(argv[1], c) == 0) return true;
    // Anything else that does not look like a toolkit option is a mistyped command.
    return argv[1][0] != '-';
}

bool ParseBatch(const std::vector<std::string>& args, BatchCommand* cmd, std::string* error)
{
    *cmd = BatchCommand();
    if (args.empty()) {
        *error = "no command given (try quarnel --help)";
        return false;
    }
    const std::string& name = args[0];
    if (name == "--help" || name == "-h" || name == "help")
        cmd->kind = BatchKind::Help;
    else if (name == "construct")
        cmd->kind = BatchKind::Construct;
    else if (name == "draw")
        cmd->kind = BatchKind::Draw;
    else if (name == "sample")
        cmd->kind = BatchKind::Sample;
    else if (name == "soak")
        cmd->kind = BatchKind::Soak;
    else if (name == "polygon-test")
        cmd->kind = BatchKind::PolygonTest;
    else {
        *error = "unknown command '" + name + "' (try quarnel --help)";
        return false;
    }
    if (cmd->kind == BatchKind::Help) return true;

    std::vector<std::string> positional;
    bool passes_given = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= args.size()) {
                *error = "option " + a + " needs a value";
                return false;
            }
            *out = args[++i];
            return true;
        };
        std::string v;
        const bool construct_like = cmd->kind == BatchKind::Construct || cmd->kind == BatchKind::Soak;
        if (a == "--convex-hull" && cmd->kind == BatchKind::Construct) {
            cmd->convex_hull = true;
        } else if (a == "--engine" && construct_like) {
            if (!value(&v)) return false;
            if (!ParseEngine(v, &cmd->engine)) {
                *error = "bad --engine '" + v + "' (staged, scalable or auto)";
                return false;
            }
            cmd->engine_given = true;
        } else if (a == "--picture" && (cmd->kind == BatchKind::Construct || cmd->kind == BatchKind::Draw)) {
            if (!value(&cmd->picture)) return false;
            if (cmd->picture.empty()) {
                *error = "--picture needs a file name";
                return false;
            }
        } else if (a == "--size" && (cmd->kind == BatchKind::Construct || cmd->kind == BatchKind::Draw)) {
            if (!value(&v)) return false;
            if (!ParseSize(v, &cmd->width, &cmd->height)) {
                *error = "bad --size '" + v + "' (WxH, each 16 ... 8192)";
                return false;
            }
        } else if (a == "--style" && cmd->kind == BatchKind::Draw) {
            if (!value(&v)) return false;
            cmd->style = StyleFromName(v);
            if (cmd->style == 0) {
                *error = "bad --style '" + v + "' (2d-nodes, 2d-lines, 3d-nodes, 3d-lines or 3d-facets)";
                return false;
            }
        } else if (a == "--azimuth" && cmd->kind == BatchKind::Draw) {
            if (!value(&v)) return false;
            if (!ParseDouble(v, &cmd->azimuth)) {
                *error = "bad --azimuth '" + v + "' (degrees)";
                return false;
            }
            cmd->azimuth = std::fmod(cmd->azimuth, 360.0);
            if (cmd->azimuth < 0.0) cmd->azimuth += 360.0;
            cmd->azimuth_given = true;
        } else if (a == "--elevation" && cmd->kind == BatchKind::Draw) {
            if (!value(&v)) return false;
            if (!ParseDouble(v, &cmd->elevation) || cmd->elevation < 1.0 || cmd->elevation > 89.0) {
                *error = "bad --elevation '" + v + "' (degrees, 1 ... 89)";
                return false;
            }
            cmd->elevation_given = true;
        } else if (a == "--field-angle" && cmd->kind == BatchKind::Draw) {
            if (!value(&v)) return false;
            if (!ParseDouble(v, &cmd->field_angle) || cmd->field_angle < 10.0 || cmd->field_angle > 150.0) {
                *error = "bad --field-angle '" + v + "' (degrees, 10 ... 150)";
                return false;
            }
            cmd->field_given = true;
        } else if (a == "--seed" && cmd->kind == BatchKind::Sample) {
            if (!value(&v)) return false;
            long n = 0;
            if (!ParseInt(v, 0, 4294967295L, &n)) {
                *error = "bad --seed '" + v + "' (0 ... 4294967295)";
                return false;
            }
            cmd->seed = static_cast<unsigned>(n);
            cmd->seed_given = true;
        } else if (a == "--passes" && cmd->kind == BatchKind::Soak) {
            if (!value(&v)) return false;
            long n = 0;
            if (!ParseInt(v, 1, 100000000L, &n)) {
                *error = "bad --passes '" + v + "' (a positive number)";
                return false;
            }
            cmd->passes = static_cast<int>(n);
            passes_given = true;
        } else if (a.size() > 1 && a[0] == '-') {
            *error = "unknown option " + a + " for " + name;
            return false;
        } else {
            positional.push_back(a);
        }
    }

    auto want = [&](size_t n, const char* what) {
        if (positional.size() == n) return true;
        *error = positional.size() < n ? std::string(name) + " needs " + what
                                       : "unexpected argument '" + positional[n] + "'";
        return false;
    };
    switch (cmd->kind) {
        case BatchKind::Construct:
            if (!want(1, "a node file")) return false;
            cmd->input = positional[0];
            break;
        case BatchKind::Draw:
            if (!want(1, "a node file")) return false;
            cmd->input = positional[0];
            if (cmd->style == 0) {
                *error = "draw needs --style";
                return false;
            }
            if (cmd->picture.empty()) {
                *error = "draw needs --picture OUT.png";
                return false;
            }
            break;
        case BatchKind::Sample:
            if (!want(2, "random|oskel and an output file")) return false;
            cmd->sample_kind = positional[0];
            cmd->input = positional[1];
            if (cmd->sample_kind != "random" && cmd->sample_kind != "oskel") {
                *error = "bad sample kind '" + cmd->sample_kind + "' (random or oskel)";
                return false;
            }
            if (cmd->seed_given && cmd->sample_kind != "random") {
                *error = "--seed applies to the random sample only";
                return false;
            }
            break;
        case BatchKind::Soak:
            if (!want(1, "a folder")) return false;
            cmd->input = positional[0];
            if (!passes_given) {
                *error = "soak needs --passes N";
                return false;
            }
            break;
        case BatchKind::PolygonTest:
            if (!want(0, "")) return false;
            break;
        default:
            break;
    }
    return true;
}
