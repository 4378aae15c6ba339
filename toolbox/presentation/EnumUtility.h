#pragma once
namespace ostrane::toolbox {
// EnumUtility: flag sets as integers.
class EnumUtility {
public:
    // Every bit of flag is set in mask (an empty flag always is).
    static bool Contains(int mask, int flag) { return (mask & flag) == flag; }
};
} // namespace ostrane::toolbox
