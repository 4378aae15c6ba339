#pragma once
// Registers the profile subsystem's component types with
// engine::ComponentRegistry, so scene files can create them.
void RegisterProfileComponents();
