// The display library's writers against every kind of target, as root and as an unprivileged user.
#include <gtest/gtest.h>

#include <string>

#include "replacement_table.h"
#include "zelwincommon/color_map.h"
#include "zelwincommon/gdi.h"

TEST(ReplacementTable, WritersOfTheDisplayLibrary)
{
    CDT_ColorMap map;
    map.SystemColorMap(0.0, 1800.0, 0);
    CBitmap bitmap;
    bitmap.CreateBitmap(8, 6, 1, 32, nullptr);
    zel_test::ExpectReplacementTable({
        {"zones", [&](const std::string& p) { return static_cast<int>(map.sSave(p.c_str())); }},
        {"bitmap-bmp", [&](const std::string& p) { return ZelSaveBitmapImage(&bitmap, p.c_str(), "BMP", 90); }},
    });
}
