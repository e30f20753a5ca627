// zel dtm: TINs, lattices, contours and queries of terrain models.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dtm_common.h"

namespace {

// Dispatches the operations of zel dtm. run_dtm takes the first word as the operation and hands
// the remaining words to the matching zeldtm function, whose result becomes its own. Help
// requests, an empty command line and unknown operations are answered here, from this one text or
// with a pointer to it. There is no exception handler at this level, so what an operation throws
// passes through.
const char kUsage[] =
    "usage: zel dtm OPERATION ARGS... [OPTIONS]\n"
    "\n"
    "A SOURCE is a lattice file (.plt), a node file (\"x,y,z\" text lines, triangulated\n"
    "in convex-hull mode) or a data set (DIR/NAME, whose NAME.nod is a tagged point file).\n"
    "Positions come one \"x y\" per line from FILE or standard input.\n"
    "\n"
    "operations:\n"
    "  tin IN.nod DIR/NAME [--convex-hull]\n"
    "                        the TIN of a node file as the data set DIR/NAME: NAME.nod\n"
    "                        (every input point, in input order), NAME.tri, the edge\n"
    "                        tables NAME.tex and the DTM index NAME.dtx\n"
    "  tin-index DATA [--classes]\n"
    "                        builds and writes the data set's DTM index (DATA.dtx) and\n"
    "                        prints it: its geometry, then its 250 rows from the north\n"
    "                        (heights, or value classes)\n"
    "  query DATA [FILE] [--nearest TOL]\n"
    "                        \"x y\" -> \"x y z triangle\": the first triangle holding the\n"
    "                        position and its height there (-99999999.000000 -1 outside);\n"
    "                        --nearest: the nearest node within TOL and its height\n"
    "  grid SOURCE OUT.plt --spacing D[,DY] [--origin X,Y] [--size CxR] [--angle DEG]\n"
    "                        a lattice of the TIN's heights: node (0, 0) at the origin\n"
    "                        (default the data's north-west corner), columns along the\n"
    "                        angle (default east), rows at angle - 90; -99999999 outside\n"
    "  sample LATTICE [FILE] [--nearest]\n"
    "                        \"x y\" -> \"x y z\": the bilinear height (--nearest: the\n"
    "                        nearest node's), -99999999 outside or next to a hole\n"
    "  contour SOURCE --interval S [--base B] [--geojson OUT] [--dxf OUT] [grid options]\n"
    "                        contour lines at B + k S: GeoJSON LineStrings with \"elev\"\n"
    "                        (standard output when no file is named) and an R12 drawing\n"
    "                        of 3-D polylines on layer CONTOUR; a TIN source is gridded\n"
    "                        first with the grid options\n"
    "  info SOURCE           what the source holds, one \"name value\" per line\n"
    "  export LATTICE OUT.tif|OUT.raw\n"
    "                        the heights as a float64 GeoTIFF (.tif, .tiff) or ENVI raster,\n"
    "                        pixels centred on the nodes, no data -99999999; columns must\n"
    "                        run east or west\n"
    "  import IN.raw OUT.plt an ENVI raster of one band (8- or 16-bit, float32 or float64)\n"
    "                        as a lattice: nodes at the pixels' centres, the data ignore\n"
    "                        value undefined\n"
    "\n"
    "Errors stop the run with a one-line reason on standard error and exit status 1\n"
    "(2 for a wrong command line).\n";

// all[0] is the operation, not the subcommand's name. The order of the checks matters: an empty
// list must be caught before all[0] is read, and help must be recognised before an operation is
// started.
int run_dtm(int argc, char** argv)
{
    const std::vector<std::string> all = zelcli::args_of(argc, argv);
    // Help in first place is tested separately, because the later asks_for_help call sees only the
    // words after the operation.
    if (all.empty() || all[0] == "--help" || all[0] == "-h") {
        // Requested help is a result and goes to standard output with success. A bare "zel dtm" is
        // a wrong command line, so the same text goes to standard error with the usage status.
        std::fputs(kUsage, all.empty() ? stderr : stdout);
        return all.empty() ? zelcli::kExitUsage : zelcli::kExitOk;
    }
    const std::string op = all[0];
    // begin() + 1 is valid since all is not empty here. For "tin a.nod out/a" the operation
    // receives a.nod and out/a.
    const std::vector<std::string> args(all.begin() + 1, all.end());
    // Comes before the dispatch, so "grid --help" prints the text without grid complaining about
    // its missing files. It also means that help after an unknown operation still succeeds.
    if (zelcli::asks_for_help(args)) {
        std::fputs(kUsage, stdout);
        return zelcli::kExitOk;
    }
    // Names are compared in full, so "tin" does not catch "tin-index" and the order of these lines
    // is free.
    if (op == "grid") return zeldtm::run_grid(args);
    if (op == "sample") return zeldtm::run_sample(args);
    if (op == "contour") return zeldtm::run_contour(args);
    if (op == "export") return zeldtm::run_export(args);
    if (op == "import") return zeldtm::run_import(args);
    if (op == "info") return zeldtm::run_info(args);
    if (op == "tin") return zeldtm::run_tin(args);
    if (op == "tin-index") return zeldtm::run_tin_index(args);
    if (op == "query") return zeldtm::run_query(args);
    return zelcli::fail(zeldtm::kProgram, "unknown operation " + zelcli::quoted(op) + " (see 'zel dtm --help')",
                        zelcli::kExitUsage);
}

}  // namespace

// The static initialiser registers run_dtm under the word typed after zel.
ZEL_SUBCOMMAND(dtm, "dtm", "TINs, lattices, contours and queries of terrain models", run_dtm);
