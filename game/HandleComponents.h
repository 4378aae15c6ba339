#pragma once
// Registers the component types of the pose handles, the seat belt, the
// shared pointer and the interface sounds with engine::ComponentRegistry,
// so scene files can create them.
void RegisterHandleComponents();
