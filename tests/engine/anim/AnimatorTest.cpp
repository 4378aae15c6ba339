// Animation state machines: parameters, conditions, exit times, triggers,
// normalised time, clips on the node, and state behaviours called on
// enter, update and exit in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Node.h"

using namespace engine;

namespace {

// The tests drive an Animator by hand with Advance, without the engine loop, and check its state,
// its normalised time, the node's scale and the order of the behaviour calls. The controller comes
// from the JSON in kPanel, a panel that opens, closes and flashes. Behaviours are built by a
// registered factory that knows nothing of the fixture, so they write through this global pointer,
// which SetUp aims at the running test's own log before an animator exists. The last test needs no
// animator and checks how a faulty controller description is read.
std::vector<std::string>* gLog = nullptr;

struct LogBehaviour : StateMachineBehaviour {
    std::string tag;
    void OnStateEnter(Animator&, const AnimatorStateInfo& s) override { gLog->push_back("enter " + s.name); }
    void OnStateUpdate(Animator&, const AnimatorStateInfo& s) override {
        // Normalised time runs on past 1 while the state lasts, so without the flag each further
        // update would log "complete" again.
        if (s.normalizedTime >= 1.0f && !done) {
            done = true;
            gLog->push_back("complete " + s.name);
        }
    }
    void OnStateExit(Animator&, const AnimatorStateInfo& s) override {
        gLog->push_back("exit " + s.name);
        // Cleared on leaving, so that a later visit to the state can report its completion too.
        done = false;
    }
    bool done = false;
};

// The times are chosen to fit steps of 0.125 s. The Open and Close curves end at 0.5 s, so four
// steps bring normalised time to 1. Flash lasts 0.25 s and leaves at exit time 2, which is also
// four steps. Close can leave in two ways: to Closed when it has played out, or back to Open as
// soon as IsOpen is set.
const char* kPanel = R"({
  "parameters": [ { "name": "IsOpen", "type": "bool" }, { "name": "Hit", "type": "trigger" },
                  { "name": "Speed", "type": "float", "default": 0.5 } ],
  "defaultState": "Closed",
  "states": [
    { "name": "Closed", "transitions": [ { "to": "Open", "conditions": [ { "parameter": "IsOpen", "mode": "if" } ] } ] },
    { "name": "Open", "behaviours": [ { "type": "Log" } ],
      "clip": { "curves": { "scale": [[0, 0], [0.5, 1]] } },
      "transitions": [ { "to": "Close", "conditions": [ { "parameter": "IsOpen", "mode": "ifNot" } ] },
                       { "to": "Flash", "conditions": [ { "parameter": "Hit", "mode": "if" } ] } ] },
    { "name": "Close", "behaviours": [ { "type": "Log" } ],
      "clip": { "curves": { "scale": [[0, 1], [0.5, 0]] } },
      "transitions": [ { "to": "Closed", "hasExitTime": true, "exitTime": 1 },
                       { "to": "Open", "conditions": [ { "parameter": "IsOpen", "mode": "if" } ] } ] },
    { "name": "Flash", "length": 0.25, "loop": true,
      "transitions": [ { "to": "Open", "hasExitTime": true, "exitTime": 2 } ] },
    { "name": "Fast", "length": 1 }
  ],
  "anyState": [ { "to": "Fast", "conditions": [ { "parameter": "Speed", "mode": "greater", "threshold": 2 } ] } ]
})";

struct AnimatorTest : ::testing::Test {
    std::vector<std::string> log;
    Node node{"Panel"};
    Animator* animator = nullptr;
    void SetUp() override {
        gLog = &log;
        // The JSON names its behaviours by the type "Log", so the factory is registered before the
        // controller is parsed.
        StateMachineBehaviour::Register("Log", [](const nlohmann::json&) { return std::make_unique<LogBehaviour>(); });
        std::vector<std::string> errors;
        auto c = AnimatorController::FromJson(nlohmann::json::parse(kPanel), errors);
        ASSERT_TRUE(c);
        // A controller can be returned along with errors, so a non-null result alone doesn't show
        // that kPanel was read in full.
        ASSERT_TRUE(errors.empty()) << errors.front();
        animator = node.AddComponent<Animator>();
        animator->controller = c;
    }
    // Steps of 0.125 s are exact in binary: normalised times land on their marks.
    void Steps(int n, float dt = 0.125f) {
        for (int i = 0; i < n; ++i) animator->Advance(dt);
    }
};

} // namespace

TEST_F(AnimatorTest, OpenCloseWithAcknowledgementsInOrder) {
    Steps(1);
    EXPECT_TRUE(animator->IsInState("Closed"));
    animator->SetBool("IsOpen", true);
    Steps(1);
    EXPECT_TRUE(animator->IsInState("Open"));
    EXPECT_FLOAT_EQ(node.localScale.x, 0.0f);   // clip applied at time 0 on entering
    // Two steps are 0.25 s of a 0.5 s clip: half the normalised time and about half the scale.
    Steps(2);
    EXPECT_NEAR(node.localScale.x, 0.5f, 0.02f);
    EXPECT_NEAR(animator->GetCurrentStateInfo().normalizedTime, 0.5f, 1e-4f);
    Steps(3);   // the clip holds its end
    EXPECT_NEAR(node.localScale.x, 1.0f, 1e-4f);
    animator->SetBool("IsOpen", false);
    // This step only makes the transition; Close starts at time 0, so the four steps that follow
    // cover its whole 0.5 s.
    Steps(1);
    EXPECT_TRUE(animator->IsInState("Close"));
    Steps(4);   // normalised time reaches 1: completion seen before the exit-time transition
    EXPECT_TRUE(animator->IsInState("Closed"));
    // Closed has no clip of its own, so the node keeps the last scale that Close gave it.
    EXPECT_NEAR(node.localScale.x, 0.0f, 1e-4f);
    // Closed has no behaviours and so leaves no entries. Each state's exit comes before the next
    // one's enter.
    const std::vector<std::string> expected = {"enter Open", "complete Open", "exit Open",
                                               "enter Close", "complete Close", "exit Close"};
    EXPECT_EQ(log, expected);
}

TEST_F(AnimatorTest, ReopenDuringCloseAndTriggersAreUsedUp) {
    animator->SetBool("IsOpen", true);
    Steps(2);
    animator->SetBool("IsOpen", false);
    // The first step enters Close and the second plays 0.125 s of it, a normalised time of 0.25,
    // so the exit-time transition is still far off when IsOpen is set again.
    Steps(2);
    EXPECT_TRUE(animator->IsInState("Close"));
    animator->SetBool("IsOpen", true);   // re-opened during the close animation
    Steps(1);
    EXPECT_TRUE(animator->IsInState("Open"));

    animator->SetTrigger("Hit");
    Steps(1);
    EXPECT_TRUE(animator->IsInState("Flash"));
    EXPECT_FALSE(animator->GetBool("Hit"));   // used up by the transition
    // A looping timed state runs on past 1 until the exit time of 2 plays.
    Steps(3);
    EXPECT_TRUE(animator->IsInState("Flash"));
    // Three steps are 0.375 s, and 0.375 / 0.25 = 1.5: the count goes on through the loops and
    // doesn't wrap to 0.5. The fourth step reaches 2 and takes the exit.
    EXPECT_NEAR(animator->GetCurrentStateInfo().normalizedTime, 1.5f, 1e-4f);
    Steps(1);
    EXPECT_TRUE(animator->IsInState("Open"));
}

TEST_F(AnimatorTest, FloatConditionsFromAnyStateAndUnknownParameters) {
    Steps(1);
    animator->SetFloat("Speed", 2.0f);   // not greater than 2
    Steps(1);
    EXPECT_TRUE(animator->IsInState("Closed"));
    animator->SetFloat("Speed", 2.5f);
    Steps(1);
    EXPECT_TRUE(animator->IsInState("Fast"));
    Steps(2);   // any-state does not re-enter the state it leads to
    // Speed is still 2.5, so the any-state condition holds on both steps; entering Fast again each
    // time would have kept this at 0 rather than 0.25 s of its 1 s.
    EXPECT_NEAR(animator->GetCurrentStateInfo().normalizedTime, 0.25f, 1e-4f);
    animator->SetBool("NoSuchParameter", true);   // logged, ignored
    // Setting an unknown parameter doesn't create it, and reading one gives false.
    EXPECT_FALSE(animator->GetBool("NoSuchParameter"));
}

TEST(AnimatorControllerJson, BadControllersAreReported) {
    std::vector<std::string> errors;
    // A controller without states has nothing to run, so this is the case that gives no controller
    // at all.
    EXPECT_EQ(AnimatorController::FromJson(nlohmann::json::parse(R"({"states": []})"), errors), nullptr);
    errors.clear();
    auto c = AnimatorController::FromJson(nlohmann::json::parse(R"({
        "parameters": [ { "name": "A", "type": "colour" } ],
        "states": [ { "name": "S", "transitions": [ { "to": "Nowhere" },
                                                    { "to": "S", "conditions": [ { "parameter": "B" } ] } ] } ],
        "defaultState": "T" })"),
                                            errors);
    ASSERT_NE(c, nullptr);
    // The four are the type "colour", the target "Nowhere", the undeclared parameter "B" and the
    // default state "T".
    EXPECT_EQ(errors.size(), 4u);
    // The transition to S goes as well, although S exists: its condition names an undeclared
    // parameter, and it isn't kept without that condition.
    EXPECT_TRUE(c->states[0].transitions.empty());
    // An unknown default state falls back to the first state in the list.
    EXPECT_EQ(c->defaultState, 0);
}
