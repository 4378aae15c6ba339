#pragma once
// ---------------------------------------------------------------------------
// ForceMode: how Rigidbody::AddForce / AddTorque read their vector.
// ---------------------------------------------------------------------------
namespace engine {

enum class ForceMode : int {
    Force = 0,            // newtons, acts over the next physics step: dv = F / m * dt
    Acceleration = 1,     // m/s^2, acts over the next step whatever the mass: dv = a * dt
    Impulse = 2,          // N*s, at once: dv = J / m
    VelocityChange = 3,   // m/s, at once whatever the mass: dv = v
};

} // namespace engine
