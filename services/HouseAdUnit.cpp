/*
 * Passes load and show requests to the shared HouseAdView and turns its results into the owner's
 * callbacks. Unit and view share one Slot, whose state decides which requests go through. Each
 * notification checks the owner first, so results that arrive after the unit is gone are dropped.
 */
#include "services/HouseAdUnit.h"

#include <utility>

#include "services/HouseAdView.h"

void HouseAdUnit::Slot::Loaded() {
    if (owner && owner->onLoaded) owner->onLoaded();
}
void HouseAdUnit::Slot::LoadFailed(const std::string& error) {
    if (owner && owner->onLoadFailed) owner->onLoadFailed(error);
}
void HouseAdUnit::Slot::Displayed() {
    if (owner && owner->onDisplayed) owner->onDisplayed();
}
void HouseAdUnit::Slot::DisplayFailed(const std::string& error) {
    if (owner && owner->onDisplayFailed) owner->onDisplayFailed(error);
}
void HouseAdUnit::Slot::Clicked() {
    if (owner && owner->onClicked) owner->onClicked();
}
void HouseAdUnit::Slot::Rewarded() {
    if (owner && owner->onRewarded) owner->onRewarded("house reward");
}
void HouseAdUnit::Slot::Closed() {
    if (owner && owner->onClosed) owner->onClosed();
}

HouseAdUnit::HouseAdUnit(std::string baseUrl, std::string appId, std::string id, bool isRewarded)
    : slot(std::make_shared<Slot>()) {
    // The id is copied here before it is moved into the slot below.
    unitId = id;
    rewarded = isRewarded;
    slot->owner = this;
    slot->baseUrl = std::move(baseUrl);
    slot->appId = std::move(appId);
    slot->unitId = std::move(id);
    slot->rewarded = isRewarded;
}

HouseAdUnit::~HouseAdUnit() { Destroy(); }

void HouseAdUnit::Load() {
    // A repeated call during a load, or with an ad ready, raises no callback.
    if (slot->state == Slot::State::Loading || slot->state == Slot::State::Loaded) return;
    HouseAdView* view = HouseAdView::instance;
    if (!view) {
        slot->LoadFailed("the ad network is not started");
        return;
    }
    view->Load(slot);
}

void HouseAdUnit::Show() {
    HouseAdView* view = HouseAdView::instance;
    if (!view || slot->state != Slot::State::Loaded) {
        slot->DisplayFailed("no ad is loaded");
        return;
    }
    view->Present(slot);
}

// Only the link to the owner is cut; a running load keeps its own reference to the slot. A second
// call, as from the destructor, is harmless.
void HouseAdUnit::Destroy() { slot->owner = nullptr; }
