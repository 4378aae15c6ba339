/*
 * Checks that a Compressor keeps the whole tree around it alive when another scene becomes active.
 */
#include "toolbox/storage/Compressor.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"

using ostrane::toolbox::Compressor;

TEST(CompressorTest, KeepsItsRootAcrossSceneLoads) {
    engine::SceneManager::Reset();
    engine::SceneManager::SetActive(std::make_unique<engine::Scene>("First"));
    engine::Node* root = engine::SceneManager::Active().CreateRoot("Holder");
    engine::Node* child = root->CreateChild("Inner");
    // The component sits on the child, yet the root is what must survive: "Plain", with no such
    // component, is the control.
    child->AddComponent<Compressor>();
    engine::Node* other = engine::SceneManager::Active().CreateRoot("Plain");
    EXPECT_TRUE(root->SurvivesSceneLoads());
    EXPECT_FALSE(other->SurvivesSceneLoads());

    engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Second"));
    // Same pointer, so the node was moved and not rebuilt.
    EXPECT_EQ(engine::SceneManager::Persistent().Find("Holder/Inner"), child);
    EXPECT_EQ(engine::SceneManager::Active().Find("Plain"), nullptr);
    engine::Loop::Shutdown();
    engine::SceneManager::Reset();
}
