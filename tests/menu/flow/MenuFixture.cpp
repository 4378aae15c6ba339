/*
 * Runs the menu headless for one test at a time and lets the test drive it and read its results.
 * SetUp builds a temporary data and content folder, resets the static state and installs the
 * services; Launch then loads the first scene, and the frame helpers step the loop while Command
 * feeds it scripted input. Prefs carry data both ways: StoreProfile writes them before a launch,
 * LoggedTypes reads them afterwards. TearDown ends the loop before it closes the prefs and removes
 * the folder.
 */
#include "MenuFixture.h"

#include <stdlib.h>

#include <fstream>
#include <memory>

#include "app/altuvo/CommandLine.h"
#include "app/altuvo/Services.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Loop.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiService.h"
#include "engine/input/Input.h"
#include "engine/net/Network.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "game/GameManager.h"
#include "menu/MousePointerManager.h"
#include "menu/SoundManager.h"
#include "profile/ProfileManager.h"
#include "profile/ResearchBacklog.h"
#include "tests/support/ProfileState.h"

namespace fs = std::filesystem;
using engine::Prefs;

namespace {

// What a game scene's controller does for the menu when its scene starts.
class StandInGameController : public engine::Component {
public:
    void Start() override {
        // As the real controller: a development run may pose at once.
        if (engine::Platform::isEditor) MainScreen::allowInteraction = true;
        GameManager::firstGameVersion = GameManager::IsFirstGameVersionScene(engine::SceneManager::ActiveName());
        GameManager::inCrash = false;
        MainScreen::Hide();
    }
};

// These statics outlive both a test and a run, so SetUp and EndRun call this to keep the next
// start from inheriting them. The instance has to be null, because Launch takes a non-null one as
// proof that the scene made its menu.
void ResetClassState() {
    MainScreen::timer = -0.05f;
    MainScreen::inOut = Utility::Fader(1.0f, Utility::Fader::Directions::up, 1.0f);
    MainScreen::allowInteraction = false;
    MainScreen::menuState = MainScreen::MenuState::Profile;
    MainScreen::instance = nullptr;
    MainScreen::presScreenShowed = false;
    MainScreen::presScreenSecondShowed = false;
    MainScreen::showTerms = false;
    GameManager::firstGameVersion = true;
    GameManager::inCrash = false;
    ResetProfileClassState();
    MousePointerManager::instance = nullptr;
    engine::Loop::quitRequested = false;
}

} // namespace

void MenuFixture::SetUp() {
    // mkdtemp writes the unique name over the six X in place, so it needs this string's own
    // buffer; tmpl holds the real path afterwards.
    std::string tmpl = (fs::temp_directory_path() / "altuvo-menu-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    setenv("LC_ALL", "en_US.UTF-8", 1);
    engine::Platform::SetDataDir(dir / "data");
    engine::Platform::isEditor = false;
    engine::Platform::isMobile = false;
    ASSERT_TRUE(Prefs::Open(dir / "data" / "prefs.sqlite"));
    // No outside links and a server nobody answers on: nothing leaves the test.
    engine::Settings::Clear();
    engine::Settings::LoadText("[research]\nurl = http://127.0.0.1:9\ntoken = t\nscript = /s.php\n"
                               "connect_timeout = 1\ntimeout = 1\n");
    engine::Network::overrideReachable = false;

    // The built content, with stand-ins for the four game scenes.
    const fs::path real = engine::Resources::Root();
    const fs::path content = dir / "content";
    fs::create_directories(content / "scenes");
    for (const auto& entry : fs::directory_iterator(real))
        if (entry.path().filename() != "scenes") fs::create_directory_symlink(entry.path(), content / entry.path().filename());
    for (const char* scene : {"Start", "Empty"})
        fs::create_symlink(real / "scenes" / (std::string(scene) + ".json"), content / "scenes" / (std::string(scene) + ".json"));
    for (const char* scene : {"Altuvo_Male", "Altuvo_Female", "Altuvo_Male_Alt", "Altuvo_Female_Alt"}) {
        std::ofstream(content / "scenes" / (std::string(scene) + ".json"))
            << R"({ "name": ")" << scene << R"(", "nodes": [ { "name": "Game", "components": [ { "type": "StandInGameController" } ] } ] })";
    }
    engine::Resources::SetRoot(content);

    ResetClassState();
    Services::RegisterComponents();
    engine::ComponentRegistry::Type<StandInGameController>("StandInGameController");
    CommandLine opts;
    opts.headless = true;
    Services::InstallHeadless(opts);
    engine::GuiService::ConnectScript(script);
    engine::Loop::AddService(&script);
}

void MenuFixture::TearDown() {
    engine::Loop::Shutdown();
    Services::Shutdown();
    Prefs::Close();
    engine::Network::overrideReachable.reset();
    engine::Resources::SetRoot({});
    fs::remove_all(dir);
}

void MenuFixture::StoreProfile(int gender, int levelSolved) {
    Prefs::SetInt("Gender", gender);
    Prefs::SetInt("Age", -1);
    Prefs::SetInt("Flight", 3);
    Prefs::SetInt("LevelSolved", levelSolved);
    ASSERT_TRUE(Prefs::Save());
}

void MenuFixture::Launch() {
    // Added before the load, so that Start is itself recorded. EndRun drops the notice, so a
    // second Launch does not double the entries.
    engine::SceneManager::sceneLoaded.push_back([this](const std::string& name) { loadedScenes.push_back(name); });
    engine::SceneManager::LoadScene("Start");
    ASSERT_NE(MainScreen::instance, nullptr);
}

// Prefs are closed and opened again on the same file, so stored data carries over to the next
// Launch while the static state starts over. Until that Launch the instance is null and Menu()
// must not be used.
void MenuFixture::EndRun() {
    engine::Loop::Shutdown();   // also forgets the scene-loaded notices
    Prefs::Close();
    ResetClassState();
    loadedScenes.clear();
    ASSERT_TRUE(Prefs::Open(dir / "data" / "prefs.sqlite"));
}

void MenuFixture::LaunchToWelcome() {
    Launch();
    ASSERT_TRUE(RunUntil([] { return MainScreen::menuState == MainScreen::MenuState::First && MainScreen::CoverIsAway(); }));
    Frames(1);   // one repaint with the cover gone, so every element has its place
}

MainScreen& MenuFixture::Menu() { return *MainScreen::instance; }

void MenuFixture::Frames(int count) {
    for (int i = 0; i < count; ++i) engine::Loop::Step(dt);
}

// Counts game time, which stands still on the turn screen, so this would not return there; use
// Frames instead. The 1e-9 keeps a rounding error in the summed frame times from costing one extra
// frame.
void MenuFixture::Seconds(double seconds) {
    const double end = engine::Time::time + seconds - 1e-9;
    while (engine::Time::time < end) engine::Loop::Step(dt);
}

// Asks done() before the first step, so a condition that already holds costs no frame. The limit
// is game time, not real time.
bool MenuFixture::RunUntil(const std::function<bool()>& done, double seconds) {
    const double end = engine::Time::time + seconds;
    while (!done()) {
        if (engine::Time::time > end) return false;
        engine::Loop::Step(dt);
    }
    return true;
}

void MenuFixture::Command(const std::string& line, int frames) {
    script.Load("at 0 " + line);
    Frames(frames);
}

bool MenuFixture::Shown(const std::string& name) { return engine::GUI::FindNamedRect(name).has_value(); }

// Line numbers run from 0 to upIndex - 1. In a line holding ",type:GAME," the search finds the
// first comma, at + 6 skips the six characters of ",type:", and the text up to the next comma is
// GAME. If the type is the last field, find gives npos and substr stops at the end of the line.
// Lines without a type are left out.
std::vector<std::string> MenuFixture::LoggedTypes() {
    std::vector<std::string> types;
    for (std::int32_t n = 0; n < ProfileManager::upIndex; ++n) {
        const std::string line = Prefs::GetString(ResearchBacklog::LineKey(n));
        const std::size_t at = line.find(",type:");
        if (at == std::string::npos) continue;
        const std::size_t from = at + 6;
        types.push_back(line.substr(from, line.find(',', from) - from));
    }
    return types;
}

int MenuFixture::Logged(const std::string& type) {
    int n = 0;
    for (const std::string& t : LoggedTypes()) n += t == type;
    return n;
}
