#pragma once
// Test helper: a synthetic stereo pair. Ground points over terrain of a given relief, two
// exterior orientations (camera centre and camera-to-ground rotation M: a ground ray is
// M (x, y, -f)), and photo coordinates by the collinearity condition. Built with Eigen only, so
// that the truth does not come from the code it judges.
#include <Eigen/Dense>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace orient_test {

struct Camera {
    Eigen::Vector3d centre;
    Eigen::Matrix3d rotation;  // camera ray -> ground
    double focal;
};

struct Pair {
    std::string name;
    Eigen::Vector3d ground;
    double xl, yl, xr, yr;
};

struct SyntheticPair {
    Camera left, right;
    std::vector<Pair> pairs;

    double base() const { return (right.centre - left.centre).norm(); }
    // The truth in the model frame (the left camera's, base 1).
    Eigen::Matrix3d model_rotation_right() const { return left.rotation.transpose() * right.rotation; }
    Eigen::Vector3d model_centre_right() const
    {
        return left.rotation.transpose() * (right.centre - left.centre) / base();
    }
    Eigen::Vector3d model_point(const Eigen::Vector3d& g) const
    {
        return left.rotation.transpose() * (g - left.centre) / base();
    }
};

inline Eigen::Matrix3d axis_rotation(int axis, double radians)
{
    return Eigen::AngleAxisd(radians, Eigen::Vector3d::Unit(axis)).toRotationMatrix();
}

// Photo coordinates of a ground point: (x, y) = -f (u_x, u_y) / u_z with u = M^T (G - C).
inline Eigen::Vector2d project(const Camera& c, const Eigen::Vector3d& g)
{
    const Eigen::Vector3d u = c.rotation.transpose() * (g - c.centre);
    return {-c.focal * u.x() / u.z(), -c.focal * u.y() / u.z()};
}

struct PairSetup {
    Eigen::Vector3d origin{0, 0, 0};  // ground origin of the model area (UTM magnitudes, say)
    double height = 1500;             // flying height above the mean terrain
    double base = 900;                // 60 % overlap of a 2.3 km photo at 1:15,000
    double relief = 0.1;              // terrain relief as a share of the flying height
    double focal_left = 0.153, focal_right = 0.153;
    bool along_y = false;         // flight along photo y (else along photo x)
    double flight_azimuth = 0.6;  // direction of flight in the ground frame, radians
    double tilt = 0.03;           // largest tilt of either camera, radians
    int points = 40;
    double noise = 0;  // photo-coordinate noise (sigma), in the focal length's unit
    unsigned seed = 1;
};

inline SyntheticPair make_pair(const PairSetup& s)
{
    std::mt19937_64 rng(s.seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::normal_distribution<double> noise(0.0, 1.0);
    SyntheticPair p;
    const Eigen::Vector3d dir(std::cos(s.flight_azimuth), std::sin(s.flight_azimuth), 0.0);
    const Eigen::Vector3d mid = s.origin + Eigen::Vector3d(0, 0, s.height);
    // A level camera whose photo x (or y) runs along the flight, then small tilts of its own.
    const double kappa = s.flight_azimuth - (s.along_y ? M_PI / 2 : 0.0);
    auto camera = [&](const Eigen::Vector3d& centre, double f) {
        const Eigen::Matrix3d tilt = axis_rotation(0, s.tilt * u(rng)) * axis_rotation(1, s.tilt * u(rng));
        return Camera{centre, axis_rotation(2, kappa) * tilt * axis_rotation(2, 0.2 * s.tilt * u(rng)), f};
    };
    p.left = camera(mid - dir * s.base / 2, s.focal_left);
    p.right = camera(mid + dir * s.base / 2, s.focal_right);
    // Points over the overlap: along the flight within the base, across it as wide as the photo.
    const Eigen::Vector3d across(-dir.y(), dir.x(), 0.0);
    for (int i = 0; i < s.points; ++i) {
        const double a = 0.45 * s.base * u(rng), b = 0.7 * s.base * u(rng);
        Eigen::Vector3d g = s.origin + dir * a + across * b;
        g.z() += 0.5 * s.relief * s.height * (0.77 * std::sin(a / 300.0) * std::cos(b / 250.0) + 0.23 * u(rng));
        const Eigen::Vector2d l = project(p.left, g), r = project(p.right, g);
        p.pairs.push_back({"P" + std::to_string(i + 1), g, l.x() + s.noise * noise(rng), l.y() + s.noise * noise(rng),
                           r.x() + s.noise * noise(rng), r.y() + s.noise * noise(rng)});
    }
    return p;
}

// The angle between two rotations, radians.
inline double rotation_distance(const Eigen::Matrix3d& a, const Eigen::Matrix3d& b)
{
    return Eigen::AngleAxisd(a.transpose() * b).angle();
}

}  // namespace orient_test
