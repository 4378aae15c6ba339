#pragma once
// Registers every component type of the game's own code (game, menu,
// profile, services) with engine::ComponentRegistry, so scene files can
// create them.
void RegisterGameComponents();
