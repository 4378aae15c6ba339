#pragma once
// ---------------------------------------------------------------------------
// BreadcrumbLog: breadcrumbs of what the game was doing, for crash reports.
// Each one, "<seconds since the scene loaded> [<key>] <value>", goes to the
// debug log and into the crash handler's ring of the last breadcrumbs. On
// every scene load it writes "PreviousLevel" (the scene before, "Null" at
// first) and "Level"; every AUTO_LOG_TIME_DELAY seconds a "TimeStamp".
//
// With settings [services] crash_reports = true it also installs the crash
// handler (reports in <data folder>/crash-reports) and, on its first frame,
// uploads the reports earlier runs left there; a report is deleted only once
// the server answered that it stored it.
//
// One object lives for the run on a node that survives scene loads; a
// second one destroys its node.
// ---------------------------------------------------------------------------
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"

namespace ostrane::stagio {

class BreadcrumbLog : public engine::Component {
public:
    static constexpr const char* KEY_LEVEL = "Level";
    static constexpr const char* KEY_PREVIOUS_LEVEL = "PreviousLevel";
    static constexpr const char* KEY_USER_ACTION = "UserAction";
    static constexpr const char* KEY_TIMESTAMP = "TimeStamp";
    static constexpr const char* KEY_SOCIAL = "Social";
    static constexpr const char* KEY_ADVERTISING = "Advertising";
    static constexpr const char* KEY_ADVERTISING_INIT = "AdvertisingInit";
    static constexpr const char* KEY_ADVERTISING_LOAD = "AdvertisingLoad";
    static constexpr const char* KEY_REMOTE_ADS = "RemoteAdsStatus";
    static constexpr const char* KEY_MAIN_BUTTONS = "Main Buttons";
    static constexpr const char* KEY_CUSTOM_SCENARIO = "Custom Scenario";
    static constexpr const char* KEY_LEVEL_STATUS = "Level Status";

    static constexpr float AUTO_LOG_TIME_DELAY = 5.0f;   // seconds between two time breadcrumbs

    static inline BreadcrumbLog* instance = nullptr;
    static inline std::string previousLevel = "Null";

    // --- Scene-settable ----------------------------------------------------
    bool attachOnStart = false;   // the scene breadcrumbs already on the first frame
    bool showTimeLog = true;      // write the time breadcrumbs at all

    void Log(const std::string& key, const std::string& value);

    // The folder of crash reports.
    static std::filesystem::path ReportFolder();
    // Uploads every report of earlier runs; the ones stored are deleted.
    engine::Sequence UploadCrashReports();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static std::string Seconds();
    void LogTime();
    void OnLoad();
    engine::Sequence TimeLoop();
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace ostrane::stagio
