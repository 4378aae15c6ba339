#pragma once
// ---------------------------------------------------------------------------
// SceneConsole: an on-screen text panel for messages during development and
// demonstrations. Messages stack newest first under one fixed line:
//
//   fixed message
//   -------
//   newest message
//   older message
//
// The panel (a node set in the scene, not the console's own) stays hidden until the first message,
// then shows and is refreshed every physics step; the text is drawn through
// the GUI in `textRect` (fractions of the screen). Nothing trims the text.
// Main thread only; from another thread go through MainThreadDispatcher.
// ---------------------------------------------------------------------------
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {
class AudioClip;
class AudioSource;
class Node;
} // namespace engine

namespace ostrane {

class SceneConsole : public engine::Component {
public:
    static inline SceneConsole* instance = nullptr;   // the console created last
    static inline std::string addStr;                 // the messages, newest first
    static inline std::string fixedStr;               // the line above them
    static inline bool active = false;                // set by the first message

    // --- Scene-settable ------------------------------------------------------
    engine::Node* panel = nullptr;                      // hidden until a message arrives
    glm::vec4 textRect{0.02f, 0.02f, 0.45f, 0.6f};      // x, y, width, height as fractions of the screen
    std::string beepClip;                               // resource path of the Beep sound; "" for none

    // The text as the panel shows it (refreshed every physics step).
    std::string text;
    engine::AudioSource* audioSource = nullptr;         // made on the first Beep when the node has none

    static void Log(const std::string& message);
    static void FixedLog(const std::string& message);
    // The debug log only.
    void EditorLog(const std::string& message);
    // Plays beepClip once on the live console; nothing without console or clip.
    static void Beep();

    // Empties the class-level text (tests).
    static void Reset();

    void Awake() override;
    void FixedUpdate() override;
    void OnGUI() override;
    void OnDestroy() override;

private:
    std::shared_ptr<engine::AudioClip> clip;
};

} // namespace ostrane
