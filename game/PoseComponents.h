#pragma once
// Registers the camera and pose components (CameraManager, AdaptCamera,
// CopyBones, CopyRotation, RagdollManager) so scene files can create them.
void RegisterPoseComponents();
