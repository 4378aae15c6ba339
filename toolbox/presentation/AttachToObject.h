#pragma once
// ---------------------------------------------------------------------------
// AttachToObject: makes its node follow a target in position, rotation,
// both, as a child (Parent: parented once when created, then the component
// turns itself off) or at a fixed relative pose (FromTo: `transformation`,
// the pose of this node seen from the target). With `smooth` the follow is
// gradual at smoothFactor per second. The engine has no edit mode: the
// program always runs, so Never does nothing and OnlyOnPlay acts like Always.
// ---------------------------------------------------------------------------
#include "engine/core/Component.h"
#include "toolbox/presentation/TransformPose.h"

namespace ostrane::toolbox {

class AttachToObject : public engine::Component {
public:
    enum class Mode : int { Never = 0, OnlyOnPlay = 1, Always = 2 };
    enum class AttachType : int { Position = 0, Rotation = 1, PositionAndRotation = 2, Parent = 3, FromTo = 4 };

    Mode mode = Mode::OnlyOnPlay;
    AttachType attachType = AttachType::PositionAndRotation;
    engine::Node* m_target = nullptr;
    bool update = true;
    bool smooth = false;
    float smoothFactor = 15.0f;
    bool followInLateStep = false;
    engine::Node* m_transform = nullptr;
    TransformPose transformation;
    bool activated = true;

    virtual engine::Node* target() { return m_target; }
    virtual void target(engine::Node* value) { m_target = value; }
    void SetTarget(engine::Node* value) { target(value); }
    void Toggle() { activated = !activated; }
    void Attach(AttachType type, engine::Node* to);
    void EvaluateAttach();
    // Stores the current pose of this node relative to the target as
    // `transformation` (what FromTo then holds).
    void RecordTransformation();

    void Awake() override;
    void Start() override;
    void Update() override {
        if (!followInLateStep) EvaluateAttach();
    }
    void LateUpdate() override {
        if (followInLateStep) EvaluateAttach();
    }

private:
    bool parented = false;
};

} // namespace ostrane::toolbox
