// The web build's CrashHandler: a browser tab has no signals and no crash
// folder, so nothing is installed; the notes are still kept, so the code that
// writes them runs the same in both builds. The desktop backend is
// ../CrashHandler.cpp.
#include "engine/platform/CrashHandler.h"

#include <deque>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::deque<std::string>& Ring() {
    static std::deque<std::string> notes;
    return notes;
}

} // namespace

bool CrashHandler::Install(const std::filesystem::path&, std::string_view) {
    Log::Info("CrashHandler: not available in the browser; no crash reports are written");
    return false;
}

void CrashHandler::Uninstall() {}

bool CrashHandler::Installed() { return false; }

void CrashHandler::Note(std::string_view text) {
    auto& ring = Ring();
    if (ring.size() == noteCount) ring.pop_front();
    ring.emplace_back(text.substr(0, noteSize - 1));
}

std::vector<std::string> CrashHandler::Notes() {
    return {Ring().begin(), Ring().end()};
}

void CrashHandler::ClearNotes() { Ring().clear(); }

std::filesystem::path CrashHandler::ReportFile() { return {}; }

} // namespace engine
