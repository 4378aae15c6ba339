#pragma once
// The voice gender of a synthesis request.
#include <cstdint>

namespace CognitiveServicesTTS {

enum class Gender : std::int32_t { Female = 0, Male = 1 };

} // namespace CognitiveServicesTTS
