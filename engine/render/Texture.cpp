/*
 * Turns PNG files or bytes into CPU-side RGBA textures and reads and writes their pixels. Loading
 * by resource path takes just the image's size and remembers the file, and the first pixel access
 * through EnsurePixels decodes it; the other two ways of loading decode at once. Decoded rows are
 * flipped on each route, so that row 0 is the bottom. Lookups by path share one cache behind a
 * mutex.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Png.h"

namespace engine {

namespace {
// Clamps first so that the cast cannot wrap, then rounds to nearest: 0.5 gives 127.5 and so 128,
// and 1.7 gives 255.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Loaded textures stay loaded, as resources do: GUI code asks for the same
// image on every pass. A missing one is remembered too, so its log line is
// written once rather than every frame.
struct Cache {
    std::mutex mutex;
    std::map<std::string, TexturePtr> byKey;
};
Cache& TheCache() {
    static Cache cache;
    return cache;
}
} // namespace

bool Texture::EnsurePixels() const {
    if (!pendingFile.empty()) {
        // The texture is only ever pending when Load made it (a heap object
        // behind a shared pointer), so filling it in through a const view
        // writes no truly constant object.
        auto& self = const_cast<Texture&>(*this);
        // Taken out and cleared before the read, so a failed read is not tried, or logged, again
        // on the next access.
        const std::string file = std::move(self.pendingFile);
        self.pendingFile.clear();
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        std::string error;
        // The decoded size must match what Load took from the header, since width and height have
        // been public since then.
        if (Png::Read(file, w, h, rgba, &error) && w == width && h == height) {
            Png::FlipRows(rgba, w, h);
            self.pixels = std::move(rgba);
        } else {
            if (error.empty()) error = "its size differs from its header's";
            Log::Error("Texture \"" + source + "\" could not be read: " + error);
            // A blank buffer of the full size keeps indexing valid: a 64 x 32 image gets 8192 zero
            // bytes, and the result below is still true.
            self.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
        }
    }
    return width > 0 && height > 0 && pixels.size() >= static_cast<std::size_t>(width) * height * 4;
}

glm::vec4 Texture::GetPixel(int x, int y) const {
    EnsurePixels();
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * height * 4) return glm::vec4(0.0f);
    // Coordinates outside the image read the nearest edge pixel, whereas SetPixel ignores them.
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    // Four bytes a pixel, row by row: in a texture 4 wide, pixel (2, 1) starts at (1 * 4 + 2) * 4
    // = 24.
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

// Changes the CPU copy alone; revision stays as it is until Apply is called.
void Texture::SetPixel(int x, int y, const glm::vec4& rgba) {
    EnsurePixels();
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    if (pixels.size() < static_cast<std::size_t>(width) * height * 4) return;
    std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    for (int i = 0; i < 4; ++i) p[i] = ToByte(rgba[i]);
}

std::shared_ptr<Texture> Texture::FromPng(const std::string& file) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    std::string error;
    if (!Png::Read(file, w, h, rgba, &error)) {
        Log::Error("Texture \"" + file + "\" could not be read: " + error);
        return nullptr;
    }
    Png::FlipRows(rgba, w, h);
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->pixels = std::move(rgba);
    t->source = file;
    return t;
}

std::shared_ptr<Texture> Texture::FromPngBytes(const std::string& bytes, std::string* error) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    if (!Png::Decode(bytes, w, h, rgba, error)) return nullptr;
    if (w <= 0 || h <= 0) {
        if (error) *error = "an empty image";
        return nullptr;
    }
    Png::FlipRows(rgba, w, h);
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->pixels = std::move(rgba);
    return t;
}

std::shared_ptr<Texture> Texture::Load(const std::string& resourcePath) {
    Cache& cache = TheCache();
    // The root is part of the key, so the same path under another content root gets its own entry.
    const std::string key = Resources::Root().string() + '\n' + resourcePath;
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        if (auto it = cache.byKey.find(key); it != cache.byKey.end()) return it->second;
    }
    TexturePtr texture;
    if (auto file = Resources::Find(resourcePath, {".png"})) {
        int w = 0, h = 0;
        std::string error;
        if (Png::ReadSize(file->string(), w, h, &error)) {
            texture = std::make_shared<Texture>();
            texture->width = w;
            texture->height = h;
            texture->source = resourcePath;
            texture->pendingFile = file->string();
        } else {
            Log::Error("Texture \"" + file->string() + "\" could not be read: " + error);
        }
    } else {
        Log::Error("Texture \"" + resourcePath + "\" not found");
    }
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.byKey.emplace(key, texture);
    return texture;
}

} // namespace engine
