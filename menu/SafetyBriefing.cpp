/*
 * Plays a scripted briefing as one sequence that sets pose, camera, voice and subtitles for each
 * line and then waits for the line to end. Start resolves the linked parts, stores the masks' rest
 * positions and loads the poses before it launches Play, which relies on all three. Play only
 * starts the path and mask timers; Update moves them frame by frame. Replay stops the sequence and
 * runs it again from a reset stage, while Finish, reached by request or after the last line, hands
 * over to Leave once.
 */
#include "menu/SafetyBriefing.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "menu/LanguageManager.h"
#include "profile/ProfileManager.h"
#include "toolbox/presentation/CameraDirector.h"
#include "toolbox/presentation/CameraPath.h"
#include "toolbox/presentation/CameraShot.h"
#include "toolbox/presentation/HierarchyPoses.h"
#include "toolbox/presentation/LocalizationManager.h"
#include "toolbox/presentation/PauseManager.h"
#include "toolbox/presentation/ScreenFade.h"
#include "toolbox/speech/MessageSequencer.h"
#include "toolbox/speech/SubtitleManager.h"

using ostrane::toolbox::LocalizationManager;
using ostrane::toolbox::SystemLanguage;
using ostrane::toolbox::camerasystem::CameraShot;

char SafetyBriefing::CurrentScenario() { return ProfileManager::levelSolved == 1 ? 'B' : 'A'; }

SystemLanguage SafetyBriefing::Language() {
    return LanguageManager::IsIT() ? SystemLanguage::Italian : SystemLanguage::English;
}

// Uses the letter stored by Start, so "Brace{S}" becomes "BraceB" in scenario B. The loop ends
// because the inserted A or B can never form a new "{S}".
std::string SafetyBriefing::ForScenario(const std::string& text) const {
    std::string out = text;
    for (std::size_t at; (at = out.find("{S}")) != std::string::npos;) out.replace(at, 3, std::string(1, scenario));
    return out;
}

// Also gives -1 when there is no HierarchyPoses, so a result of 0 or more tells callers that poses
// may be used.
int SafetyBriefing::PoseIndex(const std::string& name) const {
    if (!poses) return -1;
    for (int i = 0; i < poses->poseCount(); ++i)
        if (poses->poses[static_cast<std::size_t>(i)].name == name) return i;
    return -1;
}

void SafetyBriefing::Awake() {
    instance = this;
    poses = node->GetComponent<ostrane::toolbox::HierarchyPoses>();
    subtitles = node->GetComponent<ostrane::SubtitleManager>();
}

void SafetyBriefing::OnDestroy() {
    // Awake takes the slot unconditionally, so a later briefing may already hold it and must not
    // be cleared.
    if (instance == this) instance = nullptr;
}

void SafetyBriefing::Start() {
    // Node links are resolved after Awake: everything is looked up here.
    scenario = CurrentScenario();
    if (speaker) sequencer = speaker->GetComponent<ostrane::toolbox::MessageSequencer>();
    if (director) cameraDirector = director->GetComponent<ostrane::toolbox::camerasystem::CameraDirector>();
    if (aislePath) path = aislePath->GetComponent<ostrane::toolbox::camerasystem::CameraPath>();
    if (!sequencer) engine::Log::Error("SafetyBriefing: no MessageSequencer on the speaker; the briefing is silent");
    if (!subtitles) engine::Log::Warning("SafetyBriefing: no SubtitleManager beside the briefing; no subtitles");
    maskStarts.clear();
    // A null mask still gets an entry, which keeps maskStarts index for index with masks.
    for (engine::Node* m : masks) maskStarts.push_back(m ? m->localPosition : glm::vec3(0.0f));
    LoadPoses();
    LocalizeLabels();
    play = StartSequence(Play());
}

void SafetyBriefing::LoadPoses() {
    if (!poses || !figure || !poseSources) {
        engine::Log::Warning("SafetyBriefing: no poses (HierarchyPoses, figure or pose sources missing)");
        return;
    }
    poses->rootTransform = figure;
    poses->ReloadRoot();
    const std::size_t count = poses->hierarchyTransforms().size();
    poses->poses.clear();
    for (const auto& child : poseSources->Children()) {
        const std::vector<engine::Node*> copy = ostrane::toolbox::HierarchyPoses::GetHierarchyTransform(child.get());
        // A saved pose has to match the figure node for node. A source with a different node count
        // is dropped, and a line naming it then logs a warning and leaves the figure's pose alone.
        if (copy.size() != count) {
            engine::Log::Error("SafetyBriefing: the pose \"" + child->name + "\" has " + std::to_string(copy.size()) +
                               " nodes, the figure " + std::to_string(count) + "; it is left out");
            continue;
        }
        ostrane::toolbox::HierarchyPoses::HierarchyPose pose(child->name);
        pose.SavePose(copy);
        poses->poses.push_back(std::move(pose));
    }
}

// Overwrites each key with its translation, so the key is gone afterwards. That is why this runs
// from Start and not from ResetStage, which every replay repeats. A key without a translation
// stays visible as it is.
void SafetyBriefing::LocalizeLabels() {
    const SystemLanguage language = Language();
    for (engine::Node* n : labels) {
        auto* text = n ? n->GetComponent<engine::Text>() : nullptr;
        if (!text) continue;
        const std::string found = LocalizationManager::GetTranscription(text->text, language);
        if (found.empty()) engine::Log::Warning("SafetyBriefing: no text for the label key \"" + text->text + "\"");
        else text->text = found;
    }
}

// Puts back what an earlier run may have moved: timers off, masks up and hidden, path at its
// beginning, figure and camera on the first line's pose and shot.
void SafetyBriefing::ResetStage() {
    currentLine = -1;
    maskTime = -1.0f;
    pathTime = -1.0f;
    for (std::size_t i = 0; i < masks.size(); ++i)
        if (masks[i]) {
            masks[i]->localPosition = maskStarts[i];
            masks[i]->SetActive(false);
        }
    for (engine::Node* t : tubes)
        if (t) t->SetActive(false);
    // A cut, as the camera's: a pose change under way ends first.
    if (const int standing = linePoses.empty() ? -1 : PoseIndex(ForScenario(linePoses.front())); standing >= 0) {
        poses->StopAllSequences();
        poses->SetPose(standing);
    }
    if (path) path->Alpha(0.0f);
    if (cameraDirector && !lineShots.empty() && lineShots.front())
        if (auto* shot = lineShots.front()->GetComponent<CameraShot>()) cameraDirector->ChangeCameraShot(shot, true);
}

void SafetyBriefing::Silence() {
    if (sequencer) sequencer->Stop();   // mutes the voice and forgets the queue
    if (auto* voice = speaker ? speaker->GetComponent<engine::AudioSource>() : nullptr) voice->Stop();
    if (subtitles) subtitles->EraseSubtitle();
}

void SafetyBriefing::Unpause() {
    using ostrane::toolbox::PauseManager;
    if (PauseManager::inPause() && PauseManager::instance) PauseManager::instance->SetPause(false);
}

// The index must be valid for lineKeys. The result is the clip's length if there is a recorded
// one, otherwise the sequencer's estimate for the text. Missing text gives 0, so Play waits only
// pauseBetweenLines before it moves on.
float SafetyBriefing::SpeakLine(int index) {
    const std::string key = ForScenario(lineKeys[static_cast<std::size_t>(index)]);
    const SystemLanguage language = Language();
    const std::string text = LocalizationManager::GetTranscription(key, language);
    if (text.empty()) {
        engine::Log::Warning("SafetyBriefing: no text for \"" + key + "\"; the line is skipped");
        return 0.0f;
    }
    float seconds = ostrane::toolbox::MessageSequencer::Duration(text);
    if (auto clip = ostrane::toolbox::TextToSpeech::GetLocalClip(text, language)) seconds = clip->Length();
    if (sequencer) {
        sequencer->m_language = language;
        sequencer->GiveMessage(text, true, true);
    }
    if (subtitles)
        subtitles->ShowSubtitle(text, speakerKey.empty() ? "" : LocalizationManager::GetTranscription(speakerKey, language),
                                seconds);
    return seconds;
}

// The lists may be shorter than lineKeys. A line without a pose or shot entry keeps the current
// one, and a missing lineCuts entry means an eased change.
void SafetyBriefing::ShowShot(int index) {
    const std::size_t i = static_cast<std::size_t>(index);
    if (i < linePoses.size() && poses) {
        const int pose = PoseIndex(ForScenario(linePoses[i]));
        if (pose >= 0) poses->AnimatoToPose(pose);
        else engine::Log::Warning("SafetyBriefing: no pose \"" + ForScenario(linePoses[i]) + "\"");
    }
    if (i < lineShots.size() && lineShots[i] && cameraDirector) {
        if (auto* shot = lineShots[i]->GetComponent<CameraShot>()) {
            const bool cut = i < lineCuts.size() && lineCuts[i] != 0;
            cameraDirector->ChangeCameraShot(shot, cut);
        }
    }
}

engine::Sequence SafetyBriefing::Play() {
    ResetStage();
    co_await engine::WaitForSeconds(startDelay);
    for (int i = 0; i < static_cast<int>(lineKeys.size()); ++i) {
        currentLine = i;
        // ResetStage leaves this count alone, so replayed lines add to it, as do lines whose text
        // is missing.
        ++linesSpoken;
        ShowShot(i);
        const float seconds = SpeakLine(i);
        if (i == pathLine && path) {
            pathTime = 0.0f;
            // The floor of one second keeps Update from dividing by zero when the line has no
            // text.
            pathDuration = std::max(seconds, 1.0f);
        }
        if (i == masksLine) {
            maskTime = 0.0f;
            for (engine::Node* m : masks)
                if (m) m->SetActive(true);
            for (engine::Node* t : tubes)
                if (t) t->SetActive(true);
        }
        // A clip of 4 s with the default pause of 0.7 s brings the next line after 4.7 s.
        co_await engine::WaitForSeconds(seconds + pauseBetweenLines);
    }
    currentLine = -1;
    play = 0;   // this sequence ends here: Finish must not stop it from inside
    Finish();
}

void SafetyBriefing::Update() {
    // The turn-your-device screen stops and restarts time on its own; a
    // pause the player (or the focus) made outlasts it.
    if (ostrane::toolbox::PauseManager::inPause()) engine::Time::timeScale = 0.0f;
    const float dt = engine::Time::deltaTime;
    if (pathTime >= 0.0f && path) {
        pathTime += dt;
        // One second into a 4 s line gives 0.25. The last step is clamped to 1, after which the
        // timer goes to -1 and the path rests at its end until the next reset.
        path->Alpha(std::min(1.0f, pathTime / pathDuration));
        if (pathTime >= pathDuration) pathTime = -1.0f;
    }
    if (maskTime >= 0.0f && maskTime < maskDropTime) {
        maskTime += dt;
        // A fall that overshoots and settles, as a mask on its tube does.
        const float t = std::min(maskTime, maskDropTime);
        // Starts at 0 and swings past 1 before it settles: at t = 0.35 it is about 1.17, so a 0.45
        // m drop briefly reaches about 0.53 m.
        const float settle = 1.0f - std::exp(-5.0f * t) * std::cos(9.0f * t);
        // The final step uses exactly 1, so the masks come to rest at the full drop. Below, masks
        // 0, 1 and 2 fall 0.45, 0.423 and 0.396 m by default, and the pattern repeats every three.
        const float drop = maskDrop * (maskTime >= maskDropTime ? 1.0f : settle);
        for (std::size_t i = 0; i < masks.size(); ++i)
            if (masks[i]) masks[i]->localPosition = maskStarts[i] - glm::vec3(0.0f, drop * (1.0f - 0.06f * float(i % 3)), 0.0f);
    }
}

void SafetyBriefing::Replay() {
    // Once leaving has begun, a restart would speak over the fade, so it is ignored.
    if (finished) return;
    Unpause();
    Silence();
    if (play) StopSequence(play);
    play = StartSequence(Play());
}

void SafetyBriefing::Finish() {
    if (finished) return;
    // Set before anything else, so a second call cannot start Leave twice.
    finished = true;
    // Update holds timeScale at 0 during a pause, so the pause has to be lifted before leaving.
    Unpause();
    Silence();
    if (play && IsSequenceRunning(play)) StopSequence(play);
    currentLine = -1;
    StartSequence(Leave());
}

engine::Sequence SafetyBriefing::Leave() {
    // Without a fade node or a ScreenFade on it, the scene changes at once; otherwise loading
    // waits until the fade is over.
    if (auto* screenFade = fade ? fade->GetComponent<ostrane::toolbox::ScreenFade>() : nullptr)
        co_await screenFade->Out(false, fadeOutTime);
    engine::SceneManager::LoadScene(menuScene);
}
