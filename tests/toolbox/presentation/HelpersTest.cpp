// The small helpers: random picks and the list wrapper, curves and angles,
// version numbers, headset and experience rules, pop-ups, acknowledgements
// and the pitch of a generated tone.
#include <cmath>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "PresentationFixture.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/xr/Headset.h"
#include "toolbox/presentation/BuildConfigurations.h"
#include "toolbox/presentation/BuildVersion.h"
#include "toolbox/presentation/CustomAccessList.h"
#include "toolbox/presentation/EnumUtility.h"
#include "toolbox/presentation/ExperienceSwitcher.h"
#include "toolbox/presentation/ListUtility.h"
#include "toolbox/presentation/MathUtility.h"
#include "toolbox/presentation/PopUp.h"
#include "toolbox/presentation/ReceiveAck.h"
#include "toolbox/presentation/SoundAnalyzer.h"
#include "toolbox/presentation/TagsDefinition.h"
#include "toolbox/presentation/VRDeviceDetector.h"

using namespace ostrane::toolbox;

// The checks are about properties that hold for every draw, not about particular values, so the
// seed only makes a run repeatable.
TEST(ListUtilityRules, RandomPicksAvoidTheLastAndSublistsKeepOrder) {
    engine::Random::InitState(7);
    const std::vector<int> list = {1, 2, 3};
    // Starts empty, so the first draw has nothing to avoid. From the second draw on, each pick is
    // handed back as the one to exclude.
    std::optional<int> last;
    for (int i = 0; i < 200; ++i) {
        const int pick = ListUtility::GetRandomItem(&list, last);
        if (last) {
            ASSERT_NE(pick, *last);
        }
        last = pick;
    }
    const std::vector<int> one = {9};
    // When the only item is also the excluded one, it is returned all the same: avoiding a repeat
    // gives way to having an answer.
    EXPECT_EQ(ListUtility::GetRandomItem(&one, std::optional<int>(9)), 9);
    std::vector<int> pool = {4, 5, 6};
    std::set<int> taken;
    // With true, each pick is also taken out of the pool. Three draws from three items therefore
    // give each item once; a repeated pick would leave the set too small.
    for (int i = 0; i < 3; ++i) taken.insert(ListUtility::GetRandomItem(&pool, true));
    EXPECT_TRUE(pool.empty());
    EXPECT_EQ(taken, (std::set<int>{4, 5, 6}));
    EXPECT_EQ(ListUtility::GetRandomItem(&pool, true), 0);   // empty: the default value

    const std::vector<int> five = {1, 2, 3, 4, 5};
    // Asking for the full length leaves nothing to choose, so the result equals the list, order
    // included.
    EXPECT_EQ(ListUtility::GetRandomSublist(five, 5), five);
    for (int i = 0; i < 20; ++i) {
        const auto sub = ListUtility::GetRandomSublist(five, 3);
        ASSERT_TRUE(sub);
        ASSERT_EQ(sub->size(), 3u);
        EXPECT_TRUE(std::is_sorted(sub->begin(), sub->end()));   // in their order in the list
    }
    // Asking for more items than the list holds gives an empty optional, not a shorter list.
    EXPECT_FALSE(ListUtility::GetRandomSublist(five, 6));
    std::vector<int> shuffled = five;
    ListUtility::Shuffle(shuffled);
    // A shuffle may by chance give back the starting order, so order is not tested. Sorting first
    // shows that no element was lost or doubled.
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, five);
}

TEST(CustomAccessListRules, SequentialAndRandomAccess) {
    using L = CustomAccessList<int>;
    struct Case {
        L::SequentialBehaviour behaviour;
        std::vector<int> expected;
    };
    // Six reads of three values go one full round past the end, which is where the behaviours
    // part: one repeats the last value, the other starts again at index 0.
    const Case cases[] = {{L::SequentialBehaviour::StayOnLast, {0, 1, 2, 2, 2, 2}},
                          {L::SequentialBehaviour::BackToFirst, {0, 1, 2, 0, 1, 2}}};
    for (const Case& c : cases) {
        // GetNextValue takes no position, as the list itself remembers how far it has read. A list
        // shared between the cases would start the second one at the wrong place.
        L l;
        l.accessType = L::AccessType::Sequential;
        l.sequentialBehaviour = c.behaviour;
        l.values = {0, 1, 2};
        std::vector<int> got;
        for (int i = 0; i < 6; ++i) got.push_back(l.GetNextValue());
        EXPECT_EQ(got, c.expected);
    }
    engine::Random::InitState(3);
    // accessType stays at its default, which the checks below take to be random access.
    L r;
    r.values = {10, 11, 12};
    const int first = r.GetNextValue();
    EXPECT_NE(first, 10);   // never index 0 first
    int prev = first;
    for (int i = 0; i < 100; ++i) {
        const int v = r.GetNextValue();
        ASSERT_NE(v, prev);
        prev = v;
    }
    // With one value, both random rules above give way: index 0 comes first and the same value
    // repeats.
    L single;
    single.values = {42};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(single.GetNextValue(), 42);
}

TEST(MathUtilityRules, CurvesAnglesLookingAndMasks) {
    using C = MathUtility::CurveType;
    EXPECT_NEAR(MathUtility::ConvertCurve(0.5f, C::parabolic), 1.0f, 1e-6f);
    // Input past 1 is clamped before or within the curve, so 1.7 gives 1 and not 1.7.
    EXPECT_NEAR(MathUtility::ConvertCurve(1.7f, C::linear), 1.0f, 1e-6f);
    EXPECT_NEAR(MathUtility::ConvertCurve(0.5f, C::smoothLimits), 0.5f, 1e-6f);
    // The two exponential curves mirror each other here: 0.5 * 0.5 = 0.25 for one, 1 - 0.25 = 0.75
    // for the other.
    EXPECT_NEAR(MathUtility::ConvertCurve(0.5f, C::inverseExponential), 0.75f, 1e-6f);
    EXPECT_NEAR(MathUtility::ConvertCurve(0.5f, C::exponential), 0.25f, 1e-6f);
    // The sign comes from the axis. The cross product of +x and +z is -y, which points against the
    // axis +y, hence -90; turning the axis round turns the sign.
    EXPECT_NEAR(MathUtility::SignedAngle({1, 0, 0}, {0, 0, 1}, {0, 1, 0}), -90.0f, 1e-4f);
    EXPECT_NEAR(MathUtility::SignedAngle({1, 0, 0}, {0, 0, 1}, {0, -1, 0}), 90.0f, 1e-4f);
    // Only directions count: vectors of length 1 and 2 along the same line are 0 degrees apart.
    EXPECT_NEAR(MathUtility::SignedAngle({1, 0, 0}, {2, 0, 0}, {0, 1, 0}), 0.0f, 1e-4f);
    // A zero vector has no direction, and normalising it would divide by zero. The result is
    // exactly 0, so callers need not test for NaN.
    EXPECT_EQ(MathUtility::SignedAngle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 0.0f);
    // Exactly at the distance and the angle limits counts as looking.
    const glm::vec3 target = 5.0f * glm::vec3(std::sin(glm::radians(30.0f)), 0, std::cos(glm::radians(30.0f)));
    // The target lies at about (2.5, 0, 4.33), 30 degrees off the forward axis and 5 units away.
    // The next two checks each tighten one limit, so either one alone must be enough to refuse.
    EXPECT_TRUE(MathUtility::IsLooking({0, 0, 0}, {0, 0, 1}, target, 30.0f, 5.0f));
    EXPECT_FALSE(MathUtility::IsLooking({0, 0, 0}, {0, 0, 1}, target, 29.0f, 5.0f));
    EXPECT_FALSE(MathUtility::IsLooking({0, 0, 0}, {0, 0, 1}, target, 30.0f, 4.9f));
    // The second value's bits must all be in the first: 5 is 101 and holds 4 (100), but not 6
    // (110), although they share a bit. Zero asks for no bits and is contained in any value.
    EXPECT_TRUE(EnumUtility::Contains(5, 4));
    EXPECT_FALSE(EnumUtility::Contains(5, 6));
    EXPECT_TRUE(EnumUtility::Contains(123, 0));
    TagsDefinition tags{{"Desktop", "Mobile"}};
    // Ids are positions counted from 0. An unknown tag gives -1, and an id past the end gives an
    // empty string.
    EXPECT_EQ(tags.GetIdByTag("Mobile"), 1);
    EXPECT_EQ(tags.GetIdByTag("WebGL"), -1);
    EXPECT_EQ(tags.GetTagById(2), "");
}

TEST(BuildVersionRules, NumbersAndBundleCodes) {
    BuildVersion v;
    // The minor part stops at 99: one more carries into the major part and clears the fix, so
    // 1.99.5 becomes 2.0.0.
    v.SetVersion(1, 99, 5);
    v.AddMinor();
    EXPECT_EQ(v.ToString(), "2.0.0");
    EXPECT_EQ(v.BundleCode(), 20000);
    v.SetVersion(1, 2, 3);
    v.AddMajor();
    EXPECT_EQ(v.ToString(), "2.0.0");
    v.SetVersion(1, 4, 99);
    v.AddFix();
    EXPECT_EQ(v.ToString(), "1.1.0");
    v.SetVersion(3, 7, 8);
    v.AddFix();
    // The code gives two decimal digits each to minor and fix: 3 * 10000 + 7 * 100 + 9 = 30709. A
    // part above 99 would spill into its neighbour.
    EXPECT_EQ(v.BundleCode(), 30709);
}

TEST(HeadsetRules, DevicesAndExperiences) {
    // Either string can name the device, and both spellings, PICO and Pico, are recognised.
    EXPECT_EQ(VRDeviceDetector::Recognise("", "PICO 4", true), VRDevice::Pico);
    EXPECT_EQ(VRDeviceDetector::Recognise("Pico Neo", "x86_64 PC", false), VRDevice::Pico);
    EXPECT_EQ(VRDeviceDetector::Recognise("Oculus Quest 2", "", true), VRDevice::Oculus_Quest);
    // With an unknown headset name the last argument decides: false falls back to Oculus_Quest,
    // true gives Unknown.
    EXPECT_EQ(VRDeviceDetector::Recognise("Some Headset", "x86_64 PC", false), VRDevice::Oculus_Quest);
    EXPECT_EQ(VRDeviceDetector::Recognise("Some Headset", "phone", true), VRDevice::Unknown);
    using E = ExperienceType;
    struct Case {
        bool mobile, rendering, detected, roomscale, touches;
        E expected;
    };
    // The flags are in the order of the struct's fields. The last two rows show that a detected
    // headset outranks mobile, and that roomscale then picks between Roomscale and Stationary.
    const Case cases[] = {
        {true, false, false, false, false, E::TouchScreen}, {false, true, false, false, false, E::Roomscale},
        {false, false, false, false, false, E::Desktop},    {false, false, false, false, true, E::TouchScreen},
        {true, false, true, true, false, E::Roomscale},     {true, false, true, false, false, E::Stationary},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExperienceSwitcher::ExperienceFor(c.mobile, c.rendering, c.detected, c.roomscale, c.touches), c.expected);

    // Without a headset (no runtime): Unknown, and the experience follows the platform.
    engine::Headset::Override(std::nullopt);
    // The device found is kept in a static member, so it is cleared first; a value left by earlier
    // code would be returned instead of Unknown.
    VRDeviceDetector::m_currentDevice = VRDevice::Unknown;
    EXPECT_EQ(VRDeviceDetector::currentDevice(), VRDevice::Unknown);
    EXPECT_FALSE(VRDeviceDetector::isVrPlatform());
    EXPECT_EQ(ExperienceSwitcher::currentPlatform(), PlatformType::Desktop);
    // Unknown does not stick as an answer: the same call, which has just returned Unknown, now
    // finds the headset without another reset.
    engine::Headset::Override(engine::Headset::Info{"Oculus Quest", "test runtime", true});
    EXPECT_EQ(VRDeviceDetector::currentDevice(), VRDevice::Oculus_Quest);
    // The override and the remembered device both outlive the test, so both are put back for
    // whatever runs next.
    engine::Headset::Reset();
    VRDeviceDetector::m_currentDevice = VRDevice::Unknown;
}

TEST(SoundAnalyzerRules, PitchOfAToneAndSilence) {
    audio::SoundAnalyzer a;
    const float fs = 48000.0f;
    // A spectrum with its peak in the middle of bin 40 and equal neighbours.
    std::vector<float> spectrum(1024, 0.0f), samples(1024, 0.0f);
    // Equal neighbours keep any interpolation between bins from shifting the peak. The 1024 bins
    // cover 24000 Hz, 23.4375 Hz each, so bin 40 means 937.5 Hz.
    spectrum[40] = 0.5f;
    spectrum[39] = spectrum[41] = 0.25f;
    a.Analyze(samples, spectrum, fs);
    EXPECT_NEAR(a.pitchValue, 40 * fs / 2048.0f, 1e-3f);
    // The samples are all zero, and the logarithm of zero has no finite value, so the level stops
    // at a floor of -160.
    EXPECT_FLOAT_EQ(a.dbValue, -160.0f);
    std::fill(spectrum.begin(), spectrum.end(), 0.02f);   // nothing above the threshold
    a.Analyze(samples, spectrum, fs);
    // The pitch falls back to 0; the 937.5 Hz found by the previous call on the same analyzer is
    // not kept.
    EXPECT_EQ(a.pitchValue, 0.0f);
}

TEST_F(PresentationTest, SoundAnalyzerHearsTheToneASourcePlays) {
    const float freq = 1000.0f;
    std::vector<float> s(48000 * 2);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * std::sin(2.0f * 3.14159265f * freq * static_cast<float>(i) / 48000.0f);
    engine::Node* n = Root("Voice");
    auto* src = n->AddComponent<engine::AudioSource>();
    // The samples are moved into the clip, so s must not be read after this line.
    src->clip = engine::AudioClip::Create("tone", std::move(s), 1, 48000);
    auto* analyzer = n->AddComponent<audio::SoundAnalyzer>();
    src->Play();
    // Starts well inside the two-second clip, so the samples around the play position are all
    // tone, with no edge among them.
    src->SetTime(0.5f);
    Frames(2);
    EXPECT_NEAR(analyzer->pitchValue, freq, 48000.0f / 2048.0f);   // within one bin
    // The root mean square of a sine is its amplitude over the square root of 2, here 0.3536.
    // Against the reference of 0.1 that is about 10.97 dB.
    EXPECT_NEAR(analyzer->rmsValue, 0.5f / std::sqrt(2.0f), 0.02f);
    EXPECT_NEAR(analyzer->dbValue, 20.0f * std::log10(0.3536f / 0.1f), 0.3f);
}

TEST_F(PresentationTest, PopUpGrowsOnceShrinksAndEndsWithItsNode) {
    engine::Node* n = Root("Card");
    // The scale must be set before the component is added: PopUp takes it then as the size to grow
    // to, and sets the node to 0.
    n->localScale = glm::vec3(2.0f);
    auto* p = n->AddComponent<PopUp>();
    EXPECT_EQ(n->localScale, glm::vec3(0.0f));   // startHided
    EXPECT_EQ(p->startScale(), glm::vec3(2.0f));
    p->multiple = false;
    std::vector<std::string> events;
    p->onPopUp.AddListener([&] { events.push_back("pop"); });
    p->onComplete.AddListener([&] { events.push_back("complete"); });
    p->onHided.AddListener([&] { events.push_back("hided"); });
    Frames(1);
    p->Pop();
    p->Pop();   // not multiple: once only
    Frames(3);  // 0.375 s > 0.35 s
    EXPECT_EQ(n->localScale, glm::vec3(2.0f));
    // Hiding shrinks the node to 0 and then deactivates it, and onHided follows in the events
    // after onComplete.
    p->Hide();
    Frames(3);
    EXPECT_EQ(n->localScale, glm::vec3(0.0f));
    EXPECT_FALSE(n->ActiveSelf());
    EXPECT_EQ(events, (std::vector<std::string>{"pop", "complete", "hided"}));
    p->Hide();   // inactive: nothing
    Frames(1);
    EXPECT_EQ(engine::Tween::CountOn(n), 0);

    // Destroying a popping node ends its tweens.
    engine::Node* m = Root("Other");
    auto* q = m->AddComponent<PopUp>();
    Frames(1);
    q->Pop();
    EXPECT_EQ(engine::Tween::CountOn(m), 1);
    engine::Destroy(m);
    Frames(1);
    // Counts tweens on all nodes, because m has been destroyed and can no longer be asked.
    EXPECT_EQ(engine::Tween::RunningCount(), 0);
}

TEST_F(PresentationTest, AcknowledgementsOnEnterExitAndCompletionInOrder) {
    // One trigger drives both directions, Idle to Run and Run to Idle. Only Run carries
    // behaviours, so Idle adds nothing to the list. Its length of 0.25 s is two frames of 0.125 s.
    const char* controller = R"({ "parameters": [ { "name": "Go", "type": "trigger" } ], "states": [
        { "name": "Idle", "transitions": [ { "to": "Run", "conditions": [ { "parameter": "Go" } ] } ] },
        { "name": "Run", "length": 0.25, "loop": true,
          "behaviours": [ { "type": "AckOnStateEnter" }, { "type": "AckOnStateCompletion" }, { "type": "AckOnStateExit" } ],
          "transitions": [ { "to": "Idle", "conditions": [ { "parameter": "Go" } ] } ] } ] })";
    engine::Node* n = Root("Actor");
    std::vector<std::string> errors;
    auto* anim = n->AddComponent<engine::Animator>();
    anim->controller = engine::AnimatorController::FromJson(nlohmann::json::parse(controller), errors);
    auto* ack = n->AddComponent<animation::ReceiveAck>();
    std::vector<std::string> acks;
    // Records the state as it is when the acknowledgement arrives, so that enter (time 0) can be
    // told from completion (time 1).
    ack->onReceiveAck.AddListener([&] { acks.push_back(anim->GetCurrentStateInfo().name + " " +
                                                        std::to_string(anim->GetCurrentStateInfo().normalizedTime)); });
    Frames(1);
    anim->SetTrigger("Go");
    Frames(1);                 // enter
    Frames(6);                 // looping: completion once at 1, not again at 2 or 3
    anim->SetTrigger("Go");
    Frames(1);                 // exit
    anim->SetTrigger("Go");
    // The first of these frames enters Run, the other two make up its 0.25 s.
    Frames(3);                 // entered again: enter, then completion again
    // Asserted rather than expected, because the lines below index up to acks[4].
    ASSERT_EQ(acks.size(), 5u);
    EXPECT_EQ(acks[0], "Run 0.000000");
    EXPECT_EQ(acks[1], "Run 1.000000");
    // A starts-with test: the time of the exit is left open, only the state's name is fixed.
    EXPECT_EQ(acks[2].rfind("Run", 0), 0u);   // exit, seen while still in the state
    EXPECT_EQ(acks[3], "Run 0.000000");
    EXPECT_EQ(acks[4], "Run 1.000000");
    EXPECT_FALSE(Logged("Ack doesn't have a receiver!"));
}

TEST(BuildConfigurationList, SetAddCloneRemove) {
    BuildConfigurations list;
    // Without an argument a default entry is added, named "New Configuration" in the list below.
    list.AddConfiguration();
    BuildConfiguration beta;
    beta.configurationName = "Beta";
    beta.version.SetVersion(1, 2, 0);
    list.AddConfiguration(beta);
    list.CloneConfiguration(beta);
    EXPECT_EQ(list.configurationNameList(), (std::vector<std::string>{"New Configuration", "Beta", "Beta"}));
    // Looked up by equality, and the clone at index 2 is equal too; the first match, index 1,
    // wins.
    list.SetConfiguration(beta);
    EXPECT_EQ(list.setConfigurationIndex(), 1);
    EXPECT_EQ(list.setConfiguration().version.ToString(), "1.2.0");
    list.SetConfiguration(7);   // outside: stored, the set one stays
    // The index and the set configuration can now disagree: 7 lies outside a list of three, so
    // check the range before using it as a subscript.
    EXPECT_EQ(list.setConfigurationIndex(), 7);
    EXPECT_EQ(list.setConfiguration().configurationName, "Beta");
    list.RemoveConfiguration(beta);   // the first equal entry only
    EXPECT_EQ(list.configurationNameList(), (std::vector<std::string>{"New Configuration", "Beta"}));
}
