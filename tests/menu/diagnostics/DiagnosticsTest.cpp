// The developer's diagnostics components: the frame-rate counter's windows
// and the subtree listing written to a file.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "menu/PrintHierarchy.h"
#include "menu/ShowFramerate.h"

namespace fs = std::filesystem;

namespace {

// Steps the engine loop by hand with chosen frame times and checks what two diagnostic components
// leave behind: a frame count, a text file and a log line. Each test hangs its components on root
// nodes of a fresh scene, so nothing has to be drawn or timed in real seconds. The count shown is
// a static that outlives a test, which is why the fixture sets it before each one.
class Diagnostics : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Test"));
        ShowFramerate::lastFPS = 60;
    }
    void TearDown() override { engine::Loop::Shutdown(); }
    static engine::Node* Root(const char* name) { return engine::SceneManager::Active().CreateRoot(name); }
};

TEST_F(Diagnostics, FramerateCountsWindowsOfJustOverOneSecond) {
    Root("Counter")->AddComponent<ShowFramerate>();
    struct Case {
        float frameTime;
        int frames;
        int shown;
    } cases[] = {
        // At a steady 32 frames a second (a frame time without rounding) the
        // closing frame is counted too, and a window closes only once more
        // than a second has passed: 33.
        {1.0f / 32.0f, 15, 60},   // no window has closed yet
        {1.0f / 32.0f, 60, 33},
        {1.0f / 32.0f, 200, 33},
        {0.25f, 20, 5},
    };
    // One counter runs through all four cases, so a window left open by one case is finished by
    // the frames of the next. The 20 slow frames leave room for that mixed window and for full
    // ones after it: four frames of 0.25 s make exactly one second, which is not yet more than
    // one, so the fifth closes the window.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.frames << " frames of " << c.frameTime << " s");
        for (int i = 0; i < c.frames; ++i) engine::Loop::Step(c.frameTime);
        EXPECT_EQ(ShowFramerate::lastFPS, c.shown);
    }
}

TEST_F(Diagnostics, HierarchyListsTheSubtreeDepthFirstOneNameALine) {
    const fs::path dir = fs::temp_directory_path() / ("altuvo-hierarchy-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path previous = fs::current_path();
    // The listing is looked for under a bare file name, so the working directory decides where it
    // lands; it is put back before the folder is removed.
    fs::current_path(dir);
    // Five lines against the four of the new listing: appending, or overwriting without
    // truncating, would leave old text behind and fail the comparison.
    std::ofstream(dir / "SeatHierarchy.txt") << "an older listing\nthat is replaced\nentirely\nby the new one\nfive\n";

    engine::Node* seat = Root("Seat");
    engine::Node* a = seat->CreateChild("A");
    a->CreateChild("A1");
    seat->CreateChild("B");
    // A second root beside the seat, which must not turn up in the seat's listing.
    Root("Elsewhere");
    seat->AddComponent<PrintHierarchy>();
    engine::Loop::Step(0.02f);

    std::ifstream in(dir / "SeatHierarchy.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"Seat", "A", "A1", "B"}));
    fs::current_path(previous);
    fs::remove_all(dir);
}

TEST_F(Diagnostics, AHierarchyFileThatCannotBeCreatedIsLoggedAndTheSceneGoesOn) {
    std::vector<std::string> lines;
    engine::Log::SetSink([&](engine::Log::Level, std::string_view m) { lines.emplace_back(m); });
    // The slash in the node's name turns the file name into a path through a folder that does not
    // exist.
    engine::Node* node = Root("no-such-folder/Seat");
    node->AddComponent<PrintHierarchy>();
    auto* counter = Root("Counter")->AddComponent<ShowFramerate>();
    engine::Loop::Step(0.02f);
    engine::Loop::Step(0.02f);
    // The sink refers to the local vector, so it is taken out before the vector goes.
    engine::Log::SetSink({});
    // Two frames but a single message: the failed write is not tried, or at least not reported,
    // again.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no-such-folder/SeatHierarchy.txt"), std::string::npos);
    EXPECT_EQ(counter->fps, 2);   // the other components ran on
}

} // namespace
