#pragma once
namespace ostrane::toolbox {
// A node's own direction by name.
enum class Axis : int { forward = 0, right = 1, up = 2 };
} // namespace ostrane::toolbox
