// zel dtm info: what a lattice, a node file or a data set holds.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dtm_common.h"
#include "zelcommon/node_files.h"

namespace zeldtm {
namespace {

// Prints what a source holds as plain lines of a name and its values on standard output. run_info
// checks the arguments, asks source_kind what the source is and hands its path to one of three
// printers. They share no state; each reads its source before its first line of output and throws
// Failure, or lets the loader fail, when that goes wrong. Lines that would have no meaning, such
// as the heights of an empty source, are left out.
constexpr double kDegrees = 57.29577951308232;

void say(const std::string& name, const std::string& value) { std::printf("%s %s\n", name.c_str(), value.c_str()); }

void lattice_info(const std::string& path)
{
    Lattice h;
    const int rc = h.read(path.c_str());
    // Only 1 means success here; other codes go through code_text into the message.
    if (rc != 1) throw Failure{"cannot read the lattice " + zelcli::quoted(path) + ": " + code_text(rc)};
    double lo = 0, hi = 0;
    // The count of defined heights doubles as a status: below zero is a read failure, and zero
    // leaves lo and hi without meaning, so the heights line is skipped.
    const int defined = h.data_range(path.c_str(), &lo, &hi);
    if (defined < 0) throw Failure{"cannot read the heights of " + zelcli::quoted(path)};
    say("kind", "lattice");
    say("columns", std::to_string(h.columns));
    say("rows", std::to_string(h.rows));
    say("origin", num(h.origin_x) + " " + num(h.origin_y));
    say("column_point", num(h.column_x) + " " + num(h.column_y));
    say("row_point", num(h.row_x) + " " + num(h.row_y));
    say("spacing", num(h.dx) + " " + num(h.dy));
    // atan2 keeps the quadrant that a plain arc sine would lose: sine 0.5 with cosine -0.866 gives
    // 150 degrees, not 30.
    say("angle", num(std::atan2(h.sin_theta, h.cos_theta) * kDegrees));
    say("value_kind", std::to_string(h.value_kind));
    say("byte_order", std::to_string(h.byte_order));
    say("data_offset", std::to_string(h.data_offset));
    say("defined", std::to_string(defined));
    if (defined > 0) say("heights", num(lo) + " " + num(hi));
    Cp_dbl2 a, b;
    if (h.data_extent(&a, &b)) say("extent", num(a.x) + " " + num(a.y) + " " + num(b.x) + " " + num(b.y));
}

void node_file_info(const std::string& path)
{
    std::vector<Cp_dbl3> nodes;
    if (!bLoadNodeFile_TRI(path.c_str(), &nodes)) throw Failure{"cannot read " + zelcli::quoted(path)};
    say("kind", "node file");
    say("nodes", std::to_string(nodes.size()));
    // nodes[0] below needs at least one node.
    if (nodes.empty()) return;
    Cp_dbl3 lo = nodes[0], hi = nodes[0];
    for (const Cp_dbl3& p : nodes) {
        // fmin and fmax pass over a NaN when the other value is a number. Nodes (0,5,2) and
        // (3,1,9) give extent 0 1 3 5 and heights 2 9.
        lo.x = std::fmin(lo.x, p.x), lo.y = std::fmin(lo.y, p.y), lo.z = std::fmin(lo.z, p.z);
        hi.x = std::fmax(hi.x, p.x), hi.y = std::fmax(hi.y, p.y), hi.z = std::fmax(hi.z, p.z);
    }
    say("extent", num(lo.x) + " " + num(lo.y) + " " + num(hi.x) + " " + num(hi.y));
    say("heights", num(lo.z) + " " + num(hi.z));
}

void data_set_info(const std::string& path)
{
    Cp_tri_list tin;
    load_data_set(path, &tin);
    say("kind", "TIN data set");
    say("nodes", std::to_string(tin.point_count));
    say("triangles", std::to_string(tin.triangle_count));
    say("edges", std::to_string(tin.edge_count));
    // The corners describe nodes, so a set without them stops after its counts.
    if (tin.point_count <= 0) return;
    const Cp_dbl3 &lo = tin.min_corner, &hi = tin.max_corner;
    say("extent", num(lo.x) + " " + num(lo.y) + " " + num(hi.x) + " " + num(hi.y));
    say("heights", num(lo.z) + " " + num(hi.z));
    const pp_dtm_index& ix = tin.dtm_index;
    if (ix.cells)
        say("index", std::to_string(ix.ncols) + "x" + std::to_string(ix.nrows) + " cell " + num(ix.value1) +
                         " origin " + num(ix.value2) + " " + num(ix.value3));
}

}  // namespace

int run_info(const std::vector<std::string>& args)
{
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(args, {}, "info", &a);
    // A parsing error is kept in preference to the count of sources.
    if (why.empty() && a.positional.size() != 1) why = "info needs one SOURCE";
    if (!why.empty()) return zelcli::fail(kProgram, why, zelcli::kExitUsage);
    return guarded([&] {
        switch (source_kind(a.positional[0])) {
            case SourceKind::lattice:
                lattice_info(a.positional[0]);
                break;
            case SourceKind::node_file:
                node_file_info(a.positional[0]);
                break;
            case SourceKind::data_set:
                data_set_info(a.positional[0]);
                break;
        }
        return zelcli::kExitOk;
    });
}

}  // namespace zeldtm
