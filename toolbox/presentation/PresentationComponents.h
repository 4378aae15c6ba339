#pragma once
namespace ostrane::toolbox {
// Registers the presentation toolkit's components, methods and state
// behaviours for scene and controller files.
void RegisterPresentationComponents();
} // namespace ostrane::toolbox
