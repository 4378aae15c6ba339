#pragma once
namespace engine {
// Registers Animator for scene files.
void RegisterAnimComponents();
} // namespace engine
