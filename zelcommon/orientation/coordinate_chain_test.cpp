// The coordinate chain of a synthetic project on disk: loading, interior orientation, ground <->
// pixel against the truth's own projection, rectification and intersection, control points.
#include <Eigen/Dense>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orientation/synthetic_project.h"
#include "orientation/test_console.h"
#include "zelcommon/orientation.h"

namespace {

using orient_test::PairSetup;
using orient_test::SyntheticProject;

// Checks the loading of stereo models and the coordinate conversions against synthetic projects
// whose geometry is known. Loaded writes a project to a temporary folder, reads it back through
// the library and releases the model at the end; the tests then compare results with projections
// computed separately from the true camera positions. Further tests damage one file at a time and
// expect a particular code, or pass degenerate points and expect the failure marks. The pair has
// ground coordinates in the millions and unequal focal lengths, so lost digits or swapped cameras
// show up.
PairSetup utm(bool along_y)
{
    PairSetup s;
    s.origin = Eigen::Vector3d(523417.25, 4182260.5, 310.0);
    s.along_y = along_y;
    s.focal_left = 0.15271;
    s.focal_right = 0.21034;
    s.points = 25;
    s.seed = 5 + along_y;
    return s;
}

// A loaded model of a project written to a temporary folder.
struct Loaded {
    // Declared first and so destroyed last: the files stay in place until the model has been
    // released.
    zel_test::TempDir dir{"zelchain"};
    SyntheticProject project;
    C_mdl_info model;
    C_mdl_files files;
    // Tests assert that this is 1 before they use the model, as the constructor cannot report a
    // failed load itself.
    int rc = 0;
    explicit Loaded(const PairSetup& shape, bool rectified = false)
    {
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and does
        // not compile in a constructor.
        EXPECT_TRUE(orient_test::make_project(dir, shape, rectified, &project));
        rc = model.initialize_models(project.job.c_str(), "m1", "left", "right", &files);
    }
    // Also runs when an ASSERT leaves the test early.
    ~Loaded() { model.func_release(); }
};

Eigen::Vector3d vec(const Cp_dbl3& p) { return {p.x, p.y, p.z}; }

TEST(ModelLoading, TheProjectLoadsWithItsFiles)
{
    Loaded l(utm(false));
    ASSERT_EQ(l.rc, 1);
    // Compared exactly: the focal length must survive the way through the camera file without
    // losing a bit.
    EXPECT_EQ(l.model.camera[0].focal_length, 0.15271);
    EXPECT_EQ(l.model.camera[1].focal_length, 0.21034);
    // cr is the left focal length with its sign turned, which puts the image plane at negative z.
    EXPECT_EQ(l.model.cr, -0.15271);
    EXPECT_EQ(is_model_rectified(&l.model), 0);  // no rectified images: no error
    for (int i = 0; i < 2; ++i)
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_EQ(l.model.image_to_photo[i][r][c], l.project.image[i].affine[r][c]);
    Cp_dbl3 left, right;
    ASSERT_EQ(pp_exposure_coo(&l.model, &left, &right), 1);
    EXPECT_EQ(left.id, 1);
    // Near 4.2 million neighbouring doubles are about 5e-10 apart, so 1e-9 allows roughly two
    // steps of rounding.
    EXPECT_LT((vec(left) - l.project.pair.left.centre).norm(), 1e-9);
    EXPECT_EQ(l.model.exposure[1].id, 1);
    EXPECT_LT((vec(l.model.exposure[1]) - l.project.pair.right.centre).norm(), 1e-9);
    char text[ZEL_MODEL_MESSAGE_SIZE];
    pp_model_err_messages(1, &l.files, text);
    EXPECT_STREQ(text, "読み込みに成功.");
    pp_model_err_messages(60, &l.files, text);
    EXPECT_EQ(std::string(text), std::string("カメラ情報ファイルが存在しない.\n") + l.files.image_file[0] + " " +
                                     l.files.image_file[1] + ".\n");

    Loaded r(utm(false), true);
    ASSERT_EQ(r.rc, 1);
    EXPECT_EQ(is_model_rectified(&r.model), 1);
}

// Interior orientation of the project: the fiducial marks' affine is the header's to 1e-9.
TEST(ModelLoading, MarksGiveTheHeadersAffine)
{
    Loaded l(utm(false));
    ASSERT_EQ(l.rc, 1);
    Cp_list_dbl2 measured, calibrated;
    const double marks[8][2] = {{-0.106, -0.106}, {0.106, 0.106}, {-0.106, 0.106}, {0.106, -0.106},
                                {0, 0.11},        {0, -0.11},     {-0.11, 0},      {0.11, 0}};
    for (int i = 0; i < 8; ++i) {
        Cp_dbl2 photo(i + 1, marks[i][0], marks[i][1]);
        // The measured marks are made from the calibrated ones with the model's own photo to image
        // affine, so the fit has an exact answer to find.
        measured.add(pp_photo_to_image_xy(&photo, &l.model, 1));
        calibrated.add(photo);
    }
    double rows[2][3], *m[2] = {rows[0], rows[1]}, sigma;
    ASSERT_EQ(pp_get_inner_affin(&measured, &calibrated, m, &sigma), 1);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            const double want = l.project.image[1].affine[r][c];
            // The tolerance is relative because the shifts and the matrix terms may differ greatly
            // in size; a term of exactly zero would have to be matched exactly.
            EXPECT_NEAR(rows[r][c], want, 1e-9 * std::fabs(want)) << r << c;
        }
    // The header's own affine and its inverse on the fly.
    Cp_dbl2 img(4, 17.5, -203.25), photo, back;
    pp_image_coo_photo_coo(&img, &photo, &l.model.image[1]);
    // The id passes through the conversion unchanged.
    EXPECT_EQ(photo.id, 4);
    pp_photo_coo_image_coo(&photo, &back, &l.model.image[1]);
    EXPECT_NEAR(back.x, 17.5, 1e-12);
    EXPECT_NEAR(back.y, -203.25, 1e-12);
    measured.release();
    calibrated.release();
}

// Ground -> pixel through the whole chain equals the truth's direct projection within 1e-6 pixel,
// and comes back to the ground point; both flight directions.
TEST(CoordinateChain, GroundToPixelAndBack)
{
    for (const bool along_y : {false, true}) {
        SCOPED_TRACE(along_y ? "along y" : "along x");
        Loaded l(utm(along_y));
        ASSERT_EQ(l.rc, 1);
        // The largest error over the points is kept and tested once after the loop, so a loss of
        // accuracy gives one message instead of one for each point.
        double worst_pixel = 0, worst_ground = 0, worst_model = 0;
        for (const auto& q : l.project.pair.pairs) {
            Cp_dbl3 g(q.ground.x(), q.ground.y(), q.ground.z());
            Cp_dbl2 rect[2];
            ASSERT_EQ(pp_ground_xyz_to_rctd_xy(&l.model, &g, &rect[0], &rect[1]), 1);
            EXPECT_NEAR(rect[0].y, rect[1].y, 1e-15);  // epipolar: equal y
            Cp_dbl2 photo[2];
            for (int i = 0; i < 2; ++i) {
                photo[i] = pp_rctd_xy_unrctd_xy(&l.model, &rect[i], i);
                const Cp_dbl2 img = pp_photo_to_image_xy(&photo[i], &l.model, i);
                const orient_test::ImageGeometry& h = l.project.image[i];
                // Columns grow with x from the upper left corner, but rows grow downwards while y
                // grows upwards, hence the reversed difference.
                const Eigen::Vector2d px((img.x - h.ulmap_x) / h.dim_x, (h.ulmap_y - img.y) / h.dim_y);
                worst_pixel = std::fmax(worst_pixel, (px - l.project.pixel(i, q.ground)).norm());
                Cp_dbl2 rect_again = pp_unrect_xy_rect_xy(&l.model, &photo[i], i);
                EXPECT_NEAR(rect_again.x, rect[i].x, 1e-14);
                const Cp_dbl2 other = ppo_rectd_to_unrect_xy(&l.model, &rect[i], i);
                // Exact equality holds because one function just calls the other.
                EXPECT_EQ(other.x, photo[i].x);
            }
            // Rectified -> ground, and through the model.
            worst_ground = std::fmax(worst_ground,
                                     (vec(pp_rctd_xy_to_ground_xyz(&l.model, &rect[0], &rect[1])) - q.ground).norm());
            Cp_dbl3 m, g2;
            // A value that the conversions do not set themselves, so finding it in g2 proves that
            // it was carried over from the left point.
            rect[0].id = 9;
            ASSERT_EQ(pp_rctd_xy_to_model_ground_xyz(&l.model, &rect[0], &rect[1], &m, &g2), 1);
            EXPECT_EQ(g2.id, 9);
            EXPECT_LT((vec(g2) - q.ground).norm(), 1e-6);
            // Unrectified photo coordinates -> model by intersection.
            double y_parallax = 1;
            const Cp_dbl3 mi = pp_unrctd_xy_to_model_xyz(&photo[0], &photo[1], &l.model, &y_parallax);
            // Intersection marks success with id 0, while the conversion from rectified
            // coordinates uses 1; what the two share is -1 for failure.
            EXPECT_EQ(mi.id, 0);
            worst_model = std::fmax(worst_model, (vec(mi) - l.project.pair.model_point(q.ground)).norm());
            // y_parallax starts at 1, so the check also fails if the function never writes it.
            EXPECT_LT(std::fabs(y_parallax), 1e-12);
            // The left photo point at the nominal depth's right partner.
            EXPECT_NEAR(pp_rctd_xy_to_model_xyz(&rect[0], &rect[1], &l.model).z, vec(m).z(), 1e-12);
        }
        EXPECT_LT(worst_pixel, 1e-6);
        EXPECT_LT(worst_ground, 1e-6);
        // Much tighter than the ground limit because model coordinates are in units of the base,
        // without the large offsets that cost digits.
        EXPECT_LT(worst_model, 1e-12);
    }
}

// A point at the nominal depth: the left photo point's right partner is the truth's right point,
// with two different focal lengths.
TEST(CoordinateChain, LeftToRightAtTheNominalDepth)
{
    Loaded l(utm(true));
    ASSERT_EQ(l.rc, 1);
    const SyntheticProject& p = l.project;
    // The rectifying rotation is built here from the true base direction, not taken from the
    // loaded model, so an error in the model cannot cancel out.
    const Eigen::Matrix3d ql = orient_test::rectifying(p.pair.model_centre_right());
    for (const Eigen::Vector2d& xy :
         {Eigen::Vector2d(0.2, 0.1), Eigen::Vector2d(0.7, -0.3), Eigen::Vector2d(0.5, 0.0)}) {
        // A point in the left rectified frame in base units. The cameras stand at x = 0 and x = 1,
        // so the three points lie between them, and their z is the depth that the prediction
        // assumes.
        const Eigen::Vector3d base(xy.x(), xy.y(), p.nominal_depth);
        // Back to the ground: the transpose undoes the rectification, the camera rotation and the
        // base length give direction and size, and the left centre is added last.
        const Eigen::Vector3d g = p.pair.base() * p.pair.left.rotation * (ql.transpose() * base) + p.pair.left.centre;
        const Eigen::Vector2d lp = orient_test::project(p.pair.left, g), rp = orient_test::project(p.pair.right, g);
        Cp_dbl2 left(3, lp.x(), lp.y());
        const Cp_dbl2 right = pp_unrectd_left_to_right_xy(&left, &l.model);
        EXPECT_NEAR(right.x, rp.x(), 1e-14);
        EXPECT_NEAR(right.y, rp.y(), 1e-14);
        Cp_dbl2 lr = pp_unrect_xy_rect_xy(&l.model, &left, 0);
        // The rectified variant has to agree with the true right point after that has been
        // rectified with the right camera.
        const Cp_dbl2 rr = pp_rectd_left_to_right_xy(&lr, &l.model);
        Cp_dbl2 rp2(rp.x(), rp.y());
        const Cp_dbl2 want = pp_unrect_xy_rect_xy(&l.model, &rp2, 1);
        EXPECT_NEAR(rr.x, want.x, 1e-14);
        EXPECT_NEAR(rr.y, want.y, 1e-14);
    }
}

TEST(CoordinateChain, DegenerateInputs)
{
    Loaded l(utm(false));
    ASSERT_EQ(l.rc, 1);
    // Equal x gives zero parallax. The different y shows that the parallax in x alone decides.
    Cp_dbl2 a(0.01, 0.02), b(0.01, 0.05);
    Cp_dbl3 m, g;
    EXPECT_EQ(pp_rctd_xy_to_model_xyz(&a, &b, &l.model).id, -1);
    EXPECT_EQ(pp_rctd_xy_to_model_ground_xyz(&l.model, &a, &b, &m, &g), 0);
    EXPECT_EQ(g.id, -1);
    EXPECT_EQ(pp_rctd_xy_to_ground_xyz(&l.model, &a, &b).id, -1);
    // Index 2 names neither image.
    EXPECT_EQ(pp_rctd_xy_unrctd_xy(&l.model, &a, 2).id, -1);
    EXPECT_EQ(pp_rctd_xy_unrctd_imgloc(&l.model, &a, 2).id, -1);
    // A ground point in the left camera's rectified plane.
    const Eigen::Vector3d c = l.project.pair.left.centre;
    // The projection refuses only a depth of exactly zero. At the camera centre the difference to
    // the model origin is zero on each axis, and it stays zero under any rotation.
    Cp_dbl3 level(c.x(), c.y(), c.z());
    // Recognisable values, to see that a refused projection writes nothing.
    Cp_dbl2 r0(5, 6), r1(7, 8);
    EXPECT_EQ(pp_ground_xyz_to_rctd_xy(&l.model, &level, &r0, &r1), 0);
    EXPECT_EQ(r0.x, 5.0);  // untouched
    // Parallel rays: both cameras turned alike, the same photo point.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            l.model.relative.rectification_right[i][j] = l.model.relative.rectification_left[i][j];
    // With equal rotations and equal focal lengths the same photo point gives the same direction
    // from both cameras, so the rays never meet.
    l.model.camera[1].focal_length = l.model.camera[0].focal_length;
    double point[3], y_parallax;
    EXPECT_EQ(zel_mcoord_abs(0.01, 0.02, 0.01, 0.02, point, &y_parallax, &l.model), 0);
    EXPECT_EQ(point[0], ZEL_UNSET);
    EXPECT_EQ(point[2], ZEL_UNSET);
    EXPECT_EQ(y_parallax, ZEL_UNSET);
    // The wrapper turns the 0 of the intersection into id -1.
    EXPECT_EQ(pp_unrctd_xy_to_model_xyz(&a, &a, &l.model, &y_parallax).id, -1);
}

// Which image shows a ground point, and where.
TEST(CoordinateChain, ImageLocations)
{
    for (const bool rectified : {false, true}) {
        SCOPED_TRACE(rectified ? "rectified" : "unrectified");
        Loaded l(utm(false), rectified);
        ASSERT_EQ(l.rc, 1);
        const orient_test::SyntheticPair& p = l.project.pair;
        // A point 1500 below the middle of the base, which both images show.
        const Eigen::Vector3d mid = (p.left.centre + p.right.centre) / 2 - Eigen::Vector3d(0, 0, 1500);
        const Eigen::Vector3d along = (p.right.centre - p.left.centre).normalized();
        struct Case {
            Eigen::Vector3d g;
            int expected;
        };
        // The middle is in both images and the left is preferred; 1000 further along the base only
        // the right one still shows it; at 3000 neither does; 1000 backwards the left does.
        const Case cases[] = {{mid, 0}, {mid + 1000 * along, 1}, {mid + 3000 * along, -1}, {mid - 1000 * along, 0}};
        for (const Case& c : cases) {
            Cp_dbl3 g(c.g.x(), c.g.y(), c.g.z());
            // Neither a true position nor the -1 of a miss, so an output that was not written is
            // noticed.
            int row = 7, col = 7;
            EXPECT_EQ(pp_ground_xyz_image_loc(&l.model, &g, &row, &col), c.expected);
            if (c.expected < 0) {
                EXPECT_EQ(row, -1);
                EXPECT_EQ(col, -1);
                continue;
            }
            // The true projection gives pixels of the original images, so it cannot be compared
            // with positions in rectified ones.
            if (!rectified) {
                const Eigen::Vector2d px = l.project.pixel(c.expected, c.g);
                // Pixel centres lie at whole numbers: 12.4 belongs to column 12 and 12.5 to 13.
                // The column comes from x and the row from y.
                EXPECT_EQ(col, static_cast<int>(std::floor(px.x() + 0.5)));
                EXPECT_EQ(row, static_cast<int>(std::floor(px.y() + 0.5)));
            }
            Cp_int2 both[2];
            ASSERT_EQ(pp_ground_xyz_both_image_locs(&l.model, &g, both), 1);
            EXPECT_EQ(both[c.expected].id, 1);
            if (c.expected == 1) {
                // Confirms that the right image was chosen because the left does not show the
                // point.
                EXPECT_EQ(both[0].id, -1);
            }
        }
    }
}

// Failures while loading: each file the model needs, missing or damaged, has its own code.
TEST(ModelLoading, WhatIsMissingHasItsCode)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; null means that
        // the project stays intact.
        void (*spoil)(const SyntheticProject&, const zel_test::TempDir&);
        int code;
    };
    const Case cases[] = {
        {"no relative orientation",
         [](const SyntheticProject&, const zel_test::TempDir& d) { std::remove(d.file("m1.rel").c_str()); }, 82},
        {"no absolute orientation",
         [](const SyntheticProject&, const zel_test::TempDir& d) { std::remove(d.file("m1.abs").c_str()); }, 83},
        {"no camera file",
         [](const SyntheticProject&, const zel_test::TempDir& d) { std::remove(d.file("uag-210.cmr").c_str()); }, 60},
        {"damaged camera file",
         [](const SyntheticProject&, const zel_test::TempDir& d) { d.write("uag-210.cmr", "not a camera"); }, 81},
        {"no affine in the header",
         [](const SyntheticProject& p, const zel_test::TempDir& d) {
             orient_test::ImageGeometry g = p.image[0];
             // One unset coefficient is enough to make the whole affine unusable.
             g.affine[1][2] = ZEL_UNSET;
             orient_test::write_head(d.file("left.pp2"), g, "RC30-153");
         },
         85},
        {"a singular affine",
         [](const SyntheticProject& p, const zel_test::TempDir& d) {
             orient_test::ImageGeometry g = p.image[1];
             // The second row is twice the first, so the determinant a * 2b - b * 2a is zero and
             // the affine has no inverse.
             g.affine[1][0] = g.affine[0][0] * 2, g.affine[1][1] = g.affine[0][1] * 2;
             orient_test::write_head(d.file("right.pp2"), g, "UAG-210");
         },
         85},
        {"no such model", nullptr, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case, so damage from one cannot cause the code of the next.
        zel_test::TempDir dir("zelchain");
        SyntheticProject p;
        ASSERT_TRUE(orient_test::make_project(dir, utm(false), false, &p));
        if (c.spoil) c.spoil(p, dir);
        C_mdl_info m;
        // The case without damage asks for m9, which the project does not contain.
        EXPECT_EQ(m.initialize_models(p.job.c_str(), c.spoil ? "m1" : "m9", "", ""), c.code);
        // Release has to work after a load that stopped halfway, whichever step failed.
        m.func_release();
        m.func_release();  // twice is harmless
    }
    // An image that cannot be opened, for a file set already resolved.
    zel_test::TempDir dir("zelchain");
    SyntheticProject p;
    ASSERT_TRUE(orient_test::make_project(dir, utm(false), false, &p));
    C_mdl_files files("", (dir.path() + "/").c_str(), "survey", "m1");
    // The names are resolved while the image still exists. It is removed afterwards, so the
    // failure comes from reading and not from the lookup.
    ASSERT_EQ(files.status, 1);
    std::remove(dir.file("left.pp2").c_str());
    C_mdl_info m;
    EXPECT_EQ(m.read_model_data(files), 63);
    m.func_release();
    // Images of another model.
    C_mdl_info other;
    // Left and right are swapped here: both images belong to the project, but not in these places,
    // and the code is the one for an unknown model.
    EXPECT_EQ(other.initialize_models((p.job + ".job").c_str(), "m1", "right", "left"), 11);
    other.func_release();
}

TEST(ModelLoading, CameraOfAnImage)
{
    zel_test::TempDir dir("zelchain");
    SyntheticProject p;
    ASSERT_TRUE(orient_test::make_project(dir, utm(false), false, &p));
    _orvane_camera_information_ c;
    EXPECT_EQ(pp_read_image_camera(dir.path().c_str(), dir.file("right.pp2").c_str(), &c), 1);
    EXPECT_EQ(c.focal_length, 0.21034);
    // A missing image gives 63, while an image whose camera file is missing gives 60 below.
    EXPECT_EQ(pp_read_image_camera(dir.path().c_str(), dir.file("none.pp2").c_str(), &c), 63);
    std::remove(dir.file("rc30-153.cmr").c_str());
    EXPECT_EQ(pp_read_image_camera(dir.path().c_str(), dir.file("left.pp2").c_str(), &c), 60);
    // A camera name with a path step in it is rejected with its own code, not reported as a
    // missing file.
    orient_test::write_head(dir.file("odd.pp2"), p.image[0], "../x");
    EXPECT_EQ(pp_read_image_camera(dir.path().c_str(), dir.file("odd.pp2").c_str(), &c), 48);
}

// Ground control into the model, by id and by name; entries without both image points are unset.
TEST(ModelControlPoints, ByIdAndByName)
{
    Loaded l(utm(false));
    ASSERT_EQ(l.rc, 1);
    const auto& pairs = l.project.pair.pairs;
    Cp_list_dbl2 left, right;
    Cpp_icp_list ln(6), rn(5);
    for (int i = 0; i < 6; ++i) {
        left.add(i + 1, pairs[i].xl, pairs[i].yl);
        // Capital P on the left and small p on the right, so pairs form only if names are compared
        // without regard to case.
        std::snprintf(ln.items[i].name, 32, "P%d", i + 1);
        ln.items[i].x = pairs[i].xl, ln.items[i].y = pairs[i].yl;
        // Point 6 stays without a right partner and its intersection is impossible.
        if (i == 5) continue;  // not measured on the right
        right.add(i + 1, pairs[i].xr, pairs[i].yr);
        std::snprintf(rn.items[i].name, 32, "p%d", i + 1);
        rn.items[i].x = pairs[i].xr, rn.items[i].y = pairs[i].yr;
    }
    // The output is filled with odd values first, so entries that should become unset cannot pass
    // by being skipped.
    std::vector<_orvane_ground_control_point_> g(7), out(7, {0, 5, 5, 5, 9, 9, 9});
    // The ids run backwards against the image lists, so matching by position instead of by id
    // would give wrong points.
    for (int i = 0; i < 7; ++i) g[i].id = 7 - i;  // 7 has no image points, 6 only a left one
    // The model starts with count 0 over an array of seven; the call has to set the count.
    _orvane_ground_control_points_ ground{7, g.data()}, model{0, out.data()};
    zel_input_mod_abs(&l.model, &left, &right, &model, &ground);
    EXPECT_EQ(model.count, 7);
    for (int i = 0; i < 7; ++i) {
        const int id = 7 - i;
        EXPECT_EQ(out[i].id, id);
        if (id >= 6) {
            EXPECT_EQ(out[i].x, ZEL_UNSET);
            // A weight of zero goes with the unset coordinates and keeps the entry out of an
            // adjustment that skips such points.
            EXPECT_EQ(out[i].wx, 0.0);
            continue;
        }
        const Eigen::Vector3d m(out[i].x, out[i].y, out[i].z);
        // Ids start at 1 and the pairs at 0, hence id - 1.
        EXPECT_LT((m - l.project.pair.model_point(pairs[id - 1].ground)).norm(), 1e-12);
        EXPECT_EQ(out[i].wz, 1.0);
    }
    // ml starts without entries; the call has to give it one for each ground point, matched or
    // not.
    Cpp_gcp_list gl(3), ml;
    std::strcpy(gl.items[0].name, "p2");
    std::strcpy(gl.items[1].name, "P6");
    std::strcpy(gl.items[2].name, "Q");
    zel_input_model_coo_list(&l.model, &ln, &rn, &ml, &gl);
    ASSERT_EQ(ml.count, 3);
    // The name keeps the spelling of the ground list, although the left image list has P2.
    EXPECT_STREQ(ml.items[0].name, "p2");
    EXPECT_LT(
        (Eigen::Vector3d(ml.items[0].x, ml.items[0].y, ml.items[0].z) - l.project.pair.model_point(pairs[1].ground))
            .norm(),
        1e-12);
    // P6 was measured on the left only and Q in neither image; both stay in the list as unset
    // entries.
    EXPECT_EQ(ml.items[1].weight_x, 0.0);
    EXPECT_EQ(ml.items[2].z, ZEL_UNSET);
    left.release();
    right.release();
    ln.release_list();
    rn.release_list();
    gl.release_list();
    ml.release_list();
    Cp_list_dbl2 cleared;
    cleared.add(1, 2, 3);
    EXPECT_EQ(clear_image_control_points(&cleared), 1);
    EXPECT_EQ(cleared.count, 0);
    // Clearing brings the count to 0; the list is still released afterwards like the others.
    cleared.release();
}

}  // namespace
