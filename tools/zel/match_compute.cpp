// zel match's computations: the correlation search and coefficients, the point matching grid of a
// model, and the outlines, ground grids, median filter and meta polylines of interval matching.
#include "match_compute.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli.h"
#include "match_inputs.h"
#include "match_ncc.h"
#include "ppf_cli.h"
#include "whole_file.h"
#include "zelcommon/language.h"
#include "zelcommon/matching.h"
#include "zelcommon/tagged_file.h"

namespace zelmatch_cli {

namespace {

// Turns pictures, stereo models, chain results, height grids and polyline files into printed
// records and written files. run_compute picks a handler by the first argument, and the handlers
// follow one course: parse the options, keep the first complaint in why, return a usage status
// before any input is opened, then load, compute and write. Helpers that return a string mean
// success by an empty one, while library calls return codes that go to zelppf::failed. Structures
// the library fills are released by the handler or by LoadedResults.
const char kProgram[] = "zel match";

int usage(const std::string& why)
{
    return zelcli::fail(kProgram, why + " (see 'zel match --help')", zelcli::kExitUsage);
}

// For faults that lie in the data or the files; its exit status differs from that of usage, which
// is for faults in the command line.
int failure(const std::string& why) { return zelcli::fail(kProgram, why, zelcli::kExitFailure); }

// Takes "NAME V1 ... Vk" out of args into values; "" or the reason.
std::string take_values(std::vector<std::string>* args, const std::string& name, size_t k, std::vector<double>* values,
                        bool* given)
{
    *given = false;
    // Callers run this before parse_arguments, so the words erased here do not turn up there as
    // positionals. The values are taken by position, which lets a negative number such as -0.5
    // follow the name. Only the first occurrence is taken out; a second one stays in args.
    for (size_t i = 0; i < args->size(); ++i) {
        if ((*args)[i] != name) continue;
        // With k = 4 and the words x m1 --lower 1 2 3, i is 2 and i + k = 6 reaches the size 6, so
        // the fourth number is missing.
        if (i + k >= args->size()) return "option " + name + " needs " + std::to_string(k) + " numbers";
        values->clear();
        for (size_t j = 1; j <= k; ++j) {
            double v;
            if (!zelcli::parse_number((*args)[i + j], &v))
                return zelcli::bad_value(name, (*args)[i + j], std::to_string(k) + " numbers");
            values->push_back(v);
        }
        // Removes k + 1 words, the name and its values; the end of the range is exclusive, hence i
        // + k + 1.
        args->erase(args->begin() + static_cast<std::ptrdiff_t>(i),
                    args->begin() + static_cast<std::ptrdiff_t>(i + k + 1));
        *given = true;
        return "";
    }
    // An absent option is no error here. given stays false, and the caller decides whether the
    // option is required.
    return "";
}

// "WxH" with each side 1 ... 1001.
std::string window_option(const std::string& name, const std::string& text, int* w, int* h)
{
    // The text is split at the first x. Without one the test below stops before either side is
    // parsed, and w and h are written only when both sides have passed.
    const size_t x = text.find('x');
    long long a, b;
    if (x == std::string::npos || !zelcli::parse_integer(text.substr(0, x), 1LL, 1001LL, &a) ||
        !zelcli::parse_integer(text.substr(x + 1), 1LL, 1001LL, &b))
        return zelcli::bad_value(name, text, "WxH, each 1 ... 1001");
    *w = static_cast<int>(a);
    *h = static_cast<int>(b);
    return "";
}

// The reason comes back without the path; load_picture and load_grid put the path in front of it.
std::string read_whole(const std::string& path, std::string* bytes)
{
    std::vector<unsigned char> data;
    const int rc = zelfiles::read_whole_file(path, &data);
    if (rc == ZEL_CANNOT_OPEN) return "cannot open";
    if (rc != 1) return "cannot read";
    bytes->assign(data.begin(), data.end());
    return "";
}

// A PGM or, with the display library's reader, an 8-bit grey TIFF picture.
std::string load_picture(const std::string& path, GrayImage* image)
{
    std::string bytes;
    std::string why = read_whole(path, &bytes);
    // The kind of picture is judged from its bytes, not from the file name. Each branch asks for
    // an empty why, so a failed read skips them all and keeps its reason. The TIFF reader is given
    // the path and not the bytes already read.
    if (why.empty() && !is_tiff(bytes))
        why = parse_pgm(bytes, image);
    else if (why.empty() && registered_tiff_reader())
        why = registered_tiff_reader()(path, image);
    else if (why.empty())
        why = "a TIFF picture, and this zel reads TIFF only when built with the display library";
    // The path goes in front because ncc and corr load two pictures and the message has to tell
    // which one failed.
    return why.empty() ? "" : path + ": " + why;
}

std::string load_grid(const std::string& path, HeightGrid* grid)
{
    std::string bytes;
    std::string why = read_whole(path, &bytes);
    if (why.empty()) why = parse_ascii_grid(bytes, grid);
    return why.empty() ? "" : path + ": " + why;
}

std::string write_text(const std::string& path, const std::string& text)
{
    const int rc = zelfiles::write_whole_file(path, std::vector<unsigned char>(text.begin(), text.end()));
    if (rc == ZEL_CANNOT_CREATE) return "cannot create " + path;
    if (rc != 1) return "cannot write " + path;
    return "";
}

// ---- ncc, corr ----

int ncc(std::vector<std::string> args)
{
    // The options write through long long pointers, and the ranges in the table keep the later
    // casts to int lossless. The threads option starts at 1, so a 0 reaching NccSettings means
    // that it was not given.
    long long step = 32, window = 32, search = 16, threads = 0;
    const std::vector<zelcli::Option> options = {
        zelcli::integer("--step", "S", 1, 1 << 20, &step, "grid spacing in pixels (32)"),
        zelcli::integer("--window", "N", 1, 1001, &window, "window side in pixels (32)"),
        zelcli::integer("--search", "R", 0, 1000, &search, "search reach in pixels (16)"),
        zelcli::integer("--threads", "T", 1, 1024, &threads, "threads (all cores)"),
    };
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(args, options, "match ncc", &a);
    if (why.empty() && a.positional.size() != 2) why = "ncc needs LEFT and RIGHT pictures";
    if (!why.empty()) return usage(why);
    GrayImage left, right;
    // The right picture is loaded only if the left one succeeded, so why holds the first failure.
    if (!(why = load_picture(a.positional[0], &left)).empty() || !(why = load_picture(a.positional[1], &right)).empty())
        return failure(why);
    if (left.width != right.width || left.height != right.height)
        return failure("the pictures differ in size (" + std::to_string(left.width) + "x" +
                       std::to_string(left.height) + " and " + std::to_string(right.width) + "x" +
                       std::to_string(right.height) + ")");
    NccSettings s;
    s.step = static_cast<int>(step), s.window = static_cast<int>(window), s.search = static_cast<int>(search);
    s.threads = static_cast<int>(threads);
    // A match carries its shift, and the record prints the matched centre: centre 32 with dx = 7
    // prints 39 as c'.
    for (const NccMatch& m : ncc_grid(left, right, s))
        std::printf("%d %d %d %d %.6f\n", m.c, m.r, m.c + m.dx, m.r + m.dy, m.coefficient);
    return zelcli::kExitOk;
}

int corr(std::vector<std::string> args)
{
    std::string measure = "norm";
    const std::vector<zelcli::Option> options = {
        zelcli::text("--measure", "norm|nonorm", &measure, "with the means removed (norm) or not"),
    };
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(args, options, "match corr", &a);
    // The text option takes any word, so the two allowed measures are checked here, and a wrong
    // one is a usage error.
    if (why.empty() && measure != "norm" && measure != "nonorm")
        why = zelcli::bad_value("--measure", measure, "norm or nonorm");
    if (why.empty() && a.positional.size() != 2) why = "corr needs two pictures";
    if (!why.empty()) return usage(why);
    GrayImage x, y;
    if (!(why = load_picture(a.positional[0], &x)).empty() || !(why = load_picture(a.positional[1], &y)).empty())
        return failure(why);
    // Must come before the rows are set up, because the loop steps through both pictures with the
    // width and height of x.
    if (x.width != y.width || x.height != y.height) return failure("the pictures differ in size");
    std::vector<unsigned char*> rx(x.height), ry(y.height);
    for (int r = 0; r < x.height; ++r) {
        // Rows lie one after another without padding, so row 2 of a picture 40 pixels wide starts
        // at byte 80. The cast makes the product a size_t, which a large picture could otherwise
        // overflow as an int. The pointers hold only while x and y keep their pixel buffers.
        rx[r] = x.pixels.data() + static_cast<size_t>(r) * x.width;
        ry[r] = y.pixels.data() + static_cast<size_t>(r) * y.width;
    }
    const double v = measure == "norm" ? pm_corr_const_norm(rx.data(), ry.data(), x.width, x.height)
                                       : pm_corr_const_nonorm(rx.data(), ry.data(), x.width, x.height);
    // Seventeen significant digits are enough to restore the same double when the text is read
    // back.
    std::printf("%.17g\n", v);
    return zelcli::kExitOk;
}

// ---- grid ----

// The job file of JOB: the path itself, or the one job file in a folder.
std::string job_path(const std::string& job, std::string* out)
{
    struct stat st;
    // A path that cannot be examined is passed on like a plain file, so initialize_models gets a
    // job name without its extension and reports a job that does not exist.
    if (::stat(job.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *out = job;
        return "";
    }
    DIR* d = ::opendir(job.c_str());
    if (!d) return "cannot read the folder " + job;
    std::vector<std::string> found;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        // The length test asks for something before the extension, so an entry named just .job is
        // not counted.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".job") == 0) found.push_back(name);
    }
    ::closedir(d);
    // None and several are both refused: readdir promises no order, so taking the first of several
    // would make the choice depend on the folder.
    if (found.size() != 1)
        return job + " holds " + std::to_string(found.size()) + " job files (give the job file itself)";
    *out = job + "/" + found[0];
    return "";
}

template <size_t N, size_t M>
void copy_text(char (&to)[N], const char (&from)[M])
{
    // Clearing the whole field first supplies the terminator and leaves no old bytes behind the
    // text. At most N - 1 bytes are copied: abcdef into a char[4] becomes abc and a zero byte. The
    // bound M keeps an unterminated source from being read past its end.
    std::memset(to, 0, N);
    std::memcpy(to, from, ::strnlen(from, std::min(N - 1, M)));
}

int grid(std::vector<std::string> args)
{
    std::vector<double> lower, upper;
    bool has_lower, has_upper;
    // Both corner options are taken out before parse_arguments sees the words. If the first fails,
    // the second is skipped and has_upper stays unset, which is why the test of the two flags
    // below asks for an empty why first.
    std::string why = take_values(&args, "--lower", 4, &lower, &has_lower);
    if (why.empty()) why = take_values(&args, "--upper", 4, &upper, &has_upper);
    double lattice = 20;
    long long nstep = 4;
    std::string write;
    // The table lets a zero or negative lattice through; whether a grid can be made with it is
    // left to zel_pmatch_points, whose refusal is reported as a failure and not as wrong usage.
    const std::vector<zelcli::Option> options = {
        zelcli::number("--lattice", "L", -1e300, 1e300, &lattice, "ground grid interval (20)"),
        zelcli::integer("--nstep", "K", -1000, 1000, &nstep, "matching steps (4)"),
        zelcli::text("--write", "FILE", &write, "store the point matching parameter file"),
    };
    zelcli::Arguments a;
    if (why.empty()) why = zelcli::parse_arguments(args, options, "match grid", &a);
    if (why.empty() && (!has_lower || !has_upper)) why = "grid needs --lower XL YL XR YR and --upper XL YL XR YR";
    if (why.empty() && a.positional.size() != 2) why = "grid needs JOB and MODEL";
    if (!why.empty()) return usage(why);
    std::string job;
    if (!(why = job_path(a.positional[0], &job)).empty()) return failure(why);
    C_mdl_info model;
    C_mdl_files files;
    const int rc = model.initialize_models(job.c_str(), a.positional[1].c_str(), "", "", &files);
    if (rc != 1) {
        // The model is released on this path too, before the return.
        model.func_release();
        return zelppf::failed(kProgram, job + " model " + a.positional[1], rc);
    }
    _zel_pmatch_params_ p;
    // The defaults go in first, since the names, lattice and step count set below have to replace
    // them.
    set_default_ppp(&p);
    copy_text(p.job_directory, files.job_directory);
    copy_text(p.job_name, files.job_name);
    copy_text(p.model_name, files.model_name);
    p.lattice_size = lattice;
    p.nstep = static_cast<int>(nstep);
    // Four numbers make two points, the left picture's and then the right's: --lower 1 2 3 4 gives
    // (1, 2) and (3, 4).
    Cp_dbl2 lo[2] = {Cp_dbl2(lower[0], lower[1]), Cp_dbl2(lower[2], lower[3])};
    Cp_dbl2 up[2] = {Cp_dbl2(upper[0], upper[1]), Cp_dbl2(upper[2], upper[3])};
    const int made = zel_pmatch_points(1, lo, up, &p, &model);
    // Released before made is looked at, so the refusal and the success share one release.
    model.func_release();
    if (made != 1) return failure("no matching grid can be made on this area with lattice " + number_text(lattice));
    std::printf("%d %d %d %d %d %s\n", p.ncols, p.nrows, p.npoints, p.orig_ncols, p.orig_nrows,
                number_text(p.average_height).c_str());
    // The record is already printed by now, so a failed write shows in the exit status and the
    // message, not in a missing record.
    if (!write.empty()) {
        const int w = pp_write_zel_pmatch_params(write.c_str(), &p);
        if (w != 1) return zelppf::failed(kProgram, write, w);
    }
    return zelcli::kExitOk;
}

// ---- outlines ----

struct LoadedResults {
    // The destructor releases the library's arrays on every return from a handler, a failed read
    // included. Hand it on by pointer, since a copy would release the same arrays a second time.
    _auto_poly_results_ r;
    ~LoadedResults() { ReleaseAutopolyResults(&r); }
};

int load_results(const std::string& path, LoadedResults* out)
{
    const int rc = ReadAutopolyResults(path.c_str(), &out->r);
    if (rc != 1) return zelppf::failed(kProgram, path, rc);
    // Callers test this status as a condition and go on when it is zero, so kExitOk has to be
    // zero.
    return zelcli::kExitOk;
}

std::string outline_geojson(const _poly_line_set_& set)
{
    std::string s = "{\"type\": \"FeatureCollection\", \"features\": [";
    for (int i = 0; i < set.count; ++i) {
        const _poly_line_& line = set.entries[i];
        s += i ? ",\n" : "\n";
        s += "{\"type\": \"Feature\", \"properties\": {\"chain\": " + std::to_string(i) +
             "}, \"geometry\": {\"type\": \"Polygon\", \"coordinates\": [[";
        // A ring closes on its first point.
        for (int k = 0; k <= line.count && line.count > 0; ++k) {
            // The loop runs once more than there are points, and the modulo brings the last step
            // back to point 0: six points give seven positions. An empty line gives an empty ring,
            // and the test of count in the loop keeps the modulo from dividing by zero.
            const Cp_dbl3& p = line.points[k % line.count];
            s += (k ? ", [" : "[") + number_text(p.x) + ", " + number_text(p.y) + ", " + number_text(p.z) + "]";
        }
        s += "]]}}";
    }
    s += "\n]}\n";
    return s;
}

// A DXF of closed 3-D polylines (POLYLINE with VERTEX entities, flags 1 closed + 8 3-D).
std::string outline_dxf(const _poly_line_set_& set)
{
    std::string s = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < set.count; ++i) {
        const _poly_line_& line = set.entries[i];
        s += "0\nPOLYLINE\n8\nCHAINS\n66\n1\n10\n0.0\n20\n0.0\n30\n0.0\n70\n9\n";
        // Unlike the GeoJSON ring, the first point is not repeated; the closed flag in the
        // POLYLINE header joins the last vertex to it.
        for (int k = 0; k < line.count; ++k) {
            const Cp_dbl3& p = line.points[k];
            s += "0\nVERTEX\n8\nCHAINS\n10\n" + number_text(p.x) + "\n20\n" + number_text(p.y) + "\n30\n" +
                 number_text(p.z) + "\n70\n32\n";
        }
        s += "0\nSEQEND\n8\nCHAINS\n";
    }
    s += "0\nENDSEC\n0\nEOF\n";
    return s;
}

int outlines(std::vector<std::string> args)
{
    std::string geojson, dxf;
    const std::vector<zelcli::Option> options = {
        zelcli::text("--geojson", "OUT", &geojson, "polygons as GeoJSON"),
        zelcli::text("--dxf", "OUT", &dxf, "closed 3-D polylines as DXF"),
    };
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(args, options, "match outlines", &a);
    // The comparison is true when neither output is named and also when both are, so exactly one
    // gets through.
    if (why.empty() && geojson.empty() == dxf.empty()) why = "outlines needs one of --geojson OUT and --dxf OUT";
    if (why.empty() && a.positional.size() != 1) why = "outlines needs RESULTS";
    if (!why.empty()) return usage(why);
    LoadedResults res;
    if (const int rc = load_results(a.positional[0], &res)) return rc;
    _poly_line_set_ set;
    const int rc = ap_results_to_pline_set(&res.r, &set);
    if (rc != 1) {
        // The set is released even when the conversion failed, as it may be partly filled.
        pe_release_polyline_set(&set);
        return zelppf::failed(kProgram, a.positional[0], rc);
    }
    const std::string text = geojson.empty() ? outline_dxf(set) : outline_geojson(set);
    // The count is copied while the set is still held, because it is printed after the release.
    const int chains = set.count;
    pe_release_polyline_set(&set);
    if (!(why = write_text(geojson.empty() ? dxf : geojson, text)).empty()) return failure(why);
    std::printf("%d\n", chains);
    return zelcli::kExitOk;
}

// ---- ground, median ----

// Runs f with standard output going to standard error: the library's progress lines are
// diagnostics, and zel's standard output carries records only.
template <class F>
auto with_output_on_stderr(F f)
{
    // Text buffered so far belongs to the real standard output and must leave before descriptor 1
    // is moved.
    std::fflush(stdout);
    const int saved = ::dup(1);
    ::dup2(2, 1);
    auto result = f();
    // What f printed may still sit in the buffer. It has to be flushed while descriptor 1 still
    // leads to standard error, or it would come out among the records.
    std::fflush(stdout);
    // If dup failed there is no descriptor to go back to, so the restoring step is skipped.
    if (saved >= 0) {
        ::dup2(saved, 1);
        ::close(saved);
    }
    return result;
}

std::string median_of(HeightGrid* grid, int w, int h)
{
    // The filter writes into a copy, so the values it reads are not the ones it is replacing. The
    // copy then takes the place of the grid, and row pointers a caller took from the grid before
    // this call must be fetched again.
    HeightGrid out = *grid;
    std::vector<double*> in_rows = grid->row_pointers(), out_rows = out.row_pointers();
    if (dtm_median_filter(grid->nrows, grid->ncols, in_rows.data(), out_rows.data(), w, h) != 1) return "out of memory";
    *grid = std::move(out);
    return "";
}

int ground(std::vector<std::string> args)
{
    std::vector<double> g;
    bool has_grid;
    std::string why = take_values(&args, "--grid", 6, &g, &has_grid);
    std::string median;
    const std::vector<zelcli::Option> options = {
        zelcli::text("--median", "WxH", &median, "median filter the grid"),
    };
    zelcli::Arguments a;
    if (why.empty()) why = zelcli::parse_arguments(args, options, "match ground", &a);
    int mw = 0, mh = 0;
    if (why.empty() && !median.empty()) why = window_option("--median", median, &mw, &mh);
    if (why.empty() && !has_grid) why = "ground needs --grid X0 Y0 DX DY NCOLS NROWS";
    // Written as a negation so that a NaN, for which each comparison is false, is turned away as
    // well.
    if (why.empty() && !(g[2] > 0 && g[3] > 0)) why = "ground needs a positive DX and DY";
    // The product is formed in doubles, so it cannot overflow an int before it is compared with
    // the limit: 33 by 7 gives 231 nodes.
    if (why.empty() &&
        (g[4] != static_cast<int>(g[4]) || g[5] != static_cast<int>(g[5]) || g[4] < 1 || g[5] < 1 || g[4] * g[5] > 1e9))
        why = "ground needs whole NCOLS and NROWS from 1, at most 1e9 nodes";
    if (why.empty() && a.positional.size() != 2) why = "ground needs RESULTS and OUT.asc";
    if (!why.empty()) return usage(why);
    LoadedResults res;
    if (const int rc = load_results(a.positional[0], &res)) return rc;
    HeightGrid grid;
    grid.x0 = g[0], grid.y0 = g[1], grid.dx = g[2], grid.dy = g[3];
    grid.ncols = static_cast<int>(g[4]), grid.nrows = static_cast<int>(g[5]);
    // Nodes start unset, so one that the library does not write stays undefined in the file and in
    // the count.
    grid.values.assign(static_cast<size_t>(grid.ncols) * grid.nrows, ZEL_UNSET);
    _grid_dtm_head_ head{grid.x0, grid.y0, grid.dx, grid.dy, grid.ncols, grid.nrows, -1};
    std::vector<double*> rows = grid.row_pointers();
    const int rc = with_output_on_stderr([&] { return connected_intvs_ground_pix(&head, rows.data(), &res.r); });
    if (rc != 1) return zelppf::failed(kProgram, a.positional[0], rc);
    // The median comes before the file is written and the nodes are counted, so both describe the
    // filtered grid.
    if (!median.empty() && !(why = median_of(&grid, mw, mh)).empty()) return failure(why);
    if (!(why = write_text(a.positional[1], ascii_grid_text(grid))).empty()) return failure(why);
    // median_of may have replaced the values, which leaves the earlier row pointers stale.
    rows = grid.row_pointers();
    std::printf("%d\n", dtm_valid_grid(grid.nrows, grid.ncols, rows.data()));
    return zelcli::kExitOk;
}

int median(std::vector<std::string> args)
{
    std::string window;
    const std::vector<zelcli::Option> options = {
        zelcli::text("--window", "WxH", &window, "window width and height"),
    };
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(args, options, "match median", &a);
    int w = 0, h = 0;
    // A missing option is caught first, so the user is told that it is needed and window_option is
    // not handed an empty text.
    if (why.empty() && window.empty()) why = "median needs --window WxH";
    if (why.empty()) why = window_option("--window", window, &w, &h);
    if (why.empty() && a.positional.size() != 2) why = "median needs IN.asc and OUT.asc";
    if (!why.empty()) return usage(why);
    HeightGrid grid;
    if (!(why = load_grid(a.positional[0], &grid)).empty()) return failure(why);
    if (!(why = median_of(&grid, w, h)).empty()) return failure(why);
    if (!(why = write_text(a.positional[1], ascii_grid_text(grid))).empty()) return failure(why);
    return zelcli::kExitOk;
}

// ---- meta ----

int meta(std::vector<std::string> args)
{
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(args, {}, "match meta", &a);
    if (why.empty() && a.positional.size() != 1) why = "meta needs FILE";
    if (!why.empty()) return usage(why);
    const std::string& path = a.positional[0];
    FILE* in = std::fopen(path.c_str(), "r");
    if (!in) return zelppf::failed(kProgram, path, ZEL_CANNOT_OPEN);
    // The file's own loop: 4001 begins a polyline, 37151626 stops, other lines are passed over.
    zelcli::LineReader lines(in);
    int rc = 1;
    // The reader and meta_load_poly take from the same FILE: after a 4001 the library reads the
    // polyline's lines itself, and the loop goes on behind them. Those lines do not pass through
    // the reader, hence the words "or later" in the error message. A failed polyline ends the loop
    // through rc.
    for (std::string_view line; rc == 1 && lines.next(&line);) {
        if (!line.empty() && line[0] == '#') continue;
        // Without a comma find gives npos, and substr then takes the whole line as the code.
        const size_t comma = line.find(',');
        long long code;
        if (!zelcli::parse_integer(line.substr(0, comma), -(1LL << 40), 1LL << 40, &code)) continue;
        if (code == 37151626) break;
        if (code != 4001) continue;
        Cp_list_dbl3 list;
        int dimension = 2;
        rc = meta_load_poly(in, &list, &dimension);
        if (rc == 1) {
            std::printf("%d %d %d\n", list.type, dimension, list.count);
            for (int i = 0; i < list.count; ++i)
                std::printf("%s %s %s\n", number_text(list.points[i].x).c_str(), number_text(list.points[i].y).c_str(),
                            number_text(list.points[i].z).c_str());
        }
        // Runs after a failed load too, so points read before the fault are given back.
        list.release();
    }
    std::fclose(in);
    if (rc != 1)
        return failure(path + ": a polyline point short of its fields (line " + std::to_string(lines.number()) +
                       " or later)");
    return zelcli::kExitOk;
}

}  // namespace

// Printed directly after kUsage of match.cpp, so the lines are indented to stand under its first
// usage line.
const char kComputeUsage[] =
    "       zel match ncc LEFT RIGHT [--step S] [--window N] [--search R] [--threads T]\n"
    "                                              best correlation of a grid of LEFT's windows over\n"
    "                                              RIGHT (8-bit PGM): c r c' r' coefficient\n"
    "       zel match corr A B [--measure norm|nonorm]   the coefficient of two pictures\n"
    "       zel match grid JOB MODEL --lower XL YL XR YR --upper XL YL XR YR [--lattice L]\n"
    "                      [--nstep K] [--write FILE]\n"
    "                                              the point matching grid of an area: ncols nrows\n"
    "                                              npoints orig_ncols orig_nrows average_height\n"
    "       zel match outlines RESULTS --geojson|--dxf OUT   a closed outline per chain\n"
    "       zel match ground RESULTS --grid X0 Y0 DX DY NCOLS NROWS OUT.asc [--median WxH]\n"
    "                                              the chains' ground grid (ESRI ASCII); prints the\n"
    "                                              number of defined nodes\n"
    "       zel match median IN.asc OUT.asc --window WxH   median filter of a grid\n"
    "       zel match meta FILE                     polylines: type dimension count, then x y z\n";

// The names here must match the branches of run_compute. A name added here alone would run as
// meta, the branch without a test.
bool is_compute_action(const std::string& action)
{
    for (const char* a : {"ncc", "corr", "grid", "outlines", "ground", "median", "meta"})
        if (action == a) return true;
    return false;
}

// args must not be empty; run checks that before it asks is_compute_action.
int run_compute(const std::vector<std::string>& args)
{
    const std::string& action = args[0];
    // The action is dropped, so positional 0 is the first operand. The handlers take this list by
    // value, and grid and ground erase words from their copy.
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (action == "ncc") return ncc(rest);
    if (action == "corr") return corr(rest);
    if (action == "grid") return grid(rest);
    if (action == "outlines") return outlines(rest);
    if (action == "ground") return ground(rest);
    if (action == "median") return median(rest);
    return meta(rest);
}

}  // namespace zelmatch_cli
