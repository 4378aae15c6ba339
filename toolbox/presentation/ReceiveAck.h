#pragma once
// ReceiveAck: turns an acknowledgement into the scene's event list onReceiveAck.
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "toolbox/presentation/IAckable.h"

namespace ostrane::toolbox::animation {

class ReceiveAck : public engine::Component, public IAckable {
public:
    engine::EventList<> onReceiveAck;
    void Ack() override { onReceiveAck.Invoke(); }
};

} // namespace ostrane::toolbox::animation
