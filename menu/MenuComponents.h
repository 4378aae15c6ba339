#pragma once
// Registers the menu's component types (the menu object and the
// diagnostics components) with engine::ComponentRegistry, so scene files can
// create them.
void RegisterMenuComponents();
