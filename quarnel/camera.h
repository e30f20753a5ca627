#pragma once
// Camera angles of the OpenGL view and the navigation keys that turn them.
#include <string>

enum class NavKey { Left, Right, Up, Down, F1, F2 };

struct ViewCamera {
    double azimuth = 270.0;     // degrees, 0 <= azimuth < 360
    double elevation = 45.0;    // degrees, 1 ... 89
    double field_angle = 45.0;  // degrees of vertical field of view, 10 ... 150

    void Reset();
    // Applies one key with its clamp; the values change in every mode.
    void Key(NavKey key);

    // The three status texts, formatted without regard to the process locale.
    std::string AzimuthText() const;
    std::string ElevationText() const;
    std::string FieldAngleText() const;
};

// "%.1f" that never turns into a decimal comma.
std::string FormatFixed1(double v);
