#pragma once
// ---------------------------------------------------------------------------
// SafetyBriefing: runs the scene "Briefing": a cabin-crew figure speaks the
// brace-position briefing line by line in the menu's language. For each
// line the figure animates to its pose (HierarchyPoses), the director cuts
// or eases to the line's shot (CameraDirector), the recorded clip is spoken
// (MessageSequencer on the figure's head, which also carries the mouth, the
// eyes and the sound analyser) and shown as subtitles; the line lasts as
// long as its clip, plus a short pause. The aisle path carries its shot
// while its line is spoken; the oxygen masks drop with theirs. After the
// last line, or on Skip, the screen fades out (UIScreenFade) and the menu's
// scene comes back.
//
// Lines are content: lineKeys are keys of the localisation files, linePoses
// names of the poses under poseSources (copies of the figure's node tree,
// one child per pose), lineShots the shot nodes, lineCuts 1 for a cut, 0
// for an eased change. "{S}" in a key or a pose stands for the scenario the
// player meets next ("A" with the seat in front close, "B" without), so the
// figure demonstrates the brace the player will need.
//
// The briefing writes no research line and leaves the menu's state alone.
// ---------------------------------------------------------------------------
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "toolbox/presentation/LocalizationLanguage.h"

namespace ostrane {
class SubtitleManager;
}
namespace ostrane::toolbox {
class HierarchyPoses;
class MessageSequencer;
class ScreenFade;
namespace camerasystem {
class CameraDirector;
class CameraPath;
} // namespace camerasystem
} // namespace ostrane::toolbox

class SafetyBriefing : public engine::Component {
public:
    static inline SafetyBriefing* instance = nullptr;

    // --- The lines (content) ---------------------------------------------------
    std::vector<std::string> lineKeys;
    std::vector<std::string> linePoses;
    std::vector<engine::Node*> lineShots;
    std::vector<int> lineCuts;                 // 1 cut, 0 eased change
    int masksLine = -1;                        // the line with which the masks drop (-1 none)
    int pathLine = -1;                         // the line during which the aisle path travels (-1 none)
    std::string speakerKey;                    // the speaker's name above the subtitles
    float pauseBetweenLines = 0.7f;            // seconds after each clip
    float startDelay = 0.9f;                   // seconds from the scene's start to the first line

    // --- The scene's parts ---------------------------------------------------------
    engine::Node* director = nullptr;          // a node with the CameraDirector
    engine::Node* aislePath = nullptr;         // a node with the CameraPath
    engine::Node* speaker = nullptr;           // a node with the MessageSequencer (and its AudioSource)
    engine::Node* poseSources = nullptr;       // one child per pose, each a copy of the figure's tree
    engine::Node* figure = nullptr;            // the root of the posed tree
    std::vector<engine::Node*> masks;          // dropped with masksLine
    std::vector<engine::Node*> tubes;          // shown with the masks
    float maskDrop = 0.45f;                    // metres a mask falls
    float maskDropTime = 1.6f;                 // seconds until a mask hangs still
    engine::Node* fade = nullptr;              // a node with the UIScreenFade
    float fadeOutTime = 0.8f;                  // seconds
    std::vector<engine::Node*> labels;         // Text labels whose text is a localisation key
    std::string menuScene = "Empty";           // loaded at the end

    // --- State -----------------------------------------------------------------------
    int currentLine = -1;                      // the line being spoken, -1 before and after
    int linesSpoken = 0;                       // lines started since the scene loaded
    bool finished = false;                     // Skip pressed or the last line over: leaving
    char scenario = 'A';

    // The scenario letter the player meets next: "B" once only the first
    // scenario is solved, "A" otherwise.
    static char CurrentScenario();
    // The menu's language (LanguageManager), as the toolkit names languages.
    static ostrane::toolbox::SystemLanguage Language();
    // A key or pose name with "{S}" replaced by the scenario's letter.
    std::string ForScenario(const std::string& text) const;
    int PoseIndex(const std::string& name) const;

    // Starts again from the first line (the pop-up's Replay).
    void Replay();
    // Leaves for the menu's scene (the pop-up's Skip, the end).
    void Finish();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    ostrane::toolbox::HierarchyPoses* poses = nullptr;
    ostrane::toolbox::MessageSequencer* sequencer = nullptr;
    ostrane::SubtitleManager* subtitles = nullptr;
    ostrane::toolbox::camerasystem::CameraDirector* cameraDirector = nullptr;
    ostrane::toolbox::camerasystem::CameraPath* path = nullptr;
    std::vector<glm::vec3> maskStarts;         // local positions before the drop
    float maskTime = -1.0f;                    // seconds since the drop, -1 before it
    float pathTime = -1.0f;                    // seconds since the path started, -1 when still
    float pathDuration = 1.0f;
    engine::SequenceId play = 0;

    void LoadPoses();
    void LocalizeLabels();
    void ResetStage();
    void Silence();
    void Unpause();
    float SpeakLine(int index);   // seconds the line lasts
    void ShowShot(int index);
    engine::Sequence Play();
    engine::Sequence Leave();
};
