#pragma once
// ---------------------------------------------------------------------------
// Input: the state of pointer, touches and keys for the current frame, read
// by game code and the GUI. Written only by the input services (SdlInput,
// ScriptedInput) at the start of a frame, and by tests.
//
// Coordinates are GUI pixels: origin at the top-left corner of the window,
// x to the right, y downwards. "Down" and "Up" are transitions that happened
// during this frame; a press and a release inside one frame report both.
// On desktop the primary mouse button is button 0; a touch device reports
// its first finger as the mouse as well (SDL does that), plus the touches.
// ---------------------------------------------------------------------------
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/Key.h"
#include "engine/input/Touch.h"

namespace engine {

class Input {
public:
    Input() = delete;

    // --- Pointer -------------------------------------------------------------
    static constexpr int mouseButtonCount = 3;      // 0 primary, 1 secondary, 2 middle
    static inline glm::vec2 mousePosition{0.0f, 0.0f};   // GUI pixels
    static inline glm::vec2 mouseDelta{0.0f, 0.0f};      // movement during this frame, GUI pixels
    static inline glm::vec2 pressPosition{0.0f, 0.0f};   // where button 0 last went down, GUI pixels
    // Wheel turned during this frame, in notches: y > 0 away from the user
    // (scroll up), x > 0 to the right.
    static inline glm::vec2 scrollDelta{0.0f, 0.0f};
    static void Scroll(glm::vec2 notches);

    static bool GetMouseButtonDown(int button);   // went down this frame
    static bool GetMouseButton(int button);       // held at the end of the polling
    static bool GetMouseButtonUp(int button);     // went up this frame

    // --- Touches -------------------------------------------------------------
    // Fingers of this frame, including those that ended in it (phase Ended).
    static int TouchCount() { return static_cast<int>(touches.size()); }
    // Out of range: a touch at the origin in phase Canceled.
    static Touch GetTouch(int index);
    static inline std::vector<Touch> touches;
    // The device has a touch screen (else the pointer is a mouse); texts
    // that speak of the finger follow it.
    static inline bool touchScreen = false;

    // --- Keys and text -------------------------------------------------------
    static bool GetKeyDown(Key key);   // went down this frame (a held key's auto-repeat counts)
    static bool GetKey(Key key);       // held
    static bool GetKeyUp(Key key);     // went up this frame
    static inline std::string inputString;   // UTF-8 text typed this frame

    // --- Screen --------------------------------------------------------------
    static inline int screenWidth = 1280;    // GUI pixels
    static inline int screenHeight = 720;    // GUI pixels
    static inline float dpi = 0.0f;          // dots per inch; 0 when the platform does not say
    // Insets of the display's safe area (notches, rounded corners), pixels:
    // left, top, right, bottom. Desktop windows have none; --safe-insets
    // sets them to try a phone's layout.
    static inline glm::vec4 safeInsets{0.0f};
    // The safe area (x, y, width, height) in pixels, origin at the lower-left corner.
    static glm::vec4 SafeArea() {
        return {safeInsets.x, safeInsets.w, static_cast<float>(screenWidth) - safeInsets.x - safeInsets.z,
                static_cast<float>(screenHeight) - safeInsets.y - safeInsets.w};
    }

    // Set by the GUI while a text field has the keyboard focus, so the window
    // backend turns on text input (and an IME) only then.
    static inline bool textInputRequested = false;

    // --- Feeding (input services and tests) ------------------------------------
    // Starts the input of frame `frame`: clears this frame's transitions, typed
    // text and ended touches. A second call with the same frame number does
    // nothing, so two input services can feed one frame.
    static void BeginFrame(std::int64_t frame);
    static void MoveMouse(glm::vec2 position);
    static void SetMouseButton(int button, bool down);
    static void SetKey(Key key, bool down);
    static void RepeatKey(Key key);
    static void AddText(std::string_view utf8);
    static void TouchDown(long long fingerId, glm::vec2 position);
    static void TouchMove(long long fingerId, glm::vec2 position);
    static void TouchUp(long long fingerId, glm::vec2 position, bool canceled = false);
    static void SetScreen(int width, int height, float dotsPerInch);

    // Forgets this frame's pointer, touch and key input (transitions,
    // held buttons, typed text, movement), for a frame whose input nothing
    // may act on (a paused game behind a full-screen notice). The pointer
    // position and the screen stay.
    static void Discard();

    // Everything back to the start-up state (tests, shutdown).
    static void Reset();

private:
    // No member initialisers: the static tables below value-initialise it
    // (all false) inside the class, where initialisers cannot be used yet.
    struct Transitions {
        bool held;
        bool down;   // went down this frame
        bool up;     // went up this frame
    };
    static Transitions* KeyState(Key key);

    static inline std::array<Transitions, mouseButtonCount> buttons{};
    static inline std::array<Transitions, keyTableSize> keys{};
    static inline std::int64_t currentFrame = -1;
    static inline glm::vec2 frameStartPosition{0.0f, 0.0f};
};

} // namespace engine
