/*
 * Holds the three viewing angles within their ranges while keys, drags and the wheel change them,
 * and writes them as status texts. Azimuth wraps around the circle; elevation and field angle stop
 * at their limits, which are the same for keys and mouse.
 */
#include "camera.h"

#include <algorithm>
#include <charconv>
#include <cmath>

// These repeat the member initialisers in the header; change both together, or a reset view
// differs from a new one.
void ViewCamera::Reset()
{
    azimuth = 270.0;
    elevation = 45.0;
    field_angle = 45.0;
}

void ViewCamera::Key(NavKey key)
{
    switch (key) {
        case NavKey::Left:
            azimuth += 1.0;
            // One step passes the end by less than a turn, so a single subtraction is enough: 359
            // + 1 gives 0.
            if (azimuth >= 360.0) azimuth -= 360.0;
            break;
        case NavKey::Right:
            azimuth -= 1.0;
            if (azimuth < 0.0) azimuth += 360.0;
            break;
        case NavKey::Up:
            elevation += 1.0;
            if (elevation >= 89.0) elevation = 89.0;
            break;
        case NavKey::Down:
            elevation -= 1.0;
            if (elevation <= 1.0) elevation = 1.0;
            break;
        case NavKey::F1:
            field_angle += 1.0;
            if (field_angle >= 150.0) field_angle = 150.0;
            break;
        case NavKey::F2:
            field_angle -= 1.0;
            if (field_angle <= 10.0) field_angle = 10.0;
            break;
    }
}

void ViewCamera::Drag(double dx, double dy)
{
    // fmod keeps the sign, so a turn may be missing: from 5, a drag of 30 pixels gives 5 - 15 =
    // -10, then 350.
    azimuth = std::fmod(azimuth - kDragDegreesPerPixel * dx, 360.0);
    if (azimuth < 0.0) azimuth += 360.0;
    if (azimuth >= 360.0) azimuth -= 360.0;  // -0.0 and tiny negatives round up to 360
    elevation = std::clamp(elevation + kDragDegreesPerPixel * dy, 1.0, 89.0);
}

void ViewCamera::Wheel(double notches)
{
    field_angle = std::clamp(field_angle - kWheelDegreesPerNotch * notches, 10.0, 150.0);
}

std::string FormatFixed1(double v)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
    // A number too long for the buffer gives "?".
    if (r.ec != std::errc()) return "?";
    return std::string(buf, r.ptr);
}

std::string ViewCamera::AzimuthText() const { return "Azimuth:" + FormatFixed1(azimuth) + "(DEG)-Left/Right Key"; }

std::string ViewCamera::ElevationText() const
{
    return "Elevation Angle:" + FormatFixed1(elevation) + "(DEG)-Up/Down Key";
}

std::string ViewCamera::FieldAngleText() const
{
    return "Field Angle:" + FormatFixed1(field_angle) + "(DEG)-F1/F2 Key";
}
