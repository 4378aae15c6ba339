/*
 * Turns a list of draw commands into a single ImGui draw list without an ImGui context: the shared
 * data that a context would normally supply is filled in here from the font atlas. Build first
 * makes the atlas final, then emits quads and glyphs command by command, and last describes the
 * result in an ImDrawData. The counters and DrawData read what the latest Build left behind.
 */
#include "engine/gui/GuiDrawLists.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/gui/GuiFont.h"

namespace engine {

namespace {

// Out-of-range channels are clamped first, so none spills into its neighbour when shifted. For
// example 0.5 becomes 127.5 and rounds to 128, and 1.7 becomes 255.
ImU32 ToColor(const glm::vec4& c) {
    auto byte = [](float v) { return static_cast<ImU32>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(c.r) << IM_COL32_R_SHIFT | byte(c.g) << IM_COL32_G_SHIFT | byte(c.b) << IM_COL32_B_SHIFT |
           byte(c.a) << IM_COL32_A_SHIFT;
}

ImTextureID ToId(std::uint64_t name) { return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(name)); }

} // namespace

// Declaration order matters: list keeps the address of shared, and lists holds the address of
// list. The struct lives on the heap and is not moved, so these pointers stay valid.
struct GuiDrawLists::Impl {
    ImDrawListSharedData shared;
    ImDrawList list{&shared};
    ImDrawList* lists[1] = {&list};
    ImDrawData data;
};

GuiDrawLists::GuiDrawLists() : impl(std::make_unique<Impl>()) {
    impl->shared.SetCircleTessellationMaxError(0.3f);
}
GuiDrawLists::~GuiDrawLists() = default;

void GuiDrawLists::Build(const std::vector<DrawCommand>& commands, const TextureName& textureName, float width,
                         float height) {
    GuiFont& font = GuiFont::Instance();
    // Every size must be baked before the atlas is read: baking rebuilds it.
    for (const DrawCommand& c : commands)
        if (c.kind == DrawCommand::Kind::Text) font.FontHandle(c.fontSize);
    auto* atlas = static_cast<ImFontAtlas*>(font.AtlasHandle());
    // This comes after the baking loop so that the callback sees the final atlas pixels. A result
    // of 0 leaves out fills and text, but images with an id of their own are still drawn.
    const std::uint64_t atlasName = textureName ? textureName(font.AtlasTexture()) : 0;
    atlas->TexID = ToId(atlasName);

    ImDrawListSharedData& shared = impl->shared;
    shared.TexUvWhitePixel = atlas->TexUvWhitePixel;
    shared.TexUvLines = atlas->TexUvLines;
    shared.ClipRectFullscreen = ImVec4(0.0f, 0.0f, width, height);
    // Long texts pass 65536 vertices; the OpenGL backend draws with offsets.
    shared.InitialFlags = ImDrawListFlags_AllowVtxOffset;

    ImDrawList& dl = impl->list;
    // The reset also empties the clip and texture stacks, which is why the two base entries pushed
    // next need no matching pop.
    dl._ResetForNewFrame();
    dl.PushTextureID(atlas->TexID);
    dl.PushClipRectFullScreen();
    const Rect screen{0.0f, 0.0f, width, height};
    for (const DrawCommand& c : commands) {
        const Rect clip = c.clip.Intersect(screen);
        if (clip.width <= 0.0f || clip.height <= 0.0f) continue;
        dl.PushClipRect(ImVec2(clip.x, clip.y), ImVec2(clip.xMax(), clip.yMax()), false);
        const ImU32 col = ToColor(c.color);
        switch (c.kind) {
        case DrawCommand::Kind::Image: {
            if (!c.texture || !textureName) break;
            // Upload bookkeeping lives on the texture; the pixels stay untouched.
            const std::uint64_t name = textureName(const_cast<Texture&>(*c.texture));
            if (name == 0) break;
            // v runs up the image and the rows are stored bottom first, so the
            // top of the rectangle shows v + dv.
            dl.AddImage(ToId(name), ImVec2(c.rect.x, c.rect.y), ImVec2(c.rect.xMax(), c.rect.yMax()),
                        ImVec2(c.uv.x, c.uv.y + c.uv.height), ImVec2(c.uv.x + c.uv.width, c.uv.y), col);
            break;
        }
        case DrawCommand::Kind::Fill:
            // A fill samples the atlas's white pixel, so it needs the atlas texture even when
            // there is no text.
            if (atlasName != 0) dl.AddRectFilled(ImVec2(c.rect.x, c.rect.y), ImVec2(c.rect.xMax(), c.rect.yMax()), col);
            break;
        case DrawCommand::Kind::Text: {
            if (atlasName == 0) break;
            const ImFont* f = static_cast<const ImFont*>(font.FontHandle(c.fontSize));
            const ImVec4 fine(clip.x, clip.y, clip.xMax(), clip.yMax());
            for (const DrawCommand::TextLine& l : c.lines) {
                if (l.end <= l.begin || l.end > c.text.size()) continue;
                dl.AddText(f, static_cast<float>(c.fontSize), ImVec2(l.position.x, l.position.y), col,
                           c.text.data() + l.begin, c.text.data() + l.end, 0.0f, &fine);
            }
            break;
        }
        }
        dl.PopClipRect();
    }
    // Changing the clip rectangle can leave an empty command at the end of the list; it is dropped
    // here.
    dl._PopUnusedDrawCmd();

    ImDrawData& d = impl->data;
    d.Valid = true;
    d.CmdLists = impl->lists;
    d.CmdListsCount = 1;
    d.TotalVtxCount = dl.VtxBuffer.Size;
    d.TotalIdxCount = dl.IdxBuffer.Size;
    d.DisplayPos = ImVec2(0.0f, 0.0f);
    d.DisplaySize = ImVec2(width, height);
    d.FramebufferScale = ImVec2(1.0f, 1.0f);
}

int GuiDrawLists::VertexCount() const { return impl->list.VtxBuffer.Size; }
int GuiDrawLists::IndexCount() const { return impl->list.IdxBuffer.Size; }
int GuiDrawLists::DrawCallCount() const {
    int n = 0;
    for (const ImDrawCmd& cmd : impl->list.CmdBuffer)
        if (cmd.ElemCount > 0) ++n;
    return n;
}
void* GuiDrawLists::DrawData() { return &impl->data; }

} // namespace engine
