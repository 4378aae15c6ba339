/*
 * Keeps a queue of requests on disk and sends it one request at a time. AddRequest stores a
 * request, SendData passes the head to the DbConnectionManager, and OnAnswer removes, rotates or
 * keeps it, saves the queue and calls SendData again. The sending flag holds back further sends
 * until the answer is handled, and nextTry holds them back after a failure. Scene loads, the
 * periodic loop and the retry sequence may all call SendData freely, since it returns at once when
 * nothing can be sent. Initialize has to run before the queue is used.
 */
#include "toolbox/storage/SecureSender.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/net/Network.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Platform.h"
#include "toolbox/storage/Encrypter.h"
#include "toolbox/storage/Requests.h"
#include "toolbox/storage/SerializableObjectFileUtility.h"

namespace ostrane::toolbox::network {

// Defined here because the header only forward-declares SerializableObjectFileUtility, and
// unique_ptr needs the complete type to delete it.
SecureSender::SecureSender() = default;
SecureSender::~SecureSender() = default;

std::filesystem::path SecureSender::OutboxFile() {
    return engine::Platform::DataDir() / (engine::Platform::isEditor ? EDITOR_FILE_NAME : BUILD_FILE_NAME);
}

bool SecureSender::online() { return engine::Network::IsReachable(); }

void SecureSender::Awake() {
    Initialize();
    if (sendOnSceneLoad) {
        // The handler stays in sceneLoaded after this component is gone; the expired token then
        // stops it from touching this.
        std::weak_ptr<bool> token = alive;
        engine::SceneManager::sceneLoaded.push_back([this, token](const std::string&) {
            if (!token.expired()) SendData();
        });
    }
}

void SecureSender::Start() { StartSequence(Loop()); }

void SecureSender::OnDestroy() {
    alive.reset();
    // Before Initialize there is no outbox to save to.
    if (initialized) Save();
}

engine::Sequence SecureSender::Loop() {
    for (;;) {
        // Both settings are read anew on each round, so a change to continueSend or
        // continueSendTime takes effect without a restart.
        co_await engine::WaitForSeconds(continueSendTime);
        if (continueSend) SendData();
    }
}

void SecureSender::Initialize() {
    if (initialized) return;
    outbox = std::make_unique<SerializableObjectFileUtility>(OutboxFile(), !engine::Platform::isEditor, Encrypter::pwd());
    // Set only once the outbox exists: if the password or salt setting throws above, a later call
    // tries again.
    initialized = true;
    if (node) dbConnectionManager = node->GetComponent<DbConnectionManager>();
    if (!dbConnectionManager) engine::Log::Warning("outbox: no DbConnectionManager on this node; nothing will be sent");
    Load();
    SendData();
}

void SecureSender::Load() {
    requests.clear();
    const auto file = outbox->path();
    std::optional<Requests> stored;
    bool damaged = false;
    try {
        const auto text = outbox->Load();
        if (!text) return;
        stored = nlohmann::ordered_json::parse(*text).get<Requests>();
    } catch (const ToolboxSettingsError&) {
        // A settings error says nothing about the file's content, so it is passed on and the file
        // is not moved aside.
        throw;
    } catch (...) {
        damaged = true;
    }
    if (damaged) {
        const auto aside = engine::AtomicFile::MoveAside(file, "damaged");
        engine::Log::Error("outbox: " + file.filename().string() + " cannot be read; " +
                           (aside.empty() ? std::string("it could not be moved aside either")
                                          : "moved aside as " + aside.filename().string()) +
                           "; starting with an empty queue");
        return;
    }
    requests = std::move(stored->requestArray);
}

bool SecureSender::Save() {
    try {
        const nlohmann::ordered_json json = Requests{requests};
        outbox->Save(std::string_view(engine::Platform::isEditor ? json.dump(4) : json.dump()));
        return true;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("outbox: cannot save the queue: ") + e.what());
        return false;
    }
}

bool SecureSender::AddRequest(const Request& request) {
    // Must come before the append, because Load clears the queue and would drop a request added
    // earlier.
    Initialize();
    requests.push_back(request);
    const bool saved = Save();
    if (sendOnAddRequest) SendData();
    return saved;
}

void SecureSender::SendData() {
    if (sending || requests.empty() || !online() || !dbConnectionManager) return;
    if (engine::Time::time < nextTry) return;
    sending = true;
    std::weak_ptr<bool> token = alive;
    // The head stays in the queue while it is in flight, so a kill before the answer leaves it in
    // the file to be sent again. AddRequest appends at the back, so the head is still this request
    // when OnAnswer runs.
    dbConnectionManager->Query(requests.front(), [this, token](const std::optional<Responses>& responses) {
        if (!token.expired()) OnAnswer(responses);
    });
}

void SecureSender::OnAnswer(const std::optional<Responses>& responses) {
    const auto error = Responses::GetError(responses);
    const bool done = error == DbConnectionErrorTypes::none || error == DbConnectionErrorTypes::sql_generic ||
                      error == DbConnectionErrorTypes::sql_duplicateEntry;
    if (!requests.empty()) {
        if (done) {
            requests.erase(requests.begin());
        } else if (error == DbConnectionErrorTypes::pdo_generic) {
            // A queue of A, B, C becomes B, C, A, so one request the database layer rejects does
            // not block the others.
            std::rotate(requests.begin(), requests.begin() + 1, requests.end());
        }
        // connection_generic: the request stays where it is.
    }
    if (done) {
        pause = 0.0;
        nextTry = 0.0;
    } else {
        // Successive failures wait 1, 2, 4, 8, 16, 32 and then 60 seconds. A failure at time 100
        // with a pause of 4 sets nextTry to 104.
        pause = pause <= 0.0 ? firstRetryPause : std::min(pause * 2.0, lastRetryPause);
        nextTry = engine::Time::time + pause;
        // Schedules the retry itself, so it does not depend on continueSend or a scene load.
        StartSequence(RetryLater(pause));
    }
    Save();
    // Cleared before SendData, which would otherwise return at once. After a finished request the
    // next one leaves immediately; after a failure nextTry stops this call.
    sending = false;
    SendData();
}

engine::Sequence SecureSender::RetryLater(double seconds) {
    co_await engine::WaitForSeconds(seconds);
    SendData();
}

} // namespace ostrane::toolbox::network
