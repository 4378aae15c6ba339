#pragma once
// ---------------------------------------------------------------------------
// Png: PNG files to and from RGBA8 pixel arrays. File rows run top to bottom,
// as every image viewer expects.
// ---------------------------------------------------------------------------
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Texture;

class Png {
public:
    // Writes width * height RGBA8 pixels given top row first; false (and one
    // log line naming the file) when it cannot be written.
    static bool Write(const std::string& file, int width, int height, const std::vector<std::uint8_t>& rgbaTopFirst);
    // Writes a texture (whose rows run bottom to top) the right way up.
    static bool Write(const std::string& file, const Texture& texture);
    // Reads a PNG as RGBA8 rows top first; false when unreadable (no log:
    // callers name what they were loading).
    static bool Read(const std::string& file, int& width, int& height, std::vector<std::uint8_t>& rgbaTopFirst,
                     std::string* error = nullptr);
    // The size from a PNG file's header alone (no pixels decoded); false
    // when it is not a readable PNG header.
    static bool ReadSize(const std::string& file, int& width, int& height, std::string* error = nullptr);
    // Decodes PNG bytes held in memory (a download), like Read.
    static bool Decode(const std::string& bytes, int& width, int& height, std::vector<std::uint8_t>& rgbaTopFirst,
                       std::string* error = nullptr);
    // Reverses the row order of an RGBA8 image in place.
    static void FlipRows(std::vector<std::uint8_t>& rgba, int width, int height);
};

} // namespace engine
