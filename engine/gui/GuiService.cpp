/*
 * Runs the GUI passes, converts their draw commands to draw lists and draws those when the
 * renderer calls its overlay. GuiPasses builds the lists and sets prepared; DrawOverlay clears it,
 * so each build is drawn at most once. AttachRenderer installs the overlay and signature
 * callbacks, and DetachRenderer takes them out again.
 */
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

// The overlay callback holds this object's address, so it has to be removed now; a renderer that
// is attached must still exist here.
GuiService::~GuiService() { DetachRenderer(); }

void GuiService::GuiPasses() {
    GUI::RunPasses();
    // Cleared before the early return, so that lists from an earlier call are not drawn for these
    // passes.
    prepared = false;
    if (!renderer || !GuiGlBackend::Active()) return;
    Renderer* r = renderer;
    lists->Build(GUI::DrawCommands(), [r](Texture& t) -> std::uint64_t { return r->Upload(t); }, GUI::ScreenWidth(),
                 GUI::ScreenHeight());
    prepared = true;
}

bool GuiService::AttachRenderer(Renderer& target) {
    // Runs even if attaching then fails, so a false result leaves no renderer attached.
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
    target.overlaySignature = [] { return Signature(GUI::DrawCommands()); };
    return true;
}

// A running hash over the fields in command order, so swapping two different commands also changes
// the result.
std::uint64_t GuiService::Signature(const std::vector<DrawCommand>& commands) {
    std::uint64_t h = 1469598103934665603ull;
    auto bytes = [&h](const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    auto rect = [&bytes](const Rect& r) {
        const float f[4] = {r.x, r.y, r.width, r.height};
        bytes(f, sizeof f);
    };
    for (const DrawCommand& c : commands) {
        bytes(&c.kind, sizeof c.kind);
        rect(c.rect);
        rect(c.uv);
        rect(c.clip);
        bytes(&c.color, sizeof c.color);
        bytes(&c.depth, sizeof c.depth);
        bytes(&c.alphaBlend, sizeof c.alphaBlend);
        bytes(&c.texture, sizeof c.texture);
        // The address alone would miss new pixels in the same texture; the revision covers that.
        if (c.texture) bytes(&c.texture->revision, sizeof c.texture->revision);
        bytes(&c.fontSize, sizeof c.fontSize);
        bytes(c.text.data(), c.text.size());
        for (const DrawCommand::TextLine& l : c.lines) bytes(&l.position, sizeof l.position);
    }
    return h;
}

// May be called with nothing attached; it then only resets the fields.
void GuiService::DetachRenderer() {
    if (renderer) renderer->overlaySignature = nullptr;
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
        // The script gets the middle of the named rectangle; an unknown name gives nullopt rather
        // than a point at the origin.
        if (auto r = GUI::FindNamedRect(name)) return r->center();
        return std::nullopt;
    };
}

} // namespace engine
