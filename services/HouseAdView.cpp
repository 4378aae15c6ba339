/*
 * Fetches a creative and its image into a slot, then draws that slot full screen until the player
 * closes it. A slot goes from Loading to Loaded in LoadCreative, to Showing in Present, and back
 * to Empty in Close or on a failed load. Only one slot can be in showing at a time; Update counts
 * its time on screen and OnGUI draws it and takes the presses. State is changed before the owner
 * is notified, so a callback finds the slot up to date.
 */
#include "services/HouseAdView.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/net/WebRequest.h"
#include "engine/platform/Platform.h"

namespace {

using State = HouseAdUnit::Slot::State;

std::string Failure(const engine::WebRequest& r) { return r.error.empty() ? std::string("unexpected answer") : r.error; }

} // namespace

HouseAdView& HouseAdView::Ensure() {
    if (instance) return *instance;
    engine::Node* node = engine::SceneManager::Active().CreateRoot("HouseAds");
    node->DontDestroyOnLoad();
    return *node->AddComponent<HouseAdView>();
}

void HouseAdView::Awake() {
    if (!instance) instance = this;
    // One opaque black pixel, stretched by OnGUI over the whole screen as the backdrop.
    black = std::make_shared<engine::Texture>(1, 1);
    black->SetPixel(0, 0, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    black->Apply();
}

void HouseAdView::OnDestroy() {
    if (instance == this) instance = nullptr;
    // The modal depth is released only if this view's ad set it; left in place, it would go on
    // blocking the rest of the GUI.
    if (showing) engine::GUI::modalDepth.reset();
    showing.reset();
}

void HouseAdView::Load(std::shared_ptr<HouseAdUnit::Slot> slot) {
    slot->state = State::Loading;
    StartSequence(LoadCreative(std::move(slot)));
}

// The slot is taken by value, so the sequence keeps it alive across both downloads even if its
// unit is destroyed meanwhile.
engine::Sequence HouseAdView::LoadCreative(std::shared_ptr<HouseAdUnit::Slot> slot) {
    const std::string query = engine::WebRequest::EncodeForm({{"unit", slot->unitId}, {"app", slot->appId}});
    auto creative = engine::WebRequest::Get(slot->baseUrl + "/ads/v1/creative?" + query);
    co_await creative;
    auto fail = [&slot](const std::string& why) {
        slot->state = State::Empty;
        slot->image.reset();
        slot->LoadFailed(why);
    };
    if (!creative->Succeeded()) {
        fail("no creative: " + Failure(*creative));
        co_return;
    }
    // With exceptions turned off, malformed JSON gives a discarded value, which fails the
    // is_object test below.
    const auto j = nlohmann::json::parse(creative->body, nullptr, false);
    if (!j.is_object() || !j.contains("image") || !j["image"].is_string()) {
        fail("no creative: the answer names no image");
        co_return;
    }
    // Images come from the same server only.
    const std::string image = j["image"].get<std::string>();
    // "/a.png" passes, while "a.png" and "//other/a.png" are refused. The leading slash also ends
    // the host part when the path is appended to baseUrl.
    if (image.empty() || image[0] != '/' || image.rfind("//", 0) == 0) {
        fail("no creative: the image is not a path on the ad server");
        co_return;
    }
    std::string link;
    if (j.contains("link") && j["link"].is_string()) link = j["link"].get<std::string>();
    float minDisplay = 0.0f;
    if (j.contains("minDisplaySeconds") && j["minDisplaySeconds"].is_number()) {
        const float s = j["minDisplaySeconds"].get<float>();
        // A request for 45 seconds becomes 30 and -2 becomes 0; a non-finite number leaves the
        // minimum at 0.
        if (std::isfinite(s)) minDisplay = std::clamp(s, 0.0f, HouseAdUnit::maxDisplaySeconds);
    }

    auto download = engine::WebRequest::Get(slot->baseUrl + image);
    co_await download;
    if (!download->Succeeded()) {
        fail("the image did not load: " + Failure(*download));
        co_return;
    }
    std::string error;
    auto texture = engine::Texture::FromPngBytes(download->body, &error);
    if (!texture) {
        fail("the image is broken: " + error);
        co_return;
    }
    texture->wrap = engine::Texture::Wrap::Clamp;
    slot->image = std::move(texture);
    slot->link = std::move(link);
    slot->minDisplaySeconds = minDisplay;
    slot->state = State::Loaded;
    slot->Loaded();
}

void HouseAdView::Present(std::shared_ptr<HouseAdUnit::Slot> slot) {
    // The refused slot stays Loaded, so it can be shown later without another download.
    if (showing) {
        slot->DisplayFailed("another ad is showing");
        return;
    }
    showing = std::move(slot);
    showing->state = State::Showing;
    shownSeconds = 0.0f;
    engine::GUI::modalDepth = guiDepth;
    showing->Displayed();
}

bool HouseAdView::Close() {
    if (!showing || shownSeconds < showing->minDisplaySeconds) return false;
    // The slot moves to a local and showing is emptied before the callbacks, so a handler can
    // present another ad at once. A rewarded slot reports its reward before the close.
    auto slot = std::move(showing);
    showing.reset();
    engine::GUI::modalDepth.reset();
    slot->state = State::Empty;
    slot->image.reset();
    if (slot->rewarded) slot->Rewarded();
    slot->Closed();
    return true;
}

void HouseAdView::Update() {
    // Unscaled time keeps the countdown running while the game's time scale is 0.
    if (showing) shownSeconds += engine::Time::unscaledDeltaTime;
}

void HouseAdView::OnGUI() {
    if (!showing) return;
    engine::GUI::depth = guiDepth;
    const float w = engine::GUI::ScreenWidth(), h = engine::GUI::ScreenHeight();
    engine::GUI::DrawTexture({0.0f, 0.0f, w, h}, black.get());

    // On a 2000 by 1000 screen the band is 120 high, the picture starts at (80, 120) and measures
    // 1840 by 840, and the close control is an 84 square at (1898, 18), clear of the picture.
    const float bar = h * 0.12f;   // the band at the top that holds the close control
    const engine::Rect picture{w * 0.04f, bar, w * 0.92f, h - bar - h * 0.04f};
    engine::GUI::DrawTexture(picture, showing->image.get(), engine::ScaleMode::ScaleToFit);
    static const engine::GUIStyle invisible;
    engine::GUI::SetNextControlName("AdImage");
    if (engine::GUI::Button(picture, "", invisible) && !showing->link.empty()) {
        // The click is reported even if the link fails to open.
        if (!engine::Platform::OpenURL(showing->link)) engine::Log::Warning("house ads: the ad's link could not be opened");
        showing->Clicked();
    }

    const float size = bar * 0.7f;
    const engine::Rect close{w - size - bar * 0.15f, bar * 0.15f, size, size};
    auto style = engine::GUI::CurrentSkin().button;
    style.fontSize = static_cast<int>(size * 0.5f);
    style.alignment = engine::TextAnchor::MiddleCenter;
    const float left = showing->minDisplaySeconds - shownSeconds;
    engine::GUI::SetNextControlName("AdClose");
    if (left > 0.0f) {
        // Rounding up keeps the label from reading 0 while the ad is still locked: with 1.8
        // seconds left it shows 2.
        engine::GUI::Box(close, std::to_string(static_cast<int>(std::ceil(left))), style);
    } else if (engine::GUI::Button(close, "X", style)) {
        Close();
    }
}
