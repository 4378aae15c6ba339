#pragma once
namespace engine {
// Registers the retained interface components for scene files, and the
// "alpha" animation property (the CanvasGroup of the animated node).
void RegisterUiComponents();
} // namespace engine
