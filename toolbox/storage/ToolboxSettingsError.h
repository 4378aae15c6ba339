#pragma once
// ToolboxSettingsError: a [toolbox] setting that is missing or malformed;
// the message names the setting, never its value.
#include <stdexcept>

namespace ostrane::toolbox {

class ToolboxSettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace ostrane::toolbox
