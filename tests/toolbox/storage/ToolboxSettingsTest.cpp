/*
 * Tests the checks on the toolbox settings: the values in the content file pass, each broken value
 * is reported by name, and an environment variable overrides the stored salt. CheckLines is the
 * shared probe, which runs one Check, returns its log lines and leaves the result in ok. Settings,
 * log sink and environment belong to the whole process, so TearDown resets them for the next test.
 */
#include "toolbox/storage/ToolboxSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ToolboxTestSettings.h"
#include "engine/core/Log.h"

using ostrane::toolbox::ToolboxSettings;

namespace {

class ToolboxSettingsTest : public toolbox_test::ToolboxTest {
protected:
    void TearDown() override {
        engine::Log::SetSink({});
        unsetenv("ALTUVO_TOOLBOX_SALT");
        ToolboxTest::TearDown();
    }
    std::vector<std::string> CheckLines() {
        std::vector<std::string> lines;
        engine::Log::SetSink([&](engine::Log::Level, std::string_view l) { lines.emplace_back(l); });
        ok = ToolboxSettings::Check();
        // The sink holds a reference to the local lines, so it must be gone before this function
        // returns.
        engine::Log::SetSink({});
        return lines;
    }
    // Result of the latest CheckLines call; meaningful only after one.
    bool ok = false;
};

} // namespace

TEST_F(ToolboxSettingsTest, ShippedDevelopmentValuesAreUsable) {
    // Drops the test values from SetUp, so that the file alone has to supply all three settings.
    engine::Settings::Clear();
    ASSERT_TRUE(engine::Settings::Load(std::string(ALTUVO_SOURCE_DIR) + "/content/settings/altuvo.ini"));
    EXPECT_TRUE(CheckLines().empty());
    EXPECT_TRUE(ok);
    EXPECT_EQ(ToolboxSettings::MaskAlphabet().size(), 84u);
    EXPECT_EQ(ToolboxSettings::Password().size(), 44u);
}

// Each broken value gives one error line naming its setting, and never the value.
TEST_F(ToolboxSettingsTest, MissingOrMalformedValuesAreNamedErrors) {
    struct Case {
        const char* key;
        std::string value;   // "<unset>" removes the key
        const char* named;
    };
    std::string repeated = toolbox_test::alphabet;
    // Index 83 is the last of the 84 characters. Copying the first one there keeps the length
    // right, so the duplicate is the only error.
    repeated[83] = repeated[0];
    // The third password has the right length, 43 + 1 = 44 bytes, but ends in a non-ASCII byte.
    // The salts have 31 hex digits, then 32 characters with two that are not hex.
    const Case cases[] = {
        {"password", "<unset>", "[toolbox] password"},
        {"password", "short-secret-value", "[toolbox] password"},
        {"password", std::string(43, 'a') + "\xC3", "[toolbox] password"},
        {"salt", "<unset>", "[toolbox] salt"},
        {"salt", "8feb7882dead7b4822a2d1246e756a6", "[toolbox] salt"},
        {"salt", "8feb7882dead7b4822a2d1246e756aZZ", "[toolbox] salt"},
        {"mask_alphabet", "<unset>", "[toolbox] mask_alphabet"},
        {"mask_alphabet", repeated, "[toolbox] mask_alphabet"},
        {"mask_alphabet", std::string(toolbox_test::alphabet).substr(1), "[toolbox] mask_alphabet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        toolbox_test::LoadToolboxSettings();
        if (c.value == "<unset>") {
            // Clears everything and puts back the other two settings, which leaves just the tested
            // key missing.
            engine::Settings::Clear();
            const std::pair<const char*, const char*> all[] = {{"password", toolbox_test::password},
                                                                {"salt", toolbox_test::salt},
                                                                {"mask_alphabet", toolbox_test::alphabet}};
            for (const auto& [key, value] : all)
                if (std::string(key) != c.key) engine::Settings::Set("toolbox", key, value);
        } else {
            engine::Settings::Set("toolbox", c.key, c.value);
        }
        const auto lines = CheckLines();
        EXPECT_FALSE(ok);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.named), std::string::npos) << lines[0];
        if (c.value != "<unset>") {
            EXPECT_EQ(lines[0].find(c.value), std::string::npos);
        }
    }
}

TEST_F(ToolboxSettingsTest, EnvironmentOverrideCountsAtOnce) {
    // The 32 hex digits give 16 bytes in reading order: the leading ff is byte 0 and the final 00
    // is byte 15.
    setenv("ALTUVO_TOOLBOX_SALT", "ffeeddccbbaa99887766554433221100", 1);
    const auto salt = ToolboxSettings::Salt();
    EXPECT_EQ(salt[0], 0xFF);
    EXPECT_EQ(salt[15], 0x00);
    // An empty variable still counts as an override: the valid salt in the settings is not used
    // instead.
    setenv("ALTUVO_TOOLBOX_SALT", "", 1);
    EXPECT_THROW(ToolboxSettings::Salt(), ostrane::toolbox::ToolboxSettingsError);
}
