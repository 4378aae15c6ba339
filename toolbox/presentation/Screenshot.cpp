/*
 * Names and requests numbered screenshots, with one registered instance kept alive across scene
 * loads. Take builds the path and hands it to the current renderer, if there is one.
 */
#include "toolbox/presentation/Screenshot.h"

#include <ctime>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"

namespace ostrane::toolbox {

void Screenshot::Awake() {
    if (instance && instance != this) {
        engine::Destroy(node);
        return;
    }
    instance = this;
    // Detached first, so that destroying a former parent does not take this node with it.
    node->SetParent(nullptr);
    node->DontDestroyOnLoad();
}

void Screenshot::OnDestroy() {
    // A duplicate destroyed by Awake must not clear the pointer to the live instance.
    if (instance == this) instance = nullptr;
}

std::string Screenshot::FileName(const std::string& localTime, int n) {
    std::string num = std::to_string(n);
    // Pads to at least two digits: 7 gives 07, while 123 stays 123.
    if (num.size() < 2) num = "0" + num;
    return "[" + localTime + "] Screenshot " + num + ".png";
}

std::string Screenshot::Take() {
    char stamp[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &local);
    const std::string name = FileName(stamp, index);
    ++index;
    const std::filesystem::path folder = engine::Platform::DataDir() / ".." / FOLDER_NAME;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string path = (folder / name).string();
    if (auto* r = engine::Renderer::Current()) r->RequestScreenshot(path);
    engine::Log::Info("Screenshot saved: " + path);
    return path;
}

} // namespace ostrane::toolbox
