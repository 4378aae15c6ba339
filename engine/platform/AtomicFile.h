#pragma once
// ---------------------------------------------------------------------------
// AtomicFile: whole-file writes that a crash cannot tear.
//
// Replace writes the data to a temporary file in the same folder, flushes it
// to disk, renames it over the target and flushes the folder. A kill at any
// moment leaves either the old file or the new one; on failure the old file
// is untouched and the temporary one removed.
//
// MoveAside renames a file that cannot be used (damaged, undecryptable) to
// "<name>.<tag>-<unix seconds>" beside it, so nothing is deleted and the
// name is free for a fresh file.
// ---------------------------------------------------------------------------
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class AtomicFile {
public:
    // False with a reason in error (no file content in it) on failure.
    static bool Replace(const std::filesystem::path& file, std::string_view data, std::string* error = nullptr);
    // The new path, or empty when the file could not be moved.
    static std::filesystem::path MoveAside(const std::filesystem::path& file, const std::string& tag);
};

} // namespace engine
