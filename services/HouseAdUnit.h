#pragma once
// ---------------------------------------------------------------------------
// HouseAdUnit: an ad object of the house-ad network. Load asks the server
// for the unit's creative (GET /ads/v1/creative?unit=ID&app=APP: an image
// path on the same server, an optional link and a minimum display time),
// then fetches the image; no network, no creative or an image that is not a
// readable PNG is a load failure. Show hands the loaded creative to the
// HouseAdView, which draws it full screen and raises the notifications.
// ---------------------------------------------------------------------------
#include <memory>
#include <string>

#include "engine/render/Texture.h"
#include "services/AdUnit.h"

class HouseAdUnit : public AdUnit {
public:
    // What the unit and the view share: the view may outlive the unit while
    // a load or a showing is under way.
    struct Slot {
        enum class State : int { Empty = 0, Loading = 1, Loaded = 2, Showing = 3 };
        AdUnit* owner = nullptr;   // nullptr once the unit is destroyed
        std::string baseUrl;
        std::string appId;
        std::string unitId;
        bool rewarded = false;
        State state = State::Empty;
        engine::TexturePtr image;
        std::string link;                 // opened on a press on the image; "" for none
        float minDisplaySeconds = 0.0f;   // before this the ad cannot be closed

        void Loaded();
        void LoadFailed(const std::string& error);
        void Displayed();
        void DisplayFailed(const std::string& error);
        void Clicked();
        void Rewarded();
        void Closed();
    };

    static constexpr float maxDisplaySeconds = 30.0f;   // a creative asking for longer gets this

    HouseAdUnit(std::string baseUrl, std::string appId, std::string unitId, bool rewarded);
    ~HouseAdUnit() override;

    void Load() override;
    void Show() override;
    void Destroy() override;

    const std::shared_ptr<Slot>& GetSlot() const { return slot; }

private:
    std::shared_ptr<Slot> slot;
};
