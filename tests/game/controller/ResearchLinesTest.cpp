// What one crash and its try-again give the research log and the server: the
// CRASH line, two profile uploads (one as the crash starts, one with the
// results), TIPS, and the GAME line once try-again hands control back.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Settings.h"
#include "engine/net/Network.h"
#include "engine/net/WebService.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "menu/LanguageManager.h"
#include "profile/ResearchBacklog.h"
#include "tests/game/controller/CrashStage.h"
#include "tests/profile/research/FakeResearchServer.h"

namespace {

namespace fs = std::filesystem;
using crash_test::CrashStage;

class ResearchLinesTest : public CrashStage {
protected:
    fs::path dir;
    std::unique_ptr<FakeResearchServer> server;
    ProfileManager* profile = nullptr;

    void SetUp() override {
        CrashStage::SetUp();
        std::string tmpl = (fs::temp_directory_path() / "altuvo-crash-lines-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        engine::Platform::SetDataDir(dir);
        ASSERT_TRUE(engine::Prefs::Open(dir / "prefs.sqlite"));
        engine::Prefs::SetInt(ProfileManager::termsKey, 1);
        ASSERT_TRUE(engine::Prefs::Save());
        server = std::make_unique<FakeResearchServer>([](const FakeResearchServer::Request& r) {
            return FakeResearchServer::Reply{200, r.Field("FunctionName") == "3" ? "1" : ""};
        });
        engine::Settings::Clear();
        engine::Settings::LoadText("[research]\nurl = " + server->Url() +
                                   "\ntoken = 0123456789abcdef0123456789abcdef:89abcdef\nscript = /s.php\n");
        engine::Network::overrideReachable = true;
        LanguageManager::FillDictionary();
        Build("Altuvo_Male");
        engine::Loop::AddService(&web);
        profile = engine::SceneManager::Active().CreateRoot("Profile")->AddComponent<ProfileManager>();
        ProfileManager::gender = 1;   // an answered questionnaire: the profile may be uploaded
        Frame();
    }
    void TearDown() override {
        CrashStage::TearDown();
        engine::Prefs::Close();
        server.reset();
        engine::Network::overrideReachable.reset();
        engine::Settings::Clear();
        fs::remove_all(dir);
    }

    // Profile records the server received (function "1" with the token).
    std::size_t ProfileUploads() const { return server->DataOf("1").size(); }
    // The type names of the lines the server received, each line once, in
    // the order they first arrived (every line comes twice: at once and
    // through the backlog).
    std::vector<std::string> ReceivedTypes() const {
        std::vector<std::string> lines, types;
        for (const std::string& line : server->DataOf("2")) {
            if (std::find(lines.begin(), lines.end(), line) != lines.end()) continue;
            lines.push_back(line);
            const auto at = line.find(",type:");
            if (at != std::string::npos) types.push_back(line.substr(at + 6, line.find(',', at + 6) - at - 6));
        }
        return types;
    }
    std::string LastReceived() const { return server->DataOf("2").empty() ? "" : server->DataOf("2").back(); }
    // Frames with a short real pause, so the loopback server can answer.
    void SettleNetwork() {
        for (int i = 0; i < 40; ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    engine::WebService web;
};

TEST_F(ResearchLinesTest, ACrashUploadsTheProfileTwiceAndTryAgainEndsWithAGameLine) {
    SettleNetwork();
    const std::size_t before = ProfileUploads();
    Pose(1.0f, false, 1.0f, 0.0f);   // injured: the progress stays, so no extra upload for it
    Frame();
    PressCrash();
    SettleNetwork();
    EXPECT_EQ(ProfileUploads(), before + 1) << "one upload as the crash starts";
    RunFor(19.0);
    SettleNetwork();
    EXPECT_EQ(ProfileUploads(), before + 2) << "and one with the results";
    EXPECT_EQ(ReceivedTypes(), (std::vector<std::string>{"START", "CRASH", "TIPS"}));

    // The running number counts the lines logged: START, CRASH, TIPS so far.
    EXPECT_EQ(ProfileManager::univoqueIndex, 3);
    PressCrash();   // try again
    RunFor(2.9);
    EXPECT_FALSE(MainScreen::allowInteraction);
    EXPECT_EQ(ProfileManager::univoqueIndex, 3) << "GAME comes only when control is back";
    RunFor(0.2);
    EXPECT_TRUE(MainScreen::allowInteraction);
    EXPECT_EQ(ProfileManager::univoqueIndex, 4);
    SettleNetwork();
    EXPECT_EQ(ReceivedTypes(), (std::vector<std::string>{"START", "CRASH", "TIPS", "GAME"}));
    EXPECT_NE(LastReceived().find(",type:GAME,level:SCN_A"), std::string::npos) << LastReceived();
    EXPECT_EQ(ProfileUploads(), before + 2) << "try-again uploads no profile";
}

} // namespace
