#pragma once
// ---------------------------------------------------------------------------
// TouchScreenKeyboard: the platform's on-screen keyboard. Desktop has none
// (isSupported is false): screens that need text draw a GUI text field,
// which is typed into with the physical keyboard. Open still returns a
// handle, preset with the text and left Visible, so code written for a
// phone runs unchanged; a platform port (or a test) finishes it by setting
// status and text.
// ---------------------------------------------------------------------------
#include <memory>
#include <string>

namespace engine {

class TouchScreenKeyboard {
public:
    enum class Type : int { Default = 0, NumberPad = 1 };
    enum class Status : int { Visible = 0, Done = 1, Canceled = 2, LostFocus = 3 };

    static inline bool isSupported = false;   // an on-screen keyboard exists on this platform

    // A new keyboard showing `text`; the previous one is left as it was.
    static std::shared_ptr<TouchScreenKeyboard> Open(const std::string& text, Type type = Type::Default);

    std::string text;                 // the text as typed so far (UTF-8)
    Type type = Type::Default;
    Status status = Status::Visible;

    bool Done() const { return status == Status::Done; }
    bool Active() const { return status == Status::Visible; }
};

} // namespace engine
