/*
 * Checks what the quarnel_settings functions return for an empty store, for stored values and for
 * values they cannot use. The fixture points ZEL_SETTINGS_FILE at a file in a temporary folder,
 * and the tests write raw values through Set and compare what the readers give back. The variable
 * has to be in place before the first read, so SetUp sets it, and TearDown removes it so that
 * later tests in the same process do not inherit the path.
 */
#include "quarnel_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "test_files.h"
#include "zelwincommon/registry.h"

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file_ = tmp_.file("settings.txt");
        setenv("ZEL_SETTINGS_FILE", file_.c_str(), 1);
    }
    void TearDown() override { unsetenv("ZEL_SETTINGS_FILE"); }
    void Set(const char* name, int32_t v)
    {
        int32_t dummy;
        sGetRegValue(quarnel_settings::kKey, name, &dummy);
        // A failed ASSERT leaves just this helper: the test that called Set is marked as failed
        // but goes on running.
        ASSERT_EQ(sSetRegValue(quarnel_settings::kKey, name, v), 1);
    }
    void Set(const char* name, const char* text)
    {
        int32_t dummy;
        sGetRegValue(quarnel_settings::kKey, name, &dummy);
        ASSERT_EQ(sSetRegValue(quarnel_settings::kKey, name, text), 1);
    }
    zel_test::TempDir tmp_{"quarnel_settings"};
    std::string file_;
};

TEST_F(SettingsTest, DefaultsOnAnEmptyStore)
{
    const quarnel_settings::Placement p = quarnel_settings::LoadPlacement();
    EXPECT_EQ(p.left, 100);
    EXPECT_EQ(p.top, 50);
    EXPECT_EQ(p.width, 600);
    EXPECT_EQ(p.height, 600);
    std::string warning;
    const ZelTinOptions o = quarnel_settings::EngineOptions(&warning);
    EXPECT_EQ(o.engine, ZelTinEngine::Auto);
    EXPECT_EQ(o.staged_table_limit, 64ull << 20);
    EXPECT_TRUE(warning.empty());
    EXPECT_EQ(quarnel_settings::SoakPasses(), 10);
    EXPECT_NE(quarnel_settings::SampleFolder().find("/agent"), std::string::npos);
}

TEST_F(SettingsTest, PlacementRoundTripsAndStringsAreNotNumbers)
{
    quarnel_settings::SavePlacement({-20, 30, 800, 450});
    quarnel_settings::Placement p = quarnel_settings::LoadPlacement();
    EXPECT_EQ(p.left, -20);
    EXPECT_EQ(p.top, 30);
    EXPECT_EQ(p.width, 800);
    EXPECT_EQ(p.height, 450);
    // The saved width was 800, so reading 600 next shows that the default is used and not the last
    // good number.
    Set("Width", "wide");
    EXPECT_EQ(quarnel_settings::LoadPlacement().width, 600) << "a value that is not a 32-bit integer falls back";
}

TEST_F(SettingsTest, EngineSettings)
{
    Set("Engine", "scalable");
    Set("StagedTableLimitMiB", 3);
    Set("SoakPasses", 4);
    Set("SampleFolder", "/data/samples");
    std::string warning;
    ZelTinOptions o = quarnel_settings::EngineOptions(&warning);
    EXPECT_EQ(o.engine, ZelTinEngine::Scalable);
    // The setting counts in MiB and the option in bytes: 3 << 20 is 3145728.
    EXPECT_EQ(o.staged_table_limit, 3ull << 20);
    EXPECT_EQ(quarnel_settings::SoakPasses(), 4);
    EXPECT_EQ(quarnel_settings::SampleFolder(), "/data/samples");

    Set("Engine", "fastest");
    o = quarnel_settings::EngineOptions(&warning);
    EXPECT_EQ(o.engine, ZelTinEngine::Auto);
    EXPECT_NE(warning.find("fastest"), std::string::npos);
}

}  // namespace
