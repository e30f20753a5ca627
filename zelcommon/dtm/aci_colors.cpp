/*
 * Builds a table of 256 colours from fixed entries, a sweep of hues and a grey ramp, then uses it
 * both ways: from an index to its components and from a colour to the nearest index. Both ways go
 * through table(), which builds it on first use. Entry 0 stays zero and is neither handed out nor
 * matched.
 */
#include <array>
#include <cmath>

#include "dtm/aci_colors.h"
#include "zelcommon/dxf.h"

namespace internal {

namespace {

struct AciRgb {
    double r, g, b;
};

// Standard hue-saturation-value conversion; hue in degrees, value on the 0 ... 255 scale.
AciRgb hsv_to_rgb(double hue, double sat, double value)
{
    double c = value * sat;
    double hp = hue / 60.0;
    double x = c * (1.0 - std::fabs(std::fmod(hp, 2.0) - 1.0));
    double m = value - c;
    double r = 0, g = 0, b = 0;
    // Each sector spans 60 degrees. The largest hue used is 345, so the default case is sector 5.
    switch (static_cast<int>(hp)) {
        case 0:
            r = c;
            g = x;
            break;
        case 1:
            r = x;
            g = c;
            break;
        case 2:
            g = c;
            b = x;
            break;
        case 3:
            g = x;
            b = c;
            break;
        case 4:
            r = x;
            b = c;
            break;
        default:
            r = c;
            b = x;
            break;
    }
    return {r + m, g + m, b + m};
}

// The stored table carries four values that differ slightly from the exact conversion;
// files and colour choices made by earlier releases depend on them.
double stored_component(double v)
{
    static const double kExact[4] = {103.59375, 145.03125, 23.90625, 33.46875};
    static const double kStored[4] = {103.6065, 145.044, 23.919, 33.4815};
    // The tolerance absorbs rounding in the conversion.
    for (int i = 0; i < 4; ++i)
        if (std::fabs(v - kExact[i]) < 1e-9) return kStored[i];
    return v;
}

std::array<AciRgb, 256> build_table()
{
    std::array<AciRgb, 256> t{};
    t[1] = {255, 0, 0};
    t[2] = {255, 255, 0};
    t[3] = {0, 255, 0};
    t[4] = {0, 255, 255};
    t[5] = {0, 0, 255};
    t[6] = {255, 0, 255};
    t[7] = t[8] = t[9] = {0, 0, 0};
    static const double kLevels[5] = {1.0, 0.65, 0.5, 0.3, 0.15};
    // Ten entries per hue, hues 15 degrees apart; within a hue, even entries are full colours, odd
    // ones pale, and each level serves two. Index 23 has k = 13 and j = 3: hue 15, saturation 0.5,
    // value 165.75. Its green is 82.875 + 20.71875 = 103.59375, stored as 103.6065.
    for (int index = 10; index <= 249; ++index) {
        int k = index - 10;
        int j = k % 10;
        AciRgb c = hsv_to_rgb(15.0 * (k / 10), (j % 2 == 0) ? 1.0 : 0.5, 255.0 * kLevels[j / 2]);
        t[index] = {stored_component(c.r), stored_component(c.g), stored_component(c.b)};
    }
    static const double kGreys[6] = {84.15, 118.32, 152.49, 186.66, 220.83, 255};
    for (int i = 0; i < 6; ++i) t[250 + i] = {kGreys[i], kGreys[i], kGreys[i]};
    return t;
}

const std::array<AciRgb, 256>& table()
{
    static const std::array<AciRgb, 256> t = build_table();
    return t;
}

}  // namespace

bool aci_components(int index, double rgb[3])
{
    if (index < 1 || index > 255) return false;
    const AciRgb& c = table()[index];
    rgb[0] = c.r;
    rgb[1] = c.g;
    rgb[2] = c.b;
    return true;
}

}  // namespace internal

// Nearest means the smallest sum of squared component differences.
short sGetAciNumber(COLORREF colour)
{
    const double r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    const auto& t = internal::table();
    int best = 1;
    double best_d = 0;
    for (int i = 1; i <= 255; ++i) {
        double dr = r - t[i].r, dg = g - t[i].g, db = b - t[i].b;
        double d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index on a tie: pure red is both 1 and 10 and
        // gives 1, black gives 7 and not 8 or 9.
        if (i == 1 || d < best_d) {
            best = i;
            best_d = d;
        }
    }
    return static_cast<short>(best);
}
