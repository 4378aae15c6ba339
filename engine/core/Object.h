#pragma once
// Forward declarations shared by every engine module.
namespace engine {
class Node;
class Component;
class Collider;
class Scene;
} // namespace engine
