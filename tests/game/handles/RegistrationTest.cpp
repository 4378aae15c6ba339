// Scene files create the handles, the belt, the pointer and the sounds by
// type name and fill the handles' fields.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"
#include "game/BeltManager.h"
#include "game/HandleComponents.h"
#include "game/RagDollGUI.h"
#include "menu/MousePointerManager.h"
#include "menu/SoundManager.h"

// The type names must be registered before the file is read, because that is how the loader finds
// the components. The handles' paths come in two forms: "./Hand" starts at the node that carries
// the component, "Seat" at the top of the scene.
TEST(RegistrationTest, ASceneFileBuildsTheComponentsWithTheirFields) {
    RegisterHandleComponents();
    const auto doc = nlohmann::json::parse(R"({
      "name": "Test",
      "nodes": [
        { "name": "Input", "components": [ { "type": "MousePointerManager" }, { "type": "SoundManager" } ] },
        { "name": "Seat", "components": [ { "type": "BeltManager" } ] },
        { "name": "Passenger",
          "components": [ { "type": "RagDollGUI", "goDownBelt": false,
                            "handPoint": "./Hand", "backPoint": "./Back", "feetPoint": "./Feet",
                            "beltPoint": "Seat" } ],
          "children": [ { "name": "Hand" }, { "name": "Back" }, { "name": "Feet" } ] }
      ]
    })");
    auto scene = engine::SceneFile::FromJson(doc, "Test");
    ASSERT_NE(scene, nullptr);
    // The message is only evaluated when the check fails, so `front()` is not called on an empty
    // list.
    EXPECT_TRUE(engine::SceneFile::lastErrors.empty()) << engine::SceneFile::lastErrors.front();

    auto* handles = scene->Find("Passenger")->GetComponent<RagDollGUI>();
    ASSERT_NE(handles, nullptr);
    // The handles move the camera by default, so a false here shows that the file's value was
    // read.
    EXPECT_FALSE(handles->goDownBelt);
    EXPECT_EQ(handles->handPoint, scene->Find("Passenger/Hand"));
    EXPECT_EQ(handles->backPoint, scene->Find("Passenger/Back"));
    EXPECT_EQ(handles->feetPoint, scene->Find("Passenger/Feet"));
    EXPECT_EQ(handles->beltPoint, scene->Find("Seat"));
    EXPECT_NE(scene->Find("Seat")->GetComponent<BeltManager>(), nullptr);
    EXPECT_NE(scene->Find("Input")->GetComponent<MousePointerManager>(), nullptr);
    EXPECT_NE(scene->Find("Input")->GetComponent<SoundManager>(), nullptr);
    // This scene is not handed to SceneManager, so the test empties it itself.
    scene->Clear();
}
