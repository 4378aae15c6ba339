#pragma once
// ---------------------------------------------------------------------------
// Texture: RGBA8 pixels kept on the CPU side plus the GPU handle the
// renderer gives it on first use. Rows run bottom to top (row 0 is the
// bottom of the image), so texture coordinate v = 0 is the bottom edge.
//
// A texture loaded by resource path knows its size from the PNG header at
// once and reads its pixels on first need (EnsurePixels: the renderer's
// upload, GetPixel, SetPixel, a PNG write): a start-up loads dozens of
// images of which a frame shows a few, and a headless run draws none.
// Code that reads `pixels` of a loaded texture directly calls EnsurePixels
// first.
// ---------------------------------------------------------------------------
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Texture {
public:
    enum class Filter : int { Point = 0, Bilinear = 1, Trilinear = 2 };
    enum class Wrap : int { Repeat = 0, Clamp = 1 };

    Texture() = default;
    Texture(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0) {}

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;   // RGBA8, width * height * 4 bytes
    bool mipmaps = false;
    Filter filter = Filter::Bilinear;
    Wrap wrap = Wrap::Repeat;
    std::string source;                 // resource path or "" for generated

    // Reads the pixels of a texture loaded by resource path if they are
    // still in their file; true when the texture has its pixels. Image data
    // that turns out unreadable is logged once (naming the path) and leaves
    // the texture transparent, so it draws nothing.
    bool EnsurePixels() const;
    bool PixelsPending() const { return !pendingFile.empty(); }

    glm::vec4 GetPixel(int x, int y) const;                 // 0-1 RGBA
    void SetPixel(int x, int y, const glm::vec4& rgba);     // clamped to 0-1
    // Marks the pixels changed; the renderer uploads them before next use.
    void Apply() { ++revision; }

    // Renderer bookkeeping.
    std::uint32_t gpuHandle = 0;
    std::uint64_t revision = 1;
    std::uint64_t uploadedRevision = 0;

    // A PNG from the content folder by resource path ("GUI/Button_Crash");
    // nullptr (and one log line naming the path) when missing or unreadable.
    static std::shared_ptr<Texture> Load(const std::string& resourcePath);
    static std::shared_ptr<Texture> FromPng(const std::string& file);
    // PNG bytes (a download); nullptr when they are not a readable PNG, with
    // the reason in error.
    static std::shared_ptr<Texture> FromPngBytes(const std::string& bytes, std::string* error = nullptr);

private:
    std::string pendingFile;            // the PNG whose pixels are not read yet
};

using TexturePtr = std::shared_ptr<Texture>;

} // namespace engine
