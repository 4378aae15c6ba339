// The script format and how its commands turn into frames of input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"

using namespace engine;
using Type = ScriptedInput::CommandType;

namespace {

// Collects log messages for as long as it lives. The sink holds a pointer to this object, so the
// destructor has to put the previous sink back, or later messages would go to a dead object. Each
// message is copied because a string_view may not outlast the call.
struct LogCapture {
    std::vector<std::string> lines;
    Log::Sink previous;
    LogCapture() {
        previous = Log::SetSink([this](Log::Level, std::string_view m) { lines.emplace_back(m); });
    }
    ~LogCapture() { Log::SetSink(previous); }
};

// Drives ScriptedInput frame by frame with a fixed frame time, as Loop does.
struct ScriptFixture : ::testing::Test {
    ScriptedInput script;
    double dt = 0.1;
    // Input, Time and Loop are static and outlive the fixture, so anything left by an earlier test
    // is cleared before the first frame.
    void SetUp() override {
        Input::Reset();
        Time::Reset();
        Loop::quitRequested = false;
    }
    void TearDown() override { Loop::quitRequested = false; }
    // Frame number and time advance before the poll, so the script sees the new time and its input
    // belongs to a new frame. The first call therefore runs at 0.1, not at 0.
    void Frame() {
        ++Time::frameCount;
        Time::time += dt;
        script.PollInput();
    }
};

} // namespace

TEST(ScriptParseTest, EveryCommandIsRead) {
    // One line for each form of each command. Press and drag take either coordinates or an @name,
    // and the name is stored without its @.
    const auto c = ScriptedInput::Parse(
        "at 0.5 press 10 20\n"
        "at 0.5 press @CRASH\n"
        "at 1 move 30.5 -4\n"
        "at 1.5 release\n"
        "at 2 click @NEXT\n"
        "at 3 drag 1 2 100 -50 0.5\n"
        "at 3.5 drag @Belt 40 0 1.25\n"
        "at 4 key escape\n"
        "at 4.5 text  hello world \n"
        "at 4.6 text \" padded \"\n"
        "at 5 screenshot shots/a.png\n"
        "at 6 quit\n");
    ASSERT_EQ(c.size(), 12u);
    EXPECT_EQ(c[0].type, Type::Press);
    EXPECT_EQ(c[0].point, glm::vec2(10.0f, 20.0f));
    // 0.5 has an exact binary form, so the time can be compared without a tolerance.
    EXPECT_EQ(c[0].at, 0.5);
    EXPECT_EQ(c[1].type, Type::Press);
    EXPECT_EQ(c[1].name, "CRASH");
    EXPECT_EQ(c[2].type, Type::Move);
    EXPECT_EQ(c[2].point, glm::vec2(30.5f, -4.0f));
    EXPECT_EQ(c[3].type, Type::Release);
    EXPECT_EQ(c[4].type, Type::Click);
    EXPECT_EQ(c[4].name, "NEXT");
    EXPECT_EQ(c[5].type, Type::Drag);
    EXPECT_EQ(c[5].point, glm::vec2(1.0f, 2.0f));
    EXPECT_EQ(c[5].delta, glm::vec2(100.0f, -50.0f));
    EXPECT_FLOAT_EQ(c[5].seconds, 0.5f);
    EXPECT_EQ(c[6].type, Type::Drag);
    EXPECT_EQ(c[6].name, "Belt");
    EXPECT_EQ(c[6].delta, glm::vec2(40.0f, 0.0f));
    EXPECT_FLOAT_EQ(c[6].seconds, 1.25f);
    EXPECT_EQ(c[7].type, Type::KeyPress);
    EXPECT_EQ(c[7].key, Key::Escape);
    EXPECT_EQ(c[8].type, Type::Text);
    // Blanks around plain text are trimmed. Quotes keep them, as the next check shows, and are not
    // part of the text themselves.
    EXPECT_EQ(c[8].text, "hello world");
    EXPECT_EQ(c[9].text, " padded ");
    EXPECT_EQ(c[10].type, Type::Screenshot);
    EXPECT_EQ(c[10].text, "shots/a.png");
    EXPECT_EQ(c[11].type, Type::Quit);
    // Line numbers count from 1, so the twelfth command reports 12.
    EXPECT_EQ(c[11].line, 12);
}

TEST(ScriptParseTest, CommentsAndBlankLinesAreSkippedAndTimesSorted) {
    const auto c = ScriptedInput::Parse("# a demo\n\n   \nat 2 release\r\nat 1 move 1 1\nat 2 quit\n");
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].type, Type::Move);      // earlier time first
    EXPECT_EQ(c[1].type, Type::Release);   // equal times keep file order
    EXPECT_EQ(c[2].type, Type::Quit);
    EXPECT_EQ(c[1].line, 4);
}

TEST(ScriptParseTest, MalformedLinesAreLoggedWithTheirNumberAndSkipped) {
    // Each entry breaks one rule of the format. A time of nan needs its own check because every
    // ordered comparison with it is false, so neither a test for negative times nor the sort by
    // time could deal with it.
    const std::vector<std::string> bad = {
        "press 1 2",                 // no "at"
        "at",                        // nothing after it
        "at soon press 1 2",         // time not a number
        "at -1 release",             // negative time
        "at 1 jump",                 // unknown command
        "at 1 press 1",              // one coordinate
        "at 1 press x 2",            // not a number
        "at 1 press @",              // empty name
        "at 1 move 1 2 3",           // extra argument
        "at 1 release now",
        "at 1 click 10 10",          // click takes a name
        "at 1 drag 1 2 3 4",         // no duration
        "at 1 drag @A 1 2",          // no duration
        "at 1 drag 1 2 3 4 -1",      // negative duration
        "at 1 key",                  // no key
        "at 1 key hyperspace",       // unknown key
        "at 1 text",                 // nothing to type
        "at 1 screenshot",           // no file
        "at 1 screenshot a b",
        "at 1 quit now",
        "at nan quit",
    };
    for (const std::string& line : bad) {
        LogCapture log;
        const auto c = ScriptedInput::Parse("at 0 release\n" + line + "\nat 2 quit\n");
        EXPECT_EQ(c.size(), 2u) << line;
        ASSERT_EQ(log.lines.size(), 1u) << line;
        EXPECT_NE(log.lines[0].find("line 2"), std::string::npos) << log.lines[0];
    }
}

TEST(ScriptParseTest, KeyNames) {
    // Names match in either case, a digit maps to its Alpha key, and an unknown name gives
    // Key::None instead of an error.
    const std::pair<const char*, Key> names[] = {
        {"escape", Key::Escape}, {"ESCAPE", Key::Escape}, {"return", Key::Return}, {"backspace", Key::Backspace},
        {"left", Key::LeftArrow}, {"a", Key::A},           {"7", Key::Alpha7},      {"nokey", Key::None},
    };
    for (const auto& [name, key] : names) EXPECT_EQ(ScriptedInput::KeyFromName(name), key) << name;
}

TEST_F(ScriptFixture, CommandsRunInTheFirstFrameThatReachesTheirTime) {
    script.Load("at 0.3 press 5 6\nat 0.55 release\n");
    Frame();   // 0.1
    Frame();   // 0.2
    EXPECT_FALSE(Input::GetMouseButton(0));
    Frame();   // 0.3 (as a sum of float steps)
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition, glm::vec2(5.0f, 6.0f));
    Frame();
    Frame();
    EXPECT_TRUE(Input::GetMouseButton(0));
    // The release is due at 0.55, which lies between two frames. The frame at 0.5 leaves it
    // waiting and the one at 0.6 is the first to reach it.
    Frame();   // 0.6
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(script.Finished());
}

TEST_F(ScriptFixture, ClickOnANameReleasesOnTheNextFrame) {
    // The script knows names only through this callback. It returns the screen point for a name,
    // or nullopt when there is nothing by that name.
    script.resolveName = [](const std::string& n) -> std::optional<glm::vec2> {
        if (n == "NEXT") return glm::vec2(640.0f, 600.0f);
        return std::nullopt;
    };
    script.Load("at 0.1 click @NEXT\n");
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition, glm::vec2(640.0f, 600.0f));
    // A click takes two frames so that the button is seen as held in between. The script does not
    // count as finished while the release is still due, even though no command is left to start.
    EXPECT_FALSE(script.Finished());
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(script.Finished());
}

TEST_F(ScriptFixture, UnknownNameIsLoggedAndTheCommandSkipped) {
    script.resolveName = [](const std::string&) { return std::optional<glm::vec2>(); };
    script.Load("at 0.1 press @Ghost\n");
    // The capture starts after Load, so the one message it holds must come from running the
    // command. A name is looked up when its command runs, not when the script is parsed.
    LogCapture log;
    Frame();
    EXPECT_FALSE(Input::GetMouseButton(0));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("Ghost"), std::string::npos);
    EXPECT_NE(log.lines[0].find("line 1"), std::string::npos);
}

TEST_F(ScriptFixture, DragMovesEvenlyAndReleasesAfterReachingTheEnd) {
    // The drag takes 0.4 s at 0.1 s a frame, so four steps of 40 / 4 = 10 in x and -20 / 4 = -5 in
    // y follow the press.
    script.Load("at 0.1 drag 100 200 40 -20 0.4\n");
    Frame();   // press at the start point
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition, glm::vec2(100.0f, 200.0f));
    const float expectedX[] = {110.0f, 120.0f, 130.0f, 140.0f};
    for (float x : expectedX) {
        Frame();
        EXPECT_NEAR(Input::mousePosition.x, x, 1e-3f);
        // y falls by half of what x gains: at x = 130 it is 200 - 30 / 2 = 185.
        EXPECT_NEAR(Input::mousePosition.y, 200.0f - (x - 100.0f) / 2.0f, 1e-3f);
        EXPECT_NEAR(Input::mouseDelta.x, 10.0f, 1e-3f);   // even steps
        EXPECT_TRUE(Input::GetMouseButton(0));
        EXPECT_FALSE(Input::GetMouseButtonUp(0));
    }
    Frame();   // the frame after the end point: release there, no more movement
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mouseDelta, glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(Input::mousePosition, glm::vec2(140.0f, 180.0f));
    EXPECT_TRUE(script.Finished());
}

TEST_F(ScriptFixture, DragFromANameStartsAtItsCentre) {
    script.resolveName = [](const std::string&) { return std::optional<glm::vec2>(glm::vec2(50.0f, 60.0f)); };
    // Even with no duration the drag keeps press, movement and release in separate frames: y is
    // 60, then 90, and only then does the button go up.
    script.Load("at 0 drag @Hands 0 30 0\n");
    Frame();
    EXPECT_EQ(Input::mousePosition, glm::vec2(50.0f, 60.0f));
    Frame();   // zero duration: at the end on the next frame
    EXPECT_EQ(Input::mousePosition, glm::vec2(50.0f, 90.0f));
    EXPECT_TRUE(Input::GetMouseButton(0));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST_F(ScriptFixture, KeyGoesUpOnTheNextFrameAndTextIsTypedOnce) {
    // Both commands are due at the same time and run in the same frame. The text lasts for that
    // frame alone, while the key needs the next one for its release.
    script.Load("at 0.1 key escape\nat 0.1 text 12\n");
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    EXPECT_EQ(Input::inputString, "12");
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
    EXPECT_EQ(Input::inputString, "");
}

TEST_F(ScriptFixture, ScreenshotAndQuitGoThroughTheCallbacks) {
    std::vector<std::string> shots;
    int quits = 0;
    script.onScreenshot = [&](const std::string& f) { shots.push_back(f); };
    // With a quit callback set, the script calls it and leaves the loop's own flag alone, so the
    // last check expects false.
    script.onQuit = [&] { ++quits; };
    script.Load("at 0.1 screenshot a.png\nat 0.2 quit\n");
    Frame();
    Frame();
    EXPECT_EQ(shots, std::vector<std::string>{"a.png"});
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(Loop::quitRequested);
}

TEST_F(ScriptFixture, QuitWithoutCallbackRequestsTheLoopToQuit) {
    script.Load("at 0 quit\n");
    Frame();
    EXPECT_TRUE(Loop::quitRequested);
}

TEST_F(ScriptFixture, UnscaledClockFollowsTheScriptWhileTheGameIsPaused) {
    script.unscaledClock = true;
    script.Load("at 0.25 press 1 1\n");
    // Only the real time advances here, in steps of 0.1, so the press due at 0.25 runs in the
    // third pass. On the game clock it would never come due.
    for (int i = 0; i < 3; ++i) {   // game time stands still
        ++Time::frameCount;
        Time::realtimeSinceStartup += 0.1;
        script.PollInput();
    }
    EXPECT_TRUE(Input::GetMouseButton(0));
}

TEST_F(ScriptFixture, MissingFileIsLogged) {
    LogCapture log;
    EXPECT_FALSE(script.LoadFile("/nonexistent/script.txt"));
    EXPECT_EQ(log.lines.size(), 1u);
}

namespace {
// Writes down each focus change it is told of. It does not own the vector, which has to be set
// before the first change arrives.
struct FocusProbe : Component {
    std::vector<bool>* seen = nullptr;
    void OnApplicationFocus(bool focused) override { seen->push_back(focused); }
};
} // namespace

TEST_F(ScriptFixture, RealClockFollowsAPausedGameAndFocusReachesComponents) {
    // Focus changes are delivered to components, so the test needs an active scene with a node in
    // it.
    SceneManager::SetActive(std::make_unique<Scene>("Focus"));
    std::vector<bool> seen;
    SceneManager::Active().CreateRoot("probe")->AddComponent<FocusProbe>()->seen = &seen;
    // The clock line sets the clock at load time and has no time of its own. In steps of 0.1 the
    // loss due at 0.15 runs at 0.2 and the gain due at 0.25 runs at 0.3, giving false, then true.
    script.Load("clock real\nat 0.15 focus lost\nat 0.25 focus gained\n");
    EXPECT_TRUE(script.unscaledClock);
    for (int i = 0; i < 3; ++i) {   // the game stands still; real time goes on
        ++Time::frameCount;
        Time::realtimeSinceStartup += dt;
        script.PollInput();
    }
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    // A second Load takes the clock from the new script, so the real clock of the first one does
    // not stick.
    script.Load("clock game\nat 1 quit\n");
    EXPECT_FALSE(script.unscaledClock);
    EXPECT_TRUE(ScriptedInput::Parse("clock sometimes\n").empty());
    // The fixture's TearDown only resets the quit flag, so a test that sets up a scene has to shut
    // the loop down itself.
    Loop::Shutdown();
}
