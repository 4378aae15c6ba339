#pragma once
// ---------------------------------------------------------------------------
// UiService: the retained interface layer's part of a frame: layout and the
// pointer step before Update. Drawing happens in the GUI's repaint pass
// (Canvas::OnGUI), so the GUI backend draws both layers over the 3D view.
// ---------------------------------------------------------------------------
#include "engine/core/FrameService.h"

namespace engine {

class UiService : public FrameService {
public:
    ~UiService() override;
    void PreUpdate() override;
};

} // namespace engine
