#pragma once
// ---------------------------------------------------------------------------
// DamageVisualizer: the injury mark of one body region (skull, arms,
// abdomen, legs). When allowed, the first contact of the region with a
// collider tagged "FrontSeat" fades the mark in over 2 s and plays the bone
// crack once; the crash sequence can also apply the mark without a contact.
//
// Contacts are reported during the slow-motion replay, when the frozen
// passenger's colliders are triggers; the region's component hears them on
// its collider's node or its body's node.
//
// The mark is a material shared by the renderers that show it; its colour
// is written every frame: RGB 0.8 with alpha 0.6 x the eased fade. A mark
// at alpha 0 is not drawn at all, so a replacement shader that ignores
// alpha (the replay's) cannot show a region that was never marked.
// ---------------------------------------------------------------------------
#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "game/Utility.h"

namespace engine {
class AudioSource;
class Collider;
class MeshRenderer;
class Node;
} // namespace engine

class DamageVisualizer : public engine::Component {
public:
    static constexpr const char* frontSeatTag = "FrontSeat";

    // --- Scene configuration ---------------------------------------------------
    // The node whose renderer draws the mark (scene field "controlledMaterial");
    // its material becomes controlledMaterial when the region wakes.
    engine::Node* markNode = nullptr;
    engine::MaterialPtr controlledMaterial;   // the mark's material; none: nothing is drawn
    engine::MeshRenderer* markRenderer = nullptr;   // the renderer whose material that is, when found

    // --- State -------------------------------------------------------------------
    bool enableVisualization = false;   // a front-seat contact may mark the region
    bool isCollided = false;            // a contact has produced the mark
    Utility::Fader trasparencyfader{0.0f, Utility::Fader::Directions::up, 2.0f};   // mark opacity, eased
    engine::AudioSource* audioSource = nullptr;   // bone crack, added on the first frame

    static constexpr float markAlpha = 0.6f;   // opacity of a fully shown mark

    bool EnableVisualization() const { return enableVisualization; }
    void EnableVisualization(bool enable) { enableVisualization = enable; }

    // Fades the mark in from nothing over 2 s.
    void ApplyDamage();
    // Invisible from the next frame, contacts ignored until enabled again.
    void Reset();
    // The mark's alpha for the current fade.
    float MarkAlpha() const { return markAlpha * trasparencyfader.GetCosValue(); }

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;
    void OnDestroy() override;

private:
    void Contact(const engine::Collider* other);
};
