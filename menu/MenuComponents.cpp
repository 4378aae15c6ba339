/*
 * Binds five component classes to the string names the registry knows them by. Four are registered
 * by name alone. SafetyBriefing also exposes its lines, its timings, its links to scene nodes and
 * two methods, because its header leaves the line lists empty and the node links null until they
 * are filled from outside the class.
 */
#include "menu/MenuComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "menu/MainScreen.h"
#include "menu/PrintHierarchy.h"
#include "menu/SafetyBriefing.h"
#include "menu/ScreenShoter.h"
#include "menu/ShowFramerate.h"

void RegisterMenuComponents() {
    engine::ComponentRegistry::Type<MainScreen>("MainScreen");
    engine::ComponentRegistry::Type<ShowFramerate>("ShowFramerate");
    engine::ComponentRegistry::Type<PrintHierarchy>("PrintHierarchy");
    engine::ComponentRegistry::Type<ScreenShoter>("ScreenShoter");
    // The strings are separate from the C++ names, so renaming a member does not rename its entry,
    // and data using the old string stays tied to it. Run-time state such as currentLine and
    // finished is left out, since the component sets it itself.
    engine::ComponentRegistry::Type<SafetyBriefing>("SafetyBriefing")
        .Field("lineKeys", &SafetyBriefing::lineKeys)
        .Field("linePoses", &SafetyBriefing::linePoses)
        .Field("lineShots", &SafetyBriefing::lineShots)
        .Field("lineCuts", &SafetyBriefing::lineCuts)
        .Field("masksLine", &SafetyBriefing::masksLine)
        .Field("pathLine", &SafetyBriefing::pathLine)
        .Field("speakerKey", &SafetyBriefing::speakerKey)
        .Field("pauseBetweenLines", &SafetyBriefing::pauseBetweenLines)
        .Field("startDelay", &SafetyBriefing::startDelay)
        .Field("director", &SafetyBriefing::director)
        .Field("aislePath", &SafetyBriefing::aislePath)
        .Field("speaker", &SafetyBriefing::speaker)
        .Field("poseSources", &SafetyBriefing::poseSources)
        .Field("figure", &SafetyBriefing::figure)
        .Field("masks", &SafetyBriefing::masks)
        .Field("tubes", &SafetyBriefing::tubes)
        .Field("maskDrop", &SafetyBriefing::maskDrop)
        .Field("maskDropTime", &SafetyBriefing::maskDropTime)
        .Field("fade", &SafetyBriefing::fade)
        .Field("fadeOutTime", &SafetyBriefing::fadeOutTime)
        .Field("labels", &SafetyBriefing::labels)
        .Field("menuScene", &SafetyBriefing::menuScene)
        .Method("Replay", &SafetyBriefing::Replay)
        .Method("Finish", &SafetyBriefing::Finish);
}
