// The device identifier's keyed hash and the scene console's text.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>

#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiService.h"
#include "engine/platform/Platform.h"
#include "profile/SceneConsole.h"
#include "profile/SystemUtility.h"

namespace {

using ostrane::SceneConsole;
using ostrane::SystemUtility;

// Settings and the kept identifier outlive a single test, so both ends of the fixture wipe them.
// The key is set before Reset, which means the first identifier a test asks for is computed under
// "key-one".
class DeviceIdentifier : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Settings::Clear();
        engine::Settings::Set("device", "id_key", "key-one");
        SystemUtility::Reset();
    }
    void TearDown() override {
        SystemUtility::Reset();
        engine::Settings::Clear();
    }
};

TEST_F(DeviceIdentifier, IsA32DigitUppercaseKeyedHashKeptForTheRun) {
    const std::string id = SystemUtility::deviceUniqueIdentifier();
    ASSERT_EQ(id.size(), 32u);
    // The cast is needed because std::isdigit is undefined for a negative char. Lowercase hex
    // digits fail here on purpose.
    for (const char c : id) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F')) << id;
    EXPECT_EQ(SystemUtility::deviceUniqueIdentifier(), id);
    EXPECT_EQ(SystemUtility::engineDeviceUniqueIdentifier(), id);

    const std::string raw = SystemUtility::GetSystemIds();
    EXPECT_EQ(raw, engine::Platform::MachineId());
    EXPECT_FALSE(raw.empty());
    EXPECT_EQ(id.find(raw), std::string::npos);

    // Another app key gives another identifier from the same machine; the
    // kept one stays for the run.
    engine::Settings::Set("device", "id_key", "key-two");
    // The engine call follows the current key, while the other one returns the value kept from its
    // first call above. The earlier equality of the two therefore holds only until the key
    // changes.
    EXPECT_NE(SystemUtility::engineDeviceUniqueIdentifier(), id);
    EXPECT_EQ(SystemUtility::deviceUniqueIdentifier(), id);
}

class Console : public ::testing::Test {
protected:
    // Owned here, while Loop is handed only the raw pointer. That is why TearDown clears the
    // loop's services before it resets this one.
    std::unique_ptr<engine::GuiService> gui;
    SceneConsole* console = nullptr;
    engine::Node* panel = nullptr;

    void SetUp() override {
        SceneConsole::Reset();
        gui = std::make_unique<engine::GuiService>();
        engine::Loop::AddService(gui.get());
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("ConsoleTest"));
        engine::Node* root = engine::SceneManager::Active().CreateRoot("Console");
        panel = root->CreateChild("Panel");
        // As a scene file does: fields first, then Awake.
        auto made = std::make_unique<SceneConsole>();
        // The panel has to be in place before AddComponent, as the component may use it as soon as
        // it is attached. The move gives up ownership, so the fixture keeps only the returned
        // pointer.
        made->panel = panel;
        console = static_cast<SceneConsole*>(root->AddComponent(std::move(made)));
    }
    void TearDown() override {
        engine::Loop::Shutdown();
        engine::Loop::ClearServices();
        gui.reset();
        engine::GUI::Reset();
        SceneConsole::Reset();
    }
    static bool Drawn(const std::string& text) {
        for (const auto& c : engine::GUI::DrawCommands())
            if (c.text == text) return true;
        return false;
    }
};

TEST_F(Console, StaysHiddenUntilTheFirstMessage) {
    EXPECT_FALSE(panel->ActiveSelf());
    engine::Loop::Step(0.05f);
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_EQ(SceneConsole::instance, console);
}

TEST_F(Console, NewestMessageFirstUnderTheFixedLine) {
    engine::Loop::Step(0.05f);   // the console's first frame
    SceneConsole::Log("a");
    SceneConsole::Log("b");
    engine::Loop::Step(0.05f);
    EXPECT_TRUE(panel->ActiveSelf());
    // The text is the fixed line, the dashes, then the messages, each closed by a line break. No
    // fixed line has been set yet, so the text opens with an empty one.
    EXPECT_EQ(console->text, "\n-------\nb\na\n");
    SceneConsole::FixedLog("x");
    engine::Loop::Step(0.05f);
    EXPECT_EQ(console->text, "x\n-------\nb\na\n");
    // The field is checked after one step, the draw commands after one more.
    engine::Loop::Step(0.05f);
    EXPECT_TRUE(Drawn("x\n-------\nb\na\n"));
}

TEST_F(Console, BeepWithoutClipOrConsoleDoesNothing) {
    SceneConsole::Beep();
    EXPECT_EQ(console->audioSource, nullptr);
    // Shutdown clears the instance, so the next Beep runs without any console. TearDown then calls
    // Shutdown a second time.
    engine::Loop::Shutdown();
    EXPECT_EQ(SceneConsole::instance, nullptr);
    SceneConsole::Beep();
}

} // namespace
