/*
 * Drives a timed force on a set of rigid bodies from one shared fader. Awake collects the bodies
 * and the pose model, Crash releases the pose and calls Impact to start the fader, Update advances
 * it and FixedUpdate turns its value into a force. Just the manager held in instance does the last
 * two.
 */
#include "game/CrashManager.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameManager.h"
#include "game/RagDollGUI.h"
#include "game/RagdollManager.h"

void CrashManager::Awake() {
    forceFader = Utility::Fader(0.0f, Utility::Fader::Directions::up, 10.0f);
    isCrashed = false;
    instance = this;
    rigidBodies = node->GetComponentsInChildren<engine::Rigidbody>();
    engine::Node* ragdoll = Utility::RecursiveSearch(node, "Ragdoll");
    body = ragdoll ? ragdoll->GetComponent<RagdollManager>() : nullptr;
    if (!body) engine::Log::Warning("CrashManager: no pose model on a node \"Ragdoll\" below " + node->name);
}

void CrashManager::OnDestroy() {
    if (instance != this) return;
    instance = nullptr;
    body = nullptr;
}

glm::vec3 CrashManager::PulseForce(float faderValue, bool firstGameVersion) {
    // A temporary fader is built only for its sine: value 0.5 gives the full peak, (0, 40, 80) in
    // scenario A, and 0.25 gives about 0.71 of it.
    Utility::Fader at(faderValue, Utility::Fader::Directions::up, pulseDuration);
    const float s = at.GetSinValue(1.0f);
    const glm::vec2 k = firstGameVersion ? pulseScenarioA : pulseScenarioB;
    return glm::vec3(0.0f, k.y, k.x) * s;
}

void CrashManager::Crash() {
    if (isCrashed) return;
    isCrashed = true;
    releaseBack = RagdollManager::backInRightPosition;
    if (body) {
        // The first argument is true only when hands and back are both in position, so good hands
        // with a wrong back count as wrong.
        body->ReleaseLock(RagdollManager::handsInRightPosition && RagdollManager::backInRightPosition,
                          RagdollManager::feetInRightPosition, releaseBack);
        body->SetDrag(0.0f, 0.05f);
    }
    Impact();
}

void CrashManager::Reset() {
    if (!isCrashed) return;
    isCrashed = false;
    RagDollGUI::ShowGUI();
    if (body) body->SetStartPosition(false);
}

void CrashManager::Impact() {
    forceFader = Utility::Fader(0.0f, Utility::Fader::Directions::up, pulseDuration);
    forceFader.StartFading();
}

void CrashManager::Update() {
    // The fader is shared, so a second manager advancing it too would shorten the pulse.
    if (instance == this) forceFader.Update(engine::Time::deltaTime);
}

void CrashManager::FixedUpdate() {
    if (instance != this || !(forceFader.GetValue() > 0.0f)) return;
    const glm::vec3 force = PulseForce(forceFader.GetValue(), GameManager::firstGameVersion);
    for (engine::Rigidbody* rb : rigidBodies) {
        rb->WakeUp();
        rb->AddForce(force);
    }
}
