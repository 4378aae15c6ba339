/*
 * Converts between PNG files or bytes and RGBA8 arrays through stb_image and stb_image_write. Rows
 * are passed top first; only the texture overload of Write has bottom-first rows to turn, which it
 * does on a copy before handing over to the other Write. The reading methods fill their outputs
 * only on success and report a reason through the optional error, while Write logs its own
 * failures.
 */
#include "engine/render/Png.h"

#include <algorithm>
#include <cstring>

#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"

namespace engine {

void Png::FlipRows(std::vector<std::uint8_t>& rgba, int width, int height) {
    if (width <= 0 || height <= 0) return;
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    // An array shorter than the stated size is left untouched, so the row copies below stay inside
    // it.
    if (rgba.size() < stride * static_cast<std::size_t>(height)) return;
    // Whole rows through a buffer: a byte-wise swap cost as much as a
    // quarter of decoding the image.
    std::vector<std::uint8_t> row(stride);
    // The two indices meet in the middle: with 5 rows, 0 swaps with 4 and 1 with 3, while row 2
    // stays.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* a = rgba.data() + static_cast<std::size_t>(top) * stride;
        std::uint8_t* b = rgba.data() + static_cast<std::size_t>(bottom) * stride;
        std::memcpy(row.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row.data(), stride);
    }
}

bool Png::Write(const std::string& file, int width, int height, const std::vector<std::uint8_t>& rgbaTopFirst) {
    // Widening width first makes the whole product std::size_t, so a large image does not overflow
    // int here.
    if (width <= 0 || height <= 0 || rgbaTopFirst.size() < static_cast<std::size_t>(width) * height * 4) {
        Log::Error("PNG \"" + file + "\" not written: no pixels");
        return false;
    }
    // The last argument is the row stride in bytes: 100 pixels take 400.
    if (!stbi_write_png(file.c_str(), width, height, 4, rgbaTopFirst.data(), width * 4)) {
        Log::Error("PNG \"" + file + "\" could not be written");
        return false;
    }
    return true;
}

bool Png::Write(const std::string& file, const Texture& texture) {
    texture.EnsurePixels();
    // FlipRows works in place and the texture is const, hence the copy. With too few pixels the
    // flip does nothing and the Write below logs and returns false.
    std::vector<std::uint8_t> rows = texture.pixels;
    FlipRows(rows, texture.width, texture.height);
    return Write(file, texture.width, texture.height, rows);
}

bool Png::Read(const std::string& file, int& width, int& height, std::vector<std::uint8_t>& rgbaTopFirst,
               std::string* error) {
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds; channels receives the file's own count
    // and is not used.
    stbi_uc* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!data) {
        if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "unreadable";
        return false;
    }
    width = w;
    height = h;
    rgbaTopFirst.assign(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    return true;
}

bool Png::ReadSize(const std::string& file, int& width, int& height, std::string* error) {
    int w = 0, h = 0, channels = 0;
    if (!stbi_info(file.c_str(), &w, &h, &channels) || w <= 0 || h <= 0) {
        if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "unreadable";
        return false;
    }
    width = w;
    height = h;
    return true;
}

bool Png::Decode(const std::string& bytes, int& width, int& height, std::vector<std::uint8_t>& rgbaTopFirst,
                 std::string* error) {
    // Only PNG: the decoder reads other formats too, but a download that is
    // not a PNG is a broken answer.
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The length test comes first so that memcmp has 8 bytes to read. The upper bound of 2^30
    // bytes keeps the size within the int that the decoder takes.
    if (bytes.size() < 8 || std::memcmp(bytes.data(), signature, 8) != 0 || bytes.size() > (1u << 30)) {
        if (error) *error = "not a PNG image";
        return false;
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                          &w, &h, &channels, 4);
    if (!data) {
        if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "unreadable";
        return false;
    }
    width = w;
    height = h;
    rgbaTopFirst.assign(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    return true;
}

} // namespace engine
