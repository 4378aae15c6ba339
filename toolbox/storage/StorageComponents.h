#pragma once
// Registers the storage toolkit's component types with the
// engine::ComponentRegistry so scene files can create them. Call once at
// start-up (after the engine's own registrations).
namespace ostrane::toolbox {

void RegisterStorageComponents();

} // namespace ostrane::toolbox
