#pragma once
// ---------------------------------------------------------------------------
// AdUnit: one ad object of the ad network (an interstitial or a rewarded
// video for one ad unit). Load and Show answer through the notifications,
// always on the main thread, possibly in a later frame:
//   Load -> onLoaded | onLoadFailed
//   Show -> onDisplayed, then (onClicked ...) [onRewarded] onClosed | onDisplayFailed
// A shown ad is used up: the next one needs another Load.
// ---------------------------------------------------------------------------
#include <functional>
#include <string>

class AdUnit {
public:
    virtual ~AdUnit() = default;
    virtual void Load() = 0;
    virtual void Show() = 0;
    // After Destroy no notification comes any more.
    virtual void Destroy() = 0;

    std::string unitId;
    bool rewarded = false;

    // --- Notifications -----------------------------------------------------
    std::function<void()> onLoaded;
    std::function<void(const std::string& error)> onLoadFailed;
    std::function<void()> onDisplayed;
    std::function<void(const std::string& error)> onDisplayFailed;
    std::function<void()> onClicked;
    std::function<void()> onClosed;
    std::function<void()> onInfoChanged;
    std::function<void(const std::string& reward)> onRewarded;   // rewarded videos only
};
