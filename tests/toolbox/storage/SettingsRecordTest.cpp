/*
 * Tests how a settings record moves between a typed object, the Settings component that holds it
 * and the JSON text in Prefs. Each test starts with its own database and an active scene, since
 * the holder sits on a scene node. The record is written when its holder is destroyed, so EndRun
 * is the step that turns changes in memory into stored text. After it a test needs a new active
 * scene before it asks for a record again.
 */
#include "toolbox/storage/Settings.h"

#include <gtest/gtest.h>

#include <memory>

#include "TempFolder.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/Prefs.h"
#include "toolbox/storage/JsonFields.h"

using ostrane::toolbox::BaseSettings;
using ostrane::toolbox::JsonFields;
using ostrane::toolbox::Settings;

namespace game_test {

// The initial values are the defaults that the tests expect when no usable text is stored. The
// typeName text is also the Prefs key of the record.
struct MySettings : BaseSettings {
    static constexpr const char* typeName = "game_test.MySettings";
    bool subtitles = true;
    float volume = 0.8f;
    std::string voice = "it-IT";
    std::string FullTypeName() const override { return typeName; }
    nlohmann::ordered_json ToJson() const override {
        // ordered_json keeps this order of keys, which lets a test compare the stored text with a
        // literal string.
        return {{"subtitles", subtitles}, {"volume", volume}, {"voice", voice}};
    }
    void FromJson(const nlohmann::ordered_json& j) override {
        JsonFields::Read(j, "subtitles", subtitles);
        JsonFields::Read(j, "volume", volume);
        JsonFields::Read(j, "voice", voice);
    }
};

// A held MySettings is not an OtherSettings, so asking for this type while that record is held
// throws std::bad_cast.
struct OtherSettings : MySettings {
    static constexpr const char* typeName = "game_test.OtherSettings";
    std::string FullTypeName() const override { return typeName; }
};

// Has a type name but does not derive from BaseSettings, so both Load and Get answer nullptr for
// it.
struct NotARecord {
    static constexpr const char* typeName = "game_test.NotARecord";
};

} // namespace game_test

using game_test::MySettings;

namespace {

class SettingsRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = toolbox_test::MakeTempFolder();
        ASSERT_TRUE(engine::Prefs::Open(dir / "prefs.sqlite"));
        engine::SceneManager::Reset();
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Test"));
    }
    void TearDown() override {
        // The order matters: the dying holder writes to Prefs, so Prefs must still be open, and
        // the folder goes only once the database is closed.
        EndRun();
        engine::Prefs::Close();
        std::filesystem::remove_all(dir);
    }
    // What the end of the app does: every scene and survivor destroyed.
    void EndRun() {
        engine::Loop::Shutdown();
        engine::SceneManager::Reset();
    }
    std::filesystem::path dir;
};

} // namespace

TEST_F(SettingsRecordTest, FirstRunDefaultsAreSavedAndTheNextRunReadsThem) {
    MySettings* first = Settings::Get<MySettings>();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->subtitles);
    EXPECT_FLOAT_EQ(first->volume, 0.8f);
    EXPECT_EQ(Settings::Get<MySettings>(), first);   // the same object every time
    ASSERT_NE(Settings::Registered(), nullptr);
    EXPECT_EQ(Settings::Registered()->GetNode().name, "[Settings]");
    // Get creates the record in memory only; nothing is stored yet.
    EXPECT_FALSE(engine::Prefs::HasKey("game_test.MySettings"));
    // 0.25 is exact in binary and prints as 0.25, whereas 0.8f widened to double would print as
    // 0.800000011920929.
    first->volume = 0.25f;
    first->voice = "en-GB";

    EndRun();   // the holder goes: the record is stored under its full type name
    EXPECT_EQ(engine::Prefs::GetString("game_test.MySettings"), R"({"subtitles":true,"volume":0.25,"voice":"en-GB"})");
    EXPECT_EQ(BaseSettings::LoadJSON<MySettings>(), engine::Prefs::GetString("game_test.MySettings"));

    engine::Prefs::Close();   // a new run of the app
    ASSERT_TRUE(engine::Prefs::Open(dir / "prefs.sqlite"));
    engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Test"));
    MySettings* next = Settings::Get<MySettings>();
    EXPECT_FLOAT_EQ(next->volume, 0.25f);
    EXPECT_EQ(next->voice, "en-GB");
    EXPECT_THROW(Settings::Get<game_test::OtherSettings>(), std::bad_cast);
}

TEST_F(SettingsRecordTest, UnusableStoredTextStartsFromDefaults) {
    // Three kinds of unusable text: one that does not parse, an object whose field has the wrong
    // type, and valid JSON that is not an object.
    for (const char* stored : {"not json", R"({"volume":"loud"})", "[1,2]"}) {
        SCOPED_TRACE(stored);
        engine::Prefs::SetString("game_test.MySettings", stored);
        EXPECT_EQ(BaseSettings::Load<MySettings>(), nullptr);
        EndRun();
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Test"));
        // Stored again so that Get meets the bad text whatever EndRun left in Prefs.
        engine::Prefs::SetString("game_test.MySettings", stored);
        EXPECT_FLOAT_EQ(Settings::Get<MySettings>()->volume, 0.8f);
        EndRun();
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Test"));
    }
    EXPECT_EQ(BaseSettings::Load<game_test::NotARecord>(), nullptr);
    EXPECT_EQ(Settings::Get<game_test::NotARecord>(), nullptr);
}

TEST_F(SettingsRecordTest, ASecondHolderDestroysItsOwnNode) {
    engine::Node* holderNode = engine::SceneManager::Active().CreateRoot("Holder");
    auto* holder = holderNode->AddComponent<Settings>();
    EXPECT_EQ(Settings::Registered(), holder);
    EXPECT_TRUE(holderNode->SurvivesSceneLoads());
    Settings::Get<MySettings>()->voice = "kept";

    // The holder's node survives the change of scene, so its record is still in memory when the
    // second holder appears.
    engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Later"));
    engine::Node* later = engine::SceneManager::Active().CreateRoot("Second");
    later->AddComponent<Settings>();   // outside a frame the node goes at once: `later` is gone
    engine::Loop::Step(0.02f);
    EXPECT_EQ(engine::SceneManager::Active().Find("Second"), nullptr);
    EXPECT_EQ(Settings::Registered(), holder);
    EXPECT_EQ(Settings::Get<MySettings>()->voice, "kept");
}
