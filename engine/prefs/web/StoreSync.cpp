#include "engine/prefs/StoreSync.h"

#include <emscripten/emscripten.h>

namespace {
// altuvoStorage is set up by the page's platform script (the IDBFS mount).
EM_JS(void, altuvo_storage_flush, (), {
    if (Module.altuvoStorage) Module.altuvoStorage.flush('commit');
});
}

namespace engine {

void StoreSync::Committed() { altuvo_storage_flush(); }

} // namespace engine
