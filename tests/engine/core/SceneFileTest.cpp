// Scene files with prefabs, overrides, component fields and references.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneManager.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
// Holds one field for each value type the scene files below set. The initial values matter: a
// field that the file leaves out, or gives a bad value for, keeps them.
class Probe : public Component {
public:
    float speed = 1.0f;
    int count = 0;
    bool flag = false;
    std::string clip;
    glm::vec3 offset{0.0f};
    glm::vec4 colour{1.0f};
    Node* target = nullptr;
    std::vector<Node*> bones;
    AnimationCurve curve;
    // Recorded inside Awake, because a look at target after the load could not tell which came
    // first.
    bool targetSeenInAwake = false;
    // Shared by every Probe, so SetUp sets it back to zero before each test.
    static inline int awakeCount = 0;
    static inline float classLevel = 0.0f;
    void Awake() override {
        ++awakeCount;
        targetSeenInAwake = target != nullptr;
    }
};

// Gives each test its own content folder on disk and registers Probe, so that scenes go through
// the real path from file to nodes.
struct SceneFileTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's files.
        dir = fs::temp_directory_path() / ("altuvo-scenes-" + std::to_string(::getpid()));
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "prefabs");
        Resources::SetRoot(dir);
        Probe::awakeCount = 0;
        // The strings are the names used in the JSON. Static binds a class-wide variable that a
        // component entry sets like a normal field.
        ComponentRegistry::Type<Probe>("Probe")
            .Field("speed", &Probe::speed)
            .Field("count", &Probe::count)
            .Field("flag", &Probe::flag)
            .Field("clip", &Probe::clip)
            .Field("offset", &Probe::offset)
            .Field("colour", &Probe::colour)
            .Field("target", &Probe::target)
            .Field("bones", &Probe::bones)
            .Field("curve", &Probe::curve)
            .Static("classLevel", &Probe::classLevel);
    }
    void TearDown() override {
        Loop::Shutdown();
        fs::remove_all(dir);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk when this
    // returns. The folder in rel must already exist; SetUp creates scenes and prefabs.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
};
} // namespace

TEST_F(SceneFileTest, PrefabWithOverridesAndReferences) {
    // A scene refers to this prefab by its file name, Passenger, not by the name of its root node,
    // Ragdoll.
    Write("prefabs/Passenger.json", R"({
      "name": "Ragdoll",
      "components": [ { "type": "Probe", "speed": 2.0, "count": 1 } ],
      "children": [
        { "name": "Bip001 Pelvis", "position": [0, 1, 0], "children": [
            { "name": "Bip001 Spine", "layer": "Limits", "tag": "Body" } ] } ] })");
    // The target path starts at a scene root, while the bones paths start at the node that owns
    // the component, with or without "./". Keys under overrides are paths below the prefab's root.
    Write("scenes/Game.json", R"({
      "nodes": [
        { "prefab": "Passenger", "name": "Ragdoll", "position": [0, 0, -5],
          "components": [ { "type": "Probe", "speed": 3.5, "target": "Ragdoll/Bip001 Pelvis/Bip001 Spine",
                            "bones": ["Bip001 Pelvis", "./Bip001 Pelvis/Bip001 Spine"],
                            "colour": "#FF000080", "offset": [1, 2, 3], "curve": [[0, 0], [1, 2]],
                            "classLevel": 0.75 } ],
          "overrides": { "Bip001 Pelvis": { "position": [0, 0.9, 0.1], "rotation": [0, 90, 0] },
                         "Bip001 Pelvis/Bip001 Spine": { "active": false } } },
        { "name": "Camera", "components": [ { "type": "Probe", "clip": "Sounds/Click", "flag": true } ] } ] })");

    // Outside a running frame the load takes effect at once, so the new scene can be read on the
    // next line.
    SceneManager::LoadScene("Game");
    Scene& s = SceneManager::Active();
    ASSERT_EQ(s.name, "Game");
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(SceneFile::lastErrors.empty()) << SceneFile::lastErrors.front();
    Node* ragdoll = s.Find("Ragdoll");
    ASSERT_NE(ragdoll, nullptr);
    EXPECT_EQ(ragdoll->localPosition, glm::vec3(0, 0, -5));
    // The prefab's component is changed, not duplicated.
    ASSERT_EQ(ragdoll->Components().size(), 1u);
    auto* p = ragdoll->GetComponent<Probe>();
    // The scene's 3.5 replaces the prefab's 2.0, while count keeps the prefab's 1 because the
    // scene does not mention it.
    EXPECT_FLOAT_EQ(p->speed, 3.5f);
    EXPECT_EQ(p->count, 1);
    Node* spine = ragdoll->Find("Bip001 Pelvis/Bip001 Spine");
    EXPECT_EQ(p->target, spine);
    EXPECT_TRUE(p->targetSeenInAwake);   // references resolve before Awake
    ASSERT_EQ(p->bones.size(), 2u);
    EXPECT_EQ(p->bones[0], ragdoll->Find("Bip001 Pelvis"));
    EXPECT_EQ(p->bones[1], spine);
    // The last two hex digits are the alpha: 0x80 is 128 of 255, about 0.502.
    EXPECT_NEAR(p->colour.a, 128.0f / 255.0f, 1e-6f);
    // Each pair is a time and a value, so halfway between (0, 0) and (1, 2) the curve gives 1.
    EXPECT_FLOAT_EQ(p->curve.Evaluate(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(Probe::classLevel, 0.75f);
    EXPECT_EQ(ragdoll->Find("Bip001 Pelvis")->localPosition, glm::vec3(0, 0.9f, 0.1f));
    EXPECT_FALSE(spine->ActiveSelf());
    // The override for this node sets only its active state, so layer and tag still come from the
    // prefab.
    EXPECT_EQ(spine->layer, Layers::Find("Limits"));
    EXPECT_EQ(spine->tag, "Body");
    auto* cam = s.Find("Camera")->GetComponent<Probe>();
    EXPECT_EQ(cam->clip, "Sounds/Click");
    EXPECT_TRUE(cam->flag);
    // One Probe on Ragdoll and one on Camera, each woken once. A second Awake after applying the
    // overrides would show here.
    EXPECT_EQ(Probe::awakeCount, 2);
}

TEST_F(SceneFileTest, BadInputIsLoggedAndSkipped) {
    // The prefab contains itself, so loading ends only because the nesting depth is limited.
    Write("prefabs/Loop.json", R"({ "name": "L", "children": [ { "prefab": "Loop" } ] })");
    Write("scenes/Bad.json", R"({ "nodes": [
        { "name": "a", "components": [ { "type": "Nope" }, { "type": "Probe", "speed": "fast", "unknown": 1 },
                                       { "type": "Probe", "target": "missing node" } ] },
        { "prefab": "Loop" },
        { "prefab": "Absent" },
        { "name": "b", "position": [1, 2] } ] })");
    std::vector<std::string> lines;
    auto old = Log::SetSink([&](Log::Level, std::string_view m) { lines.emplace_back(m); });
    SceneManager::LoadScene("Bad");
    // Put back before the first ASSERT, which can leave the test early: the sink writes to the
    // local vector lines and must not outlive it.
    Log::SetSink(old);
    ASSERT_EQ(SceneManager::Active().name, "Bad");   // the scene still loads
    const auto& errs = SceneFile::lastErrors;
    // Looks for a fragment, so the wording around it can change without breaking the test.
    auto mentions = [&](const std::string& what) {
        return std::any_of(errs.begin(), errs.end(), [&](auto& e) { return e.find(what) != std::string::npos; });
    };
    EXPECT_TRUE(mentions("unknown component type \"Nope\""));
    EXPECT_TRUE(mentions("Probe.speed"));
    EXPECT_TRUE(mentions("Probe.unknown"));
    EXPECT_TRUE(mentions("missing node"));
    EXPECT_TRUE(mentions("nested too deep"));
    EXPECT_TRUE(mentions("prefab \"Absent\" not found"));
    EXPECT_TRUE(mentions("\"position\""));
    // Each recorded error is logged exactly once, and the load logs nothing else.
    EXPECT_EQ(lines.size(), errs.size());
    // Node a still has its Probe, although the component entry before it was of an unknown type.
    auto* p = SceneManager::Active().Find("a")->GetComponent<Probe>();
    EXPECT_FLOAT_EQ(p->speed, 1.0f);   // the bad value left the default
}

TEST_F(SceneFileTest, UnreadableSceneKeepsTheCurrentOne) {
    Write("scenes/Good.json", R"({ "nodes": [ { "name": "x" } ] })");
    Write("scenes/Broken.json", "{ not json");
    SceneManager::LoadScene("Good");
    // Swallows the errors that the three failing loads are expected to log.
    auto old = Log::SetSink([](Log::Level, std::string_view) {});
    SceneManager::LoadScene("Broken");
    SceneManager::LoadScene("Missing");
    // Taken from the scenes folder, this path leads back to a file that exists, so it tries the
    // form of the name rather than a missing file.
    SceneManager::LoadScene("../scenes/Good");
    Log::SetSink(old);
    EXPECT_EQ(SceneManager::ActiveName(), "Good");
}

TEST_F(SceneFileTest, SurvivorsStayAndLoadsWaitForTheFrameEnd) {
    Write("scenes/First.json", R"({ "nodes": [ { "name": "keeper", "dontDestroyOnLoad": true,
                                               "components": [ { "type": "Probe" } ] },
                                             { "name": "temp" } ] })");
    Write("scenes/Second.json", R"({ "nodes": [ { "name": "other" } ] })");
    SceneManager::LoadScene("First");
    // dontDestroyOnLoad puts the node in the persistent scene, so it must be looked up there and
    // not in the active one.
    ASSERT_NE(SceneManager::Persistent().Find("keeper"), nullptr);
    EXPECT_EQ(Probe::awakeCount, 1);

    // Requests a load in the middle of a frame and notes which scene is active straight after. The
    // stored name also acts as a guard, so the request is made only once.
    class Loader : public Component {
    public:
        std::string seenAfterRequest;
        void Update() override {
            if (!seenAfterRequest.empty()) return;
            SceneManager::LoadScene("Second");
            seenAfterRequest = SceneManager::ActiveName();
        }
    };
    // Placed on the surviving node, so the pointer is still valid after the scene change.
    auto* loader = SceneManager::Persistent().Find("keeper")->AddComponent<Loader>();
    Loop::Step(0.016f);
    EXPECT_EQ(loader->seenAfterRequest, "First");   // within the frame
    EXPECT_EQ(SceneManager::ActiveName(), "Second");
    EXPECT_EQ(SceneManager::Active().Find("temp"), nullptr);
    EXPECT_NE(SceneManager::Persistent().Find("keeper"), nullptr);
}

TEST_F(SceneFileTest, AsyncLoadCompletesForAnAwaitingSequence) {
    Write("scenes/Next.json", R"({ "nodes": [ { "name": "n" } ] })");
    SceneManager::SetActive(std::make_unique<Scene>("Start"));
    Node* keeper = SceneManager::Active().CreateRoot("keeper");
    // The node must outlive the scene change, since a sequence ends with its owner and would not
    // get to resume.
    keeper->DontDestroyOnLoad();
    class Host : public Component {};
    auto* host = keeper->AddComponent<Host>();
    std::string resumedIn;
    // A coroutine lambda reads its captures through the lambda object, so seq and resumedIn must
    // live until the sequence has finished. Calling a temporary lambda here would leave them
    // dangling.
    auto seq = [&]() -> Sequence {
        auto op = SceneManager::LoadSceneAsync("Next");
        auto loaded = WaitUntil([op] { return op->isDone; });
        co_await loaded;
        resumedIn = SceneManager::ActiveName();
    };
    Loop::Step(0.016f);
    host->StartSequence(seq());
    EXPECT_TRUE(resumedIn.empty());
    // Two frames give the load time to finish and the condition a chance to be checked after that.
    Loop::Step(0.016f);
    Loop::Step(0.016f);
    EXPECT_EQ(resumedIn, "Next");
}
