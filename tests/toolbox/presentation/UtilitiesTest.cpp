// The small scene components and queries: the resolution setter across
// scenes, authoring-only components, window mode, generic button events,
// the build configuration match, tags on nodes, the ray query and the
// quality and blend-shape lists.
#include <filesystem>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "PresentationFixture.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Screen.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "tests/support/FrameInput.h"
#include "toolbox/presentation/BuildConfigurationEnabler.h"
#include "toolbox/presentation/DestroyOutsideEditor.h"
#include "toolbox/presentation/EventOnKeyButtonInput.h"
#include "toolbox/presentation/EventOnKeyboardInput.h"
#include "toolbox/presentation/ForceWindowMode.h"
#include "toolbox/presentation/MeshUtility.h"
#include "toolbox/presentation/Note.h"
#include "toolbox/presentation/PhysicsUtility.h"
#include "toolbox/presentation/QualityUtility.h"
#include "toolbox/presentation/ResolutionSetter.h"
#include "toolbox/presentation/Tags.h"
#include "toolbox/presentation/TagsDefinition.h"

using namespace ostrane::toolbox;
using engine::Node;
using engine::Screen;
using Mode = engine::Screen::FullScreenMode;

namespace {

// Adds the screen, physics, the resolution setter's class state and the scene-building flag to
// what is put back between cases. The base set-up runs first and the base tear-down last, so these
// steps run while the scene and services of the base are in place.
struct UtilitiesTest : PresentationTest {
    void SetUp() override {
        PresentationTest::SetUp();
        Screen::Reset();
        // The setter keeps its original size and last scale in statics that outlive scenes, so
        // without this a case would start from the size recorded by the one before it.
        ResolutionSetter::ResetClassState();
    }
    void TearDown() override {
        engine::Physics::Reset();
        Screen::Reset();
        ResolutionSetter::ResetClassState();
        engine::Platform::isEditor = false;
        engine::SceneManager::building = false;
        PresentationTest::TearDown();
    }
    // Replaces the active scene, so node pointers taken from the previous one must not be used
    // afterwards. A malformed document makes the parser throw, which fails the case.
    static void LoadScene(const char* doc) {
        engine::SceneManager::SetActive(engine::SceneFile::FromJson(nlohmann::json::parse(doc), "Utilities"));
    }
    // Gives null when no node has the name. Inactive nodes are found too; the tag switch case
    // needs this for a node that is kept but stays switched off.
    static Node* Find(const char* name) { return engine::SceneManager::Active().FindAnywhere(name); }
};

// --- ResolutionSetter ---------------------------------------------------------

struct ResolutionCase {
    const char* name;
    int width, height;                 // the screen at program start (a window)
    std::vector<float> scales;         // one setter per scene, in order
    // Not read when the first two scales are equal: the test then expects the 800 by 600 window
    // set between the scenes, so such a row puts 0 here.
    int expectedWidth, expectedHeight;
    Mode expectedMode;
    // The scale the class remembers after the last scene. A refused scale is not remembered, so
    // that row expects the starting 1.0.
    float expectedSettedScale;
    bool refused = false;              // an error line is expected
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type. Failures then print the row's name instead of its bytes.
void PrintTo(const ResolutionCase& c, std::ostream* os) { *os << c.name; }

// The fixture derives from plain Test, so TEST_P needs the parameter interface added beside it.
// The other tables do the same.
struct ResolutionSetterTable : UtilitiesTest, ::testing::WithParamInterface<ResolutionCase> {};

// Runs one scene per scale while the setter's class state carries over from scene to scene. With
// 1920 by 1080 and scales 0.5 then 0.75, the second result is 1440 by 810, taken from the recorded
// original and not from the current size.
TEST_P(ResolutionSetterTable, ScalesTheOriginalSizeOnceAScaleChanges) {
    const ResolutionCase& c = GetParam();
    // Starting as a window lets the mode tell whether a setter acted: rows where the size is
    // applied expect FullScreenWindow, and rows left alone stay Windowed.
    Screen::SetResolution(c.width, c.height, false);
    int rate = 30;
    for (std::size_t i = 0; i < c.scales.size(); ++i) {
        // Each setter in a scene of its own, as later scenes bring theirs.
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Scene" + std::to_string(i)));
        auto* s = Root("Resolution")->AddComponent<ResolutionSetter>();
        // The fields are filled after the component is added and before the frame is stepped, so
        // the setter has to act on them during that frame and not while it is being added.
        s->scale = c.scales[i];
        s->targetFramerate = rate;
        Frames(1);
        EXPECT_EQ(Screen::targetFrameRate, rate);   // every setter sets its frame rate
        // Each scene asks for another rate, 30 and then 60, so a second setter that skipped its
        // frame rate along with the unchanged scale would be caught.
        rate += 30;
        if (i == 0 && c.scales.size() > 1) {
            // The player resizes the window between the two scenes: a later
            // setter with the same scale must leave that alone.
            Screen::SetResolution(800, 600, false);
        }
    }
    // The size is tested first so that rows with one scale do not read past the end. Comparing the
    // floats exactly is sound here, as equal scales in a row are written as the same literal.
    const bool resizedBetween = c.scales.size() > 1 && c.scales[0] == c.scales[1];
    EXPECT_EQ(Screen::width(), resizedBetween ? 800 : c.expectedWidth);
    EXPECT_EQ(Screen::height(), resizedBetween ? 600 : c.expectedHeight);
    EXPECT_EQ(Screen::fullScreenMode(), resizedBetween ? Mode::Windowed : c.expectedMode);
    EXPECT_FLOAT_EQ(ResolutionSetter::settedScale, c.expectedSettedScale);
    EXPECT_EQ(ResolutionSetter::originalWidth, c.width);   // recorded once, by the first setter
    EXPECT_EQ(ResolutionSetter::originalHeight, c.height);
    // Compared in both directions, so an accepted scale that logs the refusal fails as well.
    EXPECT_EQ(Logged("leaves no pixel"), c.refused);
}

// Sizes are cut, not rounded: 1366 * 0.3 is 409.8 and gives 409, 768 * 0.3 is 230.4 and gives 230.
// A scale of 1 equals the starting scale, so the window is not touched. A scale of 0 would give a
// size of 0 by 0, so it is refused and the screen keeps 1920 by 1080.
INSTANTIATE_TEST_SUITE_P(
    Scales, ResolutionSetterTable,
    ::testing::Values(
        ResolutionCase{"HalfOfFullHd", 1920, 1080, {0.5f}, 960, 540, Mode::FullScreenWindow, 0.5f},
        ResolutionCase{"SecondSetterWithTheSameScaleChangesNothing", 1920, 1080, {0.5f, 0.5f}, 0, 0, Mode::Windowed, 0.5f},
        ResolutionCase{"SecondSetterWithAnotherScaleStartsFromTheOriginal", 1920, 1080, {0.5f, 0.75f}, 1440, 810,
                       Mode::FullScreenWindow, 0.75f},
        ResolutionCase{"ScaleOneAtStartChangesNothing", 1920, 1080, {1.0f}, 1920, 1080, Mode::Windowed, 1.0f},
        ResolutionCase{"TruncatesToWholePixels", 1366, 768, {0.3f}, 409, 230, Mode::FullScreenWindow, 0.3f},
        ResolutionCase{"ScaleLeavingNoPixelIsRefused", 1920, 1080, {0.0f}, 1920, 1080, Mode::Windowed, 1.0f, true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Authoring-only components and window mode -------------------------------

const char* kAuthoringScene = R"({ "name": "Utilities", "nodes": [
  { "name": "Remark", "components": [ { "type": "Note", "message": "lights are baked" } ] },
  { "name": "DevOnly", "components": [ { "type": "DestroyOutsideEditor" } ], "children": [ { "name": "DevChild" } ] },
  { "name": "Window", "components": [ { "type": "ForceWindowMode" } ] } ] })";

// The parameter tells whether the run counts as the editor.
struct AuthoringTable : UtilitiesTest, ::testing::WithParamInterface<bool> {};

TEST_P(AuthoringTable, NotesGoAndEditorNodesStayOnlyInTheEditor) {
    const bool editor = GetParam();
    // Set before the scene is loaded, because the components may decide whether to stay as soon as
    // they wake.
    engine::Platform::isEditor = editor;
    // Starts in a mode other than the expected one, so that the later check for MaximizedWindow
    // proves that ForceWindowMode changed it.
    Screen::SetFullScreenMode(Mode::FullScreenWindow);
    LoadScene(kAuthoringScene);
    // The frame gives removals that wait for the end of a frame time to happen before the nodes
    // are looked up.
    Frames(1);
    ASSERT_NE(Find("Remark"), nullptr);                       // the node stays...
    EXPECT_EQ(Find("Remark")->GetComponent<Note>(), nullptr);   // ...without its note
    EXPECT_EQ(Find("DevOnly") != nullptr, editor);
    // The child has no component of its own; it goes or stays with its parent.
    EXPECT_EQ(Find("DevChild") != nullptr, editor);
    EXPECT_EQ(Screen::fullScreenMode(), Mode::MaximizedWindow);
    EXPECT_FALSE(Screen::fullScreen());
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique
// within the suite.
INSTANTIATE_TEST_SUITE_P(Runs, AuthoringTable, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Editor" : "Build"); });

// --- Button input to events ---------------------------------------------------

struct KeyFrame {
    // Set again in every frame, so a held key is several frames with true here, which must still
    // fire a single "down".
    bool down;   // the key's state set in this frame
    bool up;     // released again within the same frame
};
struct ButtonCase {
    const char* name;
    std::vector<KeyFrame> frames;
    std::vector<std::string> expected;   // "down" / "up" in the order fired
};
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

struct ButtonTable : UtilitiesTest, ::testing::WithParamInterface<ButtonCase> {};

// Hands each frame's key change to FrameInput as a closure, so the key changes while the loop
// steps. The events are gathered over all frames and compared once at the end, so the table fixes
// their order and number, not the exact frame.
TEST_P(ButtonTable, FiresDownThenUpInTheFramesTheKeyChanges) {
    const ButtonCase& c = GetParam();
    FrameInput input;
    engine::Loop::AddService(&input);
    auto* b = Root("Button")->AddComponent<EventOnKeyButtonInput>();
    b->keyCode = static_cast<int>(engine::Key::Space);
    std::vector<std::string> fired;
    b->onButtonDown.AddListener([&] { fired.push_back("down"); });
    b->onButtonUp.AddListener([&] { fired.push_back("up"); });
    for (const KeyFrame& f : c.frames) {
        // The frame is captured by value, so the stored closure does not depend on the loop's
        // reference.
        input.next = [f] {
            // In a tap the key goes down and up before the frame is over and ends up released.
            // Looking at the final state alone would miss it; the row expects both events.
            engine::Input::SetKey(engine::Key::Space, f.down);
            if (f.up) engine::Input::SetKey(engine::Key::Space, false);
        };
        Frames(1);
    }
    EXPECT_EQ(fired, c.expected);
}

// Holding for three frames gives one "down", and the release gives one "up". The tap is followed
// by a frame without change, which must add nothing to the pair already fired.
INSTANTIATE_TEST_SUITE_P(
    Keys, ButtonTable,
    ::testing::Values(ButtonCase{"PressHoldRelease", {{true, false}, {true, false}, {true, false}, {false, false}}, {"down", "up"}},
                      ButtonCase{"TwoPresses", {{true, false}, {false, false}, {true, false}, {false, false}},
                                 {"down", "up", "down", "up"}},
                      ButtonCase{"TapWithinOneFrame", {{true, true}, {false, false}}, {"down", "up"}},
                      ButtonCase{"NeverPressed", {{false, false}, {false, false}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct EditorOnlyCase {
    bool editorOnly;
    bool editor;
    // True unless the component is for the editor only and the run is not in the editor.
    bool kept;
};
struct EditorOnlyTable : UtilitiesTest, ::testing::WithParamInterface<EditorOnlyCase> {};

// Marked starts with the tag "held"; a press adds "pressed" and a release removes "held". With the
// components kept, the list goes from held to held, pressed and then to pressed. With them removed
// it stays at held, so one comparison covers both events and their absence.
TEST_P(EditorOnlyTable, EditorOnlyInputRemovesItselfOutsideTheEditorAndFiresSceneCalls) {
    const EditorOnlyCase& c = GetParam();
    engine::Platform::isEditor = c.editor;
    // Spliced into the document without quotes, so that it reads as a JSON boolean and not as a
    // string.
    const std::string only = c.editorOnly ? "true" : "false";
    const std::string doc = R"({ "name": "Utilities", "nodes": [
      { "name": "Keys", "components": [
        { "type": "EventOnKeyButtonInput", "editorOnly": )" + only + R"(, "keyCode": )" +
                            std::to_string(static_cast<int>(engine::Key::Space)) + R"(,
          "onButtonDown": [ { "target": "Marked", "component": "Tags", "method": "AddTag", "argument": "pressed" } ],
          "onButtonUp": [ { "target": "Marked", "component": "Tags", "method": "RemoveTag", "argument": "held" } ] },
        { "type": "EventOnKeyboardInput", "editorOnly": )" + only + R"( } ] },
      { "name": "Marked", "components": [ { "type": "Tags", "tags": ["held"] } ] } ] })";
    LoadScene(doc.c_str());
    FrameInput input;
    engine::Loop::AddService(&input);
    // A frame without key changes comes first, so components that remove themselves are gone
    // before the key is pressed.
    Frames(1);
    Node* keys = Find("Keys");
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->GetComponent<EventOnKeyButtonInput>() != nullptr, c.kept);
    EXPECT_EQ(keys->GetComponent<EventOnKeyboardInput>() != nullptr, c.kept);
    input.next = [] { engine::Input::SetKey(engine::Key::Space, true); };
    Frames(1);
    input.next = [] { engine::Input::SetKey(engine::Key::Space, false); };
    Frames(1);
    const auto* tags = Find("Marked")->GetComponent<Tags>();
    EXPECT_EQ(tags->tags, c.kept ? std::vector<std::string>{"pressed"} : std::vector<std::string>{"held"});
}

// All four combinations of the two flags; the one that loses its components is editor-only input
// outside the editor.
INSTANTIATE_TEST_SUITE_P(Runs, EditorOnlyTable,
                         ::testing::Values(EditorOnlyCase{false, false, true}, EditorOnlyCase{true, false, false},
                                           EditorOnlyCase{true, true, true}, EditorOnlyCase{false, true, true}));

// --- BuildConfigurationEnabler ------------------------------------------------

BuildConfigurations ThreeConfigurations(int setIndex) {
    // The order of the names fixes their indices: Demo is 0, Full is 1 and Kiosk is 2. The enabler
    // table and the index case below count on it.
    BuildConfigurations list;
    for (const char* name : {"Demo", "Full", "Kiosk"}) {
        BuildConfiguration c;
        c.configurationName = name;
        list.AddConfiguration(c);
    }
    // Done after the entries are added, so that the index refers to an entry already in the list.
    list.SetConfiguration(setIndex);
    return list;
}

struct EnablerCase {
    const char* name;
    int setIndex;
    const char* selected;
    // The index that the selected name resolves to; a name that is not in the list resolves to 0.
    int expectedIndex;
    bool same;
};
void PrintTo(const EnablerCase& c, std::ostream* os) { *os << c.name; }

struct EnablerTable : UtilitiesTest, ::testing::WithParamInterface<EnablerCase> {};

// Creates the component with the building flag raised, so that it does not wake before its list,
// name and listeners are there. Awake is then called by hand. Had it run on adding, the events
// would have fired before anyone was counting.
TEST_P(EnablerTable, FiresSameOrDifferentByTheSelectedName) {
    const EnablerCase& c = GetParam();
    engine::SceneManager::building = true;   // fields first, then created, as a scene file does
    auto* e = Root("Enabler")->AddComponent<BuildConfigurationEnabler>();
    engine::SceneManager::building = false;
    e->buildConfigurations = ThreeConfigurations(c.setIndex);
    e->selectedConfigurationName = c.selected;
    int same = 0, different = 0;
    e->onSameConfiguration.AddListener([&] { ++same; });
    e->onDifferentConfiguration.AddListener([&] { ++different; });
    e->awoken = true;
    e->Awake();
    EXPECT_EQ(e->selectedConfigurationIndex(), c.expectedIndex);
    // Exactly one of the two events must fire, and once: the counts are 1 and 0 or the other way
    // round.
    EXPECT_EQ(same, c.same ? 1 : 0);
    EXPECT_EQ(different, c.same ? 0 : 1);
}

// The comparison is between indices. "Missing" resolves to 0, which differs from a set index of 1
// but equals a set index of 0, so the same unknown name gives "different" in one row and "same" in
// the other.
INSTANTIATE_TEST_SUITE_P(Names, EnablerTable,
                         ::testing::Values(EnablerCase{"SetOne", 1, "Full", 1, true},
                                           EnablerCase{"AnotherOne", 1, "Demo", 0, false},
                                           EnablerCase{"UnknownNameCountsAsTheFirst", 1, "Missing", 0, false},
                                           EnablerCase{"UnknownNameWhileTheFirstIsSet", 0, "Missing", 0, true},
                                           EnablerCase{"LastOne", 2, "Kiosk", 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UtilitiesTest, EnablerWritesOnlyIndicesWithinTheListAndReadsItsAssetFromContent) {
    // Not attached to a node and not woken: this part needs nothing but the fields.
    BuildConfigurationEnabler e;
    e.buildConfigurations = ThreeConfigurations(0);
    e.selectedConfigurationName = "Demo";
    e.SetSelectedConfigurationIndex(2);
    EXPECT_EQ(e.selectedConfigurationName, "Kiosk");
    // With three entries the valid indices are 0 to 2, so 3 and -1 lie just outside on either
    // side. Both writes are ignored and the name stays "Kiosk".
    e.SetSelectedConfigurationIndex(3);
    e.SetSelectedConfigurationIndex(-1);
    EXPECT_EQ(e.selectedConfigurationName, "Kiosk");
    EXPECT_EQ(e.configurationNameList(), (std::vector<std::string>{"Demo", "Full", "Kiosk"}));

    // The asset from the content folder: a good file, a malformed one, none.
    const auto previousRoot = engine::Resources::Root();
    // The process id keeps test processes running at the same time out of each other's folder.
    const auto root = std::filesystem::temp_directory_path() / ("altuvo-buildconf-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Assets");
    // The stream is a temporary that closes at the end of the statement, so the file is fully
    // written before anything loads it.
    std::ofstream(root / "Assets/BuildConfigurations.asset")
        << R"({ "configurations": [ { "configurationName": "Demo", "version": [1, 2, 3] },
                                     { "configurationName": "Full" } ], "setConfigurationIndex": 1 })";
    std::ofstream(root / "Assets/Broken.asset") << R"({ "configurations": [ { "version": [1] } ] })";
    engine::Resources::SetRoot(root);
    struct Run {
        const char* path;
        int same, different;
        const char* error;
    };
    // The good file has index 1 set, which is "Full", the name the scene selects, so "same" fires.
    // When the list cannot be read or found, neither event fires and an error is logged.
    for (const Run& r : {Run{"Assets/BuildConfigurations.asset", 1, 0, nullptr},
                         Run{"Assets/Broken.asset", 0, 0, "is not a configuration list"},
                         Run{"Assets/None.asset", 0, 0, "not found"}}) {
        // Emptied for each run, so that an error from an earlier row cannot satisfy this one.
        log.clear();
        const std::string doc = std::string(R"({ "name": "Utilities", "nodes": [ { "name": "Enabler", "components": [
            { "type": "BuildConfigurationEnabler", "buildConfigurations": ")") + r.path +
                                R"(", "selectedConfigurationName": "Full",
              "onSameConfiguration": [ { "target": "Flags", "component": "Tags", "method": "AddTag", "argument": "same" } ],
              "onDifferentConfiguration": [ { "target": "Flags", "component": "Tags", "method": "AddTag", "argument": "different" } ] } ] },
          { "name": "Flags", "components": [ { "type": "Tags" } ] } ] })";
        // No frame is stepped before the checks: the enabler must have fired by the time loading
        // returns, and its calls must reach Flags although that node comes later in the document.
        LoadScene(doc.c_str());
        const auto* flags = Find("Flags")->GetComponent<Tags>();
        EXPECT_EQ(flags->HasTag("same") ? 1 : 0, r.same) << r.path;
        EXPECT_EQ(flags->HasTag("different") ? 1 : 0, r.different) << r.path;
        if (r.error) {
            EXPECT_TRUE(Logged(r.error)) << r.path;
        }
    }
    // Takes no path, yet is expected to give the list written to the good file above under the
    // temporary root.
    auto loaded = BuildConfigurations::LoadBuildConfigurations();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->setConfiguration().configurationName, "Full");
    EXPECT_EQ(loaded->buildConfigurationList()[0].version.ToString(), "1.2.3");
    // The root is shared by the whole process. It is put back before the folder is deleted, so
    // that it does not point at a folder that is gone.
    engine::Resources::SetRoot(previousRoot);
    std::filesystem::remove_all(root);
}

// --- Tags on nodes ------------------------------------------------------------

TEST_F(UtilitiesTest, TagsAreAddedOnceOnlyFromTheirDefinitionAndRemoved) {
    const TagsDefinition def{{"Desktop", "Mobile"}};
    auto* t = Root("Tagged")->AddComponent<Tags>();
    struct Step {
        const char* op;   // "add" / "remove"
        const char* tag;
        bool result;
        std::vector<std::string> after;
    };
    // Held as a pointer, so the definition has to live as long as the component may use it.
    t->definition = &def;
    // Each step works on the list left by the one before. Adding a tag twice, a tag outside the
    // definition or an empty one returns false and changes nothing, as does removing a tag that is
    // not there.
    for (const Step& s : {Step{"add", "Desktop", true, {"Desktop"}}, Step{"add", "Desktop", false, {"Desktop"}},
                          Step{"add", "Console", false, {"Desktop"}}, Step{"add", "", false, {"Desktop"}},
                          Step{"add", "Mobile", true, {"Desktop", "Mobile"}}, Step{"remove", "Desktop", true, {"Mobile"}},
                          Step{"remove", "Desktop", false, {"Mobile"}}}) {
        const bool got = std::string(s.op) == "add" ? t->AddTag(s.tag) : t->RemoveTag(s.tag);
        EXPECT_EQ(got, s.result) << s.op << " " << s.tag;
        EXPECT_EQ(t->tags, s.after) << s.op << " " << s.tag;
    }
    EXPECT_TRUE(Logged("\"Console\" is not a tag"));
    t->definition = nullptr;   // without a definition any name goes
    EXPECT_TRUE(t->AddTag("Console"));
}

// Switching to "Desktop" removes nodes that carry another tag of the definition but not "Desktop",
// and activates those that do carry it. The node's own tag and its Tags component count alike.
// Nodes without a tag from the definition keep their state.
TEST_F(UtilitiesTest, SwitchTagsKeepsNodesCarryingTheTagThroughEitherForm) {
    const TagsDefinition def{{"Desktop", "Mobile"}};
    struct NodeCase {
        const char* name;
        const char* ownTag;                 // the node's own tag
        std::vector<std::string> tags;      // its Tags component (none when empty)
        bool startActive;
        bool kept;
        bool activeAfter;
    };
    // In "Both" the wanted tag outweighs Mobile, so the node is kept and switched on.
    // "OwnMobileButListedDesktop" shows the same across the two forms. "OutsideTheDefinition"
    // starts inactive and must stay so, which shows that being kept does not mean being activated.
    const std::vector<NodeCase> cases = {
        {"DesktopByComponent", "Untagged", {"Desktop"}, false, true, true},
        {"MobileByComponent", "Untagged", {"Mobile"}, true, false, false},
        {"Both", "Untagged", {"Mobile", "Desktop"}, false, true, true},
        {"MobileByOwnTag", "Mobile", {}, true, false, false},
        {"DesktopByOwnTag", "Desktop", {}, false, true, true},
        {"OwnMobileButListedDesktop", "Mobile", {"Desktop"}, true, true, true},
        {"OutsideTheDefinition", "Untagged", {"Other"}, false, true, false},
        {"Untagged", "Untagged", {}, true, true, true},
    };
    for (const NodeCase& c : cases) {
        Node* n = Root(c.name);
        n->tag = c.ownTag;
        if (!c.tags.empty()) n->AddComponent<Tags>()->tags = c.tags;
        n->SetActive(c.startActive);
    }
    // A doomed node takes its subtree with it, whatever that carries.
    Node* mobileParent = Root("MobileParent");
    mobileParent->tag = "Mobile";
    mobileParent->CreateChild("MobileChild")->tag = "Mobile";
    mobileParent->CreateChild("DesktopChild")->AddComponent<Tags>()->tags = {"Desktop"};
    std::vector<std::string> desktop;
    // Taken before the switch. The expected list holds nodes that are inactive and one that is a
    // child, in the order in which they were created.
    for (Node* n : Tags::FindNodesWithTag("Desktop")) desktop.push_back(n->name);
    EXPECT_EQ(desktop, (std::vector<std::string>{"DesktopByComponent", "Both", "DesktopByOwnTag", "OwnMobileButListedDesktop", "DesktopChild"}));
    Tags::SwitchTags("Desktop", &def);
    // Lets the removals take effect before the nodes are looked up by name.
    Frames(1);
    for (const NodeCase& c : cases) {
        Node* n = Find(c.name);
        EXPECT_EQ(n != nullptr, c.kept) << c.name;
        if (n) {
            EXPECT_EQ(n->ActiveSelf(), c.activeAfter) << c.name;
        }
    }
    for (const char* gone : {"MobileParent", "MobileChild", "DesktopChild"}) EXPECT_EQ(Find(gone), nullptr) << gone;
    Tags::SwitchTags("Desktop", nullptr);
    EXPECT_TRUE(Logged("You must provide a valid tag definition."));
}

// --- Ray query ------------------------------------------------------------------

struct Marker : engine::Component {
    int id = 0;
};

struct RayQueryCase {
    const char* name;
    std::vector<const char*> marked;   // nodes given a Marker
    float maxDistance;
    const char* expected;              // node of the Marker found, nullptr for none
};
void PrintTo(const RayQueryCase& c, std::ostream* os) { *os << c.name; }

struct RayQueryTable : UtilitiesTest, ::testing::WithParamInterface<RayQueryCase> {};

// Markers are added by name after the whole scene is built, and the query must return the
// component itself, so the test compares the name of the node that owns it.
TEST_P(RayQueryTable, FindsTheTypeOnAHitNodeOrItsAncestors) {
    const RayQueryCase& c = GetParam();
    // Along +z from the origin: "Near" at z = 2; "Seat" (no collider) with
    // its child collider "Cushion" at z = 5; "Off" beside the ray.
    Node* nearBox = Root("Near");
    nearBox->localPosition = {0, 0, 2};
    nearBox->AddComponent<engine::BoxCollider>();
    Node* seat = Root("Seat");
    seat->localPosition = {0, 0, 5};
    Node* cushion = seat->CreateChild("Cushion");
    cushion->AddComponent<engine::BoxCollider>();
    Node* off = Root("Off");
    off->localPosition = {5, 0, 5};
    off->AddComponent<engine::BoxCollider>();
    for (const char* name : c.marked) Find(name)->AddComponent<Marker>();
    // Starts at the origin and points along +z with unit length, so distances along the ray equal
    // z values.
    const engine::Camera::Ray ray{{0, 0, 0}, {0, 0, 1}};
    Marker* found = PhysicsUtility::GetRaycastObjectOfType<Marker>(ray, c.maxDistance);
    if (!c.expected) {
        EXPECT_EQ(found, nullptr);
        return;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->node->name, c.expected);
}

// With the Marker on Seat, the collider that is hit is Cushion and the search climbs to its
// parent. With it on Cushion, the query has to go on past Near, which is hit first but carries
// none. A reach of 3 passes Near at 2 and ends before Cushion at 5.
INSTANTIATE_TEST_SUITE_P(
    Hits, RayQueryTable,
    ::testing::Values(RayQueryCase{"OnTheHitNode", {"Near"}, 100.0f, "Near"},
                      RayQueryCase{"OnAnAncestorOfTheHitNode", {"Seat"}, 100.0f, "Seat"},
                      RayQueryCase{"PastANearerHitWithout", {"Cushion"}, 100.0f, "Cushion"},
                      RayQueryCase{"BeyondMaxDistance", {"Seat"}, 3.0f, nullptr},
                      RayQueryCase{"OnlyOffTheRay", {"Off"}, 100.0f, nullptr},
                      RayQueryCase{"NoneCarriesIt", {}, 100.0f, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Quality levels and blend shapes ------------------------------------------

TEST_F(UtilitiesTest, QualityAndBlendShapeListsPairNamesWithIndices) {
    using Pairs = std::vector<std::pair<std::string, int>>;
    // The state after Screen::Reset: one level, named "Default".
    EXPECT_EQ(QualityUtility::QualityList(), (Pairs{{"Default", 0}}));
    Screen::qualityLevels = {"Low", "Medium", "High"};
    EXPECT_EQ(QualityUtility::QualityList(), (Pairs{{"Low", 0}, {"Medium", 1}, {"High", 2}}));
    // An emptied list gives no pairs; "Default" is not filled in for it.
    Screen::qualityLevels.clear();
    EXPECT_TRUE(QualityUtility::QualityList().empty());

    auto* r = Root("Face")->AddComponent<engine::MeshRenderer>();
    EXPECT_TRUE(MeshUtility::BlendShapeList(nullptr).empty());
    EXPECT_TRUE(MeshUtility::BlendShapeList(r).empty());   // no mesh
    auto mesh = engine::Mesh::Box();
    // One offset for each vertex of the mesh the shapes are added to.
    const std::vector<glm::vec3> offsets(mesh->VertexCount(), glm::vec3(0.0f, 0.01f, 0.0f));
    // The mesh exists by now but has not been given to the renderer, so the list is still empty.
    EXPECT_TRUE(MeshUtility::BlendShapeList(r).empty());
    for (const char* shape : {"blink_L", "blink_R", "mouth_open"}) ASSERT_TRUE(mesh->AddBlendShape(shape, offsets));
    r->mesh = mesh;
    // Indices follow the order in which the shapes were added.
    EXPECT_EQ(MeshUtility::BlendShapeList(r), (Pairs{{"blink_L", 0}, {"blink_R", 1}, {"mouth_open", 2}}));
}

} // namespace
