#pragma once
// Test helper: a synthetic photogrammetric project on disk, written with the library's own
// writers: a job with two images and one model, the tiled image headers (with a known affine from
// image to photo coordinates), the two camera files, and the relative and absolute orientation
// files of the true exterior orientations (built here from the truth, not computed). Optionally
// rectified image headers too. The truth's own projection gives each ground point's pixels.
#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "orientation/synthetic_pair.h"
#include "test_files.h"
#include "zelcommon/orientation.h"

namespace orient_test {

struct ImageGeometry {
    float ulmap_x, ulmap_y, dim_x, dim_y;  // image coordinates of pixel centres: x0 + col dx, y0 - row dy
    int ncols, nrows;
    double affine[2][3];  // image -> photo coordinates
};

struct SyntheticProject {
    SyntheticPair pair;
    std::string job;  // the job file's path without ".job"
    std::string model = "m1";
    ImageGeometry image[2];
    ImageGeometry rectified[2];
    double nominal_depth = 0;

    const Camera& camera(int i) const { return i ? pair.right : pair.left; }

    // Fractional pixel (column, row) of a ground point in image i by the truth: collinearity into
    // photo coordinates, the inverse affine into image coordinates, the header's origin and pitch.
    Eigen::Vector2d pixel(int i, const Eigen::Vector3d& g) const
    {
        const Eigen::Vector2d photo = project(camera(i), g);
        return pixel_of_photo(i, photo);
    }
    Eigen::Vector2d pixel_of_photo(int i, const Eigen::Vector2d& photo) const
    {
        const ImageGeometry& m = image[i];
        Eigen::Matrix2d a;
        a << m.affine[0][0], m.affine[0][1], m.affine[1][0], m.affine[1][1];
        const Eigen::Vector2d img = a.inverse() * (photo - Eigen::Vector2d(m.affine[0][2], m.affine[1][2]));
        return {(img.x() - m.ulmap_x) / m.dim_x, (m.ulmap_y - img.y()) / m.dim_y};
    }
    Eigen::Vector2d image_coordinates(int i, double col, double row) const
    {
        return {image[i].ulmap_x + col * image[i].dim_x, image[i].ulmap_y - row * image[i].dim_y};
    }
};

// The rectification of the left camera: any rotation taking the model base c to +x will do; this
// one keeps its z axis in the plane of c and the camera's z.
inline Eigen::Matrix3d rectifying(const Eigen::Vector3d& c)
{
    const Eigen::Vector3d e1 = c.normalized();
    const Eigen::Vector3d e2 = Eigen::Vector3d::UnitZ().cross(e1).normalized();
    Eigen::Matrix3d q;
    q.row(0) = e1;
    q.row(1) = e2;
    q.row(2) = e1.cross(e2);
    return q;
}

inline void put(const Eigen::Matrix3d& m, double** rows)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) rows[i][j] = m(i, j);
}

inline bool write_head(const std::string& path, const ImageGeometry& g, const char* camera)
{
    PPT_IMAGE_Head h;
    if (ppt_alloc_img_head(&h) != 1) return false;
    h.version = PPT_IMAGE_1995;
    h.nbands = 1;
    h.nbits = 8;
    h.nrows = h.original_nrows = g.nrows;
    h.ncols = h.original_ncols = g.ncols;
    h.ulmap_x = g.ulmap_x, h.ulmap_y = g.ulmap_y, h.dim_x = g.dim_x, h.dim_y = g.dim_y;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) h.affin[r][c] = g.affine[r][c];
    std::memcpy(h.camera, camera, std::min(std::strlen(camera), sizeof h.camera));
    const bool ok = ppt_open_write_head(path.c_str(), &h) == 1;
    ppt_relse_img_head(&h);
    return ok;
}

// Writes the project into dir; false when a writer fails.
inline bool make_project(const zel_test::TempDir& dir, const PairSetup& shape, bool with_rectified, SyntheticProject* p)
{
    p->pair = make_pair(shape);
    const std::string d = dir.path() + "/";
    p->job = d + "survey";
    // Scanned at 15 micrometres, image coordinates in scanner millimetres (y up), each photograph
    // a little turned and sheared on the scanner; photo coordinates in the focal length's unit.
    const double unit = shape.focal_left;  // one focal length's worth of photo units per 0.153 m
    const double to_photo = 0.001 * unit / 0.153;
    for (int i = 0; i < 2; ++i) {
        ImageGeometry& g = p->image[i];
        g = {0.0f, 0.0f, 0.015625f, 0.015625f, 15360, 15360, {}};
        const double t = 0.004 + 0.003 * i, shear = 1.0 + 0.0002 * (i + 1);
        g.affine[0][0] = to_photo * std::cos(t);
        g.affine[0][1] = -to_photo * std::sin(t) * shear;
        g.affine[0][2] = -120.0 * to_photo;
        g.affine[1][0] = to_photo * std::sin(t);
        g.affine[1][1] = to_photo * std::cos(t) * shear;
        g.affine[1][2] = 120.0 * to_photo;
        // Rectified images in rectified photo coordinates themselves, 15 micrometres a pixel.
        const double k = unit / 0.153;
        const float half = static_cast<float>(0.12 * k), pitch = static_cast<float>(1.5e-5 * k);
        p->rectified[i] = {-half, half, pitch, pitch, 16000, 16000, {{1, 0, 0}, {0, 1, 0}}};
    }
    const char* cameras[2] = {"RC30-153", "UAG-210"};
    const char* camera_files[2] = {"rc30-153.cmr", "uag-210.cmr"};  // found without regard to case
    const char* names[2] = {"left", "right"};
    for (int i = 0; i < 2; ++i) {
        if (!write_head(d + names[i] + ".pp2", p->image[i], cameras[i])) return false;
        if (with_rectified && !write_head(d + names[i] + "_r" + p->model + ".pp2", p->rectified[i], cameras[i]))
            return false;
        _orvane_camera_information_ c;
        ClearCameraInfo(&c);
        std::memcpy(c.name, cameras[i], std::min(std::strlen(cameras[i]), sizeof c.name));
        c.focal_length = p->camera(i).focal;
        if (WriteCameraInfo((d + camera_files[i]).c_str(), &c) != 1) return false;
    }
    C_job_data job("", d.c_str(), "survey");
    const C_img_data left("", d.c_str(), "left"), right("", d.c_str(), "right");
    const C_mdl_data model(p->model.c_str(), "left", "right");
    const bool job_ok = job.func_add_image(&left) == 1 && job.func_add_image(&right) == 1 &&
                        job.func_add_model(&model) == 1 && job.func_write_job_data() == 1;
    job.func_release_job_data();
    if (!job_ok) return false;

    // The orientation files of the truth.
    const SyntheticPair& s = p->pair;
    const Eigen::Matrix3d mr = s.model_rotation_right();
    const Eigen::Vector3d c = s.model_centre_right();
    const Eigen::Matrix3d ql = rectifying(c), qr = ql * mr;
    double depth = 0;
    for (const auto& q : s.pairs) depth += (ql * s.model_point(q.ground)).z() / s.pairs.size();
    p->nominal_depth = depth;
    _Relative_Ori rel;
    ClearRelativeParameters(&rel);
    put(Eigen::Matrix3d::Identity(), rel.model_rotation_left);
    put(mr, rel.model_rotation_right);
    put(ql, rel.rectification_left);
    put(qr, rel.rectification_right);
    for (int i = 0; i < 3; ++i) rel.centre_right[i] = c(i);
    rel.nominal_depth = depth;
    rel.base_sign = 1.0;
    const bool rel_ok = pp_write_relative_ori((d + p->model + ".rel").c_str(), &rel) == 1;
    ReleaseRelativeParameters(&rel);
    _orvane_absolute_orientation_params_ abs;
    ClearAbsoluteOrientation(&abs);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) abs.transformation[i][j] = s.left.rotation(i, j);
        abs.transformation[i][3] = s.left.centre(i);
        abs.station_left[i] = s.left.centre(i);
        abs.station_right[i] = s.right.centre(i);
    }
    put(s.left.rotation, abs.rotation_left);
    put(s.right.rotation, abs.rotation_right);
    abs.scale = s.base();
    abs.computed = 1;
    const bool abs_ok = WriteAbsoluteOrientation((d + p->model + ".abs").c_str(), &abs) == 1;
    ReleaseAbsoluteOrientation(&abs);
    return rel_ok && abs_ok;
}

}  // namespace orient_test
