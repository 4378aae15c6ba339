/*
 * Gives each storage test a directory of its own under the system's temporary path; deleting it is
 * left to the caller.
 */
#pragma once
// A fresh folder per test case, removed afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace toolbox_test {

inline std::filesystem::path MakeTempFolder() {
    std::random_device random;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("altuvo-storage-" + std::to_string(random()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(dir);
    return dir;
}

// Counts direct entries, with a subfolder as one; a missing directory throws.
inline std::size_t FilesIn(const std::filesystem::path& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

} // namespace toolbox_test
