// zel orient: relative and absolute orientation of a stereo pair from measured photo coordinates
// and ground control, intersection of pairs into ground points, and the affine of fiducial marks.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli.h"
#include "orient_text.h"
#include "zelcommon/language.h"
#include "zelcommon/orientation.h"

namespace {

using zelorient::Failure;
using zelorient::GroundPoint;
using zelorient::num;
using zelorient::PhotoPair;
using zelorient::put_line;

constexpr const char* kProgram = "zel orient";

const char kUsage[] =
    "usage: zel orient OPERATION [OPTIONS] FILES\n"
    "\n"
    "Records come one per line, fields separated by blanks, tabs or commas; blank lines and\n"
    "lines starting with '#' are skipped. FILE '-' is standard input (one of them at most).\n"
    "  PAIRS   \"NAME xL yL xR yR\": a point measured in the left and the right photograph, in\n"
    "          photo coordinates (the focal length's unit)\n"
    "  GROUND  \"NAME X Y Z [wx wy wz]\": a control point, '-' for an unknown coordinate; the\n"
    "          weights follow the known coordinates unless given (1 1 0 planimetric, 0 0 1\n"
    "          height, 1 1 1 full). Names (32 bytes at most) match without regard to case.\n"
    "\n"
    "operations:\n"
    "  pair --focal F[,FR] --method m43|svd PAIRS GROUND\n"
    "      relative orientation, absolute orientation and the ground point of every pair:\n"
    "        relative iterations N rms-y-parallax V   (V in photo units)\n"
    "        absolute method M43|SVD scale S\n"
    "        exterior left|right X0 Y0 Z0 r00 r01 r02 r10 r11 r12 r20 r21 r22\n"
    "                 (exposure station; rotation of a camera ray (x, y, -f) into the ground)\n"
    "        point NAME X Y Z YPAR                    (each pair; YPAR in model units, base 1)\n"
    "        residual NAME dX dY dZ                   (each ground point: ground minus fitted)\n"
    "        rms plan P height H\n"
    "  relative --focal F[,FR] PAIRS\n"
    "        relative iterations N rms-y-parallax V\n"
    "        rotation r00 ... r22      (the right camera's rotation in the model)\n"
    "        centre X Y Z              (the right camera's centre in the model; the left's is 0)\n"
    "        angles left|right KAPPA PHI OMEGA   (degrees, as the orientation file stores them)\n"
    "        model NAME x y z YPAR     (each pair, in the left camera's frame, base 1)\n"
    "  absolute --relative F.rel --focal F[,FR] --method m43|svd PAIRS GROUND\n"
    "      absolute orientation of the pairs intersected with a stored relative orientation;\n"
    "      the lines of pair without its first\n"
    "  intersect --relative F.rel --absolute F.abs --focal F[,FR] [PAIRS]\n"
    "        NAME X Y Z YPAR           (each pair)\n"
    "  to-image JOB MODEL LEFT RIGHT [POINTS]\n"
    "      \"X Y Z\" ground points -> \"colL rowL colR rowR\": their pixels in the model's left and\n"
    "      right image (fractional; whole numbers at pixel centres) through the whole chain of the\n"
    "      model MODEL of the job file JOB (its images LEFT and RIGHT, cameras and orientations)\n"
    "  to-ground JOB MODEL LEFT RIGHT [POINTS]\n"
    "      \"colL rowL colR rowR\" -> \"X Y Z\"\n"
    "  affine [MARKS]\n"
    "      \"ID x y X Y\" marks (at least four) to the least-squares affine X = a00 x + a01 y + a02,\n"
    "      Y = a10 x + a11 y + a12:\n"
    "        affine a00 a01 a02 a10 a11 a12\n"
    "        sigma S\n"
    "\n"
    "A value that is not known prints as '-'. The computations' own diagnostics go to standard\n"
    "error (--quiet drops them); standard output carries the results only.\n"
    "\n"
    "options:\n";

const char kUsageEnd[] =
    "\n"
    "A failure stops the run with a one-line reason on standard error and exit status 1 (2 for a\n"
    "wrong command line).\n";

struct Options {
    std::string op;
    std::vector<std::string> model;  // JOB MODEL LEFT RIGHT
    // Zero means not given. The option's parser accepts nothing but values above 0, and the
    // operations that use the focal lengths list --focal as required.
    double focal[2] = {0, 0};
    std::string method, relative, absolute, write_rel, write_abs, ref;
    bool quiet = false;
    std::vector<std::string> files;
};

// ------------------------------------------------------------------ records the library fills

struct Cameras {
    _orvane_camera_information_ left, right;
    // Takes two focal lengths, left then right. Clearing must come first, as it would wipe them;
    // everything else about the cameras stays at its cleared state, since the command line
    // supplies nothing more.
    explicit Cameras(const double* focal)
    {
        ClearCameraInfo(&left);
        ClearCameraInfo(&right);
        left.focal_length = focal[0];
        right.focal_length = focal[1];
    }
};

// The pairs as index-aligned photo lists with ids 1 ... n, and their parallax record.
struct PairLists {
    Cp_list_dbl2 left, right;
    _Y_Parallax ypar;
    explicit PairLists(const std::vector<PhotoPair>& pairs)
    {
        // These lists are temporary input for rela_init_points, which fills the members the object
        // keeps. They are released by hand on each way out, because the destructor is not run for
        // an object whose constructor throws and deals with the members alone anyway.
        Cp_list_dbl2 l, r;
        for (size_t i = 0; i < pairs.size(); ++i) {
            // Ids start at 1 while the vector starts at 0, so pair i carries id i + 1 in both
            // lists; that shared id ties a left point to its right one.
            const int id = static_cast<int>(i) + 1;
            if (l.add(id, pairs[i].xl, pairs[i].yl) != 1 || r.add(id, pairs[i].xr, pairs[i].yr) != 1) {
                l.release();
                r.release();
                throw Failure{"out of memory"};
            }
        }
        const int rc = rela_init_points(l, r, &ypar, &left, &right);
        l.release();
        r.release();
        if (rc == ZEL_NO_MEMORY) throw Failure{"out of memory"};
    }
    ~PairLists()
    {
        left.release();
        right.release();
        zel_release_yparallax(&ypar);
    }
};

// Ties the library's set-up and release calls to a scope, so the record is released also when a
// later step throws. The wrapper is handed on by pointer or reference, never by value, which keeps
// the release to one call for each record.
struct Relative {
    _Relative_Ori ori;
    Relative()
    {
        if (ClearRelativeParameters(&ori) != 1) throw Failure{"out of memory"};
    }
    ~Relative() { ReleaseRelativeParameters(&ori); }
};

// The parameters and the results are released by two separate calls. The results are filled by the
// absolute orientation alone; when the parameters are read from a file instead, the results go
// unused.
struct Absolute {
    _orvane_absolute_orientation_params_ params;
    Cpp_absolute_results results;
    Absolute()
    {
        if (ClearAbsoluteOrientation(&params) != 1) throw Failure{"out of memory"};
    }
    ~Absolute()
    {
        ReleaseAbsoluteOrientation(&params);
        results.release_list();
    }
};

struct GcpList : Cpp_gcp_list {
    explicit GcpList(size_t n) : Cpp_gcp_list(static_cast<int>(n))
    {
        // The base constructor cannot return a code, so a shortage of memory is recognised by a
        // count that differs from the one asked for. An empty list, with n = 0, passes.
        if (static_cast<size_t>(count) != n) throw Failure{"out of memory"};
    }
    ~GcpList() { release_list(); }
};

// The name must not be longer than ZEL_CONTROL_NAME_SIZE, since it is copied without a check. The
// field is zeroed first so that no old bytes follow a short name; a name that fills the field has
// no closing zero.
void set_name(char* field, const std::string& name)
{
    std::memset(field, 0, ZEL_CONTROL_NAME_SIZE);
    std::memcpy(field, name.data(), name.size());
}

// The length is bounded by the field size because a name of full length is stored without a
// closing zero, and a plain string constructor would read past it.
std::string name_of(const char* field) { return std::string(field, ::strnlen(field, ZEL_CONTROL_NAME_SIZE)); }

// A library code as "(code): what it means".
Failure library_failure(const char* what, int code, const char* meaning)
{
    return Failure{std::string(what) + " failed (" + std::to_string(code) + "): " + meaning};
}

// ------------------------------------------------------------------ the steps

void orient_relatively(const Cameras& cams, PairLists& lists, Relative* rel, int* iterations)
{
    // Tested before the library is called, so that the message can give the number found. With
    // five pairs the run stops here; with six or more the library may still report too few usable
    // ones as -1.
    if (lists.left.count < 6)
        throw Failure{"relative orientation needs 6 pairs or more, found " + std::to_string(lists.left.count)};
    const int rc = rela_rltv_calc(cams.left, cams.right, lists.left, lists.right, &rel->ori, &lists.ypar, iterations);
    switch (rc) {
        case 1:
            return;
        case -1:
            throw library_failure("relative orientation", rc, "fewer than six usable points");
        case -2:
            throw library_failure("relative orientation", rc, "stage 1 found no candidate");
        case -3:
            // Code -3 covers two situations, and the number of accepted points tells them apart:
            // above 0 the work had got as far as the strict adjustment, otherwise stage 2 had
            // already failed.
            throw library_failure(
                "relative orientation", rc,
                lists.ypar.accepted > 0 ? "the strict adjustment did not converge" : "stage 2 found no decomposition");
        default:
            // Codes without a case of their own end up here, so a new library code needs a case or
            // it will be reported as a shortage of memory.
            throw library_failure("relative orientation", rc, "out of memory");
    }
}

// The model points of the pairs (named as the pairs) and each pair's y-parallax in model units.
struct ModelPoints {
    // Item i belongs to pair i, and the output loops rely on that shared index. A pair whose rays
    // do not meet keeps its place with weights of 0 and a y-parallax of ZEL_UNSET, so nothing
    // moves up to fill the gap.
    GcpList list;
    std::vector<double> ypar;
    ModelPoints(const std::vector<PhotoPair>& pairs, const Cameras& cams, PairLists& lists, const Relative& rel)
        : list(pairs.size()), ypar(pairs.size(), ZEL_UNSET)
    {
        std::vector<_orvane_ground_control_point_> entries(pairs.size());
        // The record merely points into the vector, which must therefore stay alive and keep its
        // size until the call below has returned and its entries have been read.
        _orvane_ground_control_points_ out{static_cast<int32_t>(entries.size()), entries.data()};
        if (rela_get_model_coos(cams.left, cams.right, lists.left, lists.right, &out, rel.ori, lists.ypar) < 0)
            throw Failure{"out of memory"};
        for (size_t i = 0; i < pairs.size(); ++i) {
            Cpp_gcp& m = list.items[i];
            set_name(m.name, pairs[i].name);
            // A weight of 0 in the library's answer means that there is no intersection. The zero
            // weights set here carry that on to write_reference and to the printing of ground
            // points, both of which test weight_x.
            if (entries[i].wx == 0) {
                m.weight_x = m.weight_y = m.weight_z = 0;  // rays that do not meet
                continue;
            }
            m.x = entries[i].x, m.y = entries[i].y, m.z = entries[i].z;
            m.weight_x = m.weight_y = m.weight_z = 1;
            // The call below is made for the y-parallax alone. The array b is there to satisfy its
            // signature, as the coordinates have already been taken from entries.
            double b[3];
            rela_get_mdl_coo(pairs[i].xl, pairs[i].yl, pairs[i].xr, pairs[i].yr, b, &ypar[i], cams.left.focal_length,
                             cams.right.focal_length, rel.ori);
        }
    }
};

struct GroundList {
    GcpList list;
    // Keeps the order of the ground file, so a point's index is its place among the records read.
    // The coordinates must be stored before set_default_weight is called, because the default
    // weights depend on which coordinates are known: a point with a height only gets 0 0 1.
    explicit GroundList(const std::vector<GroundPoint>& ground) : list(ground.size())
    {
        for (size_t i = 0; i < ground.size(); ++i) {
            const GroundPoint& g = ground[i];
            Cpp_gcp& p = list.items[i];
            set_name(p.name, g.name);
            p.x = g.x, p.y = g.y, p.z = g.z;
            if (g.weighted)
                p.weight_x = g.wx, p.weight_y = g.wy, p.weight_z = g.wz;
            else
                p.set_default_weight();
        }
    }
};

void orient_absolutely(const std::string& method, ModelPoints& model, GroundList& ground, Relative& rel, Absolute* abs)
{
    // The option table lets through just "m43" and "svd", so whatever is not svd can be treated as
    // m43. Both calls take the same arguments and write to the same records, which lets the output
    // code ignore the choice except for the printed method name.
    const bool svd = method == "svd";
    const int rc = svd ? abso_ori_svd_calc(&ground.list, &model.list, &rel.ori, &abs->params, &abs->results)
                       : abso_ori_m43_start(&ground.list, &model.list, &rel.ori, &abs->params, &abs->results);
    // Used for codes that the switch does not list. Several listed codes mean different things for
    // the two methods, hence the choices by svd below.
    const char* meaning = "out of memory";
    switch (rc) {
        case 1:
            return;
        case -1:
            // Two full points and one height point give two points in plan and three in height,
            // which is enough for M43, while SVD still lacks its third full point.
            meaning = svd ? "too few control points (three full points are needed)"
                          : "too few control points (two in plan and three in height are needed)";
            break;
        case -2:
            meaning = svd ? "model and ground do not fit, or the control points lie on one line"
                          : "no convergence in 50 rounds";
            break;
        case -3:
            meaning = "the left exterior rotation has no angles";
            break;
        case -4:
            meaning = "the right exterior rotation has no angles";
            break;
        case -5:
            meaning = svd ? "the eigen iteration failed" : "a planimetric or height fit failed";
            break;
    }
    throw library_failure("absolute orientation", rc, meaning);
}

// A file the library could not write or read: its code and text.
void check_file(const char* verb, const std::string& path, int rc)
{
    if (rc == ZEL_OK) return;
    // The library writes its text into a buffer of this fixed size; starting it as an empty string
    // keeps the message well formed should nothing be written.
    char text[ZEL_ERROR_MSG_SIZE] = "";
    zel_error_msg(rc, text);
    throw Failure{std::string("cannot ") + verb + " " + zelcli::quoted(path) + ": " + std::to_string(rc) + " " + text};
}
// The library call stands in the argument rc and has finished by the time this function starts.
// The path serves the message alone, and a failure leaves as an exception, so the caller's next
// line runs only after a good write.
void write_file(const std::string& path, int rc) { check_file("write", path, rc); }
void read_file(const std::string& path, int rc) { check_file("read", path, rc); }

// The reference file: the model points and the ground points aligned with the ground list, and the
// residuals.
void write_reference(const std::string& path, const ModelPoints& model, const GroundList& ground, const Absolute& abs)
{
    // Both arrays follow the ground list, so entry i of the first and entry i of the second
    // describe the same control point, with id i + 1. Model points that match no control point are
    // left out.
    const int n = ground.list.count;
    std::vector<_orvane_ground_control_point_> first(static_cast<size_t>(n)), second(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const Cpp_gcp& g = ground.list.items[i];
        second[i] = {i + 1, g.x, g.y, g.z, g.weight_x, g.weight_y, g.weight_z};
        // The starting value for a control point without a measured pair: unset coordinates and
        // zero weights. It is replaced when a match is found, so the two arrays stay equally long
        // either way.
        first[i] = {i + 1, ZEL_UNSET, ZEL_UNSET, ZEL_UNSET, 0, 0, 0};
        for (int j = 0; j < model.list.count; ++j) {
            const Cpp_gcp& m = model.list.items[j];
            // Pairs without an intersection are passed over, as their coordinates mean nothing.
            // The first usable match ends the search, so of two pairs equal to the same control
            // point the earlier one is written.
            if (m.weight_x != 0 && m == g) {
                first[i] = {i + 1, m.x, m.y, m.z, 1, 1, 1};
                break;
            }
        }
    }
    _orvane_ground_control_points_ a{n, first.data()}, b{n, second.data()};
    write_file(path, WriteAbsoluteRefference(path.c_str(), "", &a, &b, &abs.results));
}

// ------------------------------------------------------------------ output

std::vector<std::string> matrix_words(double** m)
{
    // Words come out row by row, r00 r01 r02 r10 and so on, the order promised in the usage text.
    // The matrix is reached through row pointers and must be 3 x 3.
    std::vector<std::string> w;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) w.push_back(num(m[r][c]));
    return w;
}

void put_relative(const PairLists& lists, int iterations)
{
    put_line({"relative", "iterations", std::to_string(iterations), "rms-y-parallax", num(lists.ypar.rms)});
}

// A negative value stands for an rms that is not known. Zero is a real result and prints as a
// number.
std::string rms_word(double v) { return v < 0 ? "-" : num(v); }

void put_absolute(const std::string& method, const std::vector<PhotoPair>& pairs, const ModelPoints& model,
                  Absolute& abs)
{
    _orvane_absolute_orientation_params_& p = abs.params;
    put_line({"absolute", "method", method == "svd" ? "SVD" : "M43", "scale", num(p.scale)});
    for (int side = 0; side < 2; ++side) {
        // Side 0 is the left camera and 1 the right one; the same test picks the station, the word
        // and the rotation, so the three must stay in step.
        const double* s = side ? p.station_right : p.station_left;
        std::vector<std::string> w = {"exterior", side ? "right" : "left", num(s[0]), num(s[1]), num(s[2])};
        for (const std::string& e : matrix_words(side ? p.rotation_right : p.rotation_left)) w.push_back(e);
        put_line(w);
    }
    for (size_t i = 0; i < pairs.size(); ++i) {
        const Cpp_gcp& m = model.list.items[i];
        // The pair still gets its line, with dashes, so a reader of the output finds as many point
        // lines as pairs, in the same order.
        if (m.weight_x == 0) {
            put_line({"point", pairs[i].name, "-", "-", "-", "-"});
            continue;
        }
        // A named copy is needed because the conversion takes a pointer. It uses the parameters
        // just computed, so the pair's model position and the printed scale and stations belong to
        // one solution.
        Cp_dbl3 mp(m.x, m.y, m.z);
        const Cp_dbl3 g = pp_model_to_ground_xyz(&mp, &p);
        put_line({"point", pairs[i].name, num(g.x), num(g.y), num(g.z), num(model.ypar[i])});
    }
    const Cpp_absolute_results& r = abs.results;
    // The loop runs over the results' own list, whose length need not equal the number of pairs.
    // The names are therefore taken from the results and not from pairs.
    for (int i = 0; i < r.gcp_count; ++i)
        put_line(
            {"residual", name_of(r.gcp_res[i].name), num(r.gcp_res[i].dx), num(r.gcp_res[i].dy), num(r.gcp_res[i].dz)});
    put_line({"rms", "plan", rms_word(r.plan_rms), "height", rms_word(r.height_rms)});
}

// ------------------------------------------------------------------ operations

void run_pair(const Options& o)
{
    // The two input files are read in full before any computing, so a malformed record in either
    // stops the run before anything is written.
    const std::vector<PhotoPair> pairs = zelorient::read_pairs(o.files[0]);
    const std::vector<GroundPoint> ground = zelorient::read_ground(o.files[1]);
    const Cameras cams(o.focal);
    PairLists lists(pairs);
    Relative rel;
    int iterations = 0;
    orient_relatively(cams, lists, &rel, &iterations);
    // Must follow orient_relatively, which fills both rel and the y-parallax record in lists; the
    // intersection uses the two together. The absolute orientation in turn needs these model
    // points.
    ModelPoints model(pairs, cams, lists, rel);
    GroundList gl(ground);
    Absolute abs;
    orient_absolutely(o.method, model, gl, rel, &abs);
    // The files asked for are written before the first result line. If a write fails, the
    // exception leaves standard output empty, and nobody takes the printed lines for a complete
    // run; files written earlier do remain.
    if (!o.write_rel.empty()) write_file(o.write_rel, pp_write_relative_ori(o.write_rel.c_str(), &rel.ori));
    if (!o.write_abs.empty()) write_file(o.write_abs, WriteAbsoluteOrientation(o.write_abs.c_str(), &abs.params));
    if (!o.ref.empty()) write_reference(o.ref, model, gl, abs);
    put_relative(lists, iterations);
    put_absolute(o.method, pairs, model, abs);
}

void run_relative(const Options& o)
{
    // Without a file name the pairs come from standard input. The operation table has already
    // limited the names to one.
    const std::vector<PhotoPair> pairs = zelorient::read_pairs(o.files.empty() ? "-" : o.files[0]);
    const Cameras cams(o.focal);
    PairLists lists(pairs);
    Relative rel;
    int iterations = 0;
    orient_relatively(cams, lists, &rel, &iterations);
    ModelPoints model(pairs, cams, lists, rel);
    if (!o.write_rel.empty()) write_file(o.write_rel, pp_write_relative_ori(o.write_rel.c_str(), &rel.ori));
    put_relative(lists, iterations);
    std::vector<std::string> w = {"rotation"};
    for (const std::string& e : matrix_words(rel.ori.model_rotation_right)) w.push_back(e);
    put_line(w);
    const double* c = rel.ori.centre_right;
    put_line({"centre", num(c[0]), num(c[1]), num(c[2])});
    // Index 0 holds the left camera's angles and index 1 the right one's, in the order kappa, phi,
    // omega.
    put_line({"angles", "left", num(rel.ori.kappa[0]), num(rel.ori.phi[0]), num(rel.ori.omega[0])});
    put_line({"angles", "right", num(rel.ori.kappa[1]), num(rel.ori.phi[1]), num(rel.ori.omega[1])});
    for (size_t i = 0; i < pairs.size(); ++i) {
        const Cpp_gcp& m = model.list.items[i];
        put_line({"model", pairs[i].name, num(m.x), num(m.y), num(m.z), num(model.ypar[i])});
    }
}

void read_relative(const std::string& path, Relative* rel)
{
    read_file(path, pp_read_relative_ori(path.c_str(), &rel->ori));
}

void run_absolute(const Options& o)
{
    const std::vector<PhotoPair> pairs = zelorient::read_pairs(o.files[0]);
    const std::vector<GroundPoint> ground = zelorient::read_ground(o.files[1]);
    const Cameras cams(o.focal);
    Relative rel;
    // The stored orientation takes the place of orient_relatively, so the minimum of six pairs is
    // not asked for here. The y-parallax record stays as rela_init_points left it, which is also
    // why no line with iterations is printed.
    read_relative(o.relative, &rel);
    PairLists lists(pairs);
    ModelPoints model(pairs, cams, lists, rel);
    GroundList gl(ground);
    Absolute abs;
    orient_absolutely(o.method, model, gl, rel, &abs);
    if (!o.write_abs.empty()) write_file(o.write_abs, WriteAbsoluteOrientation(o.write_abs.c_str(), &abs.params));
    if (!o.ref.empty()) write_reference(o.ref, model, gl, abs);
    put_absolute(o.method, pairs, model, abs);
}

void run_intersect(const Options& o)
{
    const std::vector<PhotoPair> pairs = zelorient::read_pairs(o.files.empty() ? "-" : o.files[0]);
    const Cameras cams(o.focal);
    Relative rel;
    read_relative(o.relative, &rel);
    // Filled from the file in the next line; the absolute orientation is not computed, so there
    // are no residuals or rms values to print for this operation.
    Absolute abs;
    read_file(o.absolute, ReadAbsoluteOrientation(o.absolute.c_str(), &abs.params));
    PairLists lists(pairs);
    ModelPoints model(pairs, cams, lists, rel);
    for (size_t i = 0; i < pairs.size(); ++i) {
        const Cpp_gcp& m = model.list.items[i];
        // Pairs without an intersection are answered with dashes in place, which keeps one output
        // line for each input pair. These lines start with the name and lack the word "point" that
        // the pair operation puts first.
        if (m.weight_x == 0) {
            put_line({pairs[i].name, "-", "-", "-", "-"});
            continue;
        }
        Cp_dbl3 mp(m.x, m.y, m.z);
        const Cp_dbl3 g = pp_model_to_ground_xyz(&mp, &abs.params);
        put_line({pairs[i].name, num(g.x), num(g.y), num(g.z), num(model.ypar[i])});
    }
}

void run_affine(const Options& o)
{
    const std::vector<zelorient::Mark> marks = zelorient::read_marks(o.files.empty() ? "-" : o.files[0]);
    // Checked before the lists are built, so nothing has to be released when this throws. A marks
    // file with three records ends here.
    if (marks.size() < 4) throw Failure{"an affine needs four marks or more, found " + std::to_string(marks.size())};
    Cp_list_dbl2 source, target;
    for (const zelorient::Mark& m : marks) {
        source.add(m.id, m.x, m.y);
        target.add(m.id, m.tx, m.ty);
    }
    // The library expects an array of row pointers, so matrix points at the two rows of local
    // storage; the results are then read straight from rows.
    double rows[2][3], *matrix[2] = {rows[0], rows[1]}, sigma = 0;
    const int rc = pp_get_param_affin(&source, &target, matrix, &sigma);
    // Both lists are released before the code is tested, so the exception below cannot skip the
    // release.
    source.release();
    target.release();
    if (rc != 1)
        throw Failure{rc == ZEL_NO_MEMORY ? "out of memory"
                                          : "the marks do not determine an affine (they lie on one line)"};
    put_line({"affine", num(rows[0][0]), num(rows[0][1]), num(rows[0][2]), num(rows[1][0]), num(rows[1][1]),
              num(rows[1][2])});
    put_line({"sigma", num(sigma)});
}

// A model of a job through C_mdl_info; a model that cannot be loaded says why.
struct LoadedModel {
    C_mdl_info m;
    explicit LoadedModel(const std::vector<std::string>& at)
    {
        // The four words are job, model, left image and right image, in that order;
        // parse_command_line has made sure that there are four.
        const int rc = m.initialize_models(at[0].c_str(), at[1].c_str(), at[2].c_str(), at[3].c_str());
        if (rc == ZEL_OK) return;
        // The destructor will not run for an object whose constructor throws, so whatever a partly
        // finished load holds is given back here.
        m.func_release();
        // Stays in place for codes that the switch does not list. The number is added to the
        // message in either case, so such a code can still be told from the others.
        const char* why = "it cannot be loaded";
        switch (rc) {
            case ZEL_NO_MODEL:
                why = "no such model in the job, or its images are not those";
                break;
            case ZEL_CAMERA_FILE_MISSING:
                why = "a camera file is missing";
                break;
            case PPT_HEAD_OPEN_FAILED:
                why = "an image cannot be opened";
                break;
            case ZEL_CAMERA_UNREADABLE:
                why = "a camera file cannot be read";
                break;
            case ZEL_MODEL_NO_RELATIVE:
                why = "its relative orientation file cannot be read";
                break;
            case ZEL_MODEL_NO_ABSOLUTE:
                why = "its absolute orientation file cannot be read";
                break;
            case ZEL_IMAGE_HEADER_UNREADABLE:
                why = "an image header cannot be read or has no invertible affine";
                break;
        }
        throw Failure{"model " + zelcli::quoted(at[1]) + " of " + zelcli::quoted(at[0]) + ": " + why + " (" +
                      std::to_string(rc) + ")"};
    }
    ~LoadedModel() { m.func_release(); }
};

// Image coordinates <-> fractional pixels of an image, in double (the header's float forms round
// to a thousandth of a pixel on large images).
void pixel_of(const PPT_IMAGE_Head& h, const Cp_dbl2& image, double* col, double* row)
{
    *col = (image.x - static_cast<double>(h.ulmap_x)) / static_cast<double>(h.dim_x);
    *row = (static_cast<double>(h.ulmap_y) - image.y) / static_cast<double>(h.dim_y);
}

Cp_dbl2 image_of(const PPT_IMAGE_Head& h, double col, double row)
{
    return Cp_dbl2(static_cast<double>(h.ulmap_x) + col * static_cast<double>(h.dim_x),
                   static_cast<double>(h.ulmap_y) - row * static_cast<double>(h.dim_y));
}

void run_to_image(const Options& o)
{
    LoadedModel model(o.model);
    // The function is called with three numbers for each record, and each call prints one line, so
    // output lines follow the input records. The model is loaded once, before the first record is
    // read.
    zelorient::for_each_numbers(o.files.empty() ? "-" : o.files[0], 3, [&](const double* v) {
        Cp_dbl3 g(v[0], v[1], v[2]);
        Cp_dbl2 rect[2];
        if (!pp_ground_xyz_to_rctd_xy(&model.m, &g, &rect[0], &rect[1])) {
            put_line({"-", "-", "-", "-"});  // in the left camera's plane: on no photograph
            return;
        }
        std::vector<std::string> w;
        for (int i = 0; i < 2; ++i) {
            // The position goes from rect to photo, then to image coordinates, then to a pixel.
            // The index i picks the image's own data at each step and must be the same throughout,
            // 0 for left and 1 for right.
            Cp_dbl2 photo = pp_rctd_xy_unrctd_xy(&model.m, &rect[i], i);
            double col, row;
            pixel_of(model.m.image[i], pp_photo_to_image_xy(&photo, &model.m, i), &col, &row);
            w.push_back(num(col));
            w.push_back(num(row));
        }
        put_line(w);
    });
}

void run_to_ground(const Options& o)
{
    LoadedModel model(o.model);
    zelorient::for_each_numbers(o.files.empty() ? "-" : o.files[0], 4, [&](const double* v) {
        Cp_dbl2 photo[2];
        for (int i = 0; i < 2; ++i) {
            // The four numbers are column and row of the left image followed by those of the
            // right: i = 1 reads v[2] and v[3]. The steps are those of run_to_image taken
            // backwards.
            Cp_dbl2 image = image_of(model.m.image[i], v[2 * i], v[2 * i + 1]);
            photo[i] = pp_image_to_photo_xy(&image, &model.m, i);
        }
        double y_parallax;
        Cp_dbl3 m = pp_unrctd_xy_to_model_xyz(&photo[0], &photo[1], &model.m, &y_parallax);
        // A negative id is the sign that no model point was found; its coordinates must not be
        // taken to the ground. The y-parallax is not printed by this operation.
        if (m.id < 0) {
            put_line({"-", "-", "-"});  // parallel rays
            return;
        }
        const Cp_dbl3 g = pp_model_to_ground_xyz(&m, &model.m.absolute);
        put_line({num(g.x), num(g.y), num(g.z)});
    });
}

// ------------------------------------------------------------------ command line

struct Operation {
    // One row describes a whole operation, and parse_command_line does its checks from these
    // fields. An option missing from both lists is refused for that operation even though the
    // option table knows it.
    const char* name;
    void (*run)(const Options&);
    std::vector<const char*> required;  // options that must be given
    std::vector<const char*> allowed;   // options it takes besides them
    // The limits count what is left after JOB MODEL LEFT RIGHT have been taken away. A minimum of
    // 0 lets the operation fall back on standard input.
    size_t files_min, files_max;
    bool model = false;  // JOB MODEL LEFT RIGHT come first
};

const std::vector<Operation>& operations()
{
    // The table is static because parse_command_line returns a reference to one of its rows, which
    // run_orient uses after that function has ended.
    static const std::vector<Operation> table = {
        {"pair", run_pair, {"--focal", "--method"}, {"--write-rel", "--write-abs", "--ref", "--quiet"}, 2, 2},
        {"relative", run_relative, {"--focal"}, {"--write-rel", "--quiet"}, 0, 1},
        {"absolute", run_absolute, {"--relative", "--focal", "--method"}, {"--write-abs", "--ref", "--quiet"}, 2, 2},
        {"intersect", run_intersect, {"--relative", "--absolute", "--focal"}, {"--quiet"}, 0, 1},
        {"to-image", run_to_image, {}, {"--quiet"}, 0, 1, true},
        {"to-ground", run_to_ground, {}, {"--quiet"}, 0, 1, true},
        {"affine", run_affine, {}, {}, 0, 1},
    };
    return table;
}

// The actions store their values through o, so the Options object must outlive the table. An
// action returns an empty string when it accepts the value and the reason when it does not.
std::vector<zelcli::Option> option_table(Options* o)
{
    return {
        {"--focal", zelcli::Kind::Value,
         [o](const std::string& v) {
             const size_t comma = v.find(',');
             // Without a comma, substr takes the whole word and the right camera gets the same
             // value: "150" gives 150 and 150, "150,152" gives 150 and 152.
             const std::string l = v.substr(0, comma), r = comma == std::string::npos ? l : v.substr(comma + 1);
             if (!zelcli::parse_number(l, &o->focal[0]) || !zelcli::parse_number(r, &o->focal[1]) || o->focal[0] <= 0 ||
                 o->focal[1] <= 0)
                 return zelcli::bad_value("--focal", v, "F or FL,FR, above 0");
             return std::string();
         },
         "F[,FR]", "focal lengths of the left and right camera (one for both), the photo unit"},
        {"--method", zelcli::Kind::Value,
         [o](const std::string& v) {
             if (v != "m43" && v != "svd") return zelcli::bad_value("--method", v, "m43 or svd");
             o->method = v;
             return std::string();
         },
         "m43|svd", "absolute orientation: M43 (plan and height control) or SVD (full points)"},
        zelcli::text("--relative", "F.rel", &o->relative, "a relative orientation file to use"),
        zelcli::text("--absolute", "F.abs", &o->absolute, "an absolute orientation file to use"),
        zelcli::text("--write-rel", "F.rel", &o->write_rel, "write the relative orientation file"),
        zelcli::text("--write-abs", "F.abs", &o->write_abs, "write the absolute orientation file"),
        zelcli::text("--ref", "F.ref", &o->ref, "write the reference file (control points and residuals)"),
        zelcli::flag("--quiet", &o->quiet, "drop the computations' diagnostics"),
    };
}

const Operation& parse_command_line(int argc, char** argv, Options* o)
{
    zelcli::Arguments a;
    // The values are stored in o before the operation is known. Whether an option suits the
    // operation can therefore be checked only afterwards, from the names collected in a.given.
    const std::string why = zelcli::parse_arguments(zelcli::args_of(argc, argv), option_table(o), "orient", &a);
    if (!why.empty()) throw Failure{why};
    if (a.positional.empty()) throw Failure{"no operation given"};
    o->op = a.positional[0];
    o->files.assign(a.positional.begin() + 1, a.positional.end());
    const auto& ops = operations();
    const Operation* op = nullptr;
    for (const Operation& e : ops)
        if (o->op == e.name) op = &e;
    if (!op) throw Failure{"unknown operation " + zelcli::quoted(o->op)};
    auto listed = [](const std::vector<const char*>& names, const std::string& n) {
        for (const char* e : names)
            if (n == e) return true;
        return false;
    };
    // Options the operation would ignore are refused, so that --write-abs given to relative, for
    // example, is not silently dropped.
    for (const std::string& given : a.given)
        if (!listed(op->required, given) && !listed(op->allowed, given))
            throw Failure{given + " is not an option of " + o->op};
    for (const char* need : op->required)
        if (!a.has(need)) throw Failure{o->op + " needs " + need};
    if (op->model) {
        if (o->files.size() < 4) throw Failure{o->op + " needs JOB MODEL LEFT RIGHT"};
        // The first four words move to model, and what remains is counted as files. For to-image
        // with JOB MODEL LEFT RIGHT and a points file, one file is left, which is the most
        // allowed.
        o->model.assign(o->files.begin(), o->files.begin() + 4);
        o->files.erase(o->files.begin(), o->files.begin() + 4);
    }
    if (o->files.size() < op->files_min) throw Failure{o->op + " needs " + std::to_string(op->files_min) + " files"};
    if (o->files.size() > op->files_max) throw Failure{"too many arguments"};
    // Standard input can be read through once, so the second reader would find nothing.
    if (o->files.size() == 2 && o->files[0] == "-" && o->files[1] == "-")
        throw Failure{"only one of the files can be standard input"};
    return *op;
}

void to_standard_error(int, const char* text, void*) { std::fputs(text, stderr); }
// Passed as the sink for --quiet; the diagnostics are still produced but dropped here, and the
// results on standard output are not affected.
void nowhere(int, const char*, void*) {}

int run_orient(int argc, char** argv)
{
    // Help is looked for before the command line is checked, so it is given even when required
    // options or files are missing. The option table needs an Options object to point at, and this
    // one is thrown away.
    if (zelcli::asks_for_help(zelcli::args_of(argc, argv))) {
        Options ignored;
        std::fputs(kUsage, stdout);
        zelcli::print_options(stdout, option_table(&ignored));
        std::fputs(kUsageEnd, stdout);
        return zelcli::kExitOk;
    }
    Options o;
    const Operation* op = nullptr;
    // Two separate try blocks give the two exit codes: a Failure while parsing is a usage error,
    // while the same type thrown by the operation is a failed run.
    try {
        op = &parse_command_line(argc, argv, &o);
    } catch (const Failure& f) {
        return zelcli::fail(kProgram, f.reason + " (see 'zel orient --help')", zelcli::kExitUsage);
    }
    // Standard output carries the results; the computations' diagnostics go to standard error.
    zel_set_orient_message_sink(o.quiet ? nowhere : to_standard_error, nullptr);
    try {
        op->run(o);
    } catch (const Failure& f) {
        // Results printed before the failure are pushed out first, so they do not appear after the
        // reason when both streams go to one place.
        std::fflush(stdout);
        return zelcli::fail(kProgram, f.reason, zelcli::kExitFailure);
    }
    // Output is buffered, so a full disk may show up only at this flush. Testing it keeps cut-off
    // results from ending with a status of success.
    if (std::fflush(stdout) != 0) return zelcli::fail(kProgram, "write error", zelcli::kExitFailure);
    return zelcli::kExitOk;
}

}  // namespace

ZEL_SUBCOMMAND(orient, "orient", "orientation: relative, absolute, intersection of pairs, affine of marks", run_orient);
