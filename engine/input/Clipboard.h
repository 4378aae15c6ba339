#pragma once
// ---------------------------------------------------------------------------
// Clipboard: the desktop's clipboard (Ctrl+C, Ctrl+V) and its primary
// selection (middle-click paste on X11 and Wayland). Without a window
// system (headless runs, tests) both are a text kept in the process, so
// copy and paste still round-trip.
// ---------------------------------------------------------------------------
#include <string>

namespace engine {

class Clipboard {
public:
    Clipboard() = delete;

    static std::string GetText();
    static void SetText(const std::string& text);
    // The text last selected anywhere on the desktop; "" where there is no
    // such selection.
    static std::string GetSelection();
    static void SetSelection(const std::string& text);   // headless only: what GetSelection returns
};

} // namespace engine
