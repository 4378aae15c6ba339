#pragma once
// Registers the crash's component types (GameManager, CrashManager,
// DamageVisualizer, ReplayManager) and their scene fields with
// engine::ComponentRegistry.
void RegisterCrashComponents();
