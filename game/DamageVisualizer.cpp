/*
 * Fades in a mark and plays a sound on the first permitted contact. Both trigger callbacks lead to
 * Contact, which sets isCollided and starts the fader through ApplyDamage, and Update turns the
 * fader into the material's alpha and the renderer's visibility.
 */
#include "game/DamageVisualizer.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"

void DamageVisualizer::Start() {
    // A material set beforehand is kept, and then no renderer is looked up or switched on and off.
    if (!controlledMaterial) {
        const engine::Node* holder = markNode ? markNode : node;
        markRenderer = holder->GetComponent<engine::MeshRenderer>();
        if (markRenderer) controlledMaterial = markRenderer->material;
        else engine::Log::Warning("DamageVisualizer: no mark renderer for " + node->name);
    }
    audioSource = node->AddComponent<engine::AudioSource>();
    audioSource->playOnAwake = false;
    audioSource->clip = engine::AudioClip::Load("Sounds/Bone_Crack");
    // The pitch varies between 0.2 and 0.55 from one region to another.
    audioSource->pitch = 0.4f + engine::Random::Range(-0.2f, 0.15f);
    audioSource->volume = 0.9f;
}

void DamageVisualizer::Update() {
    const float alpha = MarkAlpha();
    if (controlledMaterial) controlledMaterial->color = glm::vec4(0.8f, 0.8f, 0.8f, alpha);
    if (markRenderer) markRenderer->enabled = alpha > 0.0f;
    trasparencyfader.Update(engine::Time::deltaTime);
}

void DamageVisualizer::ApplyDamage() {
    trasparencyfader = Utility::Fader(0.0f, Utility::Fader::Directions::up, 2.0f);
    trasparencyfader.StartFading();
}

void DamageVisualizer::Reset() {
    isCollided = false;
    trasparencyfader = Utility::Fader(0.0f, Utility::Fader::Directions::up, 2.0f);
    enableVisualization = false;
}

void DamageVisualizer::OnTriggerEnter(engine::Collider* other) { Contact(other); }

// A collider already touching when marking is enabled brings no new enter event, so ongoing
// contact has to count as well.
void DamageVisualizer::OnTriggerStay(engine::Collider* other) { Contact(other); }

void DamageVisualizer::Contact(const engine::Collider* other) {
    if (!enableVisualization || isCollided || !other || other->node->tag != frontSeatTag) return;
    isCollided = true;
    ApplyDamage();
    if (audioSource) audioSource->Play();
}

void DamageVisualizer::OnDestroy() {
    // The material is shared and can outlive this component, so it is left fully transparent.
    if (controlledMaterial) controlledMaterial->color = glm::vec4(0.9f, 0.9f, 0.9f, 0.0f);
}
