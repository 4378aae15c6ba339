// Draw lists built without GL, and the GUI drawn over a real GL frame
// (SDL_VIDEODRIVER=offscreen) by the renderer's overlay.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "GuiTestSupport.h"
#include "engine/core/Component.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/gui/GuiDrawLists.h"
#include "engine/gui/GuiGlBackend.h"
#include "engine/gui/GuiService.h"
#include "engine/input/SdlInput.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Window.h"

using namespace engine;

// The callback turns a texture into the number the draw list uses for it, and 0 means there is
// none, so its quads are skipped. The 7 and 9 are arbitrary, they only have to differ and not be
// 0.
TEST(GuiDrawListsTest, ImagesAndTextBecomeVerticesAndTexturesWithoutANameAreLeftOut) {
    guitest::GuiDriver gui;
    auto red = guitest::Solid(2, 2, 255, 0, 0);
    gui.Frame([&] {
        GUI::DrawTexture(Rect{0, 0, 50, 50}, red.get());
        GUI::Label(Rect{0, 60, 300, 30}, "ab");
    });
    const Texture* image = red.get();
    GuiDrawLists lists;
    // Whatever is not the red image must be the font atlas. With one image and the two glyphs of
    // "ab" there are 3 quads, so 12 vertices and 18 indices.
    lists.Build(GUI::DrawCommands(), [image](Texture& t) -> std::uint64_t { return &t == image ? 7 : 9; }, 320, 240);
    const int all = lists.VertexCount();
    EXPECT_EQ(all, 4 + 2 * 4);   // one quad for the image, one per glyph
    EXPECT_EQ(lists.IndexCount(), 3 * 6);
    EXPECT_EQ(lists.DrawCallCount(), 2);   // image texture, then the font atlas

    // Building again replaces the earlier result. Without the image, 12 - 4 = 8 vertices remain
    // for the text.
    lists.Build(GUI::DrawCommands(), [image](Texture& t) -> std::uint64_t { return &t == image ? 0 : 9; }, 320, 240);
    EXPECT_EQ(lists.VertexCount(), all - 4);

    lists.Build(GUI::DrawCommands(), [](Texture&) -> std::uint64_t { return 0; }, 320, 240);
    EXPECT_EQ(lists.VertexCount(), 0);
}

TEST(GuiHeadlessTest, NullRendererIsNotAttachedAndDrawCommandsStillComeOut) {
    // There is no GuiDriver in this test, so the global input and GUI state is reset by hand.
    Input::Reset();
    GUI::Reset();
    NullRenderer null;
    GuiService gui;
    EXPECT_FALSE(gui.AttachRenderer(null));
    EXPECT_FALSE(GuiGlBackend::Active());
    auto tex = guitest::Solid(2, 2, 1, 1, 1);
    struct Draws : Component {
        const Texture* t = nullptr;
        void OnGUI() override { GUI::DrawTexture(Rect{1, 2, 3, 4}, t); }
    };
    SceneManager::SetActive(std::make_unique<Scene>("Headless"));
    SceneManager::Active().CreateRoot("n")->AddComponent<Draws>()->t = tex.get();
    Loop::AddService(&null);
    Loop::AddService(&gui);
    Loop::Step(0.1f);
    Loop::Step(0.1f);
    // Two steps still leave one command, because the list holds the latest repaint and does not
    // grow from frame to frame.
    ASSERT_EQ(GUI::DrawCommands().size(), 1u);
    EXPECT_EQ(GUI::DrawCommands()[0].rect, (Rect{1, 2, 3, 4}));
    // The loop was given the addresses of two locals, so it has to let go of them before they are
    // destroyed.
    Loop::ClearServices();
    Loop::Shutdown();
}

namespace {

// The areas are laid out for sampling: red covers the left half of a 320 by 240 screen,
// translucent blue overlaps its upper left part, and the label lies on the bare background to the
// right.
class Overlay : public Component {
public:
    // The component owns the textures because draw calls take raw pointers, and the images are
    // still needed after OnGUI returns.
    TexturePtr red = guitest::Solid(4, 4, 255, 0, 0);
    TexturePtr half = guitest::Solid(4, 4, 0, 0, 255, 128);
    void OnGUI() override {
        GUI::DrawTexture(Rect{0, 0, 160, 240}, red.get());
        GUI::depth = -1;   // in front of the red half
        GUI::DrawTexture(Rect{0, 0, 80, 120}, half.get());
        GUI::Label(Rect{200, 100, 120, 40}, "Hi");
    }
};

struct GuiWindowTest : ::testing::Test {
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    GuiService gui;
    SdlInput input;

    void SetUp() override {
        // Without a display the offscreen driver is chosen before the window is created. The final
        // 0 keeps a driver already set in the environment.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        Input::Reset();
        GUI::Reset();
        Window::Options o;
        o.width = 320;
        o.height = 240;
        o.vsync = false;
        o.hidden = true;
        window = Window::Create(o);
        // A skip returns from SetUp but TearDown still runs, so it must cope with a null window or
        // renderer.
        if (!window) GTEST_SKIP() << "no OpenGL 3.3 window here";
        renderer = GlRenderer::Create(*window);
        if (!renderer) GTEST_SKIP() << "no GL renderer here";
        ASSERT_TRUE(gui.AttachRenderer(*renderer));
        SceneManager::SetActive(std::make_unique<Scene>("Test"));
        auto* cam = SceneManager::Active().CreateRoot("Camera")->AddComponent<Camera>();
        cam->backgroundColor = {0.0f, 0.0f, 0.0f, 1.0f};
        SceneManager::Active().CreateRoot("GUI")->AddComponent<Overlay>();
        Loop::AddService(&input);
        Loop::AddService(renderer.get());
        Loop::AddService(&gui);
    }
    void TearDown() override {
        // The order matters. The loop drops its raw service pointers first, then the GUI lets go
        // of the renderer and its GL backend shuts down while the context still exists, and the
        // window goes last.
        Loop::ClearServices();
        Loop::Shutdown();
        gui.DetachRenderer();
        GuiGlBackend::Shutdown();
        renderer.reset();
        window.reset();
    }
    // GUI coordinates (y down) into the frame (rows bottom first).
    glm::vec4 Pixel(int x, int y) {
        // Row y from the top is row height - 1 - y in the frame, so y = 10 of 240 reads row 229.
        // If no frame can be read the result is -1, outside the colour range, and the colour
        // checks fail.
        auto frame = renderer->ReadFrame();
        return frame ? frame->GetPixel(x, frame->height - 1 - y) : glm::vec4(-1);
    }
};

} // namespace

TEST_F(GuiWindowTest, GuiIsDrawnOverTheViewInDepthOrder) {
    Loop::Step(1.0f / 60.0f);
    Loop::Step(1.0f / 60.0f);
    EXPECT_EQ(Input::screenWidth, 320);   // read from the window
    EXPECT_EQ(Input::screenHeight, 240);

    const glm::vec4 red = Pixel(120, 200);
    EXPECT_NEAR(red.r, 1.0f, 0.02f);
    EXPECT_NEAR(red.g, 0.0f, 0.02f);
    EXPECT_NEAR(red.b, 0.0f, 0.02f);

    const glm::vec4 blended = Pixel(40, 60);   // half-transparent blue over red
    // The blue image has alpha 128 / 255, about 0.502, so red keeps about 0.498 of its full value
    // and blue reaches about 0.502.
    EXPECT_NEAR(blended.r, 0.5f, 0.03f);
    EXPECT_NEAR(blended.b, 0.5f, 0.03f);

    const glm::vec4 clear = Pixel(300, 10);
    EXPECT_NEAR(clear.r + clear.g + clear.b, 0.0f, 0.02f);

    // Some pixel of the label's area carries the light text.
    bool text = false;
    // Where the glyphs fall depends on the font, so the left 40 by 40 part of the label is
    // searched until a hit. The background there is black, so strong green can only come from the
    // text.
    for (int y = 100; y < 140 && !text; ++y)
        for (int x = 200; x < 240 && !text; ++x) text = Pixel(x, y).g > 0.5f;
    EXPECT_TRUE(text);
}
