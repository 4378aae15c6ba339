#pragma once
namespace ostrane::toolbox {
// Registers the camera director, shot, path and look components and the
// virtual human's eyes and mouth for scene files.
void RegisterCameraAndFaceComponents();
} // namespace ostrane::toolbox
