#pragma once
// ---------------------------------------------------------------------------
// Registers the render module's component types and their scene fields:
//   Camera: fieldOfView, nearClipPlane, farClipPlane, orthographic,
//           orthographicSize, backgroundColor, clearFlags (0 colour, 1 depth
//           only, 2 nothing), depth
//   Light: color, intensity, ambientColor (scene-wide)
//   MeshRenderer and SkinnedMeshRenderer: the description fields of
//           MeshRenderer.h; SkinnedMeshRenderer adds bones and rootBone
// Call once before loading scenes (app and tests).
// ---------------------------------------------------------------------------
namespace engine {

void RegisterRenderComponents();

} // namespace engine
