// zel dtm sample: heights of a lattice file at map positions, read straight from the file.
#include <cstdio>
#include <string>

#include "dtm_common.h"

namespace zeldtm {

// Echoes map positions with the height a lattice file has at them, one output line for one input
// line. The lattice is read first, then the same file is opened again, since read_coo takes its
// heights through that handle. Usage errors return before guarded; later failures are thrown
// inside it.
int run_sample(const std::vector<std::string>& args)
{
    bool nearest = false;
    const std::vector<zelcli::Option> table = {
        zelcli::flag("--nearest", &nearest, "the nearest node's height instead of the bilinear one")};
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(args, table, "sample", &a);
    if (why.empty() && (a.positional.empty() || a.positional.size() > 2)) why = "sample needs LATTICE [FILE]";
    if (!why.empty()) return zelcli::fail(kProgram, why, zelcli::kExitUsage);
    return guarded([&] {
        const std::string& path = a.positional[0];
        Lattice lattice;
        const int rc = lattice.read(path.c_str());
        if (rc != 1) throw Failure{"cannot read the lattice " + zelcli::quoted(path) + ": " + code_text(rc)};
        const File fp(std::fopen(path.c_str(), "rb"));
        if (!fp) throw Failure{"cannot open " + zelcli::quoted(path)};
        // setvbuf must come before the first read on the stream.
        std::setvbuf(fp.get(), nullptr, _IOFBF, 4096);
        const PositionInput in = open_positions(a.positional, 1);
        const int method = nearest ? 0 : ZEL_LATTICE_BILINEAR;
        std::string out;
        for_each_position(in.stream(), in.name, [&](std::string_view xs, std::string_view ys, double x, double y) {
            // The position goes out in its input spelling, so callers can match lines as text; out
            // is reused to spare an allocation per line.
            out.assign(xs).append(" ").append(ys).append(" ").append(num(lattice.read_coo(fp.get(), x, y, method)));
            out.push_back('\n');
            std::fwrite(out.data(), 1, out.size(), stdout);
        });
        if (std::fflush(stdout) != 0) throw Failure{"cannot write the output"};
        return zelcli::kExitOk;
    });
}

}  // namespace zeldtm
