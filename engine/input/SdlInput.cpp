/*
 * Turns the events SDL has queued into changes of the shared Input state, one batch per PollInput
 * call. With the video subsystem up, a poll begins the Input frame, refreshes the window size and
 * density, then drains the queue through Handle, which translates keys and buttons with ToKey and
 * ToButton. The size has to be read before the events, because FingerPosition scales touches by
 * it. Quit, focus and background notices go to Loop instead of Input. At the end SDL's text input
 * is switched to match what Input requests.
 */
#include "engine/input/SdlInput.h"

#include <SDL.h>

#include "engine/core/Loop.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace engine {

namespace {

// The letter, digit and function key ranges are mapped by offset, so Key must keep each of them
// consecutive: SDLK_c is SDLK_a + 2 and becomes Key::A + 2. Anything unlisted gives Key::None,
// which Handle drops.
Key ToKey(const SDL_Keysym& keysym) {
    if (keysym.scancode == SDL_SCANCODE_AC_BACK) return Key::Escape;
    const SDL_Keycode sym = keysym.sym;
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Alpha0) + (sym - SDLK_0));
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (sym - SDLK_F1));
    switch (sym) {
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_RETURN: case SDLK_KP_ENTER: return Key::Return;
    case SDLK_ESCAPE: case SDLK_AC_BACK: return Key::Escape;
    case SDLK_SPACE: return Key::Space;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_UP: return Key::UpArrow;
    case SDLK_DOWN: return Key::DownArrow;
    case SDLK_RIGHT: return Key::RightArrow;
    case SDLK_LEFT: return Key::LeftArrow;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_LCTRL: return Key::LeftControl;
    case SDLK_RCTRL: return Key::RightControl;
    case SDLK_LALT: return Key::LeftAlt;
    case SDLK_RALT: return Key::RightAlt;
    default: return Key::None;
    }
}

// SDL numbers left, middle and right as 1, 2 and 3, while here right is 1 and middle is 2, so a
// plain subtraction would swap them. Extra buttons give -1; Handle then moves the pointer but
// changes no button.
int ToButton(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
    }
}

// The window of the current GL context wins; the focus windows are fallbacks. The result may be
// null, and ReadScreen then leaves the screen values as they were.
SDL_Window* CurrentWindow() {
    if (SDL_Window* w = SDL_GL_GetCurrentWindow()) return w;
    if (SDL_Window* w = SDL_GetKeyboardFocus()) return w;
    return SDL_GetMouseFocus();
}

void ReadScreen() {
    SDL_Window* window = CurrentWindow();
    if (!window) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // Density 0 stands for unknown: it is used when the window has no display index or the query
    // fails.
    float ddpi = 0.0f;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0) ddpi = 0.0f;
    if (w > 0 && h > 0) Input::SetScreen(w, h, ddpi);
    Input::touchScreen = SDL_GetNumTouchDevices() > 0;
}

// SDL reports fingers as fractions of the window, so x = 0.5 in a window 1280 wide becomes 640.
glm::vec2 FingerPosition(const SDL_TouchFingerEvent& f) {
    return {f.x * static_cast<float>(Input::screenWidth), f.y * static_cast<float>(Input::screenHeight)};
}

void Handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT: Loop::quitRequested = true; break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: Loop::quitRequested = true; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: Loop::NotifyFocus(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: Loop::NotifyFocus(false); break;
        default: break;
        }
        break;
    case SDL_APP_WILLENTERBACKGROUND: Loop::NotifyPause(true); break;
    case SDL_APP_DIDENTERFOREGROUND: Loop::NotifyPause(false); break;
    case SDL_MOUSEMOTION:
        Input::MoveMouse({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // The pointer moves first, so the button changes at the event's own position even when no
        // motion event came before it.
        Input::MoveMouse({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
        const int button = ToButton(e.button.button);
        if (button >= 0) Input::SetMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
        break;
    }
    case SDL_MOUSEWHEEL: {
        // With the flipped direction SDL delivers negated amounts; multiplying by -1 turns them
        // back, so Scroll gets the same sign convention either way.
        const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        Input::Scroll({flip * static_cast<float>(e.wheel.x), flip * static_cast<float>(e.wheel.y)});
        break;
    }
    case SDL_FINGERDOWN: Input::TouchDown(static_cast<long long>(e.tfinger.fingerId), FingerPosition(e.tfinger)); break;
    case SDL_FINGERMOTION: Input::TouchMove(static_cast<long long>(e.tfinger.fingerId), FingerPosition(e.tfinger)); break;
    case SDL_FINGERUP: Input::TouchUp(static_cast<long long>(e.tfinger.fingerId), FingerPosition(e.tfinger)); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const Key key = ToKey(e.key.keysym);
        if (key == Key::None) break;
        // While a key is held, SDL sends further key-down events marked as repeats. They go to
        // RepeatKey, so only the first one counts as the key going down.
        if (e.type == SDL_KEYUP) Input::SetKey(key, false);
        else if (e.key.repeat) Input::RepeatKey(key);
        else Input::SetKey(key, true);
        break;
    }
    case SDL_TEXTINPUT: Input::AddText(e.text.text); break;
    default: break;
    }
}

} // namespace

void SdlInput::PollInput() {
    // Runs before the video check, so headless runs begin their Input frames too.
    Input::BeginFrame(Time::frameCount);
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    ReadScreen();
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);

    // Asking SDL for its actual state means start and stop are called only when the request
    // differs from it, not on every frame.
    const bool active = SDL_IsTextInputActive() == SDL_TRUE;
    if (Input::textInputRequested && !active) SDL_StartTextInput();
    else if (!Input::textInputRequested && active) SDL_StopTextInput();
}

} // namespace engine
