#include "engine/prefs/StoreSync.h"

namespace engine {

void StoreSync::Committed() {}

} // namespace engine
