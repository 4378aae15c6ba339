#pragma once
// ---------------------------------------------------------------------------
// HouseAdView: where house ads load and show. The network puts it on a node
// of its own that survives scene loads. A shown ad covers the whole screen,
// in front of every other GUI, and takes every press while it shows (GUI
// modalDepth): the image (a press opens the link, when there is one) and a
// close control in the top right corner ("AdClose"), which counts down the
// creative's minimum display time before it can be pressed.
// ---------------------------------------------------------------------------
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "engine/render/Texture.h"
#include "services/HouseAdUnit.h"

class HouseAdView : public engine::Component {
public:
    static inline HouseAdView* instance = nullptr;
    static constexpr int guiDepth = -100000;   // in front of everything else

    // Creates the view's node when there is none.
    static HouseAdView& Ensure();

    void Load(std::shared_ptr<HouseAdUnit::Slot> slot);
    void Present(std::shared_ptr<HouseAdUnit::Slot> slot);
    // Closes the ad showing (the close control); false when it may not close yet.
    bool Close();

    bool IsShowing() const { return showing != nullptr; }
    float ShownSeconds() const { return shownSeconds; }

    void Awake() override;
    void Update() override;
    void OnGUI() override;
    void OnDestroy() override;

private:
    static engine::Sequence LoadCreative(std::shared_ptr<HouseAdUnit::Slot> slot);
    std::shared_ptr<HouseAdUnit::Slot> showing;
    float shownSeconds = 0.0f;   // real time the ad has been on screen
    engine::TexturePtr black;
};
