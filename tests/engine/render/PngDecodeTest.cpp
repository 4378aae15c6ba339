// PNG bytes from a download: decoded the right way up, anything else refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/render/Png.h"
#include "engine/render/Texture.h"

TEST(PngDecode, BytesInMemoryBecomeATextureOrAReason) {
    const auto file = std::filesystem::temp_directory_path() / ("altuvo-png-" + std::to_string(::getpid()) + ".png");
    // 2 x 2: top row red, bottom row blue.
    const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    ASSERT_TRUE(engine::Png::Write(file.string(), 2, 2, rgba));
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);

    auto t = engine::Texture::FromPngBytes(bytes);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 2);
    EXPECT_EQ(t->GetPixel(0, 0).b, 1.0f);   // row 0 is the bottom
    EXPECT_EQ(t->GetPixel(0, 1).r, 1.0f);

    for (const std::string& bad : {std::string(), std::string("GIF89a....."), bytes.substr(0, 20), std::string("<html>404</html>")}) {
        std::string why;
        EXPECT_EQ(engine::Texture::FromPngBytes(bad, &why), nullptr);
        EXPECT_FALSE(why.empty());
    }
}
