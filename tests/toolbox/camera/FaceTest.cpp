/*
 * Checks how blend shape weights and bone rotations follow random blinking, arousal, and the pitch
 * and volume of a voice. The eye cases build a small head with MakeEyes, step the loop and read
 * the blink weight from the face. The mouth rules call Step on a bare AutoMouth and set the global
 * delta time themselves, as no loop runs there. One case sends a real tone through an audio source
 * and the analyser, and the last loads both components from scene JSON.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "CameraFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneFile.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "toolbox/presentation/AutoMouth.h"
#include "toolbox/presentation/Eyes.h"
#include "toolbox/presentation/SoundAnalyzer.h"

using ostrane::toolbox::audio::SoundAnalyzer;
using ostrane::toolbox::bodysimulation::Eyes;
using ostrane::toolbox::virtualhuman::AutoMouth;

namespace {
// These indices follow the order in which Face adds its shapes, so the two must change together.
constexpr int kBlink = 0, kA = 1, kO = 2;

// A one-triangle face with the blink, "a" and "o" shapes.
engine::MeshRenderer* Face(engine::Node* n) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->triangles = {0, 1, 2};
    // A blend shape needs one offset for each vertex, here three. The cases read weights and not
    // deformed vertices, so all shapes can share the same offsets.
    const std::vector<glm::vec3> delta(3, glm::vec3(0, 0, 0.01f));
    mesh->AddBlendShape("blink", delta);
    mesh->AddBlendShape("a", delta);
    mesh->AddBlendShape("o", delta);
    mesh->MarkChanged();
    auto* r = n->AddComponent<engine::MeshRenderer>();
    r->mesh = mesh;
    return r;
}

struct EyeRig {
    Eyes* eyes;
    engine::MeshRenderer* face;
    engine::Node *left, *right, *ref;
};
// Builds the head and its child nodes, then adds the eyes and links them. No frame has run when it
// returns, so a case that needs open eyes has to step first. The blink range makes 0 the open
// weight and 100 the closed one, which BlinkStarts relies on.
EyeRig MakeEyes(float arousal = 0.0f) {
    EyeRig r;
    engine::Node* head = CameraTest::Root("Head");
    r.face = Face(head->CreateChild("Face"));
    r.left = head->CreateChild("LeftEye");
    r.right = head->CreateChild("RightEye");
    r.ref = head->CreateChild("LookRef");
    r.eyes = head->AddComponent<Eyes>();
    r.eyes->leftEye = r.left;
    r.eyes->rightEye = r.right;
    r.eyes->lookRef = r.ref;
    r.eyes->skinnedMeshRenderer = r.face;
    r.eyes->blinkRange = {0.0f, 100.0f};
    r.eyes->blinkBlendId = kBlink;
    r.eyes->arousal(arousal);
    return r;
}

// Times (s) at which the blink weight leaves the open value, over `seconds`.
std::vector<double> BlinkStarts(const EyeRig& r, double seconds, float dt = 0.01f) {
    // A start is a frame on which the weight goes from exactly 0 to above 0, so a blink is counted
    // once and not on each frame of its closing. If the eyes are not open at the call, that
    // stretch is not counted until they have been open.
    std::vector<double> starts;
    float previous = r.face->GetBlendShapeWeight(kBlink);
    const int frames = static_cast<int>(seconds / dt);
    for (int i = 0; i < frames; ++i) {
        CameraTest::Frames(1, dt);
        const float w = r.face->GetBlendShapeWeight(kBlink);
        if (previous == 0.0f && w > 0.0f) starts.push_back(engine::Time::time);
        previous = w;
    }
    return starts;
}
} // namespace

TEST(EyesRules, ArousalIsClampedAndScalesPausesAndAngles) {
    struct Case {
        float written, read, timeFactor, angleFactor;
    };
    // Arousal is held within 0 and 1 when written. The time factor is 1 - arousal / 2 and the
    // angle factor 1 + arousal: 0.5 gives 0.75 and 1.5, while a written 2 reads back as 1 and
    // gives 0.5 and 2.
    const Case cases[] = {{2.0f, 1.0f, 0.5f, 2.0f}, {-1.0f, 0.0f, 1.0f, 1.0f}, {0.5f, 0.5f, 0.75f, 1.5f}};
    for (const Case& c : cases) {
        Eyes e;
        e.arousal(c.written);
        EXPECT_FLOAT_EQ(e.arousal(), c.read);
        EXPECT_FLOAT_EQ(e.TimeFactor(), c.timeFactor);
        EXPECT_FLOAT_EQ(e.AngleFactor(), c.angleFactor);
    }
}

TEST_F(CameraTest, BlinkPausesFollowArousalAndTheSeed) {
    struct Case {
        float arousal;
        double low, high;   // the pause range with the default settings
    };
    // Full arousal halves the pauses through the time factor of 0.5: 5 to 7 s become 2.5 to 3.5 s.
    const Case cases[] = {{0.0f, 5.0, 7.0}, {1.0f, 2.5, 3.5}};
    for (const Case& c : cases) {
        std::vector<double> runs[2];
        for (auto& starts : runs) {
            SetUp();
            // Must follow SetUp, which sets a seed of its own, and come before the eyes are made,
            // so that both runs draw the same numbers.
            engine::Random::InitState(42);
            EyeRig r = MakeEyes(c.arousal);
            starts = BlinkStarts(r, 60.0);
            TearDown();
        }
        // At the longest pause 60 s hold 60 / 7 = 8 whole pauses, or 60 / 3.5 = 17 when aroused.
        // One fewer is accepted, because the time before the first blink and after the last is cut
        // off. It also stops the case before an empty list is measured.
        ASSERT_GE(runs[0].size(), static_cast<std::size_t>(60.0 / c.high) - 1) << "arousal " << c.arousal;
        EXPECT_EQ(runs[0], runs[1]);   // the same seed, the same blinks
        double shortest = 1e9, longest = 0;
        for (std::size_t i = 1; i < runs[0].size(); ++i) {
            // Measured from one start to the next. The bounds below allow 0.02 s, two frames,
            // because a start is seen only at frame ends.
            const double pause = runs[0][i] - runs[0][i - 1];
            shortest = std::min(shortest, pause);
            longest = std::max(longest, pause);
        }
        EXPECT_GE(shortest, c.low - 0.02) << "arousal " << c.arousal;
        EXPECT_LE(longest, c.high + 0.02) << "arousal " << c.arousal;
        // The pauses must spread over more than a fifth of their range, which is 0.4 s for 5 to 7
        // s.
        EXPECT_GT(longest - shortest, 0.2 * (c.high - c.low));   // random, not a fixed pause
    }
}

TEST_F(CameraTest, ABlinkClosesAndReopensInTwiceItsDuration) {
    EyeRig r = MakeEyes();
    // The next blink of its own would come far later than this case runs, so the weights below
    // belong to the one requested.
    r.eyes->blinkDurationRange = {100.0f, 100.0f};   // no blink of its own
    Frames(50, 0.01f);   // opened
    r.eyes->Blink();
    std::vector<float> w;
    for (int i = 0; i < 45; ++i) {
        Frames(1, 0.01f);
        // Entry i is taken after i + 1 frames, so w[9] is at 0.1 s, w[19] at 0.2 s and w[40] at
        // 0.41 s.
        w.push_back(r.face->GetBlendShapeWeight(kBlink));
    }
    EXPECT_NEAR(*std::max_element(w.begin(), w.end()), 100.0f, 0.5f);
    EXPECT_NEAR(w[19], 100.0f, 0.5f);   // closed at 0.2 s
    // Half way through closing the lid must be partly down. The wide range leaves the easing free
    // but rules out a jump.
    EXPECT_GT(w[9], 20.0f);
    EXPECT_LT(w[9], 80.0f);
    EXPECT_EQ(w[40], 0.0f);             // open again after 0.4 s
}

TEST_F(CameraTest, CloseStopsBlinkingUntilOpen) {
    engine::Random::InitState(5);
    // Full arousal gives the shortest pauses, at most 3.5 s, so the 20 s below would hold at least
    // five blinks if Close did not hold them back.
    EyeRig r = MakeEyes(1.0f);
    Frames(1, 0.01f);
    r.eyes->Close();
    Frames(50, 0.01f);
    EXPECT_FLOAT_EQ(r.face->GetBlendShapeWeight(kBlink), 100.0f);
    // Follows the lowest weight of all frames, since a short opening could be missed by looking at
    // the end alone.
    float lowest = 100.0f;
    for (int i = 0; i < 2000; ++i) {   // 20 s
        Frames(1, 0.01f);
        lowest = std::min(lowest, r.face->GetBlendShapeWeight(kBlink));
    }
    EXPECT_FLOAT_EQ(lowest, 100.0f);
    r.eyes->Open();
    Frames(41, 0.01f);
    EXPECT_FLOAT_EQ(r.face->GetBlendShapeWeight(kBlink), 0.0f);
    // Searching 4 s is enough because the longest pause at full arousal is 3.5 s.
    EXPECT_FALSE(BlinkStarts(r, 4.0).empty());   // blinking again within the longest pause
}

TEST_F(CameraTest, GlancesReachMaxOffsetTimesTheArousalFactor) {
    for (float arousal : {0.0f, 1.0f}) {
        EyeRig r = MakeEyes(arousal);
        r.eyes->maxOffset = 10.0f;
        float widest = 0.0f;
        for (int i = 0; i < 500; ++i) {
            // Draws a new glance directly, with no frames between, so 500 random offsets are
            // sampled quickly.
            r.eyes->ChangeLookOffset();
            // For a unit direction the arcsine of x is the sideways angle. The absolute value
            // treats left and right alike.
            widest = std::max(widest, std::fabs(glm::degrees(std::asin(r.eyes->lookDirection().x))));
        }
        // The limit is 10 degrees at rest and 20 at full arousal. The widest glance must also pass
        // 90 percent of it, which shows that the range is really used and not just kept.
        const float limit = 10.0f * (1.0f + arousal);
        EXPECT_LE(widest, limit + 1e-3f) << "arousal " << arousal;
        EXPECT_GT(widest, 0.9f * limit) << "arousal " << arousal;
        engine::Destroy(r.eyes->node);
        Frames(1);
    }
}

TEST_F(CameraTest, EyesTurnTowardTheLookReference) {
    EyeRig r = MakeEyes();
    Frames(1);
    // A quarter turn about y takes the forward axis from +z to +x.
    r.ref->localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    Frames(1);
    const float firstStep = glm::dot(r.left->Forward(), glm::vec3(1, 0, 0));
    EXPECT_GT(firstStep, 0.0f);
    EXPECT_LT(firstStep, 0.99f);   // smoothed, not snapped
    Frames(30);
    ExpectVec(r.left->Forward(), {1, 0, 0}, 1e-3f);
    ExpectVec(r.right->Forward(), {1, 0, 0}, 1e-3f);
    // Destroying the eyes ends their blink tweens; other tweens go on.
    int others = 0;
    // A tween that has nothing to do with the eyes. After the eyes are destroyed it must be the
    // one still running, and its counter shows that it still advances.
    engine::Tween::Value(0, 1, 5.0f, engine::Ease::Linear, [&](float) { ++others; });
    r.eyes->Blink();
    engine::Destroy(r.eyes->node);
    Frames(2);
    EXPECT_EQ(engine::Tween::RunningCount(), 1);
    EXPECT_GT(others, 0);
}

TEST(AutoMouthRules, WeightsFromPitchAndVolume) {
    struct Case {
        float pitch, volume;
        bool sampling, custom;
        float minPitch, maxPitch, maxVolume;
        float a, o;
    };
    // The pitch's place in its range, p, splits 100 between a and o: 215 Hz in 80 to 350 is 135 /
    // 270 = 0.5. Volume scales both, from 0 at 0.004 to full at 0.05, so 0.027 is half way and
    // gives 25 each. Pitches outside the range are held at its ends, an empty range such as 200 to
    // 200 counts as p = 0, and maxVolume scales the result.
    const Case cases[] = {
        {350, 0.05f, true, false, 80, 350, 1, 100, 0},   {80, 0.05f, true, false, 80, 350, 1, 0, 100},
        {215, 0.027f, true, false, 80, 350, 1, 25, 25},  {500, 1.0f, true, false, 80, 350, 1, 100, 0},
        {215, 0.004f, true, false, 80, 350, 1, 0, 0},    {215, 0.05f, false, false, 80, 350, 1, 0, 0},
        {300, 0.05f, true, true, 200, 200, 1, 0, 100},   {250, 0.05f, true, true, 200, 300, 1, 50, 50},
        {350, 0.05f, true, false, 80, 350, 0.5f, 50, 0}, {40, 0.05f, true, false, 80, 350, 1, 0, 100}};
    engine::Time::deltaTime = 1.0f;
    for (const Case& c : cases) {
        AutoMouth m;
        m.smoothFactor = 1.0f;   // k = 1: the weights are the targets
        m.enableSampling = c.sampling;
        m.customPitchSettings = c.custom;
        m.minPitch = c.minPitch;
        m.maxPitch = c.maxPitch;
        m.maxVolume = c.maxVolume;
        m.Step(c.pitch, c.volume);
        EXPECT_NEAR(m.aSmooth, c.a, 1e-3f) << c.pitch << " Hz, " << c.volume;
        EXPECT_NEAR(m.oSmooth, c.o, 1e-3f) << c.pitch << " Hz, " << c.volume;
    }
    // Sampling off: both weights fall at the smoothing rate, whatever the sound.
    engine::Time::deltaTime = 0.02f;
    // Sampling is left off here. One step of 0.02 s keeps 60 percent of each weight, 60 to 36 and
    // 40 to 24, so forty more steps bring them practically to zero.
    AutoMouth m;
    m.aSmooth = 60.0f;
    m.oSmooth = 40.0f;
    m.Step(300, 0.2f);
    EXPECT_NEAR(m.aSmooth, 36.0f, 1e-3f);
    EXPECT_NEAR(m.oSmooth, 24.0f, 1e-3f);
    for (int i = 0; i < 40; ++i) m.Step(300, 0.2f);
    EXPECT_LT(m.aSmooth + m.oSmooth, 0.01f);
    // Time is global, and this test has no fixture to reset it.
    engine::Time::deltaTime = 0.0f;
}

TEST_F(CameraTest, TheNodFollowsTheTalkVolume) {
    struct Case {
        bool talkNod;
        float volume;
        bool moves;
    };
    // The nod needs both the switch and a sound: the second row has silence and the third has the
    // switch off, and both must leave the bone exactly unturned.
    const Case cases[] = {{true, 0.05f, true}, {true, 0.0f, false}, {false, 0.05f, false}};
    for (const Case& c : cases) {
        engine::Node* head = Root("HeadBone");
        AutoMouth m;
        m.enableSampling = true;
        m.talkNod = c.talkNod;
        m.headBone = head;
        engine::Time::deltaTime = 0.02f;
        float turned = 0.0f;  // the widest turn over the talk (the noise is 0 at whole seconds)
        for (int i = 0; i < 100; ++i) {
            // Step reads the global clock, and no loop runs here, so time is moved on by hand.
            engine::Time::time += 0.02;
            m.Step(200, c.volume);
            // The dot product with the identity is 1 for no turn. A rotation and its negated
            // quaternion are the same turn, hence the absolute value.
            turned = std::max(turned, 1.0f - std::fabs(glm::dot(head->localRotation, glm::quat(1, 0, 0, 0))));
        }
        if (c.moves) EXPECT_GT(turned, 1e-5f);
        else EXPECT_EQ(turned, 0.0f);
        EXPECT_NEAR(m.smoothNod, c.talkNod && c.volume > 0 ? 1.0f : 0.0f, 0.01f);
    }
}

// The nod sits on the bone's pose: on a bone nothing else poses it must not
// add up frame after frame, and on one re-posed every frame (as an animation
// does) it goes on top of that pose. Either way the head stays within the
// nod's intensity of the pose over a long talk.
TEST_F(CameraTest, TheNodStaysWithinItsIntensityOfThePose) {
    // The pose is not the identity, so a nod that replaced the pose instead of adding to it would
    // show up as a turn of about 30 degrees.
    const glm::quat pose = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1));
    for (bool reposedEachFrame : {false, true}) {
        engine::Node* head = Root("HeadBone");
        head->localRotation = pose;
        // Made anew on each pass, so no remembered pose or nod is carried from one way of posing
        // to the other.
        AutoMouth m;
        m.enableSampling = true;
        m.talkNod = true;
        m.headBone = head;
        engine::Time::deltaTime = 0.02f;
        float widest = 0.0f;
        // 3000 steps of 0.02 s are 60 s, long enough for even a small error per frame to add up
        // visibly.
        for (int i = 0; i < 3000; ++i) {
            engine::Time::time += 0.02;
            if (reposedEachFrame) head->localRotation = pose;
            m.Step(200, 0.05f);
            // Removing the pose first leaves the nod alone, whose angle is then measured.
            widest = std::max(widest, glm::degrees(glm::angle(glm::inverse(pose) * head->localRotation)));
        }
        // The lower bound makes sure that the head really nods; otherwise a still head would pass
        // the upper one.
        EXPECT_GT(widest, 1.0f) << reposedEachFrame;
        EXPECT_LE(widest, m.nodIntensity * 1.5f) << reposedEachFrame;
    }
    engine::Time::deltaTime = 0.0f;
}

// A tone played by a real source, heard by the analyser: the mouth takes the
// tone's place in the pitch range, and closes when the source stops.
TEST_F(CameraTest, AToneOfKnownPitchShapesTheMouthThroughTheAnalyser) {
    // Listener volume and pause are static, so they are set here and do not depend on what ran
    // before.
    engine::AudioListener::volume = 1.0f;
    engine::AudioListener::pause = false;
    struct Case {
        float frequency;
    };
    const Case cases[] = {{300.0f}, {150.0f}, {220.0f}};
    for (const Case& c : cases) {
        // Two seconds of one channel at 48000 samples per second.
        std::vector<float> s(48000 * 2);
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] = 0.5f * std::sin(2.0f * 3.14159265f * c.frequency * static_cast<float>(i) / 48000.0f);
        engine::Node* voice = Root("Voice");
        engine::MeshRenderer* face = Face(voice->CreateChild("Face"));
        auto* mouth = voice->AddComponent<AutoMouth>();   // before the analyser: found on first use
        mouth->skinnedMesh = face;
        mouth->aBlendShapeIndex = kA;
        mouth->oBlendShapeIndex = kO;
        auto* src = voice->AddComponent<engine::AudioSource>();
        src->clip = engine::AudioClip::Create("tone", std::move(s), 1, 48000);
        voice->AddComponent<SoundAnalyzer>();
        Frames(3);
        EXPECT_EQ(face->GetBlendShapeWeight(kA) + face->GetBlendShapeWeight(kO), 0.0f);   // silent before playing
        src->Play();
        // Starts inside the tone. The 30 frames that follow take 0.6 s, so playback stays well
        // before the end of the clip at 2 s.
        src->SetTime(0.5f);
        Frames(30);
        // The expected share uses the range of 80 to 350 Hz: 300 Hz gives 220 / 270 = 0.81, so a
        // is near 81 and o near 19.
        const float p = std::clamp((c.frequency - 80.0f) / 270.0f, 0.0f, 1.0f);
        const float a = face->GetBlendShapeWeight(kA), o = face->GetBlendShapeWeight(kO);
        // The wide margin is for the analyser's estimate of the pitch. The sum below does not
        // depend on pitch, so it is held to 1.
        EXPECT_NEAR(a, 100.0f * p, 8.0f) << c.frequency << " Hz";
        EXPECT_NEAR(a + o, 100.0f, 1.0f) << c.frequency << " Hz";   // full volume
        src->Stop();
        // The weights fall smoothly, so they get 0.4 s to come close to zero.
        Frames(20);
        EXPECT_LT(face->GetBlendShapeWeight(kA) + face->GetBlendShapeWeight(kO), 0.5f) << c.frequency << " Hz";
        // Removes this voice and its source before the next tone is built.
        engine::Destroy(voice);
        Frames(1);
    }
}

TEST_F(CameraTest, FaceComponentsReadTheirSceneFields) {
    // References starting with "./" lead to children of the component's own node. The analyser is
    // not named in AutoMouth's fields, so the last check shows that the mouth finds it on its
    // node.
    const auto doc = nlohmann::json::parse(R"({ "nodes": [
        { "name": "Figure", "components": [
            { "type": "AudioSource" }, { "type": "SoundAnalyzer" },
            { "type": "Eyes", "leftEye": "./L", "rightEye": "./R", "lookRef": "./Ref", "skinnedMeshRenderer": "./Face",
              "blinkRange": [5, 95], "blinkBlendId": 2, "blinkDurationRange": [3, 4], "blinkDuration": 0.1,
              "maxOffset": 4, "offsetSightChangeDuration": [1, 2] },
            { "type": "AutoMouth", "skinnedMesh": "./Face", "aBlendShapeIndex": 3, "oBlendShapeIndex": 4, "maxVolume": 0.8,
              "customPitchSettings": true, "minPitch": 100, "maxPitch": 300, "talkNod": true, "headBone": "./Ref",
              "nodIntensity": 10, "enableSamplingAtStartup": false } ],
          "children": [ { "name": "L" }, { "name": "R" }, { "name": "Ref" },
                        { "name": "Face", "components": [ { "type": "MeshRenderer", "shape": "box" } ] } ] } ] })");
    auto scene = engine::SceneFile::FromJson(doc, "Face");
    ASSERT_TRUE(scene);
    EXPECT_TRUE(engine::SceneFile::lastErrors.empty()) << engine::SceneFile::lastErrors[0];
    engine::SceneManager::SetActive(std::move(scene));
    engine::SceneFile::AwakeAll(engine::SceneManager::Active());
    Frames(2);
    engine::Node* figure = engine::SceneManager::Active().Find("Figure");
    auto* eyes = figure->GetComponent<Eyes>();
    auto* mouth = figure->GetComponent<AutoMouth>();
    // Stops the case here if either component is absent, because the checks below read through
    // both pointers.
    ASSERT_TRUE(eyes && mouth);
    EXPECT_EQ(eyes->leftEye, figure->Find("L"));
    EXPECT_EQ(eyes->blinkBlendId, 2);
    EXPECT_EQ(eyes->blinkRange, glm::vec2(5, 95));
    EXPECT_FLOAT_EQ(eyes->blinkDuration, 0.1f);
    EXPECT_EQ(mouth->oBlendShapeIndex, 4);
    EXPECT_TRUE(mouth->customPitchSettings);
    EXPECT_FALSE(mouth->enableSampling);   // not at startup
    EXPECT_EQ(mouth->headBone, figure->Find("Ref"));
    EXPECT_EQ(mouth->soundAnalyzer, figure->GetComponent<SoundAnalyzer>());
}
