/*
 * Tests the camera's angles as numbers, with no window or OpenGL: key steps, mouse drags, wheel
 * turns and the status texts. Tables give a starting angle, an input and the expected result, and
 * concentrate on the ends of the ranges, where azimuth wraps and the others stop.
 */
#include "camera.h"

#include <gtest/gtest.h>

namespace {

struct KeyCase {
    const char* name;
    double start;
    NavKey key;
    int presses;
    double expected;
};

// Returns a reference to the angle that the key changes, so the same call sets the start and reads
// the result. Keys that are neither arrows up and down nor left and right are F1 and F2, which
// change the field angle.
double& Angle(ViewCamera& c, NavKey k)
{
    if (k == NavKey::Left || k == NavKey::Right) return c.azimuth;
    if (k == NavKey::Up || k == NavKey::Down) return c.elevation;
    return c.field_angle;
}

TEST(ViewCamera, KeysStepAndClamp)
{
    const KeyCase cases[] = {
        {"left wraps a full turn", 270, NavKey::Left, 360, 270},
        {"left at 359 wraps to 0", 359, NavKey::Left, 1, 0},
        {"right from 0 gives 359", 0, NavKey::Right, 1, 359},
        {"up from 88 gives 89", 88, NavKey::Up, 1, 89},
        {"up stays at 89", 88, NavKey::Up, 5, 89},
        {"down from 2 gives 1", 2, NavKey::Down, 1, 1},
        {"down stays at 1", 2, NavKey::Down, 4, 1},
        {"f1 from 149 gives 150", 149, NavKey::F1, 1, 150},
        {"f1 stays at 150", 149, NavKey::F1, 3, 150},
        {"f2 from 11 gives 10", 11, NavKey::F2, 1, 10},
        {"f2 stays at 10", 11, NavKey::F2, 3, 10},
        {"f2 steps by one", 45, NavKey::F2, 5, 40},
    };
    // Every press is one whole degree, which a double holds exactly, so even 360 presses from 270
    // come back to 270 with no rounding error.
    for (const KeyCase& c : cases) {
        ViewCamera cam;
        Angle(cam, c.key) = c.start;
        for (int i = 0; i < c.presses; ++i) cam.Key(c.key);
        EXPECT_DOUBLE_EQ(Angle(cam, c.key), c.expected) << c.name;
    }
}

// Guards against a key that changes a neighbouring angle as well, which the table above would miss
// because it looks at one angle only.
TEST(ViewCamera, KeysTouchOnlyTheirAngle)
{
    ViewCamera cam;
    cam.Key(NavKey::Up);
    cam.Key(NavKey::F1);
    EXPECT_DOUBLE_EQ(cam.azimuth, 270.0);
    EXPECT_DOUBLE_EQ(cam.elevation, 46.0);
    EXPECT_DOUBLE_EQ(cam.field_angle, 46.0);
    cam.Reset();
    EXPECT_DOUBLE_EQ(cam.elevation, 45.0);
    EXPECT_DOUBLE_EQ(cam.field_angle, 45.0);
}

TEST(ViewCamera, DragAndWheelTurnAsTheKeysWithTheirClamps)
{
    struct Case {
        const char* name;
        double azimuth, elevation, field;  // start
        double dx, dy, notches;
        double want_azimuth, want_elevation, want_field;
    } cases[] = {
        {"right turns as the Right key", 270, 45, 45, 40, 0, 0, 250, 45, 45},
        {"left turns as the Left key", 270, 45, 45, -20, 0, 0, 280, 45, 45},
        {"across north", 350, 45, 45, -30, 0, 0, 5, 45, 45},
        {"across zero", 5, 45, 45, 30, 0, 0, 350, 45, 45},
        {"a whole turn and more", 270, 45, 45, 900, 0, 0, 180, 45, 45},
        {"down raises the eye", 270, 45, 45, 0, 20, 0, 270, 55, 45},
        {"up to the horizon's clamp", 270, 45, 45, 0, -400, 0, 270, 1, 45},
        {"down to the zenith's clamp", 270, 45, 45, 0, 400, 0, 270, 89, 45},
        {"wheel forward narrows the field", 270, 45, 45, 0, 0, 3, 270, 45, 39},
        {"wheel back widens it", 270, 45, 45, 0, 0, -2.5, 270, 45, 50},
        {"field clamp at 10", 270, 45, 45, 0, 0, 100, 270, 45, 10},
        {"field clamp at 150", 270, 45, 45, 0, 0, -100, 270, 45, 150},
    };
    // Every row runs both a drag and a wheel turn; a zero movement leaves its angle as it was. Two
    // rows traced: a drag of 900 gives 270 - 450 = -180, which becomes 180, and -2.5 notches give
    // 45 + 5 = 50.
    for (const Case& c : cases) {
        ViewCamera cam;
        cam.azimuth = c.azimuth;
        cam.elevation = c.elevation;
        cam.field_angle = c.field;
        cam.Drag(c.dx, c.dy);
        cam.Wheel(c.notches);
        EXPECT_DOUBLE_EQ(cam.azimuth, c.want_azimuth) << c.name;
        EXPECT_DOUBLE_EQ(cam.elevation, c.want_elevation) << c.name;
        EXPECT_DOUBLE_EQ(cam.field_angle, c.want_field) << c.name;
        // EXPECT_DOUBLE_EQ forgives a few units in the last place, so the half-open range is
        // checked exactly here.
        EXPECT_GE(cam.azimuth, 0.0) << c.name;
        EXPECT_LT(cam.azimuth, 360.0) << c.name;
    }
    ViewCamera tiny;
    tiny.azimuth = 0.0;
    // The new angle is -5e-15. Adding 360 rounds to exactly 360, as doubles there are about
    // 5.7e-14 apart, and a second wrap has to bring it to 0.
    tiny.Drag(1e-14, 0.0);  // a hair to the right of north: just below 360 must not round to 360
    EXPECT_LT(tiny.azimuth, 360.0);
    EXPECT_GE(tiny.azimuth, 0.0);
}

TEST(ViewCamera, StatusTexts)
{
    ViewCamera cam;
    cam.azimuth = 359.0;
    cam.elevation = 1.0;
    cam.field_angle = 150.0;
    EXPECT_EQ(cam.AzimuthText(), "Azimuth:359.0(DEG)-Left/Right Key");
    EXPECT_EQ(cam.ElevationText(), "Elevation Angle:1.0(DEG)-Up/Down Key");
    EXPECT_EQ(cam.FieldAngleText(), "Field Angle:150.0(DEG)-F1/F2 Key");
    EXPECT_EQ(FormatFixed1(0.25), "0.2");  // round half to even, as printf does
    // Not a tie: the double nearest to 12.35 lies slightly below it, so it rounds down.
    EXPECT_EQ(FormatFixed1(12.35), "12.3");
}

}  // namespace
