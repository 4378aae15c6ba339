#pragma once
// ---------------------------------------------------------------------------
// ResearchFixture: a fresh data folder and preferences store, the research
// settings, a web service in the loop, and the profile object's class-level
// state back at its start values. The device starts offline so that a test
// decides when the backlog may move.
// ---------------------------------------------------------------------------
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/WebService.h"
#include "profile/ProfileManager.h"

class ResearchFixture : public ::testing::Test {
protected:
    static constexpr const char* token = "0123456789abcdef0123456789abcdef:89abcdef";
    static constexpr const char* testText = "499930;qdvbajzjimx";

    std::filesystem::path dir;
    std::unique_ptr<engine::WebService> web;   // ends with TearDown, closing its connections

    void SetUp() override;
    void TearDown() override;

    // The research settings with the given server address.
    static void UseServer(const std::string& url, double timeoutSeconds = 5.0);
    static void ResetProfileState();
    static void Online(bool reachable);
    // 9:07:41 on 5 March 2026.
    static std::tm MorningOfFifthMarch();

    // A profile object in a fresh scene (its Awake runs here).
    ProfileManager* Create();
    // Ends the run (the profile object's end included), closes the store and
    // starts over with the state a new process would have.
    void Restart();

    // Frames of dt game seconds, without waiting.
    static void Frames(int count, float dt = 0.05f);
    // Frames, with a short real pause each so the network can answer, until
    // done() holds; false when it did not within realSeconds.
    static bool RunUntil(const std::function<bool()>& done, double realSeconds = 30.0, float dt = 0.05f);

    // The store's "BackLog_" lines in [downIndex, upIndex), and every
    // pending-verify record, as the store holds them.
    static std::vector<std::string> Backlog();
    static std::vector<std::string> PendingVerifyLines();
};
