/*
 * Holds input state in static tables that feeding calls write and game code queries. Feeding calls
 * change the held flags and latch down and up transitions, which stay readable until BeginFrame
 * sees a new frame number. BeginFrame therefore has to run before a frame's feeding calls, or it
 * would wipe what they recorded.
 */
#include "engine/input/Input.h"

#include <algorithm>

namespace engine {

namespace {
bool ValidButton(int button) { return button >= 0 && button < Input::mouseButtonCount; }
} // namespace

Input::Transitions* Input::KeyState(Key key) {
    const int index = static_cast<int>(key);
    // Index 0 is Key::None, so it is refused along with values outside the table; queries then
    // answer false and writes do nothing.
    if (index <= 0 || index >= keyTableSize) return nullptr;
    return &keys[static_cast<std::size_t>(index)];
}

bool Input::GetMouseButtonDown(int button) { return ValidButton(button) && buttons[static_cast<std::size_t>(button)].down; }
bool Input::GetMouseButton(int button) { return ValidButton(button) && buttons[static_cast<std::size_t>(button)].held; }
bool Input::GetMouseButtonUp(int button) { return ValidButton(button) && buttons[static_cast<std::size_t>(button)].up; }

Touch Input::GetTouch(int index) {
    if (index < 0 || index >= TouchCount()) return Touch{0, {0.0f, 0.0f}, {0.0f, 0.0f}, Touch::Phase::Canceled};
    return touches[static_cast<std::size_t>(index)];
}

bool Input::GetKeyDown(Key key) {
    const Transitions* k = KeyState(key);
    return k && k->down;
}
bool Input::GetKey(Key key) {
    const Transitions* k = KeyState(key);
    return k && k->held;
}
bool Input::GetKeyUp(Key key) {
    const Transitions* k = KeyState(key);
    return k && k->up;
}

void Input::BeginFrame(std::int64_t frame) {
    if (frame == currentFrame) return;
    currentFrame = frame;
    for (auto& b : buttons) b.down = b.up = false;
    for (auto& k : keys) k.down = k.up = false;
    inputString.clear();
    mouseDelta = {0.0f, 0.0f};
    scrollDelta = {0.0f, 0.0f};
    // Movement is measured from this point, so several moves in one frame give the net distance:
    // from x 100 to 110 and then 105 leaves a delta of 5.
    frameStartPosition = mousePosition;
    // Finished touches stay in the list through the frame in which they ended, so readers can see
    // the final phase; they go only now.
    std::erase_if(touches, [](const Touch& t) {
        return t.phase == Touch::Phase::Ended || t.phase == Touch::Phase::Canceled;
    });
    for (auto& t : touches) {
        t.phase = Touch::Phase::Stationary;
        t.deltaPosition = {0.0f, 0.0f};
    }
}

void Input::Scroll(glm::vec2 notches) { scrollDelta += notches; }

void Input::MoveMouse(glm::vec2 position) {
    mousePosition = position;
    mouseDelta = mousePosition - frameStartPosition;
}

void Input::SetMouseButton(int button, bool down) {
    if (!ValidButton(button)) return;
    Transitions& b = buttons[static_cast<std::size_t>(button)];
    // Repeating the current state is no transition, so down is set once per press.
    if (down == b.held) return;
    b.held = down;
    if (down) {
        b.down = true;
        if (button == 0) pressPosition = mousePosition;
    } else {
        b.up = true;
    }
}

void Input::SetKey(Key key, bool down) {
    Transitions* k = KeyState(key);
    if (!k || down == k->held) return;
    k->held = down;
    (down ? k->down : k->up) = true;
}

// Sets down again on a key that is already held, which SetKey would ignore.
void Input::RepeatKey(Key key) {
    Transitions* k = KeyState(key);
    if (!k) return;
    k->held = true;
    k->down = true;
}

void Input::AddText(std::string_view utf8) { inputString.append(utf8); }

void Input::TouchDown(long long fingerId, glm::vec2 position) {
    auto it = std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == fingerId; });
    if (it != touches.end()) {   // a finger id reused before its end was seen
        it->position = position;
        it->phase = Touch::Phase::Began;
        return;
    }
    touches.push_back(Touch{fingerId, position, {0.0f, 0.0f}, Touch::Phase::Began});
}

void Input::TouchMove(long long fingerId, glm::vec2 position) {
    for (auto& t : touches) {
        if (t.fingerId != fingerId) continue;
        t.deltaPosition += position - t.position;
        t.position = position;
        // A finger that began this frame stays in Began even if it moves, so readers do not miss
        // its start.
        if (t.phase == Touch::Phase::Stationary) t.phase = Touch::Phase::Moved;
        return;
    }
}

void Input::TouchUp(long long fingerId, glm::vec2 position, bool canceled) {
    for (auto& t : touches) {
        if (t.fingerId != fingerId) continue;
        t.deltaPosition += position - t.position;
        t.position = position;
        t.phase = canceled ? Touch::Phase::Canceled : Touch::Phase::Ended;
        return;
    }
}

void Input::SetScreen(int width, int height, float dotsPerInch) {
    screenWidth = std::max(width, 1);
    screenHeight = std::max(height, 1);
    dpi = dotsPerInch > 0.0f ? dotsPerInch : 0.0f;
}

// Leaves currentFrame alone, so another BeginFrame for this frame stays a no-op. As held flags are
// cleared too, the later release of a button held across this call reports no up transition.
void Input::Discard() {
    buttons = {};
    keys = {};
    touches.clear();
    inputString.clear();
    mouseDelta = {0.0f, 0.0f};
    scrollDelta = {0.0f, 0.0f};
    frameStartPosition = mousePosition;
}

void Input::Reset() {
    buttons = {};
    keys = {};
    touches.clear();
    touchScreen = false;
    inputString.clear();
    mousePosition = mouseDelta = pressPosition = frameStartPosition = scrollDelta = {0.0f, 0.0f};
    safeInsets = glm::vec4(0.0f);
    screenWidth = 1280;
    screenHeight = 720;
    dpi = 0.0f;
    textInputRequested = false;
    // No frame counted from 0 equals -1, so the next BeginFrame does its clearing.
    currentFrame = -1;
}

} // namespace engine
