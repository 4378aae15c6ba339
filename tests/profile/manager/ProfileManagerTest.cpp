// The profile store: loading and saving rules, the device language, the
// screen ratio and the object's lifecycle.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "engine/net/Network.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "menu/LanguageManager.h"
#include "profile/ProfileComponents.h"
#include "profile/ProfileManager.h"
#include "tests/support/ProfileState.h"

namespace fs = std::filesystem;
using engine::Prefs;
using DeviceLanguage = ProfileManager::DeviceLanguage;

namespace {

// The keys that make up a stored profile. They share the store with other owners' keys such as
// "BackLog_2", which saving a profile must not touch.
const std::vector<std::string> kProfileKeys = {"Gender", "Age", "Flight", "LevelSolved", "downIndex", "upIndex", "timer"};

// Gives each test its own store in a fresh directory and puts the static state back to a known
// start. Everything ProfileManager reads while it is being created, such as store, settings,
// locale and editor flag, has to be in place before Create is called.
struct ProfileManagerTest : ::testing::Test {
    fs::path dir;

    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer.
        // Afterwards tmpl holds the real directory name.
        std::string tmpl = (fs::temp_directory_path() / "altuvo-profile-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        engine::Platform::SetDataDir(dir);
        engine::Platform::isEditor = false;
        ASSERT_TRUE(Prefs::Open(dir / "prefs.sqlite"));
        engine::Settings::Clear();
        setenv("LC_ALL", "en_US.UTF-8", 1);
        ResetClassState();
        LanguageManager::FillDictionary();
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Test"));
    }
    void TearDown() override {
        // The loop goes down while the store is still open, and the directory is removed only once
        // the store's file has been closed.
        engine::Loop::Shutdown();
        Prefs::Close();
        fs::remove_all(dir);
    }

    // The profile lives in static members, so it outlasts the object that loaded it. Without this
    // reset, values from an earlier test or table row could pass for loaded ones. The text
    // language is reset as well because creating a manager can change it.
    static void ResetClassState() {
        ResetProfileClassState();
        LanguageManager::gameLanguage = LanguageManager::Language::EN;
    }

    static ProfileManager* Create(bool clearProfile = false) {
        // The component is built by hand because the store is read, and possibly wiped, during
        // AddComponent. Setting clearProfile on the returned pointer would come too late. The node
        // takes over ownership, and the returned pointer is only borrowed.
        auto pm = std::make_unique<ProfileManager>();
        pm->clearProfile = clearProfile;
        auto* node = engine::SceneManager::Active().CreateRoot("Profile");
        return static_cast<ProfileManager*>(node->AddComponent(std::move(pm)));
    }

    // Fills the store directly, without SaveLocalProfile, so the loading tests do not depend on
    // saving. Age is fixed at -1.
    static void StoreProfile(int gender, int flight, int levelSolved, int down, int up, float timer) {
        Prefs::SetInt("Gender", gender);
        Prefs::SetInt("Age", -1);
        Prefs::SetInt("Flight", flight);
        Prefs::SetInt("LevelSolved", levelSolved);
        Prefs::SetInt("downIndex", down);
        Prefs::SetInt("upIndex", up);
        Prefs::SetFloat("timer", timer);
        // A failed ASSERT in a helper leaves only the helper. The calling test would go on with a
        // store that was not saved.
        ASSERT_TRUE(Prefs::Save());
    }
};

} // namespace

TEST_F(ProfileManagerTest, FirstRunHasNoProfileAndStartsNoUpload) {
    ProfileManager::downIndex = 9;   // whatever was in memory is replaced by the store
    ProfileManager* pm = Create();
    EXPECT_EQ(ProfileManager::gender, -1);
    EXPECT_EQ(ProfileManager::age, -1);
    EXPECT_EQ(ProfileManager::flight, -1);
    EXPECT_EQ(ProfileManager::levelSolved, 0);
    EXPECT_EQ(ProfileManager::downIndex, 0);
    EXPECT_EQ(ProfileManager::upIndex, 0);
    EXPECT_EQ(ProfileManager::timer, 0.0f);
    // Zero means that no upload was started. With a stored profile the value is not zero.
    EXPECT_EQ(pm->profileUploadAtStart, 0u);
    // The result is true when no profile is stored and false when one was loaded, so it must not
    // be read as a success flag.
    EXPECT_TRUE(pm->GetLocalProfile());
}

TEST_F(ProfileManagerTest, StoredProfileIsLoadedAndUploadedAtCreation) {
    StoreProfile(2, 12, 1, 4, 9, 3.5f);
    ProfileManager* pm = Create();
    EXPECT_EQ(ProfileManager::gender, 2);
    EXPECT_EQ(ProfileManager::age, -1);
    EXPECT_EQ(ProfileManager::flight, 12);
    EXPECT_EQ(ProfileManager::levelSolved, 1);
    EXPECT_EQ(ProfileManager::downIndex, 4);
    EXPECT_EQ(ProfileManager::upIndex, 9);
    // 3.5 has an exact binary form, so the value can be compared for equality after the trip
    // through the store.
    EXPECT_EQ(ProfileManager::timer, 3.5f);
    EXPECT_NE(pm->profileUploadAtStart, 0u);
    EXPECT_FALSE(pm->GetLocalProfile());
}

// A missing bound counts as 0, and an upper bound below the lower one is raised to it. Stored 5/3
// loads as 5/5, and a lower bound of 4 without an upper one loads as 4/4. The lower bound is never
// reduced.
TEST_F(ProfileManagerTest, BacklogBoundsNeverLoadWithUpBelowDown) {
    struct Case {
        int down, up;   // -1: key missing
        int expectDown, expectUp;
    };
    const Case cases[] = {
        {5, 3, 5, 5}, {3, 5, 3, 5}, {7, 7, 7, 7}, {4, -1, 4, 4}, {-1, 6, 0, 6}, {-1, -1, 0, 0},
    };
    ProfileManager* pm = Create();
    for (const Case& c : cases) {
        // Both keys go first, so a row with -1 really tests a missing key and not the value left
        // by the row before.
        Prefs::DeleteKey("downIndex");
        Prefs::DeleteKey("upIndex");
        if (c.down >= 0) Prefs::SetInt("downIndex", c.down);
        if (c.up >= 0) Prefs::SetInt("upIndex", c.up);
        pm->GetLocalProfile();
        EXPECT_EQ(ProfileManager::downIndex, c.expectDown) << c.down << "/" << c.up;
        EXPECT_EQ(ProfileManager::upIndex, c.expectUp) << c.down << "/" << c.up;
    }
}

TEST_F(ProfileManagerTest, NothingIsWrittenWhileTheQuestionnaireIsUnanswered) {
    Create();
    // Gender is still -1 from the empty store, and that alone must stop the save. The other
    // answers are filled in to show that they do not count as an answered questionnaire.
    ProfileManager::age = 30;
    ProfileManager::flight = 3;
    ProfileManager::levelSolved = 1;
    ProfileManager::upIndex = 4;
    ProfileManager::SaveLocalProfile();
    for (const std::string& key : kProfileKeys) EXPECT_FALSE(Prefs::HasKey(key)) << key;
}

TEST_F(ProfileManagerTest, SavedProfileReachesTheDiskAndLoadsBack) {
    // These two keys belong to other parts of the program and are set before the save, to check
    // later that saving leaves them in place.
    Prefs::SetInt("NewMessageReaded", 1);
    Prefs::SetString("BackLog_2", "a line");
    ProfileManager* pm = Create();
    ProfileManager::gender = 1;
    ProfileManager::flight = 730;
    ProfileManager::levelSolved = 2;
    ProfileManager::downIndex = 2;
    ProfileManager::upIndex = 3;
    ProfileManager::timer = 1.25f;
    ProfileManager::SaveLocalProfile();

    // Reopening reads the file, not the in-memory view.
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(dir / "prefs.sqlite"));
    // Each fallback in this group differs from the expected value, so a key that never reached the
    // file cannot pass by accident. For Age, where -1 is expected, the fallback is therefore 0.
    EXPECT_EQ(Prefs::GetInt("Gender", -1), 1);
    EXPECT_EQ(Prefs::GetInt("Age", 0), -1);
    EXPECT_EQ(Prefs::GetInt("Flight", -1), 730);
    EXPECT_EQ(Prefs::GetInt("LevelSolved", 0), 2);
    EXPECT_EQ(Prefs::GetInt("downIndex", 0), 2);
    EXPECT_EQ(Prefs::GetInt("upIndex", 0), 3);
    EXPECT_EQ(Prefs::GetFloat("timer", 0.0f), 1.25f);
    // Keys of other owners are left alone.
    EXPECT_EQ(Prefs::GetInt("NewMessageReaded", 0), 1);
    EXPECT_EQ(Prefs::GetString("BackLog_2"), "a line");

    // Forgets the values in memory, so the checks below can only be met by what GetLocalProfile
    // reads back.
    ResetClassState();
    EXPECT_FALSE(pm->GetLocalProfile());
    EXPECT_EQ(ProfileManager::gender, 1);
    EXPECT_EQ(ProfileManager::flight, 730);
    EXPECT_EQ(ProfileManager::levelSolved, 2);
    EXPECT_EQ(ProfileManager::upIndex, 3);
    EXPECT_EQ(ProfileManager::timer, 1.25f);
}

// The wipe needs both the editor run and the flag; either one alone leaves the store as it is.
TEST_F(ProfileManagerTest, ClearProfileWipesTheStoreOnlyInDevelopmentRuns) {
    struct Case {
        bool editor, clearProfile, wiped;
    };
    for (const Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        StoreProfile(1, 5, 1, 0, 2, 0.0f);
        // A key outside the profile shows whether the whole store was wiped or only the profile's
        // own keys.
        Prefs::SetString("BackLog_0", "kept?");
        engine::Platform::isEditor = c.editor;
        ResetClassState();
        Create(c.clearProfile);
        EXPECT_EQ(Prefs::HasKey("BackLog_0"), !c.wiped) << c.editor << c.clearProfile;
        EXPECT_EQ(Prefs::HasKey("Gender"), !c.wiped) << c.editor << c.clearProfile;
        EXPECT_EQ(ProfileManager::gender, c.wiped ? -1 : 1) << c.editor << c.clearProfile;
        // The live instance has to go before the next row. Otherwise the next Create would make a
        // second copy, which leaves the loaded profile alone and so would not test the row. The
        // fresh scene then takes the next node.
        engine::Loop::Shutdown();
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Test"));
    }
}

TEST_F(ProfileManagerTest, IdentityAndServerSettingsAreSetAtCreation) {
    engine::Settings::LoadText(
        "[research]\nurl = http://127.0.0.1:8787/\ntoken = 0123456789abcdef0123456789abcdef:01234567\n"
        "script = /altuvoFb_EN/database_QZR.php\n");
    Create();
    const std::string id = engine::Platform::InstallationId();
    // An empty id would let the next check pass with the bare "[MA]" prefix, so the test stops
    // here in that case.
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(ProfileManager::userID, "[MA]" + id);
    // The token is taken over whole, including the part after the colon.
    EXPECT_EQ(ProfileManager::idSetting, "0123456789abcdef0123456789abcdef:01234567");
    // The configured url ends in a slash and the script path begins with one; the joined address
    // keeps just one of them.
    EXPECT_EQ(ProfileManager::databaseUrl, "http://127.0.0.1:8787/altuvoFb_EN/database_QZR.php");
    EXPECT_EQ(ProfileManager::Version(), engine::Platform::VersionString());
    EXPECT_FALSE(ProfileManager::Version().empty());
}

TEST_F(ProfileManagerTest, ThePlatformValueTellsAndroidFromEveryOtherDevice) {
    using Kind = engine::Platform::Kind;
    // STREQ compares the characters. EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(ProfileManager::PlatformName(Kind::Android), "MOBILE_AND");
    EXPECT_STREQ(ProfileManager::PlatformName(Kind::LinuxDesktop), "DESKTOP_LINUX");
    EXPECT_STREQ(ProfileManager::PlatformName(Kind::Browser), "WEB");
    EXPECT_STREQ(ProfileManager::PlatformName(Kind::OtherDesktop), "DESKTOP_OTHER");

    // This build is a Linux desktop one: its profile record must not claim a phone.
    ProfileManager::platform = "MOBILE_AND";
    Create();
    EXPECT_EQ(engine::Platform::CurrentKind(), Kind::LinuxDesktop);
    EXPECT_EQ(ProfileManager::platform, "DESKTOP_LINUX");
    // The leading semicolon and the trailing comma are part of the search, so the field has to
    // appear whole and not as a piece of a longer name or value.
    EXPECT_NE(ProfileManager::ProfileRecord().find(";platform:DESKTOP_LINUX,"), std::string::npos);
}

TEST_F(ProfileManagerTest, OneLiveInstanceThatSurvivesSceneLoads) {
    ProfileManager* first = Create();
    EXPECT_EQ(ProfileManager::instance, first);

    // A second copy leaves the live profile alone, even when the store is older.
    ProfileManager::gender = 2;
    ProfileManager* second = Create();
    EXPECT_EQ(ProfileManager::instance, first);
    EXPECT_FALSE(second->enabled);
    EXPECT_EQ(ProfileManager::gender, 2);

    // Offline, so the backlog feed does not pick the START line up at once.
    engine::Network::overrideReachable = false;
    engine::Loop::Step(0.02f);
    // The override is static and would otherwise keep later tests offline.
    engine::Network::overrideReachable.reset();
    EXPECT_TRUE(first->GetNode().SurvivesSceneLoads());
    EXPECT_FALSE(second->GetNode().SurvivesSceneLoads());
    EXPECT_TRUE(ProfileManager::enableSend);

    engine::Loop::Shutdown();
    // Shutdown must clear the static pointer. Otherwise the next manager would take itself for a
    // second copy and disable itself.
    EXPECT_EQ(ProfileManager::instance, nullptr);
}

// Outside the editor an Italian device switches the texts to Italian, while English and unknown
// languages end in English. In the editor the device language is still detected but the texts stay
// English, as the it_CH row shows.
TEST_F(ProfileManagerTest, DeviceLanguageSetsTheTextLanguageOutsideTheEditor) {
    struct Case {
        const char* locale;
        bool editor;
        DeviceLanguage device;
        LanguageManager::Language text;
        const char* next;
    };
    const Case cases[] = {
        {"it_IT.UTF-8", false, DeviceLanguage::Italian, LanguageManager::Language::IT, "AVANTI"},
        {"it_CH.UTF-8", true, DeviceLanguage::Italian, LanguageManager::Language::EN, "NEXT"},
        {"en_GB.UTF-8", false, DeviceLanguage::English, LanguageManager::Language::EN, "NEXT"},
        {"sw_KE.UTF-8", false, DeviceLanguage::Unknown, LanguageManager::Language::EN, "NEXT"},
        {"C", false, DeviceLanguage::Unknown, LanguageManager::Language::EN, "NEXT"},
    };
    for (const Case& c : cases) {
        setenv("LC_ALL", c.locale, 1);
        engine::Platform::isEditor = c.editor;
        ResetClassState();
        // Detection is checked before any manager exists, so it depends on the locale alone.
        EXPECT_EQ(ProfileManager::GetApplicationSystemLanguage(), c.device) << c.locale;
        Create();
        EXPECT_EQ(LanguageManager::gameLanguage, c.text) << c.locale;
        EXPECT_EQ(LanguageManager::GetStringItem("Button_Next"), c.next) << c.locale;
        engine::Loop::Shutdown();
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Test"));
    }
}

// The numbers are pinned as well as the names, so reordering or inserting enum entries fails here.
// Case does not matter, "iw" is the old code for Hebrew, and "nb" counts as Norwegian. Only
// two-letter codes are matched: "ita" is Unknown although "it" is known.
TEST_F(ProfileManagerTest, LanguageCodesMapToTheListedNamesAndValues) {
    struct Case {
        const char* code;
        DeviceLanguage language;
        int value;
        const char* name;
    };
    const Case cases[] = {
        {"it", DeviceLanguage::Italian, 21, "Italian"},
        {"en", DeviceLanguage::English, 10, "English"},
        {"de", DeviceLanguage::German, 15, "German"},
        {"fr", DeviceLanguage::French, 14, "French"},
        {"es", DeviceLanguage::Spanish, 34, "Spanish"},
        {"IT", DeviceLanguage::Italian, 21, "Italian"},
        {"iw", DeviceLanguage::Hebrew, 17, "Hebrew"},
        {"nb", DeviceLanguage::Norwegian, 26, "Norwegian"},
        {"hi", DeviceLanguage::Hindi, 42, "Hindi"},
        {"sw", DeviceLanguage::Unknown, 43, "Unknown"},
        {"", DeviceLanguage::Unknown, 43, "Unknown"},
        {"ita", DeviceLanguage::Unknown, 43, "Unknown"},
    };
    for (const Case& c : cases) {
        const DeviceLanguage got = ProfileManager::DeviceLanguageFromCode(c.code);
        EXPECT_EQ(got, c.language) << c.code;
        EXPECT_EQ(static_cast<int>(got), c.value) << c.code;
        EXPECT_STREQ(ProfileManager::DeviceLanguageName(got), c.name) << c.code;
    }
    EXPECT_STREQ(ProfileManager::DeviceLanguageName(DeviceLanguage::Afrikaans), "Afrikaans");
    EXPECT_STREQ(ProfileManager::DeviceLanguageName(DeviceLanguage::ChineseTraditional), "ChineseTraditional");
    // 99 lies beyond the listed values, so the lookup must fall back to a name instead of reading
    // past its entries.
    EXPECT_STREQ(ProfileManager::DeviceLanguageName(static_cast<DeviceLanguage>(99)), "Unknown");
}

// The ratio is (width / height - 1.33) / 0.17, held between 0 and 1, so it rises from 1.33 to 1.5.
// For 1440 x 1000 that is 0.11 / 0.17 = 0.6471. Portrait screens end at 0, and so does a height of
// 0, which must not be divided by.
TEST_F(ProfileManagerTest, RatioMapsTheScreenShapeToZeroOne) {
    struct Case {
        int width, height;
        float ratio;
    };
    const Case cases[] = {
        {2400, 1080, 1.0f}, {1440, 1000, 0.6471f}, {1024, 768, 0.0196f}, {1000, 1000, 0.0f},
        {1500, 1000, 1.0f}, {1330, 1000, 0.0f}, {720, 1280, 0.0f}, {0, 0, 0.0f}, {1280, 0, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ProfileManager::ComputeRatio(c.width, c.height), c.ratio, 1e-4f) << c.width << "x" << c.height;
}

TEST_F(ProfileManagerTest, SceneFilesCanCreateTheProfileObject) {
    RegisterProfileComponents();
    auto c = engine::ComponentRegistry::Create("ProfileManager");
    // Confirms the real type before the static_cast further down relies on it.
    ASSERT_NE(dynamic_cast<ProfileManager*>(c.get()), nullptr);
    engine::SceneLinker linker;
    // The field is set by its name, as text from a scene file would do it. The component is not on
    // a node here, so setting clearProfile wipes nothing.
    EXPECT_TRUE(engine::ComponentRegistry::SetField("ProfileManager", *c, "clearProfile", true, nullptr, linker));
    EXPECT_TRUE(static_cast<ProfileManager&>(*c).clearProfile);
}

TEST_F(ProfileManagerTest, ScreenShapeAndReachabilityAreSampledEveryFrame) {
    Create();
    struct Case {
        int width, height;
        bool reachable;
        float ratio;
    };
    // An empty size (a minimised window) keeps the last shape.
    const Case cases[] = {{2400, 1080, true, 1.0f}, {1024, 768, false, 0.0196f}, {0, 0, true, 0.0196f}, {1440, 1000, false, 0.6471f}};
    // The rows depend on their order. The 0 x 0 row expects 0.0196 from the row before, where
    // ComputeRatio itself would give 0. Reachability is still sampled in that frame, since it
    // changes from false to true.
    for (const Case& c : cases) {
        engine::Input::screenWidth = c.width;
        engine::Input::screenHeight = c.height;
        engine::Network::overrideReachable = c.reachable;
        engine::Loop::Step(0.02f);
        EXPECT_NEAR(ProfileManager::ratio, c.ratio, 1e-4f) << c.width << "x" << c.height;
        EXPECT_EQ(ProfileManager::isInternet, c.reachable) << c.width << "x" << c.height;
    }
    // Screen size and reachability are static too and have to be put back for the tests that
    // follow.
    engine::Network::overrideReachable.reset();
    engine::Input::Reset();
}
