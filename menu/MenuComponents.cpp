#include "menu/MenuComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "menu/MainScreen.h"
#include "menu/PrintHierarchy.h"
#include "menu/ScreenShoter.h"
#include "menu/ShowFramerate.h"

void RegisterMenuComponents() {
    engine::ComponentRegistry::Type<MainScreen>("MainScreen");
    engine::ComponentRegistry::Type<ShowFramerate>("ShowFramerate");
    engine::ComponentRegistry::Type<PrintHierarchy>("PrintHierarchy");
    engine::ComponentRegistry::Type<ScreenShoter>("ScreenShoter");
}
