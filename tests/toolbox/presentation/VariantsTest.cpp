// The overlay fade's opacity rule, screenshots' names, the frame-rate
// colours, objects switched by device and platform, adaptive variables,
// random clips on enabling and pop-ups on enabling.
#include "PresentationFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/MeshRenderer.h"
#include "engine/xr/Headset.h"
#include "toolbox/presentation/AmbientVariable.h"
#include "toolbox/presentation/EnableByDevice.h"
#include "toolbox/presentation/ExperienceVariable.h"
#include "toolbox/presentation/OverlayScreenFade.h"
#include "toolbox/presentation/PlatformVariable.h"
#include "toolbox/presentation/PlayRandomClipWhenEnabled.h"
#include "toolbox/presentation/PopUp.h"
#include "toolbox/presentation/Screenshot.h"
#include "toolbox/presentation/SetActiveOnPlatform.h"
#include "toolbox/presentation/ShowFramerate.h"

using namespace ostrane::toolbox;

// The opacity is the larger of the fade level and the interface level: 0.3 alone shows 0.3, and a
// fade level of 0.8 on top shows 0.8. The renderer is enabled once there is something to show.
TEST_F(PresentationTest, OverlayFadeShowsTheLargerLevelAndRunsOnRealTime) {
    auto* f = Root("Camera")->AddComponent<OverlayScreenFade>();
    f->fadeOnStart = false;
    f->m_fadeTime = 0.4f;
    Frames(1, 0.1f);
    ASSERT_NE(f->fadeRenderer, nullptr);
    EXPECT_FALSE(f->fadeRenderer->enabled);
    EXPECT_EQ(f->fadeRenderer->mesh->TriangleCount(), 2u);
    f->SetUIFade(0.3f);
    EXPECT_FLOAT_EQ(f->fadeMaterial->color.a, 0.3f);
    EXPECT_TRUE(f->fadeRenderer->enabled);
    f->SetFadeLevel(0.8f);
    EXPECT_FLOAT_EQ(f->fadeMaterial->color.a, 0.8f);
    f->SetFadeLevel(0.0f);
    f->SetUIFade(1.7f);   // clamped
    EXPECT_FLOAT_EQ(f->uiFadeAlpha, 1.0f);
    f->SetUIFade(0.0f);
    EXPECT_FALSE(f->isFading);

    // Scaled time stands still from here on, so the fade can only advance on real time.
    engine::Time::timeScale = 0.0f;
    f->Out(true, -1);
    EXPECT_TRUE(f->isOut);
    Frames(2, 0.1f);
    // A fade time of 0.4 s at 0.1 s per frame moves the alpha by 0.25 a step: 0.25 at once, then
    // 0.75 after two frames.
    EXPECT_NEAR(f->currentAlpha, 0.75f, 1e-4f);   // the first step at once, then two frames of real time
    Frames(2, 0.1f);
    // Two more steps would give 1.25, so the alpha has to stop at 1. The listener's volume is down
    // to 0 by then.
    EXPECT_FLOAT_EQ(f->currentAlpha, 1.0f);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume, 0.0f);
}

// Two digits is a minimum width, not a limit: 0 is padded to 00, while 123 keeps all three.
TEST(ScreenshotNames, NumbersWithAtLeastTwoDigits) {
    EXPECT_EQ(Screenshot::FileName("2026-12-25 17-00-00", 0), "[2026-12-25 17-00-00] Screenshot 00.png");
    EXPECT_EQ(Screenshot::FileName("2026-12-25 17-00-00", 10), "[2026-12-25 17-00-00] Screenshot 10.png");
    EXPECT_EQ(Screenshot::FileName("t", 123), "[t] Screenshot 123.png");
}

// The first object takes its shot before the second appears. After the second is gone, the next
// shot must be number 01, so the newcomer neither replaces the instance nor restarts the count.
TEST_F(PresentationTest, SecondScreenshotObjectGoesAndShotsKeepCounting) {
    auto* first = Root("Shots")->AddComponent<Screenshot>();
    first->Take();
    engine::Node* second = Root("Shots2");
    second->AddComponent<Screenshot>();
    Frames(1);
    EXPECT_EQ(Screenshot::instance, first);
    EXPECT_EQ(engine::SceneManager::Active().FindAnywhere("Shots2"), nullptr);
    EXPECT_NE(first->Take().find("Screenshot 01.png"), std::string::npos);
}

// Samples one value in each colour band, going up through red, yellow, blue and green. Where the
// limits lie between the samples is not checked here.
TEST(FramerateColours, Thresholds) {
    using debugutility::ShowFramerate;
    EXPECT_EQ(ShowFramerate::ColorFor(20), glm::vec4(1, 0, 0, 0.5f));
    EXPECT_EQ(ShowFramerate::ColorFor(30), glm::vec4(1, 235.0f / 255.0f, 4.0f / 255.0f, 0.5f));
    EXPECT_EQ(ShowFramerate::ColorFor(35), glm::vec4(0, 0, 1, 0.5f));
    EXPECT_EQ(ShowFramerate::ColorFor(41), glm::vec4(0, 1, 0, 0.5f));
}

TEST_F(PresentationTest, FramerateShownAfterEachInterval) {
    auto* f = Root("Fps")->AddComponent<debugutility::ShowFramerate>();
    // 1/32 is exact in binary, so eight steps add up to precisely 0.25 s; 8 frames over 0.25 s
    // gives 32.
    for (int i = 0; i < 8; ++i) engine::Loop::Step(1.0f / 32.0f);   // 0.25 s at 32 frames per second
    EXPECT_EQ(f->shown, 32);
    EXPECT_EQ(f->panelColor, glm::vec4(0, 0, 1, 0.5f));
}

TEST_F(PresentationTest, DevicesAndPlatformsSwitchTheirNodes) {
    engine::Headset::Override(engine::Headset::Info{"Pico 4", "test", true});
    VRDeviceDetector::m_currentDevice = VRDevice::Unknown;
    engine::Node* a = Root("A");
    engine::Node* b = Root("B");
    engine::Node* c = Root("C");
    a->SetActive(false);
    b->SetActive(true);
    engine::Node* holder = Root("Holder");
    // Inactive while the component is added, so that it does not wake with empty contents. The
    // platform nodes below are built in the same way.
    holder->SetActive(false);
    auto* e = holder->AddComponent<EnableByDevice>();
    e->contents = {{VRDevice::Pico, {a}}, {VRDevice::Pico, {b}}, {VRDevice::Oculus_Quest, {c}}};
    holder->SetActive(true);
    e->Awake();   // as when created with these contents: the first Pico content on, the other off
    EXPECT_TRUE(a->ActiveSelf());
    EXPECT_FALSE(b->ActiveSelf());
    // Listed for a device that is not the current one, and still active: the entry is not switched
    // off for lack of a match.
    EXPECT_TRUE(c->ActiveSelf());
    engine::Headset::Reset();
    VRDeviceDetector::m_currentDevice = VRDevice::Unknown;

    // Static, so it outlives scenes and cases; it is cleared here and again at the end.
    SetActiveOnPlatform::activated = false;
    engine::Node* p = Root("Platform");
    p->SetActive(false);
    auto* s = p->AddComponent<SetActiveOnPlatform>();
    s->platform = PlatformType::Desktop;
    s->activate = {b};
    s->deactivate = {a};
    p->SetActive(true);
    s->Awake();
    EXPECT_TRUE(b->ActiveSelf());
    EXPECT_FALSE(a->ActiveSelf());
    // Called on one component but meant to hold for another: b is then switched off so that an
    // activation by the later one would show.
    s->DisableActivation();
    b->SetActive(false);
    engine::Node* q = Root("Later");
    q->SetActive(false);
    auto* later = q->AddComponent<SetActiveOnPlatform>();
    later->activate = {b};
    q->SetActive(true);
    later->Awake();
    EXPECT_FALSE(b->ActiveSelf());   // activation disabled for the run
    SetActiveOnPlatform::activated = false;
}

// Runs without the fixture, so it sets the platform flags itself and puts isMobile back to false
// when done.
TEST(AdaptiveVariables, ValuesByAmbientExperienceAndPlatform) {
    AmbientInt ambient;
    ambient.m_editorValue = 1;
    ambient.m_buildValue = 2;
    engine::Platform::isEditor = true;
    EXPECT_EQ(static_cast<int>(ambient), 1);
    engine::Platform::isEditor = false;
    EXPECT_EQ(static_cast<int>(ambient), 2);
    PlatformString platform;
    platform.m_desktop = "desk";
    platform.m_mobile = "phone";
    EXPECT_EQ(platform.value(), "desk");
    engine::Platform::isMobile = true;
    EXPECT_EQ(platform.value(), "phone");
    engine::Platform::isMobile = false;
    ExperienceFloat experience;
    experience.m_desktop = 1;
    experience.m_touchScreen = 2;
    experience.m_stationary = 4;
    EXPECT_EQ(experience.For(ExperienceType::Stationary), 4.0f);
    // 9 is not among the values set here and falls back to the desktop value, 1.
    EXPECT_EQ(experience.For(static_cast<ExperienceType>(9)), 1.0f);
}

TEST_F(PresentationTest, RandomClipPlaysOnEveryEnablingUnlessDestroyedAfterTheFirst) {
    for (bool destroyAfter : {true, false}) {
        engine::Node* n = Root(destroyAfter ? "Once" : "Every");
        n->SetActive(false);
        auto* src = n->AddComponent<engine::AudioSource>();
        auto* r = n->AddComponent<audio::PlayRandomClipWhenEnabled>();
        r->destroyAfterEnable = destroyAfter;
        // With a single clip the choice is certain. The pitch still varies, so it is checked
        // against a range.
        r->clips = {engine::AudioClip::Create("a", std::vector<float>(4800, 0.1f), 1, 48000)};
        n->SetActive(true);
        Frames(1);
        EXPECT_TRUE(src->IsPlaying());
        EXPECT_GE(src->pitch, 0.85f);
        EXPECT_LE(src->pitch, 1.25f);
        n->SetActive(false);
        n->SetActive(true);
        // The frame lets the component's removal complete in the run where it destroys itself.
        Frames(1);
        if (destroyAfter) {
            EXPECT_EQ(n->GetComponent<audio::PlayRandomClipWhenEnabled>(), nullptr);
        } else {
            EXPECT_EQ(r->plays, 2);
        }
    }
}

TEST_F(PresentationTest, AutomaticPopUpPopsWheneverEnabled) {
    engine::Node* n = Root("Card");
    n->SetActive(false);
    auto* p = n->AddComponent<PopUp>();
    p->automatic = true;
    p->instant = PopUp::Instant::OnEnable;
    int pops = 0;
    // Added while the node is inactive, so that the pop of the first enabling is counted.
    p->onPopUp.AddListener([&] { ++pops; });
    n->SetActive(true);   // wakes: the first enabling
    Frames(4);
    EXPECT_EQ(pops, 1);
    n->SetActive(false);
    n->SetActive(true);
    // No frame is stepped after the second enabling, so the pop must come from the enabling
    // itself.
    EXPECT_EQ(pops, 2);
}
