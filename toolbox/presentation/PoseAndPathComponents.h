#pragma once
namespace ostrane::toolbox {
// Registers the pose, attachment, path and wire components for scene files.
void RegisterPoseAndPathComponents();
} // namespace ostrane::toolbox
