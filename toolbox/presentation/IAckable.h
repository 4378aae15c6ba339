#pragma once
// ---------------------------------------------------------------------------
// IAckable: a component that hears acknowledgements from the animation
// states of its node (AckOnStateEnter, AckOnStateExit, AckOnStateCompletion).
// ---------------------------------------------------------------------------
namespace ostrane::toolbox::animation {

class IAckable {
public:
    virtual ~IAckable() = default;
    virtual void Ack() = 0;
};

} // namespace ostrane::toolbox::animation
