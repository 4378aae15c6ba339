#pragma once
// ---------------------------------------------------------------------------
// CustomAccessList: values handed out at random (never the same twice in a
// row, and never index 0 first when there are two or more) or in order
// (then staying on the last, or starting again).
// ---------------------------------------------------------------------------
#include <vector>

#include "engine/core/Random.h"

namespace ostrane::toolbox {

template <class T> class CustomAccessList {
public:
    enum class AccessType : int { Random = 0, Sequential = 1 };
    enum class SequentialBehaviour : int { StayOnLast = 0, BackToFirst = 1 };

    AccessType accessType = AccessType::Random;
    SequentialBehaviour sequentialBehaviour = SequentialBehaviour::StayOnLast;
    std::vector<T> values;
    int lastIndex = 0;

    int accessTypeIndex() const { return static_cast<int>(accessType); }
    T GetNextValue() { return GetNextValue(accessType, sequentialBehaviour); }
    T GetNextValue(AccessType type, SequentialBehaviour behaviour) {
        const int count = static_cast<int>(values.size());
        if (count == 0) return T{};
        if (type == AccessType::Random) {
            int j = engine::Random::Range(0, count);
            if (j == lastIndex) j = (lastIndex + 1) % count;
            lastIndex = j;
            return values[static_cast<std::size_t>(j)];
        }
        if (type == AccessType::Sequential) {
            const T v = values[static_cast<std::size_t>(lastIndex)];
            int n = lastIndex + 1;
            if (n >= count) n = behaviour == SequentialBehaviour::StayOnLast ? lastIndex : 0;
            lastIndex = n;
            return v;
        }
        return values[0];
    }
};

} // namespace ostrane::toolbox
