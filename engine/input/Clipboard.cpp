/*
 * Reads and writes the clipboard through SDL while its video subsystem runs, and through
 * process-local strings otherwise.
 */
#include "engine/input/Clipboard.h"

#include <SDL.h>

namespace engine {

namespace {
std::string localText;        // without a window system
std::string localSelection;

bool HasVideo() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// Takes over a string SDL allocated: copies it, then frees it; null becomes empty text.
std::string Take(char* text) {
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}
} // namespace

std::string Clipboard::GetText() {
    if (!HasVideo()) return localText;
    return Take(SDL_GetClipboardText());
}

void Clipboard::SetText(const std::string& text) {
    if (!HasVideo()) {
        localText = text;
        return;
    }
    SDL_SetClipboardText(text.c_str());
}

std::string Clipboard::GetSelection() {
#if SDL_VERSION_ATLEAST(2, 26, 0)
    if (HasVideo()) return Take(SDL_GetPrimarySelectionText());
#endif
    // Also reached with a window when built against SDL before 2.26.
    return localSelection;
}

void Clipboard::SetSelection(const std::string& text) { localSelection = text; }

} // namespace engine
