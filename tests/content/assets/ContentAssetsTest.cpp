// The built content: every image and sound named in content/resources.txt
// resolves by resource path and is a well-formed file of the shape the code
// draws it at or the length the code times it by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Resources.h"

using engine::Resources;

namespace {

// Images are drawn square unless listed here with their width / height; 0
// means the image is stretched to the screen, so any shape will do.
const std::map<std::string, double> kImageAspect = {
    {"GUI/LowBackground", 0.0},      {"VignetteMask", 0.0},
    {"GUI/Replay", 4.0},             {"GUI/Replay_IT", 4.0},          {"GUI/Connect_LD", 4.0},
    {"GUI/Connect_LU", 4.0},         {"GUI/Connect_RD", 4.0},
    {"GUI/Connect_RU", 4.0},         {"GUI/Main_Logo", 2.0},
    {"MenuGUI/Plane_Smoke", 2.0},    {"MenuGUI/Terms", 8.0},
    {"MenuGUI/Terms_EN", 8.0},       {"MenuGUI/FacebookPage", 4.0},
    {"MenuGUI/FacebookPage_IT", 4.0}, {"MenuGUI/SendFeedback", 4.0},
    {"MenuGUI/SendFeedback_IT", 4.0},
};

struct SoundExpectation {
    double minSeconds;
    double maxSeconds;
    bool loops;                          // played looped: the end must run on into the start
    std::optional<double> impactAt;      // seconds: where the first loud sample must fall
};

// Every sound needs an entry: the code times steps by these clips.
const std::map<std::string, SoundExpectation> kSounds = {
    {"Sounds/Click", {0.01, 0.2, false, {}}},
    {"Sounds/Select", {0.05, 0.5, false, {}}},
    {"Sounds/Bing", {0.3, 3.0, false, {}}},
    // Played at a pitch of 0.2 to 0.55, so it lasts up to five times longer.
    {"Sounds/Bone_Crack", {0.05, 0.5, false, {}}},
    {"Sounds/Plane_Cruise", {2.0, 20.0, true, {}}},
    // Started 8.14 s less the crash time in, so its impact meets the impact;
    // played again from 15 s on after the replay.
    {"Sounds/Plane_Crash", {15.5, 30.0, false, 8.14}},
    {"Sounds/SloMo_In", {0.3, 3.0, false, {}}},
    // The crash sequence waits 3 s less its length before playing it.
    {"Sounds/SloMo_Out", {0.3, 2.9, false, {}}},
    {"Sounds/SloMo_Loop", {1.0, 20.0, true, {}}},
};

std::string ReadBinary(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t Le(const std::string& s, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

std::uint32_t Be32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

// Paths of resources.txt: the first word of every line that is not blank or
// a comment.
std::vector<std::string> ListedPaths(const std::string& text) {
    std::vector<std::string> paths;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string first;
        if (words >> first && first[0] != '#') paths.push_back(first);
    }
    return paths;
}

void CheckPng(const std::string& path, const std::string& bytes) {
    static const std::string kSignature = "\x89PNG\r\n\x1a\n";
    ASSERT_GE(bytes.size(), 33u);
    ASSERT_EQ(bytes.substr(0, 8), kSignature);
    ASSERT_EQ(bytes.substr(12, 4), "IHDR");
    const std::uint32_t w = Be32(bytes, 16), h = Be32(bytes, 20);
    ASSERT_GT(w, 0u);
    ASSERT_GT(h, 0u);
    const auto it = kImageAspect.find(path);
    const double aspect = it == kImageAspect.end() ? 1.0 : it->second;
    if (aspect > 0) {
        EXPECT_NEAR(static_cast<double>(w) / h, aspect, 0.01) << w << "x" << h;
    }
}

void CheckWav(const std::string& path, const std::string& bytes) {
    const auto expected = kSounds.find(path);
    ASSERT_NE(expected, kSounds.end()) << "no length expectation for this sound";
    ASSERT_GE(bytes.size(), 12u);
    ASSERT_EQ(bytes.substr(0, 4), "RIFF");
    ASSERT_EQ(bytes.substr(8, 4), "WAVE");
    std::uint32_t rate = 0, channels = 0, bits = 0, format = 0;
    std::vector<std::int16_t> samples;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const std::uint32_t size = Le(bytes, at + 4, 4);
        ASSERT_LE(at + 8 + size, bytes.size()) << "chunk " << id << " runs past the end";
        if (id == "fmt ") {
            ASSERT_GE(size, 16u);
            format = Le(bytes, at + 8, 2);
            channels = Le(bytes, at + 10, 2);
            rate = Le(bytes, at + 12, 4);
            bits = Le(bytes, at + 22, 2);
        } else if (id == "data") {
            for (std::size_t i = 0; i + 1 < size; i += 2)
                samples.push_back(static_cast<std::int16_t>(Le(bytes, at + 8 + i, 2)));
        }
        at += 8 + size + (size & 1);
    }
    ASSERT_EQ(format, 1u);
    ASSERT_EQ(rate, 44100u);
    ASSERT_EQ(channels, 1u);
    ASSERT_EQ(bits, 16u);
    const double seconds = static_cast<double>(samples.size()) / rate;
    EXPECT_GE(seconds, expected->second.minSeconds);
    EXPECT_LE(seconds, expected->second.maxSeconds);
    ASSERT_FALSE(samples.empty());

    auto magnitude = [](std::int16_t s) { return std::abs(static_cast<int>(s)); };
    int peak = 0;
    for (auto s : samples) peak = std::max(peak, magnitude(s));
    EXPECT_GT(peak, 3000) << "the sound is silent or nearly so";

    if (expected->second.loops) {
        // The wrap from the last sample to the first is no bigger a step than
        // the clip makes within 20 ms of either end: no click at the loop point.
        const std::size_t n = std::min<std::size_t>(samples.size() / 2, rate / 50);
        int nearStep = 0;
        for (std::size_t i = 1; i < n; ++i) {
            nearStep = std::max(nearStep, std::abs(samples[i] - samples[i - 1]));
            const std::size_t j = samples.size() - i;
            nearStep = std::max(nearStep, std::abs(samples[j] - samples[j - 1]));
        }
        EXPECT_LE(std::abs(samples.front() - samples.back()), nearStep) << "the loop point clicks";
    }
    if (expected->second.impactAt) {
        const auto loud = std::find_if(samples.begin(), samples.end(),
                                       [&](std::int16_t s) { return magnitude(s) > peak / 2; });
        const double at = static_cast<double>(loud - samples.begin()) / rate;
        EXPECT_GE(at, *expected->second.impactAt);
        EXPECT_LE(at, *expected->second.impactAt + 0.03);
    }
}

TEST(ContentAssets, EveryListedResourceIsBuiltAndWellFormed) {
    const auto list = Resources::ReadText("resources.txt");
    ASSERT_TRUE(list) << "resources.txt is not in " << Resources::Root();
    const std::vector<std::string> paths = ListedPaths(*list);
    ASSERT_FALSE(paths.empty());

    std::set<std::string> seen;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(seen.insert(path).second) << "listed twice";
        EXPECT_EQ(path.find('.'), std::string::npos) << "resource paths carry no extension";
        const bool sound = path.rfind("Sounds/", 0) == 0;
        const auto file = Resources::Find(path, {sound ? ".wav" : ".png"});
        if (!file) {
            ADD_FAILURE() << "not in the built content";
            continue;
        }
        const std::string bytes = ReadBinary(*file);
        if (sound)
            CheckWav(path, bytes);
        else
            CheckPng(path, bytes);
    }
    // The expectations must not outlive the list they describe.
    for (const auto& [path, aspect] : kImageAspect) EXPECT_TRUE(seen.count(path)) << path << " is not listed";
    for (const auto& [path, sound] : kSounds) EXPECT_TRUE(seen.count(path)) << path << " is not listed";
}

} // namespace
