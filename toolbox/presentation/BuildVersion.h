#pragma once
// BuildVersion: a version major.minor.fix and its bundle code.
#include <string>

namespace ostrane::toolbox {

class BuildVersion {
public:
    static constexpr int maxVersionNum = 100;
    int major = 0, minor = 0, fix = 0;

    std::string ToString() const { return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(fix); }
    int BundleCode() const { return major * 10000 + minor * 100 + fix; }
    void AddMajor() { ++major; minor = 0; fix = 0; }
    void AddMinor() {
        if (minor == maxVersionNum - 1) { ++major; minor = 0; }
        else ++minor;
        fix = 0;
    }
    void AddFix() {
        if (fix == maxVersionNum - 1) { minor = 1; fix = 0; }   // as the format has it: minor becomes 1, not minor + 1
        else ++fix;
    }
    void SetVersion(int ma, int mi, int fi) { major = ma; minor = mi; fix = fi; }
};

} // namespace ostrane::toolbox
