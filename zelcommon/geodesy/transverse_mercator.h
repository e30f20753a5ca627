#pragma once
// Transverse Mercator of one ellipsoid by the Krueger series in the third flattening n, to n^6,
// after Karney ("Transverse Mercator with an accuracy of a few nanometers", J. Geodesy 85, 2011).
// It replaced the Gauss-Krueger series in powers of the longitude difference, which lose
// millimetres from about 3 degrees off the central meridian; this one stays within nanometres out
// to 35 degrees, and gives the convergence and scale of the same mapping. Not exported.

namespace internal {

class TransverseMercator {
public:
    // a: semi-major axis, e2: first eccentricity squared, k0: scale on the central meridian.
    TransverseMercator(double a, double e2, double k0);

    // Northing from the equator and easting from the central meridian, metres; the meridian
    // convergence in radians (positive east of the meridian in the north) and the point scale.
    struct Plane {
        double northing, easting, convergence, scale;
    };
    struct Geographic {
        double phi, dlambda, convergence, scale;  // radians
    };

    // phi and dlambda in radians. False when the result is not finite, or (inverse) for a northing
    // beyond a pole's; how far from the meridian a point may lie is the caller's to check, in its
    // own units.
    // Without factors the convergence and scale are left alone (and cost nothing).
    bool forward(double phi, double dlambda, Plane* out, bool factors = true) const;
    bool inverse(double northing, double easting, Geographic* out, bool factors = true) const;

    // tan of the conformal latitude from tan of the geodetic one, and back (Newton's method).
    double conformal_tan(double tau) const;
    double geodetic_tan(double taup) const;

    static constexpr int kSigmaTerms = 10;

private:
    double e_, e2_, e2m_;
    double k0a_;                 // k0 times the rectifying radius A
    double k0ratio_;             // k0 A / a
    double alpha_[7], beta_[7];  // [1] ... [6]
    double sigma_[kSigmaTerms];  // sinh(e atanh(e x)) = x * sum_k sigma_[k] x^(2k)
};

}  // namespace internal
