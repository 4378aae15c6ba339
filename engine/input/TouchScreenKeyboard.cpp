/*
 * Creates keyboard handles without driving a real keyboard: Open fills a fresh object, whose
 * default status counts as active until other code changes it.
 */
#include "engine/input/TouchScreenKeyboard.h"

#include "engine/core/Log.h"

namespace engine {

std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::Open(const std::string& text, Type type) {
    auto keyboard = std::make_shared<TouchScreenKeyboard>();
    keyboard->text = text;
    keyboard->type = type;
    if (!isSupported) Log::Debug("TouchScreenKeyboard: no on-screen keyboard on this platform");
    return keyboard;
}

} // namespace engine
