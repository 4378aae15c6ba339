/*
 * Runs the pointer step each frame and resets its state on destruction.
 */
#include "engine/ui/UiService.h"

#include "engine/ui/UI.h"

namespace engine {

UiService::~UiService() { UI::Reset(); }

void UiService::PreUpdate() { UI::ProcessPointer(); }

} // namespace engine
