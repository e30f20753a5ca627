// zel ppt: tiled images - their header, blocks and pixels, their index, and conversion to and from
// GeoTIFF and ENVI rasters.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ppt_common.h"
#include "zelcommon/language.h"
#include "zelsupport/replacing_file.h"

namespace zelppt {

// run_ppt prints this text whole when help is asked for. The option tables inside the run_
// functions carry their own short descriptions and ranges, so a changed option, default or limit
// has to be changed in both places.
const char kUsage[] =
    "usage: zel ppt ACTION ...\n"
    "\n"
    "Tiled images of the 1995 generation (.pp2, 320 x 320 blocks, 8 or 16 bits, 1 or 3 bands) and\n"
    "of the 1994 generation (.ppt) for reading; their index images (.in2, .inf).\n"
    "\n"
    "actions:\n"
    "  info IMAGE [--json]         header, block grid, index_loc, extent, whether the file holds\n"
    "                              all its blocks\n"
    "  import IN OUT.pp2 [--ulmap X Y] [--dim DX DY]\n"
    "                              an ENVI raster (IN with IN's .hdr, as gdal_translate -of ENVI\n"
    "                              writes it: byte or uint16, 1 or 3 bands, bsq/bil/bip) or a\n"
    "                              binary PGM or PPM (IN.pgm, IN.ppm, IN.pnm) into a 1995 image\n"
    "                              and its index\n"
    "  export IMAGE OUT.tif|OUT.raw|OUT.pnm [--window COL,ROW,W,H] [--epsg N]\n"
    "                              a tiled GeoTIFF (320 x 320 tiles, uncompressed; BigTIFF past\n"
    "                              4 GB), an ENVI raster with its .hdr, or a PGM/PPM; for other\n"
    "                              formats run gdal_translate on the result\n"
    "  index IMAGE [--force]       make the index image (kept when it exists, unless forced)\n"
    "  pixel IMAGE [FILE] [--map]  \"column row\" per line (with --map: map \"x y\") from FILE or\n"
    "                              standard input -> \"column row v0 [v1 v2]\"\n"
    "  pixel IMAGE [FILE] --quadratic\n"
    "                              map \"x y\" per line -> \"x y v0 [v1 v2]\", interpolated from the\n"
    "                              3 x 3 pixels around (8 bits)\n"
    "  edit IMAGE [--ul X,Y] [--dim DX,DY] [--camera NAME] [--affine A,B,C,D,E,F]\n"
    "                              change the header (and the index's), keeping the pixels\n"
    "  create OUT.pp2 --size CxR [--bands 1|3] [--bits 8|16] [--ul X,Y --dim DX,DY] [--fill V]\n"
    "                              a new image of one value (0, the default, leaves the blocks as\n"
    "                              holes of a sparse file) and its index\n"
    "  zoom IMAGE.pp2 OUT.pnm --code C [--kind bilinear|idw|replicate] [--pyramid]\n"
    "       [--block R C [--sub SR SC]]\n"
    "                              the picture at zoom code C (0; 11, 12, 13 enlarge 2, 4, 8;\n"
    "                              21, 22, 23 reduce), from its display blocks (reduced views\n"
    "                              from the pyramid with --pyramid), or one display block\n"
    "  resample IMAGE.pp2 OUT.pnm --window COL ROW W H --size OW OH\n"
    "                              the window resampled to OW x OH by nearest pixels\n"
    "  pyramid IMAGE.pp2 [--rebuild]\n"
    "                              make (when missing or stale) and list the 1/2, 1/4, 1/8 levels:\n"
    "                              \"1/k path cols rows stored_cols stored_rows ulx uly dx dy\"\n"
    "  patch cut IMAGE OUT.pat --window COL ROW W H | patch export IN.pat OUT.pnm | patch info IN.pat\n"
    "                              patch images: a window cut out, as PGM/PPM, its header\n"
    "  stats IMAGE|IN.pat          minimum, maximum, mean (and spread) of the picture\n"
    "  histogram IMAGE [--step S] [--match TARGET] [-o FILE]\n"
    "                              256 lines \"level share...\" (one a band; spikes above a tenth\n"
    "                              removed), or with --match \"level target...\"\n"
    "\n"
    "PNM files hold 8-bit samples (16-bit images as stored by pixel and export, else by the more\n"
    "significant byte); a colour-table image gives its indices.\n"
    "ulmap (--ul) is the map position of the centre of the upper-left pixel; dim its size.\n"
    "Errors give a one-line reason on standard error and exit status 1 (2 for a wrong command line).\n";

namespace {

// Ends an action for a command line that cannot be carried out as written. It returns the exit
// status, so callers write "return usage_error(why)" and leave before any file is touched.
int usage_error(const std::string& why) { return zelcli::fail(kProgram, why, zelcli::kExitUsage); }

// Its counterpart for a well-formed command that fails while working on files. Scripts tell the
// two apart by the exit status.
int job_error(const std::string& why) { return zelcli::fail(kProgram, why, zelcli::kExitFailure); }

// A header text may fill its field with no zero byte at the end, so the search for the end stops
// at n, the size of the field, and never runs into the next one.
std::string text_field(const char* field, size_t n) { return std::string(field, strnlen(field, n)); }

// ---- info ----

int run_info(const std::vector<std::string>& args)
{
    bool json = false;
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(args, {zelcli::flag("--json", &json, "one JSON object")}, "info", &a);
    if (why.empty() && a.positional.size() != 1) why = "info needs IMAGE";
    if (!why.empty()) return usage_error(why);
    Image image;
    why = open_image(a.positional[0], &image);
    if (!why.empty()) return job_error(why);
    const Cp_ppt_head& h = image.head;
    const Cp_blk_access& access = image.access;
    // The widening to 64 bits comes before the multiplication, so the product of the two grid
    // sides is not formed in int.
    const int64_t blocks = int64_t{access.block_rows} * access.block_cols;
    // This is judged from the file size, not by reading blocks: a sparse file whose blocks are
    // holes counts as complete.
    const int64_t held = blocks_held(image);
    Cp_dbl2 ll, ur;
    pp_image_extent(&h, &ll, &ur);
    struct stat st;
    ::fstat(fileno(image.stream), &st);
    char index[PPT_NAME_SIZE];
    // Where no index name can be formed from the path, index is not to be relied on, so each later
    // use of it is guarded by has_index_name.
    const bool has_index_name = pp_index_image_name(image.path.c_str(), index);
    const bool index_present = has_index_name && ::access(index, F_OK) == 0;
    const std::string camera = text_field(h.camera, sizeof h.camera),
                      exposure = text_field(h.exposure, sizeof h.exposure),
                      digitized = text_field(h.digitized, sizeof h.digitized);
    if (json) {
        using Json = nlohmann::ordered_json;
        // ordered_json keeps the keys in the order written here. The three that may be missing,
        // affine, source and index, start as null to hold their place and are filled in below, so
        // a reader finds the same keys for every image. A braced list whose elements are all pairs
        // starting with a string becomes an object; a list of plain numbers, such as ulmap,
        // becomes an array.
        Json j = {{"image", image.path},
                  {"version", h.version},
                  {"columns", h.original_ncols},
                  {"rows", h.original_nrows},
                  {"stored_columns", h.ncols},
                  {"stored_rows", h.nrows},
                  {"bands", h.nbands},
                  {"bits", h.nbits},
                  {"byte_order", h.byte_order == 17 ? "M" : "I"},
                  {"block_columns", access.block_cols},
                  {"block_rows", access.block_rows},
                  {"block_size", access.block_width},
                  {"block_bytes", access.stored_block_bytes},
                  {"index_loc", h.index_loc},
                  {"file_bytes", static_cast<int64_t>(st.st_size)},
                  {"blocks", blocks},
                  {"blocks_held", held},
                  {"ulmap", {h.ulmap_x, h.ulmap_y}},
                  {"dim", {h.dim_x, h.dim_y}},
                  {"extent", {ll.x, ll.y, ur.x, ur.y}},
                  {"affine", nullptr},
                  {"camera", camera},
                  {"exposure", exposure},
                  {"digitized", digitized},
                  {"rectified", h.rectified},
                  {"colour_table", h.color_table == PPT_COLOR_TABLE},
                  {"source", nullptr},
                  {"index", nullptr}};
        // Without given coefficients the key stays null, where the text form prints "none".
        if (pp_affin_given(&h))
            j["affine"] = {h.affin[0][0], h.affin[0][1], h.affin[0][2], h.affin[1][0], h.affin[1][1], h.affin[1][2]};
        if (h.input_path[0]) j["source"] = {{"path", h.input_path}, {"mtime", h.input_mtime}, {"size", h.input_size}};
        if (has_index_name) j["index"] = {{"path", index}, {"present", index_present}};
        // Texts of the header are bytes as they stand (code page 932 as a rule): what is no UTF-8 shows as U+FFFD.
        std::printf("%s\n", j.dump(-1, ' ', false, Json::error_handler_t::replace).c_str());
        return zelcli::kExitOk;
    }
    std::printf("image:        %s\n", image.path.c_str());
    std::printf("version:      %d (%s generation image)\n", h.version, h.version == PPT_IMAGE_1995 ? "1995" : "1994");
    std::printf("size:         %d x %d pixels (stored %d x %d)\n", h.original_ncols, h.original_nrows, h.ncols,
                h.nrows);
    std::printf("bands:        %d\n", h.nbands);
    // The byte order matters only for samples of two bytes, so the text form leaves it out for 8
    // bits. The JSON form gives it for both depths.
    std::printf("bits:         %d%s\n", h.nbits,
                h.nbits == 16 ? (h.byte_order == 17 ? " (big-endian)" : " (little-endian)") : "");
    std::printf("blocks:       %d x %d of %d x %d pixels, %d bytes each\n", access.block_cols, access.block_rows,
                access.block_width, access.block_height, access.stored_block_bytes);
    std::printf("index_loc:    %lld\n", static_cast<long long>(h.index_loc));
    // The file size is shown next to the block count because the count follows from it. A file cut
    // short in its last block prints, for example, "holds 7 of its 8 blocks". The temporary string
    // behind c_str() lives until printf has returned.
    std::printf("file:         %lld bytes, %s\n", static_cast<long long>(st.st_size),
                held == blocks
                    ? "holds all its blocks"
                    : ("holds " + std::to_string(held) + " of its " + std::to_string(blocks) + " blocks").c_str());
    // Nine significant digits are enough to get a float back exactly, seventeen a double. That is
    // why the affine coefficients below are printed longer than the position and the pixel size.
    std::printf("ulmap:        %.9g %.9g\n", h.ulmap_x, h.ulmap_y);
    std::printf("dim:          %.9g %.9g\n", h.dim_x, h.dim_y);
    std::printf("extent:       %.9g %.9g %.9g %.9g\n", ll.x, ll.y, ur.x, ur.y);
    if (pp_affin_given(&h))
        std::printf("affine:       %.17g %.17g %.17g %.17g %.17g %.17g\n", h.affin[0][0], h.affin[0][1], h.affin[0][2],
                    h.affin[1][0], h.affin[1][1], h.affin[1][2]);
    else
        std::printf("affine:       none\n");
    std::printf("camera:       %s\n", camera.c_str());
    std::printf("exposure:     %s\n", exposure.c_str());
    std::printf("digitized:    %s\n", digitized.c_str());
    std::printf("rectified:    %d\n", h.rectified);
    std::printf("colour table: %s\n", h.color_table == PPT_COLOR_TABLE ? "yes" : "no");
    if (h.input_path[0])
        std::printf("source:       %s (time %d, size %d)\n", h.input_path, h.input_mtime, h.input_size);
    else
        std::printf("source:       none\n");
    // For an image without an index name the line is left out altogether, while the JSON form
    // keeps its null.
    if (has_index_name) std::printf("index:        %s (%s)\n", index, index_present ? "present" : "missing");
    return zelcli::kExitOk;
}

// ---- index ----

int run_index(const std::vector<std::string>& args)
{
    bool force = false;
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(args, {zelcli::flag("--force", &force, "make it anew")}, "index", &a);
    if (why.empty() && a.positional.size() != 1) why = "index needs IMAGE";
    if (!why.empty()) return usage_error(why);
    const std::string& path = a.positional[0];
    char index[PPT_NAME_SIZE];
    // The index name comes from the image's own name, so a path with another ending is refused as
    // a wrong command line before the image is opened.
    if (!pp_index_image_name(path.c_str(), index))
        return usage_error(zelcli::quoted(path) + " does not end in .pp2 or .ppt");
    zelcli::ProgressLine line;
    // The progress object writes through line, so line is declared first and outlives it. The line
    // is cleared as soon as the work ends, so that messages do not land on a half-drawn progress
    // line.
    LineProgress progress(line, "index");
    int unreadable = 0;
    int rc = ppt_set_index(path.c_str(), force ? 1 : 0, &progress, &unreadable);
    line.clear();
    // 2 is the answer for an index that exists and was not forced. It counts as success and has to
    // be sorted out before the comparison with ZEL_OK, which would report it as an error.
    if (rc == 2) {
        std::printf("zel ppt index: %s exists (--force makes it anew)\n", index);
        return zelcli::kExitOk;
    }
    if (rc != ZEL_OK) return job_error("cannot make the index of " + zelcli::quoted(path) + ": " + code_text(rc));
    // The index has been written at this point, but the exit status still tells of failure, since
    // part of it does not show the image.
    if (unreadable > 0)
        return job_error(std::to_string(unreadable) + " blocks of " + zelcli::quoted(path) +
                         " could not be read; their part of " + index + " shows 128");
    std::printf("zel ppt index: wrote %s\n", index);
    return zelcli::kExitOk;
}

// ---- pixel ----

std::vector<std::string_view> fields_of(std::string_view line)
{
    // Splits at blanks, tabs, commas and carriage returns, a run of them counting as one
    // separator. "12, 7\r" gives "12" and "7": after "12" the comma and the blank are skipped
    // together, and the carriage return at the end yields nothing. The pieces are views into the
    // caller's line, which must stay alive and unchanged while they are used.
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == ',' || line[i] == '\r')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != ',' && line[j] != '\r') ++j;
        // Separators at the end of the line leave j equal to i, and no empty field is stored.
        // Callers may therefore look at the first character of each field without a check.
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// Answers each input line as soon as it is read and stops at the first one it cannot answer. The
// answers before it have been printed by then, so a caller has to look at the exit status and not
// only at the output.
int run_pixel(const std::vector<std::string>& args)
{
    bool map = false, quadratic = false;
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(
        args,
        {zelcli::flag("--map", &map, "map x y in"),
         zelcli::flag("--quadratic", &quadratic, "map x y in, values interpolated from the 3 x 3 pixels around")},
        "pixel", &a);
    // Quadratic interpolation works between pixels and so takes map positions. From here on map
    // alone tells how the two numbers of a line are to be read.
    map = map || quadratic;
    if (why.empty() && (a.positional.empty() || a.positional.size() > 2)) why = "pixel needs IMAGE [FILE]";
    if (!why.empty()) return usage_error(why);
    Image image;
    why = open_image(a.positional[0], &image);
    if (!why.empty()) return job_error(why);
    FILE* in = stdin;
    // The assignment inside the condition runs only when FILE is given; otherwise in remains
    // standard input. An early return needs no clean-up of the image, as its destructor closes the
    // stream and releases the header.
    if (a.positional.size() == 2 && !(in = std::fopen(a.positional[1].c_str(), "r")))
        return job_error("cannot open " + zelcli::quoted(a.positional[1]) + ": " + std::strerror(errno));
    const Cp_blk_access& access = image.access;
    std::string line;
    char buf[4096];
    int rc = zelcli::kExitOk;
    for (long long number = 1; rc == zelcli::kExitOk && std::fgets(buf, sizeof buf, in); ++number) {
        // A line longer than the buffer arrives in pieces without a newline, and the loop below
        // joins them. So number counts lines, not pieces, and a long line is not taken for
        // several. A last line without a newline ends the loop when fgets finds no more.
        line = buf;
        while (!line.empty() && line.back() != '\n' && std::fgets(buf, sizeof buf, in)) line += buf;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        std::vector<std::string_view> f = fields_of(line);
        // Blank lines and comments starting with # are passed through unchanged, so the output
        // stays line for line beside the input. The test for no fields comes first, as f[0] does
        // not exist otherwise.
        if (f.empty() || f[0][0] == '#') {
            std::printf("%s\n", line.c_str());
            continue;
        }
        const std::string where = "line " + std::to_string(number) + ": ";
        // Whole numbers are accepted down to minus 2^30 when they are parsed, so a negative column
        // reaches the test against the picture and is reported as outside it, not as malformed.
        int col = 0, row = 0;
        if (f.size() != 2) {
            rc =
                job_error(where + "expected " + (map ? "\"x y\"" : "\"column row\"") + ", got " + zelcli::quoted(line));
            // Errors leave the loop by break and not by return, so that the input file is still
            // closed at the end.
            break;
        }
        if (map) {
            double x, y;
            if (!zelcli::parse_number(f[0], &x) || !zelcli::parse_number(f[1], &y)) {
                rc = job_error(where + "x and y must be numbers, got " + zelcli::quoted(line));
                break;
            }
            Cp_dbl2 p(x, y);
            if (quadratic) {
                unsigned char q[3] = {};
                // The result 0 is not success here: it says that the 3 x 3 neighbourhood does not
                // fit in the picture. It is told apart before the comparison with ZEL_OK.
                const int got = ppt_get_single_pix_quadratic(image.stream, &p, &access, &q[0], &q[1], &q[2]);
                if (got == 0) {
                    rc = job_error(where + std::string(f[0]) + " " + std::string(f[1]) +
                                   " lies outside the picture or on its border (quadratic interpolation needs the 3 "
                                   "x 3 pixels around)");
                } else if (got != ZEL_OK) {
                    rc = job_error(where + code_text(got));
                } else if (access.nbands == 3) {
                    std::printf("%s %s %u %u %u\n", std::string(f[0]).c_str(), std::string(f[1]).c_str(), q[0], q[1],
                                q[2]);
                } else {
                    // x and y are echoed as they were typed, so no rounding creeps into them. They
                    // are copied to strings first because a view has no terminating zero for %s.
                    std::printf("%s %s %u\n", std::string(f[0]).c_str(), std::string(f[1]).c_str(), q[0]);
                }
                // This is reached after a failure too; rc then ends the loop at its condition,
                // before another line is read.
                continue;
            }
            // With --map alone the position is turned into the pixel it falls in, and the answer
            // names that column and row, not the x and y that were given.
            Cp_int2 loc = pp_ac_image_coo_image_loc(&p, &access);
            col = loc.x;
            row = loc.y;
        } else if (!zelcli::parse_integer(f[0], -(1 << 30), 1 << 30, &col) ||
                   !zelcli::parse_integer(f[1], -(1 << 30), 1 << 30, &row)) {
            rc = job_error(where + "column and row must be whole numbers, got " + zelcli::quoted(line));
            break;
        }
        uint16_t v[3] = {};
        // The picture, not the padding of its last blocks.
        const bool inside = col >= 0 && row >= 0 && col < access.original_ncols && row < access.original_nrows;
        // An outside pixel gets the code 2 without a read and so shares the message of the
        // reader's own 2. In a picture of 1000 columns stored as 1280, column 1100 lies in the
        // last block but is refused here.
        int got = inside ? ppt_read_single_pixel(image.stream, col, row, &access, &v[0], &v[1], &v[2]) : 2;
        if (got == 2) {
            rc = job_error(where + "pixel " + std::to_string(col) + " " + std::to_string(row) + " lies outside the " +
                           std::to_string(access.original_ncols) + " x " + std::to_string(access.original_nrows) +
                           " picture");
        } else if (got != ZEL_OK) {
            rc = job_error(where + "pixel " + std::to_string(col) + " " + std::to_string(row) + ": " + code_text(got));
        } else if (access.nbands == 3) {
            std::printf("%d %d %u %u %u\n", col, row, v[0], v[1], v[2]);
        } else {
            std::printf("%d %d %u\n", col, row, v[0]);
        }
    }
    if (in != stdin) std::fclose(in);
    return rc;
}

// ---- edit ----

int run_edit(const std::vector<std::string>& args)
{
    std::string ul, dim, camera, affine;
    const std::vector<zelcli::Option> options = {
        zelcli::text("--ul", "X,Y", &ul, "map position of the upper-left pixel's centre"),
        zelcli::text("--dim", "DX,DY", &dim, "pixel size on the map"),
        zelcli::text("--camera", "NAME", &camera, "camera name (at most 16 characters)"),
        zelcli::text("--affine", "A,B,C,D,E,F", &affine, "the six affine coefficients"),
    };
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(args, options, "edit", &a);
    // These stay unset for options that are not given. apply reads each array only behind the same
    // a.has test that had it parsed, and a new option should keep that pairing.
    double ulv[2], dimv[2], affv[6];
    if (why.empty() && a.positional.size() != 1) why = "edit needs IMAGE";
    // An edit without options would rewrite the header with no change, so it is refused as a
    // mistake.
    if (why.empty() && a.given.empty()) why = "edit needs at least one of --ul, --dim, --camera, --affine";
    if (why.empty() && a.has("--ul") && !parse_numbers(ul, 2, ulv)) why = zelcli::bad_value("--ul", ul, "X,Y");
    // Written as !(value > 0) the test also refuses a NaN, which a plain "value <= 0" would let
    // through.
    if (why.empty() && a.has("--dim") && (!parse_numbers(dim, 2, dimv) || !(dimv[0] > 0) || !(dimv[1] > 0)))
        why = zelcli::bad_value("--dim", dim, "DX,DY, both positive");
    if (why.empty() && a.has("--affine") && !parse_numbers(affine, 6, affv))
        why = zelcli::bad_value("--affine", affine, "six numbers A,B,C,D,E,F");
    // The length is counted in bytes, so a name in a multi-byte encoding holds fewer characters
    // than 16. apply copies the name relying on this limit.
    if (why.empty() && camera.size() > 16) why = zelcli::bad_value("--camera", camera, "at most 16 characters");
    if (!why.empty()) return usage_error(why);
    const std::string& path = a.positional[0];

    // Sets the given fields and leaves the others as they were read. It runs once on the image's
    // header and once on the index's, so both get the same values while each keeps the rest of its
    // own. Position and pixel size are narrowed to float: an x of 500000.3 becomes 500000.3125, as
    // floats of that size lie 0.03125 apart.
    auto apply = [&](Cp_ppt_head& h) {
        if (a.has("--ul")) h.ulmap_x = static_cast<float>(ulv[0]), h.ulmap_y = static_cast<float>(ulv[1]);
        if (a.has("--dim")) h.dim_x = static_cast<float>(dimv[0]), h.dim_y = static_cast<float>(dimv[1]);
        if (a.has("--camera")) {
            // The whole field is cleared first. Otherwise "CAM1" written over "CAMERA22" would
            // read back as "CAM1RA22".
            std::memset(h.camera, 0, sizeof h.camera);
            std::memcpy(h.camera, camera.data(), camera.size());
        }
        // The coefficients fill two rows of three in the order given: A, B, C go to the first row
        // and D, E, F to the second. For E, k is 4 and the place is [1][1].
        if (a.has("--affine"))
            for (int k = 0; k < 6; ++k) h.affin[k / 3][k % 3] = affv[k];
    };
    // The header is released by hand, after a failed read as well as after the change. A new
    // return between the two needs the same call.
    Cp_ppt_head h;
    int rc = h.read(path.c_str());
    if (rc != ZEL_OK) {
        h.release();
        return job_error(zelcli::quoted(path) + ": " + code_text(rc));
    }
    apply(h);
    rc = ppt_modify_ppt_head(path.c_str(), &h);
    h.release();
    if (rc != ZEL_OK) return job_error("cannot change the header of " + zelcli::quoted(path) + ": " + code_text(rc));
    char index[PPT_NAME_SIZE];
    // An image without an index is no error, and none is made here. The index comes second, so if
    // it fails the image has already changed, and the message says so.
    if (pp_index_image_name(path.c_str(), index) && ::access(index, F_OK) == 0) {
        Cp_ppt_head ih;
        rc = ih.read(index);
        if (rc == ZEL_OK) {
            apply(ih);
            rc = ppt_modify_inf_head(index, &ih);
        }
        ih.release();
        if (rc != ZEL_OK) return job_error("changed " + path + " but not its index " + index + ": " + code_text(rc));
    }
    std::printf("zel ppt edit: changed the header of %s\n", path.c_str());
    return zelcli::kExitOk;
}

// ---- create ----

bool parse_size(const std::string& text, int* cols, int* rows)
{
    // Splits at the first small x: "1000x500" gives 1000 columns and 500 rows. Each side must lie
    // between 1 and PPT_MAX_SIDE. After a false result cols may already be set, so callers should
    // use neither value.
    size_t x = text.find('x');
    return x != std::string::npos &&
           zelcli::parse_integer(std::string_view{text}.substr(0, x), 1, PPT_MAX_SIDE, cols) &&
           zelcli::parse_integer(std::string_view{text}.substr(x + 1), 1, PPT_MAX_SIDE, rows);
}

// Checks the whole command line first, then writes header and blocks, and makes the index last,
// from the finished image.
int run_create(const std::vector<std::string>& args)
{
    std::string size, ul, dim;
    long long bands = 1, bits = 8, fill = 0;
    const std::vector<zelcli::Option> options = {
        zelcli::text("--size", "CxR", &size, "columns and rows"),
        zelcli::integer("--bands", "1|3", 1, 3, &bands, "bands (default 1)"),
        zelcli::integer("--bits", "8|16", 8, 16, &bits, "bits per sample (default 8)"),
        zelcli::text("--ul", "X,Y", &ul, "map position of the upper-left pixel's centre (default 0,0)"),
        zelcli::text("--dim", "DX,DY", &dim, "pixel size on the map (default 1,1)"),
        zelcli::integer("--fill", "V", 0, 65535, &fill, "the value of every sample (default 0)"),
    };
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(args, options, "create", &a);
    int cols = 0, rows = 0;
    double ulv[2] = {0, 0}, dimv[2] = {1, 1};
    if (why.empty() && a.positional.size() != 1) why = "create needs OUT.pp2";
    // parse_size fails for a missing --size as well as for a bad one; a.has picks the message that
    // fits.
    if (why.empty() && !parse_size(size, &cols, &rows))
        why =
            a.has("--size") ? zelcli::bad_value("--size", size, "CxR, each 1 ... 16777216") : "create needs --size CxR";
    // The option's own range of 1 to 3 lets 2 pass, and that of the bits lets 9 to 15 pass, so the
    // values in between are refused here.
    if (why.empty() && bands != 1 && bands != 3) why = zelcli::bad_value("--bands", std::to_string(bands), "1 or 3");
    if (why.empty() && bits != 8 && bits != 16) why = zelcli::bad_value("--bits", std::to_string(bits), "8 or 16");
    // The limit depends on the depth: with 8 bits 1 << 8 is 256, so 255 is accepted and 256
    // refused.
    if (why.empty() && fill >= (1 << bits)) why = zelcli::bad_value("--fill", std::to_string(fill), "below 2^bits");
    if (why.empty() && a.has("--ul") && !parse_numbers(ul, 2, ulv)) why = zelcli::bad_value("--ul", ul, "X,Y");
    if (why.empty() && a.has("--dim") && (!parse_numbers(dim, 2, dimv) || !(dimv[0] > 0) || !(dimv[1] > 0)))
        why = zelcli::bad_value("--dim", dim, "DX,DY, both positive");
    // Each side is rounded up to whole blocks: 1000 x 500 pixels make 4 x 2 blocks. Two sides of
    // 16777216 would give 52429 x 52429, more than an int holds, hence the 64-bit product.
    if (why.empty() && (int64_t{cols + 319} / 320) * ((rows + 319) / 320) > PPT_MAX_BLOCKS)
        why = "--size " + size + " makes more than 2^24 blocks";
    // An earlier error may have left no positional argument, so the first one is not taken for
    // granted here.
    const std::string out = a.positional.empty() ? "" : a.positional[0];
    if (why.empty() && (out.size() < 4 || out.compare(out.size() - 4, 4, ".pp2") != 0))
        why = zelcli::quoted(out) + " does not end in .pp2";
    if (!why.empty()) return usage_error(why);

    NewImageHead made(cols, rows, static_cast<int>(bands), static_cast<int>(bits));
    if (!made.ok) return job_error("out of memory");
    Cp_ppt_head& h = made.head;
    h.ulmap_x = static_cast<float>(ulv[0]);
    h.ulmap_y = static_cast<float>(ulv[1]);
    h.dim_x = static_cast<float>(dimv[0]);
    h.dim_y = static_cast<float>(dimv[1]);
    // Holes cost no room: a sparse image needs its header only.
    if (fill != 0 && ppt_chk_disk_space(&h, out.c_str()) > 0) return job_error("no room for " + out);

    // Header, length and blocks all go to this stream, and commit comes after the last of them. A
    // failure on the way returns without reaching commit.
    zelsupport::ReplacingFile file(out.c_str());
    if (!file.stream()) return job_error("cannot create " + zelcli::quoted(out) + ": " + std::strerror(errno));
    if (h.write(file.stream()) != ZEL_OK) return job_error("cannot write " + out);
    Cp_blk_access access;
    if (access.set(&h) != ZEL_OK) return job_error("out of memory");
    // The end of the last block, counted from index_loc. Setting the length to it extends the file
    // with bytes that read as zero, so an image filled with 0 is complete without one block being
    // written.
    const int64_t end = h.index_loc + int64_t{access.block_rows} * access.block_cols * access.stored_block_bytes;
    if (::ftruncate(fileno(file.stream()), end) != 0)
        return job_error("cannot write " + out + ": " + std::strerror(errno));
    if (fill != 0) {
        // One block of equal samples serves for the whole image, padding included. Both depths are
        // prepared, and the type of the pointer passed below selects the matching ppt_write_block.
        std::vector<uint16_t> wide(access.block_bytes, static_cast<uint16_t>(fill));
        std::vector<unsigned char> narrow(access.block_bytes, static_cast<unsigned char>(fill));
        zelcli::ProgressLine line;
        line.stage("create");
        line.range(0, access.block_rows);
        for (int br = 0; br < access.block_rows; ++br) {
            for (int bc = 0; bc < access.block_cols; ++bc) {
                int rc = bits == 16 ? ppt_write_block(file.stream(), &access, br, bc, wide.data(), 0)
                                    : ppt_write_block(file.stream(), &access, br, bc, narrow.data(), 0);
                if (rc != ZEL_OK) return job_error("cannot write " + out + ": " + code_text(rc));
            }
            // Counted in finished block rows, so the progress reaches its end with the last row.
            line.position(br + 1);
            line.draw();
        }
    }
    if (!file.commit()) return job_error("cannot write " + out + ": " + std::strerror(errno));
    int unreadable = 0;
    // The index is made by path and not from the open stream, so it has to follow the commit. If
    // it fails, the image itself stays in place and the message says so.
    int rc = ppt_create_index(out.c_str(), nullptr, &unreadable);
    if (rc != ZEL_OK || unreadable) return job_error("wrote " + out + " but not its index: " + code_text(rc));
    std::printf("zel ppt create: %s, %d x %d pixels, %lld band(s) of %lld bits, %d blocks%s\n", out.c_str(), cols, rows,
                bands, bits, access.block_rows * access.block_cols, fill == 0 ? " (holes of a sparse file)" : "");
    return zelcli::kExitOk;
}

// Takes the action off the front of the arguments, so each run_ function sees only its own words
// and finds IMAGE or OUT as its first positional argument.
int run_ppt(int argc, char** argv)
{
    std::vector<std::string> args = zelcli::args_of(argc, argv);
    if (args.empty()) return usage_error("missing action (see 'zel ppt --help')");
    if (zelcli::asks_for_help(args)) {
        std::fputs(kUsage, stdout);
        return zelcli::kExitOk;
    }
    // This has to be a copy: the erase that follows moves the remaining words forward, and a
    // reference to args[0] would then name the next one.
    const std::string action = args[0];
    args.erase(args.begin());
    if (action == "info") return run_info(args);
    if (action == "import") return run_import(args);
    if (action == "export") return run_export(args);
    if (action == "index") return run_index(args);
    if (action == "pixel") return run_pixel(args);
    if (action == "edit") return run_edit(args);
    if (action == "create") return run_create(args);
    // The actions not listed above are offered to run_view_action, which reports through known
    // whether the name was one of its own. Its result counts only in that case; otherwise the
    // action is unknown.
    bool known = false;
    const int rc = run_view_action(action, args, &known);
    if (known) return rc;
    return usage_error("unknown action " + zelcli::quoted(action) + " (see 'zel ppt --help')");
}

}  // namespace

}  // namespace zelppt

// Stands outside the namespaces and so names run_ppt through zelppt. The function is in an unnamed
// namespace there and can be named from this source only.
ZEL_SUBCOMMAND(ppt, "ppt", "tiled images: header, pixels, index, GeoTIFF and ENVI", zelppt::run_ppt);
