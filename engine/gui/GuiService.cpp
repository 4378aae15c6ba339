#include "engine/gui/GuiService.h"

#include "engine/gui/GUI.h"
#include "engine/gui/GuiDrawLists.h"
#include "engine/gui/GuiGlBackend.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/core/Log.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Renderer.h"

namespace engine {

GuiService::GuiService() : lists(std::make_unique<GuiDrawLists>()) {}

GuiService::~GuiService() { DetachRenderer(); }

void GuiService::GuiPasses() {
    GUI::RunPasses();
    prepared = false;
    if (!renderer || !GuiGlBackend::Active()) return;
    Renderer* r = renderer;
    lists->Build(GUI::DrawCommands(), [r](Texture& t) -> std::uint64_t { return r->Upload(t); }, GUI::ScreenWidth(),
                 GUI::ScreenHeight());
    prepared = true;
}

bool GuiService::AttachRenderer(Renderer& target) {
    DetachRenderer();
    // Only the GL renderer has a context to draw in; starting the backend
    // without one would call GL with nothing current.
    if (!dynamic_cast<GlRenderer*>(&target)) {
        Log::Info("GuiService: the renderer draws nothing; the GUI is not drawn either");
        return false;
    }
    if (!GuiGlBackend::Init()) return false;
    renderer = &target;
    overlayId = target.AddOverlay([this](int w, int h) { DrawOverlay(w, h); });
    return true;
}

void GuiService::DetachRenderer() {
    if (renderer && overlayId) renderer->RemoveOverlay(overlayId);
    renderer = nullptr;
    overlayId = 0;
    prepared = false;
}

void GuiService::DrawOverlay(int drawableWidth, int drawableHeight) {
    if (!prepared) return;
    prepared = false;
    GuiGlBackend::Render(*lists, GUI::ScreenWidth(), GUI::ScreenHeight(), drawableWidth, drawableHeight);
}

void GuiService::ConnectScript(ScriptedInput& script) {
    script.resolveName = [](const std::string& name) -> std::optional<glm::vec2> {
        if (auto r = GUI::FindNamedRect(name)) return r->center();
        return std::nullopt;
    };
}

} // namespace engine
