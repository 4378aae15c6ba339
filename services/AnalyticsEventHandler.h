#pragma once
// ---------------------------------------------------------------------------
// AnalyticsEventHandler: the place for recording an ad impression as an
// analytics event. This game records none.
// ---------------------------------------------------------------------------
#include <string>

namespace ostrane::stagio {

class AnalyticsEventHandler {
public:
    static void RecordAdImpressionEvent(const std::string& /*completionStatus*/, const std::string& /*unitId*/) {}
};

} // namespace ostrane::stagio
