/*
 * Rebuilds the local position at each late update from the rest position stored at creation, so
 * offsets never accumulate.
 */
#include "toolbox/presentation/Noiser.h"

#include "engine/core/Node.h"
#include "engine/core/Perlin.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace ostrane::toolbox::animation {

void Noiser::Awake() {
    // A random start in the noise keeps several instances from moving in step.
    randomOffset = engine::Random::Range(0.0f, 2000.0f);
    parentOffset = node->localPosition;
}

void Noiser::ApplyOffset() {
    const float t = static_cast<float>(engine::Time::time), r = randomOffset, s = speed;
    using engine::Perlin;
    node->localPosition =
        parentOffset + intensity * glm::vec3(Perlin::Noise(t * s, r), Perlin::Noise(r, t * s), Perlin::Noise(r, -t * s));
}

} // namespace ostrane::toolbox::animation
