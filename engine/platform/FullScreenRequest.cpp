// The desktop: F11 and Alt+Enter toggle full screen (Services), so no
// control is offered; the armed area is only kept.
#include "engine/platform/FullScreenRequest.h"

namespace engine {

bool FullScreenRequest::Offered() { return offerEverywhere; }

void FullScreenRequest::Arm(const Area& area) { armed = area; }

void FullScreenRequest::Disarm() { armed.reset(); }

} // namespace engine
