/*
 * Turns the list of ragdoll parts into a tree of nodes, each with a body, one collider and, where
 * the part is linked, a joint to its parent's body. Build goes through the list once and looks
 * parents up by index, so a parent has to stand before its children. WorstJointGap then measures
 * how far the joints have been pulled apart, which tests can follow step by step.
 */
#pragma once
// Builds the blueprint ragdoll as scene nodes with physics components.
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "tests/engine/physics/RagdollBlueprint.h"

namespace physics_test {

// Nodes and bodies share the index of their part. Joints do not: parts without a link add none.
// The scene owns everything pointed to here.
struct EngineRagdoll {
    std::vector<engine::Node*> nodes;
    std::vector<engine::Rigidbody*> bodies;
    std::vector<engine::Joint*> joints;

    // The root bone sits at origin + its offset; the tree hangs under `parent`
    // when given, else it is a new scene root.
    static EngineRagdoll Build(engine::Scene& scene, const glm::vec3& origin, engine::Node* parent = nullptr) {
        EngineRagdoll r;
        for (const RagdollPart& p : RagdollParts()) {
            engine::Node* n;
            if (p.parent < 0) {
                n = parent ? parent->CreateChild(p.name) : scene.CreateRoot(p.name);
                n->localPosition = origin + p.offset;
            } else {
                n = r.nodes[p.parent]->CreateChild(p.name);
                n->localPosition = p.offset;
            }
            auto* rb = n->AddComponent<engine::Rigidbody>();
            rb->mass = p.mass;
            if (p.shape == RagdollPart::Shape::Capsule) {
                auto* c = n->AddComponent<engine::CapsuleCollider>();
                c->radius = p.size.x;
                c->height = p.size.y;
                // For a capsule, size packs radius, height and axis number into x, y and z. A box
                // uses it as its three edge lengths.
                c->direction = static_cast<int>(p.size.z);
                c->center = p.center;
            } else {
                auto* c = n->AddComponent<engine::BoxCollider>();
                c->size = p.size;
                c->center = p.center;
            }
            engine::Joint* j = nullptr;
            if (p.link == RagdollPart::Link::Character) {
                auto* cj = n->AddComponent<engine::CharacterJoint>();
                cj->swingAxis = p.swingAxis;
                // The four limits are low twist, high twist, first swing and second swing. A hinge
                // reads only the first two.
                cj->lowTwistLimit = p.limits.x;
                cj->highTwistLimit = p.limits.y;
                cj->swing1Limit = p.limits.z;
                cj->swing2Limit = p.limits.w;
                j = cj;
            } else if (p.link == RagdollPart::Link::Hinge) {
                auto* h = n->AddComponent<engine::HingeJoint>();
                h->useLimits = true;
                h->limits = {p.limits.x, p.limits.y};
                j = h;
            }
            if (j) {
                j->axis = p.axis;
                j->connectedBody = r.bodies[p.parent];
                r.joints.push_back(j);
            }
            r.nodes.push_back(n);
            r.bodies.push_back(rb);
        }
        return r;
    }

    // Largest distance between the two ends of any joint (m).
    float WorstJointGap() const {
        float worst = 0.0f;
        for (engine::Joint* j : joints) {
            // Each anchor is local to its own node, so both are taken to world space before they
            // are compared.
            const glm::vec3 a = j->node->TransformPoint(j->anchor);
            const glm::vec3 b = j->connectedBody->node->TransformPoint(j->connectedAnchor);
            worst = std::max(worst, glm::length(a - b));
        }
        return worst;
    }
};

} // namespace physics_test
