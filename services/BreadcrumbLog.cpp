/*
 * Writes timestamped notes to the debug log and the crash handler, and sends the crash reports
 * that earlier runs left behind. Awake decides which object is the live one, so it has to run
 * before Start and OnDestroy, which do nothing for any other object. Start then hooks scene loads
 * and launches the timer loop and, when the crash_reports setting is on, the upload. The static
 * previousLevel carries the scene name from one load to the next.
 */
#include "services/BreadcrumbLog.h"

#include "engine/core/DecimalText.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "services/DuplicateNode.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/platform/CrashHandler.h"
#include "engine/platform/Platform.h"
#include "services/AppServices.h"

namespace ostrane::stagio {

namespace {
bool CrashReportsOn() { return engine::Settings::Get("services", "crash_reports") == "true"; }
} // namespace

std::string BreadcrumbLog::Seconds() {
    return engine::DecimalText::Shortest(static_cast<float>(engine::Time::TimeSinceLevelLoad()));
}

void BreadcrumbLog::Log(const std::string& key, const std::string& value) {
    const std::string line = Seconds() + " [" + key + "] " + value;
    engine::Log::Debug(line);
    engine::CrashHandler::Note(line);
}

// Only the debug log gets the colour tags; the crash handler's note stays plain text. The flag is
// read on each call, so switching it takes effect at the next tick while the loop keeps running.
void BreadcrumbLog::LogTime() {
    if (!showTimeLog) return;
    const std::string seconds = Seconds();
    engine::Log::Debug("<color=cyan>[" + std::string(KEY_TIMESTAMP) + "] " + seconds + "</color>");
    engine::CrashHandler::Note("[" + std::string(KEY_TIMESTAMP) + "] " + seconds);
}

// The old name must be logged before it is overwritten: a first load of "A" writes "Null" then
// "A", and a following load of "B" writes "A" then "B".
void BreadcrumbLog::OnLoad() {
    Log(KEY_PREVIOUS_LEVEL, previousLevel);
    previousLevel = engine::SceneManager::ActiveName();
    Log(KEY_LEVEL, previousLevel);
    LogTime();
}

engine::Sequence BreadcrumbLog::TimeLoop() {
    for (;;) {
        LogTime();
        co_await engine::WaitForSeconds(AUTO_LOG_TIME_DELAY);
    }
}

std::filesystem::path BreadcrumbLog::ReportFolder() { return engine::Platform::DataDir() / "crash-reports"; }

void BreadcrumbLog::Awake() {
    if (instance && instance != this) {
        DuplicateNode::Destroy(*this);
        return;
    }
    instance = this;
    GetNode().SetParent(nullptr);
    GetNode().DontDestroyOnLoad();
    if (CrashReportsOn())
        engine::CrashHandler::Install(ReportFolder(), "altuvo " + engine::Platform::VersionString() + ", " +
                                                           engine::Platform::OperatingSystem());
}

void BreadcrumbLog::Start() {
    // A duplicate can still get here, because its node is destroyed after Awake has returned.
    if (instance != this) return;
    // The handler is not removed from sceneLoaded, so it can outlive this object; the expired
    // guard keeps it from touching a dangling pointer.
    std::weak_ptr<bool> guard = alive;
    engine::SceneManager::sceneLoaded.push_back([this, guard](const std::string&) {
        if (!guard.expired()) OnLoad();
    });
    StartSequence(TimeLoop());
    if (attachOnStart) OnLoad();
    if (CrashReportsOn()) StartSequence(UploadCrashReports());
}

engine::Sequence BreadcrumbLog::UploadCrashReports() {
    std::vector<std::filesystem::path> reports;
    std::error_code ec;
    const auto own = engine::CrashHandler::ReportFile();
    for (const auto& entry : std::filesystem::directory_iterator(ReportFolder(), ec)) {
        const auto name = entry.path().filename().string();
        // This run's own report file is left out, since it does not belong to an earlier run.
        if (entry.is_regular_file(ec) && name.rfind("crash-", 0) == 0 && entry.path().extension() == ".txt" && entry.path() != own)
            reports.push_back(entry.path());
    }
    if (reports.empty()) co_return;

    AppServices& services = AppServices::Current();
    auto start = ServiceCall::Make();
    co_await services.Start(start);
    if (!start->Succeeded()) {
        engine::Log::Debug("crash reports: kept for later: " + start->error);
        co_return;
    }
    if (!services.IsSignedIn()) {
        auto signIn = ServiceCall::Make();
        co_await services.SignInAnonymously(signIn);
        if (!signIn->Succeeded()) {
            engine::Log::Debug("crash reports: kept for later: " + signIn->error);
            co_return;
        }
    }
    for (const auto& file : reports) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // A file that cannot be opened is skipped and stays on disk.
        if (!in && text.str().empty()) continue;
        auto sent = ServiceCall::Make();
        co_await services.SendCrashReport(text.str(), sent);
        // The first failure ends the whole upload; this file and those after it wait for a later
        // run.
        if (!sent->Succeeded()) {
            engine::Log::Debug("crash reports: kept for later: " + sent->error);
            co_return;
        }
        std::filesystem::remove(file, ec);
        engine::Log::Info("crash reports: a report of an earlier run was sent");
    }
}

void BreadcrumbLog::OnDestroy() {
    if (instance != this) return;
    instance = nullptr;
    alive.reset();
}

} // namespace ostrane::stagio
