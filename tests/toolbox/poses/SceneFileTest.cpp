// The components as a scene file places them: registered names and fields,
// node links resolved, and the whole set running in the loop.
#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneFile.h"
#include "engine/render/RenderComponents.h"
#include "tests/toolbox/poses/PoseFixture.h"
#include "toolbox/presentation/AttachToObject.h"
#include "toolbox/presentation/BezierPath.h"
#include "toolbox/presentation/Billboard.h"
#include "toolbox/presentation/HierarchyPoses.h"
#include "toolbox/presentation/PresentationComponents.h"
#include "toolbox/presentation/WireGenerator.h"

using namespace ostrane::toolbox;
using namespace ostrane::toolbox::procgenutility;

TEST_F(PoseTest, SceneFileBuildsACableWireAnAttachmentAndABillboard) {
    // Both registrations come before the parse into a scene, because the file names its component
    // types as strings that the registry has to know by then.
    engine::RegisterRenderComponents();
    RegisterPresentationComponents();
    const auto doc = nlohmann::json::parse(R"({ "name": "Rig", "nodes": [
      { "name": "Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [ { "type": "Camera" } ] },
      { "name": "Panel", "position": [0, 2, 0] },
      { "name": "Mask", "position": [0.3, 1, 0], "rotation": [0, 0, 0] },
      { "name": "Tube", "components": [
          { "type": "BezierPath", "start": "Panel", "end": "Mask", "resolution": 7, "gravityMultiplier": 0.1,
            "distanceMultiplier": 0.2, "minGravityDistance": 0, "maxGravityDistance": 1 },
          { "type": "WireGenerator", "sides": 12, "radius": 0.01, "updateInRealtime": true } ] },
      { "name": "Tag", "components": [
          { "type": "AttachToObject", "target": "Mask", "attachType": 0, "mode": 2 },
          { "type": "Billboard", "fixScale": true, "factor": 2 } ] },
      { "name": "Figure", "components": [ { "type": "HierarchyPoses", "rootTransform": "Figure", "animationDuration": 0.5 } ],
        "children": [ { "name": "Arm" } ] },
      { "name": "Bad", "components": [ { "type": "WireGenerator", "sides": "many" } ] }
    ] })");
    auto scene = engine::SceneFile::FromJson(doc, "Rig");
    ASSERT_TRUE(scene);
    // A string given for the numeric `sides` is recorded as an error, yet the scene is still
    // returned and the other nodes are used below.
    ASSERT_EQ(engine::SceneFile::lastErrors.size(), 1u);   // only the bad field
    engine::SceneManager::SetActive(std::move(scene));
    // The scene is made active before its components awake, and both happen before the first
    // frame.
    engine::SceneFile::AwakeAll(engine::SceneManager::Active());
    Frames(2);

    engine::Scene& s = engine::SceneManager::Active();
    auto* wire = s.Find("Tube")->GetComponent<WireGenerator>();
    ASSERT_TRUE(wire->mesh);
    // Seven path samples with a ring of twelve vertices each, 84 in all.
    EXPECT_EQ(wire->mesh->VertexCount(), 7u * 12u);
    // Panel and Mask are about 1.04 apart, past the maximum of 1, so the node links must have been
    // resolved for the factor to leave 0.
    EXPECT_GT(s.Find("Tube")->GetComponent<BezierPath>()->distanceFactor, 0.0f);

    engine::Node* tag = s.Find("Tag");
    ExpectVec(tag->GetPosition(), {0.3f, 1, 0});
    // The camera is offset from the tag by (0.3, 1, 10), about 10.05 away, so the scale is 10.05 *
    // factor 2 * 0.01, about 0.201.
    EXPECT_NEAR(tag->localScale.x, glm::length(glm::vec3(0.3f, 1, 10)) * 2 * 0.01f, 1e-5f);

    auto* figure = s.Find("Figure")->GetComponent<HierarchyPoses>();
    // Poses are numbered in the order they are created, so "rest", taken with the arm at the
    // origin, is pose 0.
    figure->CreatePose("rest");
    s.Find("Figure")->Find("Arm")->localPosition = {0, 1, 0};
    figure->CreatePose("raised");
    // Calls the method by name with JSON arguments. The arm has to be back at once, as no frame
    // runs before the check despite the animation duration of 0.5.
    engine::ComponentRegistry::InvokeMethod(s.Find("Figure"), "HierarchyPoses", "SetPose", {nlohmann::json(0)});
    ExpectVec(s.Find("Figure")->Find("Arm")->localPosition, {0, 0, 0});
}
