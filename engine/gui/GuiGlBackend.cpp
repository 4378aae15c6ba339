/*
 * Hands finished draw data to ImGui's OpenGL renderer, using a private ImGui context whose pointer
 * doubles as the running state: non-null means started. Init must succeed before Render does
 * anything, and Shutdown returns to the initial state, after which Init may be called again. Each
 * function that switches to the private context puts the previous one back.
 */
#include "engine/gui/GuiGlBackend.h"

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include "engine/core/Log.h"
#include "engine/gui/GuiDrawLists.h"
#include "engine/render/ShaderPrelude.h"

namespace engine {

namespace {
// The backend keeps its state in an ImGui context; this one exists only for
// it (the GUI itself needs no context).
ImGuiContext* context = nullptr;

// The member previous is initialised before the constructor body switches contexts, so it holds
// the caller's context.
struct ContextScope {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ContextScope() { ImGui::SetCurrentContext(context); }
    ~ContextScope() { ImGui::SetCurrentContext(previous); }
};
} // namespace

bool GuiGlBackend::Init() {
    if (context) return true;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    // Null file names keep ImGui from writing its settings and log files.
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::GetIO().LogFilename = nullptr;
    const bool ok = ImGui_ImplOpenGL3_Init(ShaderPrelude::VersionLine()) && ImGui_ImplOpenGL3_CreateDeviceObjects();
    if (!ok) {
        Log::Error("GuiGlBackend: the OpenGL 3 GUI renderer did not start; the GUI is not drawn");
        // Shutdown asserts on a backend that never started.
        if (ImGui::GetIO().BackendRendererUserData) ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext(context);
        context = nullptr;
    }
    ImGui::SetCurrentContext(previous);
    return ok;
}

void GuiGlBackend::Shutdown() {
    if (!context) return;
    {
        ContextScope scope;
        ImGui_ImplOpenGL3_Shutdown();
    }
    ImGui::DestroyContext(context);
    context = nullptr;
}

bool GuiGlBackend::Active() { return context != nullptr; }

void GuiGlBackend::Render(GuiDrawLists& lists, float guiWidth, float guiHeight, int drawableWidth, int drawableHeight) {
    if (!context || guiWidth <= 0.0f || guiHeight <= 0.0f || drawableWidth <= 0 || drawableHeight <= 0) return;
    auto* data = static_cast<ImDrawData*>(lists.DrawData());
    if (!data->Valid || data->TotalVtxCount == 0) return;
    ContextScope scope;
    data->DisplaySize = ImVec2(guiWidth, guiHeight);
    // Replaces the scale of 1 set by Build: 1280 GUI pixels on a framebuffer 2560 wide give 2, so
    // clip rectangles land on the right framebuffer pixels.
    data->FramebufferScale = ImVec2(static_cast<float>(drawableWidth) / guiWidth, static_cast<float>(drawableHeight) / guiHeight);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplOpenGL3_RenderDrawData(data);
}

} // namespace engine
