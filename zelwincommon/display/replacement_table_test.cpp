// The display library's writer against every kind of target, as root and as an unprivileged user.
#include <gtest/gtest.h>

#include <string>

#include "replacement_table.h"
#include "zelwincommon/color_map.h"

TEST(ReplacementTable, ColourMapSave)
{
    CDT_ColorMap map;
    map.SystemColorMap(0.0, 1800.0, 0);
    zel_test::ExpectReplacementTable({
        {"zones", [&](const std::string& p) { return static_cast<int>(map.sSave(p.c_str())); }},
    });
}
