// The information screen's outside links: the research team's page and the
// feedback mail, opened through the platform with the configured addresses.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ResearchFixture.h"
#include "engine/core/Settings.h"

namespace fs = std::filesystem;

namespace {

class ResearchLinks : public ResearchFixture {
protected:
    std::string savedPath;

    // An opener that only writes down what it was asked to open.
    void SetUp() override {
        ResearchFixture::SetUp();
        fs::create_directories(dir / "bin");
        const fs::path opener = dir / "bin" / "xdg-open";
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << (dir / "opened").string() << "'\n";
        ::chmod(opener.c_str(), 0755);
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        setenv("PATH", ((dir / "bin").string() + ":" + savedPath).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", savedPath.c_str(), 1);
        ResearchFixture::TearDown();
    }

    // What the opener received, once `count` addresses have come in.
    std::vector<std::string> Opened(std::size_t count) {
        std::vector<std::string> lines;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            lines.clear();
            std::ifstream in(dir / "opened");
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            if (lines.size() >= count) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }
};

} // namespace

TEST_F(ResearchLinks, FeedbackMailCarriesTheSubject) {
    struct Case {
        const char* setting;
        const char* url;
    };
    const Case cases[] = {
        {"mailto:team@example.org", "mailto:team@example.org?subject=Altuvo%20feedback&body="},
        {"team@example.org", "mailto:team@example.org?subject=Altuvo%20feedback&body="},
        {"", ""},
        {"mailto:", ""},
    };
    for (const Case& c : cases) {
        engine::Settings::Set("links", "feedback", c.setting);
        EXPECT_EQ(ProfileManager::FeedbackUrl(), c.url) << c.setting;
    }
}

TEST_F(ResearchLinks, TheLinksOpenTheConfiguredAddresses) {
    engine::Settings::Set("links", "facebook_app", "https://example.org/app/page");
    engine::Settings::Set("links", "facebook", "https://example.org/page");
    engine::Settings::Set("links", "feedback", "mailto:team@example.org");
    ProfileManager::OpenFacebookPage();
    ProfileManager::SendFeedback();
    EXPECT_EQ(Opened(3), (std::vector<std::string>{"https://example.org/app/page", "https://example.org/page",
                                                   "mailto:team@example.org?subject=Altuvo%20feedback&body="}));
}
