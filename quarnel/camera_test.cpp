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
    for (const KeyCase& c : cases) {
        ViewCamera cam;
        Angle(cam, c.key) = c.start;
        for (int i = 0; i < c.presses; ++i) cam.Key(c.key);
        EXPECT_DOUBLE_EQ(Angle(cam, c.key), c.expected) << c.name;
    }
}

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
    EXPECT_EQ(FormatFixed1(12.35), "12.3");
}

}  // namespace
