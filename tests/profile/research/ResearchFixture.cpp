#include "ResearchFixture.h"

#include <stdlib.h>

#include <chrono>
#include <memory>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "engine/net/Network.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "game/GameManager.h"
#include "profile/ResearchBacklog.h"
#include "tests/support/ProfileState.h"

namespace fs = std::filesystem;
using engine::Prefs;

void ResearchFixture::SetUp() {
    std::string tmpl = (fs::temp_directory_path() / "altuvo-research-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    engine::Platform::SetDataDir(dir);
    engine::Platform::isEditor = false;
    engine::Platform::isMobile = false;
    setenv("LC_ALL", "en_US.UTF-8", 1);
    ASSERT_TRUE(Prefs::Open(dir / "prefs.sqlite"));
    UseServer("http://127.0.0.1:9");
    ResetProfileState();
    // The player has accepted the terms; the tests of the consent itself take it back.
    Prefs::SetInt(ProfileManager::termsKey, 1);
    ASSERT_TRUE(Prefs::Save());
    Online(false);
    engine::Input::Reset();
    engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Test"));
    web = std::make_unique<engine::WebService>();
    engine::Loop::AddService(web.get());
}

void ResearchFixture::TearDown() {
    engine::Loop::Shutdown();
    engine::Loop::ClearServices();
    web.reset();
    Prefs::Close();
    engine::Network::overrideReachable.reset();
    engine::Log::SetSink({});
    engine::Log::minimumLevel = engine::Log::Level::Info;
    fs::remove_all(dir);
}

void ResearchFixture::UseServer(const std::string& url, double timeoutSeconds) {
    engine::Settings::Clear();
    const std::string t = std::to_string(timeoutSeconds);
    engine::Settings::LoadText("[research]\nurl = " + url + "\ntoken = " + token +
                               "\nscript = /altuvoFb_EN/database_QZR.php\nconnect_timeout = " + t + "\ntimeout = " + t +
                               "\ntest_text = " + testText + "\n");
}

void ResearchFixture::ResetProfileState() {
    ResetProfileClassState();
    GameManager::firstGameVersion = true;
}

void ResearchFixture::Online(bool reachable) { engine::Network::overrideReachable = reachable; }

std::tm ResearchFixture::MorningOfFifthMarch() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 9;
    t.tm_min = 7;
    t.tm_sec = 41;
    return t;
}

ProfileManager* ResearchFixture::Create() {
    auto* node = engine::SceneManager::Active().CreateRoot("Profile");
    return static_cast<ProfileManager*>(node->AddComponent(std::make_unique<ProfileManager>()));
}

void ResearchFixture::Restart() {
    engine::Loop::Shutdown();
    Prefs::Close();
    ResetProfileState();
    ASSERT_TRUE(Prefs::Open(dir / "prefs.sqlite"));
    engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Test"));
}

void ResearchFixture::Frames(int count, float dt) {
    for (int i = 0; i < count; ++i) engine::Loop::Step(dt);
}

bool ResearchFixture::RunUntil(const std::function<bool()>& done, double realSeconds, float dt) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        engine::Loop::Step(dt);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::vector<std::string> ResearchFixture::Backlog() {
    std::vector<std::string> lines;
    const std::int32_t down = Prefs::GetInt("downIndex", 0);
    const std::int32_t up = Prefs::GetInt("upIndex", 0);
    for (std::int32_t n = down; n < up; ++n) lines.push_back(Prefs::GetString(ResearchBacklog::LineKey(n)));
    return lines;
}

std::vector<std::string> ResearchFixture::PendingVerifyLines() {
    std::vector<std::string> lines;
    for (const auto& [key, line] : ResearchBacklog::PendingVerifies()) lines.push_back(line);
    return lines;
}
