#pragma once
// ---------------------------------------------------------------------------
// SecureSender: a persistent outbox for the database web service. Requests
// are appended to a queue that is written to the outbox file after every
// change and sent one at a time, oldest first, through the
// DbConnectionManager on the same node, whenever the device is online.
//
//   sender->AddRequest({"insert", "scores", R"({"id":"a1"})", "{}"});   // true: stored
//
// Outbox file: Platform::DataDir() / (development run: "LOCAL_DATA.txt",
// indented JSON in the clear; device: "mscore.dll-application.dat", compact
// JSON encrypted with the generic password), the queue as a Requests
// record. Every save replaces the file atomically, so a request that
// AddRequest reported as stored survives a kill at any moment. A file that
// cannot be read or decrypted is moved aside ("<name>.damaged-<time>", one
// log line) and the sender starts with an empty queue.
//
// Outcome of one request (Responses::GetError of its answer):
//   none, sql_generic, sql_duplicateEntry   done: it leaves the queue;
//   pdo_generic (the service's database layer failed)   it goes to the back;
//   connection_generic (no answer, an HTTP error, a timeout, an unreadable
//   answer)   it stays at the head, so an outage keeps the queue's order.
// After a failure the next send waits a growing pause (1 s, doubling to
// 60 s); an answered request resets it.
//
// Main thread only; at most one request in flight.
// ---------------------------------------------------------------------------
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "toolbox/storage/DbConnectionManager.h"
#include "toolbox/storage/Request.h"

namespace ostrane::toolbox {
class SerializableObjectFileUtility;
}

namespace ostrane::toolbox::network {

class SecureSender : public engine::Component {
public:
    static constexpr const char* EDITOR_FILE_NAME = "LOCAL_DATA.txt";
    static constexpr const char* BUILD_FILE_NAME = "mscore.dll-application.dat";
    static constexpr double firstRetryPause = 1.0;   // seconds
    static constexpr double lastRetryPause = 60.0;

    bool sendOnAddRequest = true;
    bool sendOnSceneLoad = true;
    bool continueSend = true;
    float continueSendTime = 5.0f;

    std::vector<Request> requests;   // the queue, oldest first
    bool sending = false;
    DbConnectionManager* dbConnectionManager = nullptr;
    bool initialized = false;

    SecureSender();
    ~SecureSender() override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void Initialize();
    // Appends and saves; false when the outbox file could not be written
    // (the request is still queued for this run).
    bool AddRequest(const Request& request);
    void SendData();

    bool allSended() const { return requests.empty(); }
    static bool online();

    static std::filesystem::path OutboxFile();
    // The current pause before the next try after a failure (0: none).
    double retryPause() const { return pause; }

private:
    bool Save();
    void Load();
    void OnAnswer(const std::optional<Responses>& responses);
    engine::Sequence Loop();
    engine::Sequence RetryLater(double seconds);

    // Bound to the outbox file and the generic password on Initialize (the
    // key derivation runs once, not on every save).
    std::unique_ptr<SerializableObjectFileUtility> outbox;
    double pause = 0.0;
    double nextTry = 0.0;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace ostrane::toolbox::network
