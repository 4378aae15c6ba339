// Real GL frames without a display (SDL_VIDEODRIVER=offscreen, EGL pbuffer).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Window.h"

using namespace engine;

namespace {

// One step of an 8-bit colour channel, the tolerance for colours that should come through
// unchanged.
constexpr float kByte = 1.0f / 255.0f;

// Opens a small window with a GL renderer and one main camera at the origin, and offers helpers to
// place objects, draw a frame and read pixels back. A machine that cannot provide the context or
// the shaders skips the tests instead of failing them.
struct GlFrame : ::testing::Test {
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    std::vector<std::unique_ptr<Node>> nodes;
    Camera* camera = nullptr;

    void SetUp() override {
        // Without a display, use the offscreen driver unless told otherwise.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // The driver variable must be set before the window is created. Its last argument, 0,
        // leaves a value that is already set alone.
        Window::Options o;
        o.title = "render test";
        o.width = 320;
        o.height = 240;
        o.vsync = false;
        window = Window::Create(o);
        if (!window) GTEST_SKIP() << "no window with an OpenGL 3.3 core context can be made here (see the log line)";
        renderer = GlRenderer::Create(*window);
        if (!renderer) GTEST_SKIP() << "the GL context cannot build the renderer's shaders (see the log line)";
        Node* c = Make("Camera", {0, 0, 0});
        c->tag = "MainCamera";
        camera = c->AddComponent<Camera>();
        camera->backgroundColor = {0.1f, 0.2f, 0.3f, 1.0f};
        // The ambient colour is static and shared by all tests, so it is set again for each one.
        Light::ambientColor = {0.2f, 0.2f, 0.2f, 1.0f};
    }
    void TearDown() override {
        // The order matters: the renderer's GL objects belong to the window's context, so the
        // window goes last.
        nodes.clear();
        renderer.reset();
        window.reset();
    }

    Node* Make(const std::string& name, const glm::vec3& position) {
        // Each node sits behind its own pointer, so the returned address stays valid when the
        // vector grows, until TearDown clears it.
        nodes.push_back(std::make_unique<Node>(name));
        nodes.back()->localPosition = position;
        return nodes.back().get();
    }
    MeshRenderer* Object(const std::string& name, const glm::vec3& position, MeshPtr mesh, ShaderKind kind,
                         const glm::vec4& color) {
        auto* r = Make(name, position)->AddComponent<MeshRenderer>();
        r->mesh = std::move(mesh);
        r->material->shader = kind;
        r->material->color = color;
        return r;
    }
    void Frame() {
        renderer->Render();
        renderer->EndFrame();
    }
    glm::vec4 PixelAt(const glm::vec3& world) {
        const glm::vec3 s = camera->WorldToScreenPoint(world);
        const auto frame = renderer->ReadFrame();
        // Without a frame the result is -1 in every channel, which no colour check accepts. The
        // fractions of the pixel position are cut off, so test points should lie well inside a
        // face.
        return frame ? frame->GetPixel(static_cast<int>(s.x), static_cast<int>(s.y)) : glm::vec4(-1);
    }
    glm::vec4 ScreenPixel(int x, int y) {
        const auto frame = renderer->ReadFrame();
        return frame ? frame->GetPixel(x, y) : glm::vec4(-1);
    }
};

// Alpha is not compared.
void ExpectColor(const glm::vec4& actual, const glm::vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
}

// A grey box turned 45 degrees, seen from slightly above; the light shines
// straight onto its left face and grazes its right face.
struct LitBox : GlFrame {
    // The middles of the two visible faces: 0.5 from the centre of the box, turned by 45 degrees,
    // gives 0.5 * 0.7071 = 0.3536 on each axis.
    glm::vec3 leftFace{-0.3536f, 0, -0.3536f}, rightFace{0.3536f, 0, -0.3536f};
    Node* box = nullptr;
    void SetUp() override {
        GlFrame::SetUp();
        // A skip inside the base SetUp returns only from that function, so without this check the
        // null camera would be used below.
        if (IsSkipped()) return;
        camera->node->localPosition = {0, 1.5f, -5};
        // From 1.5 up and 5 back, a tilt of atan(1.5 / 5) = 16.7 degrees aims the camera at the
        // middle of the box.
        camera->node->SetLocalEulerAngles({16.7f, 0, 0});
        box = Object("Box", {0, 0, 0}, Mesh::Box(), ShaderKind::LitColor, {0.8f, 0.8f, 0.8f, 1})->node;
        box->SetLocalEulerAngles({0, 45, 0});
        Node* sun = Make("Sun", {0, 5, 0});
        // At 45 degrees the light runs straight against the left face's normal, for full strength,
        // and at a right angle to the right face's normal, for none.
        sun->SetLocalEulerAngles({0, 45, 0});
        sun->AddComponent<Light>();
        sun->GetComponent<Light>()->color = {1, 1, 1, 1};
    }
};

TEST_F(LitBox, LitFaceIsBrighterThanTheShadedFaceAndTheCornerShowsTheClearColour) {
    Frame();
    const glm::vec4 lit = PixelAt(leftFace), shaded = PixelAt(rightFace);
    // The grey of 0.8 times ambient 0.2 plus light 1.0 gives 0.96 here, and 0.8 * 0.2 = 0.16 on
    // the other face.
    ExpectColor(lit, glm::vec3(0.8f * 1.2f), 0.03f);       // ambient + full light
    ExpectColor(shaded, glm::vec3(0.8f * 0.2f), 0.03f);    // ambient only
    EXPECT_GT(lit.r, shaded.r + 0.5f);
    ExpectColor(ScreenPixel(0, 0), {0.1f, 0.2f, 0.3f}, kByte);
    ExpectColor(ScreenPixel(319, 239), {0.1f, 0.2f, 0.3f}, kByte);
    EXPECT_GT(renderer->lastDrawCalls, 0);
}

TEST_F(LitBox, AMirroredBoxStillShowsItsOutside) {
    // The cube is symmetric, so mirroring it must not change the picture.
    box->localScale = {-1, 1, 1};
    // A negative scale on one axis reverses the winding of the triangles. With back faces culled,
    // the inside of the box would show unless the renderer allows for that.
    Frame();
    ExpectColor(PixelAt(leftFace), glm::vec3(0.8f * 1.2f), 0.03f);
    ExpectColor(PixelAt(rightFace), glm::vec3(0.8f * 0.2f), 0.03f);
}

TEST_F(LitBox, ReplacementShaderDrawsEveryFaceUnlitUntilReset) {
    camera->SetReplacementShader(ShaderKind::Unlit);
    Frame();
    // Unlit shows the plain 0.8 on both faces, so neither light nor ambient plays a part.
    ExpectColor(PixelAt(leftFace), glm::vec3(0.8f), 0.02f);
    ExpectColor(PixelAt(rightFace), glm::vec3(0.8f), 0.02f);
    camera->ResetReplacementShader();
    Frame();
    // Back to ambient only, 0.8 * 0.2 = 0.16, on the face where the two shaders differ most.
    ExpectColor(PixelAt(rightFace), glm::vec3(0.16f), 0.03f);
}

TEST_F(LitBox, ScreenshotIsThePresentedFrameTopRowFirst) {
    int overlayWidth = 0, overlayHeight = 0;
    // The callback writes to local variables by reference, so frames may be drawn only while this
    // test body runs.
    renderer->AddOverlay([&](int w, int h) {
        overlayWidth = w;
        overlayHeight = h;
        // The GUI draws here; mark the bottom-left corner.
        glEnable(GL_SCISSOR_TEST);
        // glClear respects the scissor box, so only 8 by 8 pixels change. The test is switched off
        // again because it would also clip later clears.
        glScissor(0, 0, 8, 8);
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    });
    const std::string file = "/tmp/altuvo-shot-" + std::to_string(::getpid()) + ".png";
    // The request is made before the frame, whose finished picture, overlay included, is then
    // written to the file.
    renderer->RequestScreenshot(file);
    Frame();
    EXPECT_EQ(overlayWidth, 320);
    EXPECT_EQ(overlayHeight, 240);
    ExpectColor(ScreenPixel(2, 2), {1, 0, 1}, kByte);

    int w = 0, h = 0, n = 0;
    // The 4 asks for RGBA whatever the file holds; n receives the file's own channel count.
    unsigned char* png = stbi_load(file.c_str(), &w, &h, &n, 4);
    std::filesystem::remove(file);
    ASSERT_NE(png, nullptr);
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 240);
    const auto frame = renderer->ReadFrame();
    ASSERT_NE(frame, nullptr);
    int mismatches = 0;
    // The PNG starts with the top row and ReadFrame with the bottom one, so row 0 of the file is
    // compared with row 239 of the frame.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                if (png[(y * w + x) * 4 + c] != frame->pixels[((h - 1 - y) * w + x) * 4 + c]) ++mismatches;
    stbi_image_free(png);
    EXPECT_EQ(mismatches, 0);
    EXPECT_TRUE(renderer->Screenshot(file));   // also between frames
    std::filesystem::remove(file);
}

TEST_F(GlFrame, ScreenshotBeforeAnyFrameFails) {
    EXPECT_FALSE(renderer->Screenshot("/tmp/altuvo-no-frame.png"));
    EXPECT_EQ(renderer->ReadFrame(), nullptr);
}

TEST_F(GlFrame, SkyTextureOffsetScrollsAndChangedPixelsAreUploadedOnApply) {
    auto texture = std::make_shared<Texture>(2, 1);
    // Point filtering keeps the two texels apart, so each half of the screen has one pure colour.
    texture->filter = Texture::Filter::Point;
    texture->SetPixel(0, 0, {1, 0, 0, 1});
    texture->SetPixel(1, 0, {0, 1, 0, 1});
    auto* sky = Object("Sky", {0, 0, 2}, Mesh::Quad({20, 20}), ShaderKind::Sky, {1, 1, 1, 1});
    sky->material->mainTexture = texture;
    const int leftX = 80, rightX = 240, midY = 120;

    Frame();
    ExpectColor(ScreenPixel(leftX, midY), {1, 0, 0}, kByte);
    ExpectColor(ScreenPixel(rightX, midY), {0, 1, 0}, kByte);

    // Half a texture width is exactly one of the two texels, so the colours change places, with
    // the texture repeating past its edge.
    sky->material->mainTextureOffset = {0.5f, 0};
    Frame();
    ExpectColor(ScreenPixel(leftX, midY), {0, 1, 0}, kByte);
    ExpectColor(ScreenPixel(rightX, midY), {1, 0, 0}, kByte);

    sky->material->mainTextureOffset = {0, 0};
    texture->SetPixel(0, 0, {0, 0, 1, 1});
    Frame();
    // Changing a pixel alters only the copy in main memory; the GPU keeps the old one until Apply
    // is called.
    ExpectColor(ScreenPixel(leftX, midY), {1, 0, 0}, kByte);   // not applied yet
    texture->Apply();
    Frame();
    ExpectColor(ScreenPixel(leftX, midY), {0, 0, 1}, kByte);
}

TEST_F(GlFrame, OverlayColourBlendsOverWhatIsBehind) {
    camera->backgroundColor = {0, 0, 1, 1};
    Object("Fade", {0, 0, 0.5f}, Mesh::Quad({3, 3}), ShaderKind::Overlay, {1, 0, 0, 0.5f});
    Frame();
    // Half red over blue gives (0.5, 0, 0.5). As 0.5 * 255 = 127.5 is no whole step, rounding gets
    // a little more room here.
    ExpectColor(ScreenPixel(160, 120), {0.5f, 0, 0.5f}, 2 * kByte);
}

TEST_F(GlFrame, BlendShapeWeightsReachTheGpu) {
    auto quad = Mesh::Quad({1, 1});
    // The shape moves all four corners by 50 along x. At weight 100 that carries the quad far out
    // of view, and the background shows in the middle.
    quad->AddBlendShape("Away", std::vector<glm::vec3>(4, {50, 0, 0}));
    auto* r = Object("Quad", {0, 0, 3}, quad, ShaderKind::Unlit, {1, 1, 0, 1});
    Frame();
    ExpectColor(ScreenPixel(160, 120), {1, 1, 0}, kByte);
    r->SetBlendShapeWeight("Away", 100);
    Frame();
    ExpectColor(ScreenPixel(160, 120), {0.1f, 0.2f, 0.3f}, kByte);
}

TEST_F(GlFrame, UploadKeepsOneNamePerTextureAndGivesCopiesTheirOwn) {
    Texture a(4, 4);
    const std::uint32_t name = renderer->Upload(a);
    EXPECT_NE(name, 0u);
    // Upload records in the texture which revision the GPU has; the two differ again once Apply
    // has marked new pixels.
    EXPECT_EQ(a.uploadedRevision, a.revision);
    a.Apply();
    EXPECT_EQ(renderer->Upload(a), name);
    EXPECT_EQ(a.uploadedRevision, a.revision);
    Texture b = a;   // carries a's name
    // The copy brings along a GL name that belongs to a. Reusing it would make both textures write
    // to the same GPU storage, so Upload must notice and create another.
    const std::uint32_t other = renderer->Upload(b);
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, name);
    EXPECT_EQ(renderer->Upload(a), name);
    Texture empty;
    // 0 is GL's name for no texture, the result when there are no pixels to upload.
    EXPECT_EQ(renderer->Upload(empty), 0u);
}

TEST_F(GlFrame, FollowsTheWindowSize) {
    SDL_SetWindowSize(window->NativeWindow(), 200, 100);
    // The new size is looked at after a frame, since the renderer follows the window while
    // drawing. A driver that ignores the request makes the test skip.
    Frame();
    if (window->Width() != 200) GTEST_SKIP() << "this video driver does not resize windows";
    const auto frame = renderer->ReadFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, 200);
    EXPECT_EQ(frame->height, 100);
    EXPECT_EQ(Camera::ScreenWidth(), 200);
    EXPECT_FLOAT_EQ(camera->Aspect(), 2.0f);
}

TEST(WindowSize, ParsesWidthByHeight) {
    struct Case {
        const char* text;
        bool ok;
        int w, h;
    };
    const Case cases[] = {
        {"1280x720", true, 1280, 720}, {"640X480", true, 640, 480}, {"1280", false, 0, 0},
        {"x720", false, 0, 0},         {"12a0x720", false, 0, 0},   {"0x720", false, 0, 0},
        {"-5x10", false, 0, 0},        {"800x600 ", false, 0, 0},
    };
    // Either case of the x is accepted, but both numbers must be whole, positive and fill the
    // text: even a trailing space is refused. On failure the outputs must read 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int w = 0, h = 0;
        EXPECT_EQ(Window::ParseSize(c.text, w, h), c.ok);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

// A window run does not draw a frame again when nothing in it changed: no
// 3D items and the same overlays. A change, a 3D item, a screenshot or the
// periodic refresh draw it.
TEST_F(GlFrame, UnchangedFramesWithoutA3DViewAreNotDrawnAgain) {
    renderer->skipUnchangedFrames = true;
    std::uint64_t overlays = 7;
    int overlayRuns = 0;
    // The signature stands for what the overlays would draw; the renderer compares its value
    // between frames. The numbers 7 and 8 matter only by being different.
    renderer->overlaySignature = [&overlays] { return overlays; };
    const int id = renderer->AddOverlay([&overlayRuns](int, int) { ++overlayRuns; });
    Frame();
    Frame();
    Frame();
    // The first frame is drawn because there is nothing to keep yet; the two after it match it and
    // are skipped.
    EXPECT_EQ(overlayRuns, 1);
    EXPECT_EQ(renderer->skippedFrames, 2);
    ExpectColor(ScreenPixel(10, 10), {0.1f, 0.2f, 0.3f}, 0.02f);   // the last drawn frame stays

    overlays = 8;
    Frame();
    EXPECT_EQ(overlayRuns, 2) << "the GUI changed";
    renderer->RequestScreenshot((std::filesystem::temp_directory_path() / ("skip-" + std::to_string(getpid()) + ".png")).string());
    Frame();
    EXPECT_EQ(overlayRuns, 3) << "a screenshot needs a drawn frame";
    std::filesystem::remove(std::filesystem::temp_directory_path() / ("skip-" + std::to_string(getpid()) + ".png"));

    // Counting starts again at the screenshot frame, so exactly one of these frames is drawn.
    for (int i = 0; i < Renderer::refreshEvery; ++i) Frame();
    EXPECT_EQ(overlayRuns, 4) << "drawn once again after refreshEvery unchanged frames";

    Object("Box", {0, 0, 5}, Mesh::Box({1, 1, 1}), ShaderKind::LitColor, {1, 0, 0, 1});
    // The signature stays at 8 from here on, so both further overlay runs come from the box alone.
    const int before = overlayRuns;
    Frame();
    Frame();
    EXPECT_EQ(overlayRuns, before + 2) << "a 3D view is drawn every frame";
    renderer->RemoveOverlay(id);
}

} // namespace
