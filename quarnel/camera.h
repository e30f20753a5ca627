#pragma once
// Camera angles of the OpenGL view and the navigation keys that turn them.
#include <string>

enum class NavKey { Left, Right, Up, Down, F1, F2 };

inline constexpr double kDragDegreesPerPixel = 0.5;
inline constexpr double kWheelDegreesPerNotch = 2.0;

struct ViewCamera {
    double azimuth = 270.0;     // degrees, 0 <= azimuth < 360
    double elevation = 45.0;    // degrees, 1 ... 89
    double field_angle = 45.0;  // degrees of vertical field of view, 10 ... 150

    void Reset();
    // Applies one key with its clamp; the values change in every mode.
    void Key(NavKey key);
    // A left drag of dx, dy pixels: the surface follows the mouse, half a degree a pixel.
    // Right turns as the Right key does, down raises the eye; the keys' clamps hold.
    void Drag(double dx, double dy);
    // Wheel notches (forward positive): two degrees of field angle a notch, forward narrows
    // the field (the surface grows); the F1/F2 clamps hold.
    void Wheel(double notches);

    // The three status texts, formatted without regard to the process locale.
    std::string AzimuthText() const;
    std::string ElevationText() const;
    std::string FieldAngleText() const;
};

// "%.1f" that never turns into a decimal comma.
std::string FormatFixed1(double v);
