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

// The process id in the name keeps test programs running side by side out of one another's files.
// Tests in the same process reuse the path one after another, because the destructor removes the
// whole tree. The GUI folder is created up front because opening an output stream does not create
// missing directories.
struct TempDir {
    fs::path root = fs::temp_directory_path() / ("altuvo-texture-" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(root / "GUI"); }
    ~TempDir() { fs::remove_all(root); }
};

// The installed sink captures this, so the object must stay in place until its destructor puts the
// former sink back. Declare it after the set-up steps whose messages should not be counted.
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
    // One half has no exact 8-bit form (127.5 of 255), which is why the alpha is later compared
    // within 1/255.
    t.SetPixel(2, 1, {0.5f, 0.5f, 0.5f, 0.5f});
    return t;
}

TEST(Texture, PixelsClampOnReadAndIgnoreWritesOutside) {
    Texture t = Sample();
    EXPECT_EQ(t.GetPixel(0, 0), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(t.GetPixel(-4, 0), glm::vec4(1, 0, 0, 1));
    // Both coordinates are clamped to the last column and row, so (9, 9) reads (2, 1).
    EXPECT_EQ(t.GetPixel(9, 9), t.GetPixel(2, 1));
    EXPECT_NEAR(t.GetPixel(2, 1).a, 0.5f, 1.0f / 255);
    // A copy of the whole buffer shows that a write outside changes no other pixel either.
    const auto before = t.pixels;
    t.SetPixel(3, 0, {1, 1, 1, 1});
    t.SetPixel(0, -1, {1, 1, 1, 1});
    EXPECT_EQ(t.pixels, before);
    t.SetPixel(1, 1, {2, -1, 0.5f, 7});   // clamped to 0-1
    EXPECT_NEAR(t.GetPixel(1, 1).r, 1.0f, 1e-6f);
    EXPECT_NEAR(t.GetPixel(1, 1).g, 0.0f, 1e-6f);
    // A texture without pixels has no edge to clamp to, so the read gives a zero vector.
    EXPECT_EQ(Texture().GetPixel(0, 0), glm::vec4(0));
}

TEST(Png, WritesTopRowFirstAndReadsBackTheSamePixels) {
    TempDir dir;
    const std::string file = (dir.root / "sample.png").string();
    const Texture t = Sample();
    ASSERT_TRUE(Png::Write(file, t));

    // An independent decoder sees the top row (white) first.
    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels whatever the file holds, so a row of three pixels
    // is 12 bytes and the second row starts at data[12].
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
    // Exact equality holds only if reading turns the rows back to bottom first; PNG itself is
    // lossless.
    EXPECT_EQ(back->pixels, t.pixels);
}

TEST(Png, UnwritablePathFailsWithALogLine) {
    LogCapture log;
    EXPECT_FALSE(Png::Write("/nonexistent-dir/x.png", Sample()));
    // This failure comes from the texture having no pixels, not from a missing directory. Together
    // with the line above it makes the two log lines.
    EXPECT_FALSE(Png::Write("/tmp/empty.png", Texture()));
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST(TextureLoad, FindsAPngByResourcePathAndKeepsItLoaded) {
    TempDir dir;
    // The root must be set before Load, which resolves its path against it. The path given to Load
    // has no extension, while the file on disk ends in .png.
    Resources::SetRoot(dir.root);
    ASSERT_TRUE(Png::Write((dir.root / "GUI/Button_Crash.png").string(), Sample()));
    const auto t = Texture::Load("GUI/Button_Crash");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->source, "GUI/Button_Crash");
    EXPECT_EQ(t->GetPixel(2, 0), glm::vec4(0, 0, 1, 1));
    // Pointer equality: the second call returns the same object, not a second copy of the image.
    EXPECT_EQ(Texture::Load("GUI/Button_Crash"), t);
}

TEST(TextureLoad, KnowsItsSizeAtOnceAndReadsItsPixelsOnFirstNeed) {
    TempDir dir;
    Resources::SetRoot(dir.root);
    // Five rows, so the middle row stays where it is when the rows are turned.
    Texture tall(2, 5);
    // The red value differs per row (0, 0.2, 0.4, 0.6, 0.8), so a row that ends up in the wrong
    // place shows in the comparison.
    for (int y = 0; y < 5; ++y) tall.SetPixel(0, y, {0.2f * static_cast<float>(y), 0, 1, 1});
    ASSERT_TRUE(Png::Write((dir.root / "GUI/Tall.png").string(), tall));
    const auto t = Texture::Load("GUI/Tall");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 2);
    EXPECT_EQ(t->height, 5);
    // The pending state has to be checked before anything asks for pixels, since that request is
    // what triggers the decoding.
    EXPECT_TRUE(t->PixelsPending());
    EXPECT_TRUE(t->pixels.empty());
    EXPECT_TRUE(t->EnsurePixels());
    EXPECT_FALSE(t->PixelsPending());
    EXPECT_EQ(t->pixels, tall.pixels);
    // A copy written out again reads back the same.
    ASSERT_TRUE(Png::Write((dir.root / "GUI/TallAgain.png").string(), *Texture::Load("GUI/Tall")));
    EXPECT_EQ(Texture::FromPng((dir.root / "GUI/TallAgain.png").string())->pixels, tall.pixels);
}

TEST(TextureLoad, ImageDataThatTurnsOutUnreadableLeavesItTransparentWithOneLogLine) {
    TempDir dir;
    Resources::SetRoot(dir.root);
    Texture big(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) big.SetPixel(x, y, {x / 63.0f, y / 63.0f, 0.5f, 1});
    const fs::path whole = dir.root / "GUI/Whole.png";
    ASSERT_TRUE(Png::Write(whole.string(), big));
    // The header and the start of the image data, the rest cut off.
    std::string bytes;
    {
        std::ifstream in(whole, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A PNG signature takes 8 bytes and the header chunk 25, so 60 bytes keep those 33 whole and
    // cut what follows. The temporary stream closes at the end of this statement, so the file is
    // complete before Load opens it.
    std::ofstream(dir.root / "GUI/Cut.png", std::ios::binary) << bytes.substr(0, 60);
    LogCapture log;
    const auto t = Texture::Load("GUI/Cut");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 64);
    // Load has read the size from the intact header and has not met the damage yet, so nothing is
    // logged so far.
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(t->GetPixel(10, 10), glm::vec4(0));
    EXPECT_TRUE(t->EnsurePixels());   // transparent pixels: it draws nothing
    // The failed decode still leaves a full-size buffer, 64 * 64 * 4 = 16384 entries, so code that
    // indexes the pixels stays in range.
    EXPECT_EQ(t->pixels.size(), 64u * 64u * 4u);
    // GetPixel and EnsurePixels both needed the pixels, yet the failure is reported once.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("GUI/Cut"), std::string::npos) << log.lines[0];
}

TEST(TextureLoad, MissingOrUnreadableLogsOneLineNamingThePath) {
    TempDir dir;
    Resources::SetRoot(dir.root);
    // Without a valid header there is no size to report, so this file fails in Load itself, unlike
    // the cut one above.
    std::ofstream(dir.root / "GUI/Broken.png") << "not a png";
    for (const char* path : {"GUI/Missing", "GUI/Broken", "../outside"}) {
        SCOPED_TRACE(path);
        // A fresh capture per path keeps the count of one line separate for each.
        LogCapture log;
        EXPECT_EQ(Texture::Load(path), nullptr);
        EXPECT_EQ(Texture::Load(path), nullptr);   // asked again: no second line
        ASSERT_EQ(log.lines.size(), 1u);
        // Dropping three characters leaves "/Missing", "/Broken" and "outside", so the check does
        // not depend on how the log writes the leading "GUI" or "..".
        EXPECT_NE(log.lines[0].find(std::string(path).substr(3)), std::string::npos) << log.lines[0];
    }
}

} // namespace
