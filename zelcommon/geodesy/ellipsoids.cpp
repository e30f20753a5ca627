// The reference ellipsoid table, as the datum rows refer to it.
#include "zelcommon/geodesy.h"

namespace {

// Datum rows refer to these by position, so new rows belong at the end; inserting one would
// silently move datums to another ellipsoid. The last column is the inverse flattening, except in
// GRS67 and GRS75, where it is the semi-minor axis in metres.
const ZelEllipsoid kEllipsoids[] = {
    {"Airy 1830", 6377563.396, 299.3249646},
    {"Airy 1830 Modified", 6377340.189, 299.3249646},
    {"Australian National", 6378160.0, 298.25},
    {"Bessel 1841 (Namibia)", 6377483.865, 299.1528128},
    {"Bessel 1841", 6377397.155, 299.1528128},
    {"Clarke 1866", 6378206.4, 294.9786982},
    {"Clarke 1880", 6378249.145, 293.465},
    {"Everest (India 1830)", 6377276.345, 300.8017},
    {"Everest (Sabah Sarawak)", 6377298.556, 300.8017},
    {"Everest (India 1956)", 6377301.243, 300.8017},
    {"Everest (Malaysia 1969)", 6377295.664, 300.8017},
    {"Everest (Malay & Sing)", 6377304.063, 300.8017},
    {"Everest (Pakistan)", 6377309.613, 300.8017},
    {"Modified Fischer 1960", 6378155.0, 298.3},
    {"Helmert 1906", 6378200.0, 298.3},
    {"Hough 1960", 6378270.0, 297.0},
    {"Indonesian 1974", 6378160.0, 298.247},
    {"International 1924", 6378388.0, 297.0},
    {"Krassovsky 1940", 6378245.0, 298.3},
    {"GRS67", 6378160.0, 6356774.516},
    {"GRS75", 6378140.0, 6356755.288},
    {"GRS80", 6378137.0, 298.257222101},
    {"S. American 1969", 6378160.0, 298.25},
    {"WGS60", 6378165.0, 298.3},
    {"WGS66", 6378145.0, 298.25},
    {"WGS72", 6378135.0, 298.26},
    {"WGS84", 6378137.0, 298.257223563},
};

constexpr int kCount = static_cast<int>(sizeof kEllipsoids / sizeof kEllipsoids[0]);

}  // namespace

int zel_ellipsoid_count() { return kCount; }

const ZelEllipsoid* zel_ellipsoid(int row)
{
    if (row < 0 || row >= kCount) return nullptr;
    return &kEllipsoids[row];
}

// Use this rather than inv_f directly, because it resolves both meanings of that column. GRS67
// gives (6378160 - 6356774.516) / 6378160, about 0.0033529. An unknown row gives 0.0, which would
// also describe a sphere.
double zel_ellipsoid_flattening(int row)
{
    const ZelEllipsoid* e = zel_ellipsoid(row);
    if (!e) return 0.0;
    // Two rows store the semi-minor axis in place of the inverse flattening.
    if (e->inv_f > 1.0e6) return (e->a - e->inv_f) / e->a;
    // The remaining rows hold values near 300, so the divisor is never zero.
    return 1.0 / e->inv_f;
}
