/*
 * Checks the database service through its HTTP interface, once per backend. Batches go through the
 * connection manager by way of Ask, while Raw sends handmade bodies and headers where the HTTP
 * status itself matters. Answers come back in request order, so the tests pair them by index.
 * Errors appear on two levels: a bad request inside a batch gets its own SQLSTATE, whereas missing
 * credentials or an unreadable body refuse the whole call with a status code.
 */
#include <gtest/gtest.h>

#include "DatabaseFixture.h"
#include "engine/crypto/Crypto.h"
#include "engine/net/WebRequest.h"

using namespace db_test;
using Row = std::map<std::string, nlohmann::ordered_json>;

namespace {

// Every case on SQLite and on PostgreSQL.
class DatabaseService_ : public DatabaseFixture, public ::testing::WithParamInterface<const char*> {
protected:
    // The parameter text picks the backend. Without libpq or a startable instance, SetUp skips the
    // PostgreSQL runs instead of failing them.
    bool UsePostgres() const override { return std::string(GetParam()) == "Postgres"; }
    // Goes around the manager, so a test can send any Authorization header and see the plain
    // status code.
    std::shared_ptr<engine::WebRequest> Raw(const std::string& body, const engine::WebRequest::Fields& headers) {
        auto r = engine::WebRequest::Post(Url(), body, headers);
        EXPECT_TRUE(Pump([&] { return r->isDone; }));
        return r;
    }
};

} // namespace

TEST_P(DatabaseService_, BatchOfInsertsAndASelectRoundTrip) {
    auto client = MakeClient(Access(), false);
    // a1 is written with a non-ASCII player name to show that UTF-8 survives the way in and out.
    const auto inserted = Ask(*client.manager, {Insert("a1", 12, "Città"), Insert("a2", 7), Insert("a3", -1)});
    ASSERT_TRUE(inserted);
    ASSERT_EQ(inserted->responseArray.size(), 3u);
    EXPECT_EQ(Responses::GetError(inserted), DbConnectionErrorTypes::none);
    for (const auto& r : inserted->responseArray) {
        EXPECT_EQ(r.type, "insert");
        EXPECT_EQ(r.dataType, "scores");
        EXPECT_EQ(r.pdoException, "none");
        // 00000 is the SQLSTATE for success.
        EXPECT_EQ(r.sqlError[0], "00000");
    }
    // Two selects in one batch: answer 0 holds all three rows, answer 1 only the row whose id is
    // a1. GetObject takes the answer's index first and the row's index second.
    const auto selected = Ask(*client.manager, {SelectAll(), {"select", "scores", "", R"({"id":"a1"})"}});
    ASSERT_TRUE(selected);
    ASSERT_EQ(selected->responseArray.size(), 2u);
    EXPECT_EQ(selected->responseArray[0].dataJson.size(), 3u);
    const auto a1 = Responses::GetObject<Row>(selected, 1, 0);
    EXPECT_EQ(a1.at("player"), "Città");
    EXPECT_EQ(a1.at("points"), 12);
    EXPECT_EQ(Responses::GetObject<Row>(selected, 0, 2).at("id"), "a3");

    // Update and delete need a condition and report what they changed.
    const auto changed = Ask(*client.manager, {{"update", "scores", R"({"points":99})", R"({"id":"a2"})"},
                                               {"delete", "scores", "", R"({"id":"a3"})"},
                                               {"delete", "scores", "", ""}});
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->responseArray[0].dataJson, std::vector<std::string>{R"({"rowCount":1})"});
    EXPECT_EQ(changed->responseArray[1].dataJson, std::vector<std::string>{R"({"rowCount":1})"});
    // The delete without a condition is refused as a request error, but the update and the delete
    // before it in the batch still take effect.
    EXPECT_EQ(changed->responseArray[2].sqlError[0], "42000");
    const auto after = Ask(*client.manager, {SelectAll()});
    ASSERT_TRUE(after);
    // Of three rows a3 was deleted, leaving a1 and a2; a2 is at index 1 and carries the updated 99
    // points.
    ASSERT_EQ(after->responseArray[0].dataJson.size(), 2u);
    EXPECT_EQ(Responses::GetObject<Row>(after, 0, 1).at("points"), 99);
}

// Request text never becomes SQL: hostile values are stored as they are,
// identifiers outside the allow-list or the table's columns are refused per
// request, and the rest of the batch is kept.
TEST_P(DatabaseService_, HostileRequestsAreRequestErrorsNotSql) {
    auto client = MakeClient(Access(), false);
    struct Case {
        Request request;
        const char* state;
    };
    // The order matters: the last row repeats the key of the first and gets 23000 only because
    // that insert has already run in the same batch. 42S02 is the state for an unknown table,
    // 42S22 for an unknown column; forbidden tables get the same state as missing ones.
    const Case cases[] = {
        {Insert("x'); DROP TABLE scores; --", 1, "\" OR 1=1 --"), "00000"},
        {{"insert", "hidden", R"({"id":"h"})", ""}, "42S02"},          // exists, not allowed
        {{"select", "sqlite_master", "", ""}, "42S02"},
        {{"insert", "scores; DROP TABLE scores", R"({"id":"q"})", ""}, "42S02"},
        {{"insert", "scores", R"({"id\" TEXT); DROP TABLE scores; --":"q"})", ""}, "42S22"},
        {{"select", "scores", "", R"({"1=1 OR id":"x"})"}, "42S22"},
        {{"insert", "scores", R"({"id":{"nested":1}})", ""}, "22023"},
        {{"insert", "scores", "not json", ""}, "22000"},
        {{"truncate", "scores", "", ""}, "42000"},
        {Insert("x'); DROP TABLE scores; --", 2), "23000"},          // the same key again
    };
    std::vector<Request> batch;
    for (const auto& c : cases) batch.push_back(c.request);
    const auto answer = Ask(*client.manager, batch);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->responseArray.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(answer->responseArray[i].sqlError.at(0), cases[i].state);
        // Refusals must stay request errors. A pdoException would mark a failure of the database
        // layer, which the sender answers by queueing the request again.
        EXPECT_EQ(answer->responseArray[i].pdoException, "none");
    }
    // Reads the hostile text back in both roles: as a stored value, and as a condition that has to
    // match it literally. One row in total also shows that the table still exists and that no
    // refused insert left anything behind.
    const auto rows = Ask(*client.manager, {SelectAll(), {"select", "scores", "", R"({"player":"\" OR 1=1 --"})"}});
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->responseArray[0].dataJson.size(), 1u);
    EXPECT_EQ(Responses::GetObject<Row>(rows, 0, 0).at("id"), "x'); DROP TABLE scores; --");
    EXPECT_EQ(rows->responseArray[1].dataJson.size(), 1u);
}

TEST_P(DatabaseService_, OnlyTheConfiguredCredentialsGetIn) {
    const std::string good = std::string(user) + ":" + password;
    struct Case {
        std::string authorization;   // "" sends none
        long status;
    };
    // Near misses matter most here: a password without its last character, a user name with one
    // extra letter, and a user name with no colon after it. The password's own colon means that
    // credentials must be split at the first one.
    const Case cases[] = {
        {"", 401},
        {"Basic " + engine::Crypto::Base64Encode(good), 200},   // UTF-8 bytes
        {"basic " + engine::Crypto::Base64Encode(good), 200},   // the scheme has no case
        {"Basic " + engine::Crypto::Base64Encode(std::string(user) + ":" + "p\xC3\xA4ss:w\xC3\xB6rd 4"), 401},
        {"Basic " + engine::Crypto::Base64Encode(std::string(user) + "x:" + password), 401},
        {"Basic " + engine::Crypto::Base64Encode(std::string(user)), 401},
        {"Basic not-base64!", 401},
        {"Bearer " + engine::Crypto::Base64Encode(good), 401},
    };
    // Each accepted call inserts the same id, so the number of rows afterwards shows whether a
    // refused call got through to the database.
    const std::string body = R"({"requestArray":[{"type":"insert","dataType":"scores","dataJson":"{\"id\":\"z\"}","conditionJson":""}]})";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.authorization);
        engine::WebRequest::Fields headers;
        // The header is left out altogether for the empty case, which is different from sending it
        // with an empty value.
        if (!c.authorization.empty()) headers.push_back({"Authorization", c.authorization});
        const auto r = Raw(body, headers);
        EXPECT_EQ(r->status, c.status);
    }
    // Only the one authorised insert ran (the second one was a duplicate).
    auto client = MakeClient(Access(), false);
    const auto rows = Ask(*client.manager, {SelectAll()});
    ASSERT_TRUE(rows);
    // Both accepted calls returned 200 although the second insert failed on its key: an SQL error
    // lives in the body and does not change the HTTP status.
    EXPECT_EQ(rows->responseArray[0].dataJson.size(), 1u);
    // A body that is not a Requests record is refused as a whole.
    EXPECT_EQ(Raw("[1,2]", {{"Authorization", "Basic " + engine::Crypto::Base64Encode(good)}})->status, 400);
}

TEST_P(DatabaseService_, NoCredentialsMeansNoService) {
    // Starts from a working configuration and takes away just the password, so that alone must
    // disable the service.
    auto config = Config();
    config.password.clear();
    EXPECT_FALSE(DatabaseService::Enabled(config));
    DatabaseService off(config);
    std::string error;
    EXPECT_FALSE(off.Open(error));
    // The message has to name the setting, so that whoever runs the server can see what is
    // missing.
    EXPECT_NE(error.find("db_password"), std::string::npos);

    // SetUp cleared the settings and filled only the toolbox group, so the server group is empty
    // here. A user name alone is not enough; the password set next completes the pair.
    engine::Settings::Set("server", "db_user", "u");
    EXPECT_FALSE(DatabaseService::Enabled(DatabaseService::FromSettings(dir)));
    engine::Settings::Set("server", "db_password", "p");
    engine::Settings::Set("server", "db_tables", " scores , hidden ");
    engine::Settings::Set("server", "db_path", "/data/db");
    const auto fromSettings = DatabaseService::FromSettings(dir);
    EXPECT_TRUE(DatabaseService::Enabled(fromSettings));
    // Blanks around the names are trimmed; otherwise " scores " would match no table in the
    // allow-list.
    EXPECT_EQ(fromSettings.tables, (std::vector<std::string>{"scores", "hidden"}));
    EXPECT_EQ(fromSettings.path, "/data/db");
    EXPECT_EQ(fromSettings.file, dir / DatabaseService::fileName);
}

// UsePostgres compares with these exact texts, and anything other than Postgres would run on
// SQLite. The generator puts the text into the test's name, so it may hold only characters that
// are valid there.
INSTANTIATE_TEST_SUITE_P(Backends, DatabaseService_, ::testing::Values("Sqlite", "Postgres"),
                         [](const auto& info) { return std::string(info.param); });
