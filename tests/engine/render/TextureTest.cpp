// Textures: pixels, PNG files in both directions, loading by resource path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stb/stb_image.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Png.h"
#include "engine/render/Texture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path root = fs::temp_directory_path() / ("altuvo-texture-" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(root / "GUI"); }
    ~TempDir() { fs::remove_all(root); }
};

struct LogCapture {
    std::vector<std::string> lines;
    Log::Sink old;
    LogCapture() { old = Log::SetSink([this](Log::Level, std::string_view l) { lines.emplace_back(l); }); }
    ~LogCapture() { Log::SetSink(old); }
};

// 3 x 2: bottom row red, green, blue; top row white, black, half-transparent grey.
Texture Sample() {
    Texture t(3, 2);
    t.SetPixel(0, 0, {1, 0, 0, 1});
    t.SetPixel(1, 0, {0, 1, 0, 1});
    t.SetPixel(2, 0, {0, 0, 1, 1});
    t.SetPixel(0, 1, {1, 1, 1, 1});
    t.SetPixel(1, 1, {0, 0, 0, 1});
    t.SetPixel(2, 1, {0.5f, 0.5f, 0.5f, 0.5f});
    return t;
}

TEST(Texture, PixelsClampOnReadAndIgnoreWritesOutside) {
    Texture t = Sample();
    EXPECT_EQ(t.GetPixel(0, 0), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(t.GetPixel(-4, 0), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(t.GetPixel(9, 9), t.GetPixel(2, 1));
    EXPECT_NEAR(t.GetPixel(2, 1).a, 0.5f, 1.0f / 255);
    const auto before = t.pixels;
    t.SetPixel(3, 0, {1, 1, 1, 1});
    t.SetPixel(0, -1, {1, 1, 1, 1});
    EXPECT_EQ(t.pixels, before);
    t.SetPixel(1, 1, {2, -1, 0.5f, 7});   // clamped to 0-1
    EXPECT_NEAR(t.GetPixel(1, 1).r, 1.0f, 1e-6f);
    EXPECT_NEAR(t.GetPixel(1, 1).g, 0.0f, 1e-6f);
    EXPECT_EQ(Texture().GetPixel(0, 0), glm::vec4(0));
}

TEST(Png, WritesTopRowFirstAndReadsBackTheSamePixels) {
    TempDir dir;
    const std::string file = (dir.root / "sample.png").string();
    const Texture t = Sample();
    ASSERT_TRUE(Png::Write(file, t));

    // An independent decoder sees the top row (white) first.
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(data[0], 255);
    EXPECT_EQ(data[1], 255);
    EXPECT_EQ(data[3 * 4 + 0], 255);   // second row starts red
    EXPECT_EQ(data[3 * 4 + 1], 0);
    stbi_image_free(data);

    const auto back = Texture::FromPng(file);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    EXPECT_EQ(back->pixels, t.pixels);
}

TEST(Png, UnwritablePathFailsWithALogLine) {
    LogCapture log;
    EXPECT_FALSE(Png::Write("/nonexistent-dir/x.png", Sample()));
    EXPECT_FALSE(Png::Write("/tmp/empty.png", Texture()));
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST(TextureLoad, FindsAPngByResourcePathAndKeepsItLoaded) {
    TempDir dir;
    Resources::SetRoot(dir.root);
    ASSERT_TRUE(Png::Write((dir.root / "GUI/Button_Crash.png").string(), Sample()));
    const auto t = Texture::Load("GUI/Button_Crash");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->source, "GUI/Button_Crash");
    EXPECT_EQ(t->GetPixel(2, 0), glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(Texture::Load("GUI/Button_Crash"), t);
}

TEST(TextureLoad, MissingOrUnreadableLogsOneLineNamingThePath) {
    TempDir dir;
    Resources::SetRoot(dir.root);
    std::ofstream(dir.root / "GUI/Broken.png") << "not a png";
    for (const char* path : {"GUI/Missing", "GUI/Broken", "../outside"}) {
        SCOPED_TRACE(path);
        LogCapture log;
        EXPECT_EQ(Texture::Load(path), nullptr);
        EXPECT_EQ(Texture::Load(path), nullptr);   // asked again: no second line
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(std::string(path).substr(3)), std::string::npos) << log.lines[0];
    }
}

} // namespace
