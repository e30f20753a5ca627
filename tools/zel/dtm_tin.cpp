// zel dtm tin, tin-index and query: TIN data sets from node files, their DTM index, and heights at
// positions from a TIN.
#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dtm_common.h"
#include "zelcommon/control_points.h"
#include "zelcommon/language.h"

namespace zeldtm {
namespace {

// Compares device and inode numbers rather than the path text, so two spellings of one path, or
// two links to one file, count as the same. If either path cannot be examined the answer is false,
// which lets an output that does not exist yet pass.
bool same_file(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The file names of the data set DIR/NAME; a Failure when they do not fit.
pp_dtm_filnam names_of(const std::string& set)
{
    // Splits at the last slash: "out/a" gives directory "out" and name "a", a plain "a" gives an
    // empty directory, and "/a" keeps the slash itself as its directory instead of losing the
    // root.
    const size_t slash = set.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "" : set.substr(0, slash == 0 ? 1 : slash);
    const std::string name = slash == std::string::npos ? set : set.substr(slash + 1);
    // A path that ends in a slash, such as "out/", leaves no name and is refused here.
    if (name.empty()) throw Failure{"no data set name in " + zelcli::quoted(set)};
    pp_dtm_filnam f;
    // A text as long as the field is refused too, which leaves at least one byte after the copied
    // characters.
    if (name.size() >= sizeof f.name) throw Failure{"the data set name " + zelcli::quoted(name) + " is too long"};
    if (dir.size() >= sizeof f.directory) throw Failure{"the directory " + zelcli::quoted(dir) + " is too long"};
    std::memcpy(f.name, name.data(), name.size());
    std::memcpy(f.directory, dir.data(), dir.size());
    if (ppf_dtm_data_names(&f) != 1) throw Failure{"the paths of " + zelcli::quoted(set) + " are too long"};
    return f;
}

// Turns the return code of a write into an exception. The code 1 means success; what and path
// serve only the message.
void check(int rc, const char* what, const char* path)
{
    // Lack of memory is told apart from a failed write, so it does not end up in a message that
    // blames the file.
    if (rc == ZEL_NO_MEMORY) throw std::bad_alloc();
    if (rc != 1)
        throw Failure{std::string("cannot write the ") + what + " " + zelcli::quoted(path) + ": " + code_text(rc)};
}

void say(const char* name, long long value) { std::printf("%s %lld\n", name, value); }

// The shortest text of a float cell.
std::string cell_text(float v)
{
    // The shortest form that reads back as the same float fits easily in 32 characters. to_chars
    // writes no terminator, so the string ends at res.ptr.
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

}  // namespace

// Builds a TIN from a node file and stores it as the files of one data set. The work runs inside
// guarded, where every failure is thrown; wrong arguments return before that with the usage
// status.
int run_tin(const std::vector<std::string>& args)
{
    bool convex_hull = false;
    const std::vector<zelcli::Option> table = {
        zelcli::flag("--convex-hull", &convex_hull, "triangulate the whole convex hull (no pockets left open)")};
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(args, table, "tin", &a);
    if (why.empty() && a.positional.size() != 2) why = "tin needs IN.nod and DIR/NAME";
    if (!why.empty()) return zelcli::fail(kProgram, why, zelcli::kExitUsage);
    return guarded([&] {
        const std::string& in = a.positional[0];
        const pp_dtm_filnam f = names_of(a.positional[1]);
        // Tested against all four outputs before anything is written, since a data set made in
        // place of its own node file would destroy the input.
        for (const char* out : {f.node_path, f.triangle_path, f.extended_path, f.index_path})
            if (same_file(in, out)) throw Failure{"the data set would write over its input " + zelcli::quoted(in)};
        Cp_tri_list tin;
        tin_of_node_file(in, &tin, convex_hull);
        // Nodes and triangles first: the tables and the index must not be older than what they derive from.
        check(pp_write_gcp(f.node_path, tin.point_count, tin.points), "nodes", f.node_path);
        check(WriteTriangles(f.triangle_path, tin.triangle_count, tin.triangles), "triangles", f.triangle_path);
        // The edge tables are derived from the triangles in memory, so this has to come before
        // they are written. A result other than 1 is treated as lack of memory.
        if (tin.set_extended() != 1) throw std::bad_alloc();
        check(tin.write(f.extended_path), "edge tables", f.extended_path);
        const int rc = dtm_create_index_from_tin_data(&tin);
        if (rc == ZEL_NO_MEMORY) throw std::bad_alloc();
        // The index file is written only when the index was made. With another code the run still
        // prints its counts and ends normally, with nodes, triangles and edge tables stored.
        if (rc == 1) check(pp_write_dtm_index(f.index_path, &tin.dtm_index), "DTM index", f.index_path);
        say("nodes", tin.point_count);
        say("triangles", tin.triangle_count);
        say("edges", tin.edge_count);
        return zelcli::kExitOk;
    });
}

// Builds the index of a stored data set, then prints its size, cell, origin and cell values as
// text, one line per row.
int run_tin_index(const std::vector<std::string>& args)
{
    bool classes = false;
    const std::vector<zelcli::Option> table = {
        zelcli::flag("--classes", &classes, "print the value class of each cell (0 ... 11, -1 undefined)")};
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(args, table, "tin-index", &a);
    if (why.empty() && a.positional.size() != 1) why = "tin-index needs one data set DIR/NAME";
    if (!why.empty()) return zelcli::fail(kProgram, why, zelcli::kExitUsage);
    return guarded([&] {
        std::string set = a.positional[0];
        // Lets the node file stand for its data set: "d/a.nod" becomes "d/a". The size test keeps
        // a bare ".nod" from shrinking to an empty name.
        if (set.size() > 4 && set.compare(set.size() - 4, 4, ".nod") == 0) set.resize(set.size() - 4);
        const pp_dtm_filnam f = names_of(set);
        int rc;
        {
            // The inner block limits the redirection to the library call. What that call prints
            // stays out of the results, and the printing below reaches standard output again.
            const StdoutToStderr progress;
            rc = dtm_create_index_from_tin_file(f.name, "", f.directory);
        }
        if (rc == ZEL_NO_MEMORY) throw std::bad_alloc();
        if (rc != 1) throw Failure{"no DTM index of " + zelcli::quoted(set) + ": " + code_text(rc)};
        pp_dtm_index index;
        // The index is read back from the file just made, so the output shows what was stored.
        rc = pp_read_alloc_dtm_index(f.index_path, &index);
        if (rc != 1) {
            // The index is released by hand on this path as well, because the throw skips the
            // release at the end.
            dtm_index_release_param(&index);
            throw Failure{"cannot read " + zelcli::quoted(f.index_path) + ": " + code_text(rc)};
        }
        float lo, hi;
        dtm_index_set_value_range(&index, &lo, &hi);
        say("columns", index.ncols);
        say("rows", index.nrows);
        std::printf("cell %s\norigin %s %s\n", num(index.value1).c_str(), num(index.value2).c_str(),
                    num(index.value3).c_str());
        // The heights line is left out when the range is empty, that is when lo exceeds hi.
        if (lo <= hi) std::printf("heights %s %s\n", cell_text(lo).c_str(), cell_text(hi).c_str());
        // Rows from the north, as a raster reads: row 0 lies at y0.
        std::string line;
        // Counts down because row 0 is the southernmost: with 3 rows the output order is 2, 1, 0.
        for (int r = index.nrows - 1; r >= 0; --r) {
            line.clear();
            for (int c = 0; c < index.ncols; ++c) {
                if (c) line.push_back(' ');
                line += classes ? std::to_string(index.value_index[r][c]) : cell_text(index.cells[r][c]);
            }
            line.push_back('\n');
            std::fwrite(line.data(), 1, line.size(), stdout);
        }
        // Released before the flush is checked, since that check may throw.
        dtm_index_release_param(&index);
        // Output is buffered, so a full disk or a closed pipe may not show until the flush.
        if (std::fflush(stdout) != 0) throw Failure{"cannot write the output"};
        return zelcli::kExitOk;
    });
}

// Answers each position with its coordinates, a height and the number of what was found: the
// containing triangle, or with --nearest the closest node.
int run_query(const std::vector<std::string>& args)
{
    // The option accepts 0 and up, so -1 can only mean that it was not given, and a tolerance of 0
    // still selects the nearest-node search.
    double tolerance = -1;
    const std::vector<zelcli::Option> table = {
        zelcli::number("--nearest", "TOL", 0, 1e300, &tolerance,
                       "the nearest node within TOL instead: \"x y z node\" (-1 when none)")};
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(args, table, "query", &a);
    if (why.empty() && (a.positional.empty() || a.positional.size() > 2)) why = "query needs DATA [FILE]";
    if (!why.empty()) return zelcli::fail(kProgram, why, zelcli::kExitUsage);
    return guarded([&] {
        Cp_tri_list tin;
        tin_of_source(a.positional[0], &tin);
        // The search grid is built only if the source did not bring one, and before the first
        // lookup.
        if (!tin.locator && dtm_create_triangle_grid(&tin) != 1) throw std::bad_alloc();
        // One entry per triangle, worked out once here and reused by the containing-triangle
        // search for every position.
        std::vector<_ortho_triangle_properties_> props(static_cast<size_t>(tin.triangle_count));
        dtm_get_tri_properties(&tin, props.data());
        const PositionInput in = open_positions(a.positional, 1);
        std::string out;
        for_each_position(in.stream(), in.name, [&](std::string_view xs, std::string_view ys, double x, double y) {
            int found;
            // Stays unset when nothing is found, and is printed that way next to the number.
            double z = ZEL_UNSET;
            if (tolerance >= 0) {
                const Cp_dbl2 p(x, y);
                double distance;
                found = dtm_find_closest_node2(&tin, &p, tolerance, &distance);
                if (found >= 0) z = tin.points[found].z;
            } else {
                Cp_dbl3 p(0, x, y, ZEL_UNSET);
                // The search writes the height into p, whose z is used only when a triangle was
                // found.
                found = dtm_find_including_tri(&tin, props.data(), &p);
                if (found >= 0) z = p.z;
            }
            // The coordinates are echoed as the text that was read, so they do not change through
            // rounding.
            out.assign(xs).append(" ").append(ys).append(" ").append(fixed6(z)).append(" ");
            out.append(std::to_string(found)).push_back('\n');
            std::fwrite(out.data(), 1, out.size(), stdout);
        });
        if (std::fflush(stdout) != 0) throw Failure{"cannot write the output"};
        return zelcli::kExitOk;
    });
}

}  // namespace zeldtm
