#pragma once
// A 15-part human ragdoll laid out like a biped rig: one node per bone,
// nested as the bones are, each with a body, a collider and a joint to its
// parent bone (anchored at the bone's own origin). Used by the joint tests
// and the physics benchmark, which builds the same parts in raw Bullet.
#include <array>
#include <vector>

#include <glm/glm.hpp>

namespace physics_test {

struct RagdollPart {
    enum class Shape { Capsule, Box };
    enum class Link { None, Character, Hinge };
    const char* name;
    int parent;            // index in the table, -1 for the root
    glm::vec3 offset;      // bone origin in the parent bone's space (m)
    Shape shape;
    glm::vec3 size;        // capsule: radius, height, axis; box: edge lengths
    glm::vec3 center;      // shape centre in the bone's space
    float mass;            // kg
    Link link;
    glm::vec3 axis;        // twist axis (character) or hinge axis
    glm::vec3 swingAxis;   // character joints
    glm::vec4 limits;      // character: low twist, high twist, swing1, swing2; hinge: min, max (degrees)
};

inline const std::array<RagdollPart, 15>& RagdollParts() {
    using S = RagdollPart::Shape;
    using L = RagdollPart::Link;
    static const std::array<RagdollPart, 15> parts{{
        {"Pelvis", -1, {0, 1.0f, 0}, S::Capsule, {0.12f, 0.34f, 0}, {0, 0, 0}, 10.0f, L::None, {}, {}, {}},
        {"Chest", 0, {0, 0.12f, 0}, S::Capsule, {0.14f, 0.40f, 1}, {0, 0.2f, 0}, 15.0f, L::Character, {0, 1, 0}, {1, 0, 0}, {-20, 20, 30, 20}},
        {"Head", 1, {0, 0.42f, 0}, S::Capsule, {0.11f, 0.26f, 1}, {0, 0.13f, 0}, 5.0f, L::Character, {0, 1, 0}, {1, 0, 0}, {-40, 40, 30, 30}},
        {"L UpperArm", 1, {-0.2f, 0.35f, 0}, S::Capsule, {0.05f, 0.30f, 0}, {-0.15f, 0, 0}, 2.0f, L::Character, {-1, 0, 0}, {0, 0, 1}, {-30, 30, 60, 60}},
        {"L Forearm", 3, {-0.30f, 0, 0}, S::Capsule, {0.045f, 0.28f, 0}, {-0.14f, 0, 0}, 1.5f, L::Hinge, {0, 1, 0}, {}, {0, 130, 0, 0}},
        {"L Hand", 4, {-0.28f, 0, 0}, S::Box, {0.16f, 0.04f, 0.08f}, {-0.08f, 0, 0}, 0.5f, L::Character, {-1, 0, 0}, {0, 0, 1}, {-20, 20, 30, 30}},
        {"R UpperArm", 1, {0.2f, 0.35f, 0}, S::Capsule, {0.05f, 0.30f, 0}, {0.15f, 0, 0}, 2.0f, L::Character, {1, 0, 0}, {0, 0, 1}, {-30, 30, 60, 60}},
        {"R Forearm", 6, {0.30f, 0, 0}, S::Capsule, {0.045f, 0.28f, 0}, {0.14f, 0, 0}, 1.5f, L::Hinge, {0, -1, 0}, {}, {0, 130, 0, 0}},
        {"R Hand", 7, {0.28f, 0, 0}, S::Box, {0.16f, 0.04f, 0.08f}, {0.08f, 0, 0}, 0.5f, L::Character, {1, 0, 0}, {0, 0, 1}, {-20, 20, 30, 30}},
        {"L Thigh", 0, {-0.1f, -0.05f, 0}, S::Capsule, {0.07f, 0.42f, 1}, {0, -0.21f, 0}, 7.0f, L::Character, {0, -1, 0}, {1, 0, 0}, {-20, 20, 60, 30}},
        {"L Calf", 9, {0, -0.42f, 0}, S::Capsule, {0.055f, 0.40f, 1}, {0, -0.2f, 0}, 3.5f, L::Hinge, {1, 0, 0}, {}, {0, 140, 0, 0}},
        {"L Foot", 10, {0, -0.40f, 0}, S::Box, {0.08f, 0.05f, 0.2f}, {0, -0.03f, 0.06f}, 1.0f, L::Hinge, {1, 0, 0}, {}, {-30, 30, 0, 0}},
        {"R Thigh", 0, {0.1f, -0.05f, 0}, S::Capsule, {0.07f, 0.42f, 1}, {0, -0.21f, 0}, 7.0f, L::Character, {0, -1, 0}, {1, 0, 0}, {-20, 20, 60, 30}},
        {"R Calf", 12, {0, -0.42f, 0}, S::Capsule, {0.055f, 0.40f, 1}, {0, -0.2f, 0}, 3.5f, L::Hinge, {1, 0, 0}, {}, {0, 140, 0, 0}},
        {"R Foot", 13, {0, -0.40f, 0}, S::Box, {0.08f, 0.05f, 0.2f}, {0, -0.03f, 0.06f}, 1.0f, L::Hinge, {1, 0, 0}, {}, {-30, 30, 0, 0}},
    }};
    return parts;
}

} // namespace physics_test
