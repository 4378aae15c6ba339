/*
 * Tests that the sender's queue of requests is mirrored in a file on disk and survives restarts,
 * damaged content and a killed process. The fixture points the platform's data folder at a
 * temporary one and reports the network as unreachable, so queued requests stay queued. Tests add
 * requests through a sender component, then read the outbox back through a separate file object. A
 * restart is imitated by shutting the loop down, resetting the scenes and creating a new sender,
 * which loads the file again.
 */
#include "toolbox/storage/SecureSender.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <random>
#include <thread>

#include "TempFolder.h"
#include "ToolboxTestSettings.h"
#include "engine/core/Log.h"
#include "engine/core/Loop.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/net/Network.h"
#include "engine/platform/Platform.h"
#include "toolbox/storage/Encrypter.h"
#include "toolbox/storage/Requests.h"
#include "toolbox/storage/SerializableObjectFileUtility.h"

using namespace ostrane::toolbox;
using namespace ostrane::toolbox::network;

namespace {

class OutboxTest : public toolbox_test::ToolboxTest {
protected:
    void SetUp() override {
        ToolboxTest::SetUp();
        dir = toolbox_test::MakeTempFolder();
        engine::Platform::SetDataDir(dir);
        engine::Platform::isEditor = false;
        engine::Network::overrideReachable = false;   // nothing is sent in these tests
        engine::SceneManager::Reset();
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Test"));
    }
    // Settings, log sink and data folder are global state, so each is put back here for the tests
    // that follow; the folder is deleted only after the scenes that use it are gone.
    void TearDown() override {
        engine::Loop::Shutdown();
        engine::SceneManager::Reset();
        engine::Network::overrideReachable.reset();
        engine::Log::SetSink({});
        engine::Platform::isEditor = false;
        engine::Platform::SetDataDir({});
        std::filesystem::remove_all(dir);
        ToolboxTest::TearDown();
    }
    SecureSender* MakeSender() {
        engine::Node* n = engine::SceneManager::Active().CreateRoot("Db");
        n->AddComponent<DbConnectionManager>();
        return n->AddComponent<SecureSender>();
    }
    // Reads the file independently of the sender. The encryption flag follows isEditor, so the
    // mode must still be the one the file was written in. The result is empty if the file is
    // absent or unreadable.
    std::optional<Requests> Stored() const {
        return SerializableObjectFileUtility(SecureSender::OutboxFile(), !engine::Platform::isEditor, Encrypter::pwd())
            .Load<Requests>();
    }
    static Request Numbered(int i) { return {"insert", "scores", "{\"n\":" + std::to_string(i) + "}", ""}; }
    std::filesystem::path dir;
};

} // namespace

TEST_F(OutboxTest, QueueIsMirroredInTheOutboxFileOnADeviceAndInADevelopmentRun) {
    for (bool editor : {false, true}) {
        SCOPED_TRACE(editor ? "development run" : "device");
        engine::Platform::isEditor = editor;
        SecureSender* sender = MakeSender();
        // The second pass also starts empty, although the first left its file behind, because the
        // two modes use different file names.
        EXPECT_TRUE(sender->allSended());
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(sender->AddRequest(Numbered(i)));
        EXPECT_EQ(SecureSender::OutboxFile().filename(), editor ? "LOCAL_DATA.txt" : "mscore.dll-application.dat");
        ASSERT_EQ(Stored(), (Requests{{Numbered(0), Numbered(1), Numbered(2)}}));
        std::ifstream in(SecureSender::OutboxFile(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (editor) {
            EXPECT_NE(bytes.find("\n    \"requestArray\": ["), std::string::npos);   // indented, in the clear
        } else {
            EXPECT_EQ(bytes.size() % 16, 0u);
            EXPECT_EQ(bytes.find("insert"), std::string::npos);
        }
        // A restart finds the same queue, oldest first.
        engine::Loop::Shutdown();
        engine::SceneManager::Reset();
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Test"));
        EXPECT_EQ(MakeSender()->requests, (std::vector<Request>{Numbered(0), Numbered(1), Numbered(2)}));
    }
}

TEST_F(OutboxTest, DamagedOutboxIsMovedAsideWithOneLineAndTheQueueStartsEmpty) {
    // Three kinds of damage: 5 bytes are not a whole number of 16-byte cipher blocks, 64 bytes are
    // exactly four blocks and so get past a length check, and the last file has no content at all.
    const std::string garbage[] = {"short", std::string(64, 'x'), ""};
    for (const auto& content : garbage) {
        {
            std::ofstream out(SecureSender::OutboxFile(), std::ios::binary);
            out << content;
        }
        std::vector<std::string> lines;
        engine::Log::SetSink([&](engine::Log::Level level, std::string_view l) {
            if (level >= engine::Log::Level::Warning) lines.emplace_back(l);
        });
        engine::Node* n = engine::SceneManager::Active().CreateRoot("Db");
        auto* sender = n->AddComponent<SecureSender>();   // alone: no manager warning wanted here
        engine::Log::SetSink({});
        EXPECT_TRUE(sender->requests.empty());
        std::size_t outboxLines = 0;
        for (const auto& l : lines) outboxLines += l.find("outbox:") != std::string::npos && l.find("moved aside") != std::string::npos;
        EXPECT_EQ(outboxLines, 1u);
        EXPECT_FALSE(std::filesystem::exists(SecureSender::OutboxFile()));
        std::size_t aside = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            aside += e.path().filename().string().find(".damaged-") != std::string::npos;
        // Files set aside in earlier passes are still in the folder, so the count grows and only a
        // lower bound holds.
        EXPECT_GE(aside, 1u);
        // The next request starts a fresh, readable outbox.
        EXPECT_TRUE(sender->AddRequest(Numbered(7)));
        EXPECT_EQ(Stored(), (Requests{{Numbered(7)}}));
        engine::Loop::Shutdown();
        engine::SceneManager::Reset();
        engine::SceneManager::SetActive(std::make_unique<engine::Scene>("Test"));
        std::filesystem::remove(SecureSender::OutboxFile());
    }
}

// A writer process killed at random moments while it saves: every request it
// reported as stored is in the file, in order, and the file always reads.
TEST_F(OutboxTest, KilledWriterLosesNothingReportedAsQueued) {
    std::mt19937 random(20261225);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        std::filesystem::remove(SecureSender::OutboxFile());
        // The pipe carries the number of each stored request from the child to the parent.
        int reports[2];
        ASSERT_EQ(::pipe(reports), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(reports[0]);
            engine::Log::minimumLevel = engine::Log::Level::Error;
            engine::Node* n = engine::SceneManager::Active().CreateRoot("Db");
            n->AddComponent<DbConnectionManager>();
            auto* sender = n->AddComponent<SecureSender>();
            for (int i = 0;; ++i) {
                // _exit ends the child without running TearDown, which would delete the folder the
                // parent still needs. Codes 3 and 4 tell a refused request from a failed report,
                // and either one trips the WIFSIGNALED check below.
                if (!sender->AddRequest(Numbered(i))) ::_exit(3);
                // Reported only after AddRequest has returned, so a number in the pipe stands for
                // a request that must be in the file.
                if (::write(reports[1], &i, sizeof i) != sizeof i) ::_exit(4);
            }
        }
        ::close(reports[1]);
        int first = -1;
        // Blocks until the first request is stored, so the kill hits a writer already at work and
        // not one still starting up.
        ASSERT_EQ(::read(reports[0], &first, sizeof first), static_cast<ssize_t>(sizeof first));
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(2000, 60000)(random)));
        ::kill(child, SIGKILL);
        int last = first;
        // Numbers written before the kill stay readable in the pipe, so they are drained to the
        // end. The loop can end only because the parent closed its own write end above; otherwise
        // read would wait for ever.
        for (int value; ::read(reports[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value);) last = value;
        ::close(reports[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;

        const auto stored = Stored();
        ASSERT_TRUE(stored) << "the outbox was torn";
        const auto& queue = stored->requestArray;
        // If the last report was 4, requests 0 to 4 must be there, so at least five. A sixth is
        // allowed when the kill fell between saving number 5 and reporting it.
        ASSERT_GE(queue.size(), static_cast<std::size_t>(last + 1));
        ASSERT_LE(queue.size(), static_cast<std::size_t>(last + 2));   // at most one saved but not yet reported
        for (std::size_t i = 0; i < queue.size(); ++i) ASSERT_EQ(queue[i], Numbered(static_cast<int>(i)));
        for (const auto& e : std::filesystem::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find(".damaged-"), std::string::npos);
    }
}
