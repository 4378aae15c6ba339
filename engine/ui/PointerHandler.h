#pragma once
// ---------------------------------------------------------------------------
// PointerHandler: a component that hears the pointer over its element (or
// over an element below it that does not handle the pointer itself). The
// retained layer's pointer step (UI::ProcessPointer) calls these.
// ---------------------------------------------------------------------------
namespace engine {

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerEnter() {}
    virtual void OnPointerExit() {}
    virtual void OnPointerDown() {}
    virtual void OnPointerUp() {}
    virtual void OnPointerClick() {}
    // False: the handler is skipped (and the pointer goes to the one above it in the tree).
    virtual bool HandlesPointer() const { return true; }
};

} // namespace engine
