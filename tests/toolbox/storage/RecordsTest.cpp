/*
 * Tests the records exchanged with the server: their JSON form, how an error is read out of an
 * answer, how one result is extracted, and when a request can be built. Malformed or missing input
 * is expected to give an empty optional, a default value or an unknown-error text, not an
 * exception. The tests are plain functions on values, with no fixture, scene or network.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "toolbox/storage/DbConnectionManager.h"
#include "toolbox/storage/Requests.h"
#include "toolbox/storage/Responses.h"

using namespace ostrane::toolbox::network;

namespace {

// Builds one response. In sql, position 0 is the state code and position 2 the description; the
// getters tested below never return position 1.
Response Answer(std::string pdo, std::vector<std::string> sql, std::vector<std::string> data = {}) {
    Response r;
    r.type = "select";
    r.dataType = "scores";
    r.dataJson = std::move(data);
    r.pdoException = std::move(pdo);
    r.sqlError = std::move(sql);
    return r;
}

} // namespace

TEST(RecordsTest, WireFormKeepsTheMemberOrder) {
    const Requests batch{{{"insert", "scores", R"({"id":"a"})", ""}}};
    // ordered_json keeps members in the order they are written, whereas the default json type
    // would sort them by name. Note that dataJson is a single string in a request but a list of
    // strings in a response.
    EXPECT_EQ(nlohmann::ordered_json(batch).dump(),
              R"({"requestArray":[{"type":"insert","dataType":"scores","dataJson":"{\"id\":\"a\"}","conditionJson":""}]})");
    Responses answer;
    answer.receivedJson = "x";
    answer.responseArray = {Answer("none", {"00000", "", ""}, {"{}"})};
    EXPECT_EQ(nlohmann::ordered_json(answer).dump(),
              R"({"receivedJson":"x","responseArray":[{"type":"select","dataType":"scores","dataJson":["{}"],)"
              R"("pdoException":"none","sqlError":["00000","",""]}],"debugMessages":[]})");
    // Read back, also with members in another order and some missing.
    EXPECT_EQ(Responses::Parse(nlohmann::ordered_json(answer).dump()), answer);
    // Members absent from the text keep their defaults, which is why pdoException reads "none"
    // here.
    const auto partial = Responses::Parse(R"({"responseArray":[{"sqlError":["23000","19","dup"],"type":"insert"}]})");
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->responseArray[0].type, "insert");
    EXPECT_EQ(partial->responseArray[0].pdoException, "none");
    // In turn: no text, an array at the top, a number for a list, a string where dataJson needs a
    // list, and a cut-off object.
    for (const char* bad : {"", "[]", "{\"responseArray\": 3}", "{\"responseArray\": [{\"dataJson\": \"x\"}]}", "{"})
        EXPECT_EQ(Responses::Parse(bad), std::nullopt) << bad;
}

TEST(RecordsTest, ErrorOfABatchIsJudgedFromItsFirstResponse) {
    struct Case {
        std::optional<Responses> responses;
        DbConnectionErrorTypes error;
        std::string pdo, code, description;
    };
    // Wraps a list as a present answer, so the table can tell an empty list from no answer at all
    // (nullopt). Both must be judged a generic connection error.
    auto with = [](std::vector<Response> list) {
        Responses r;
        r.responseArray = std::move(list);
        return std::optional<Responses>(r);
    };
    const std::string unknown = Responses::UNKNOWN_ERROR;
    const Case cases[] = {
        {std::nullopt, DbConnectionErrorTypes::connection_generic, unknown, unknown, unknown},
        {with({}), DbConnectionErrorTypes::connection_generic, unknown, unknown, unknown},
        {with({Answer("none", {"00000", "", ""})}), DbConnectionErrorTypes::none, "none", "00000", ""},
        {with({Answer("SQLSTATE[HY000] disk I/O", {"00000", "", ""})}), DbConnectionErrorTypes::pdo_generic,
         "SQLSTATE[HY000] disk I/O", "00000", ""},
        {with({Answer("none", {"23000", "2067", "UNIQUE constraint failed"})}),
         DbConnectionErrorTypes::sql_duplicateEntry, "none", "23000", "UNIQUE constraint failed"},
        {with({Answer("none", {"42S02", "", "table not available"})}), DbConnectionErrorTypes::sql_generic, "none",
         "42S02", "table not available"},
        // Only the first response counts.
        {with({Answer("none", {"00000", "", ""}), Answer("boom", {"23000", "", ""})}), DbConnectionErrorTypes::none,
         "none", "00000", ""},
        // A short sqlError: no SQL error; the description is unknown.
        {with({Answer("none", {})}), DbConnectionErrorTypes::none, "none", unknown, unknown},
    };
    // All four getters run on the same answer, so the error type and the three texts are checked
    // against each other.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const auto& c = cases[i];
        EXPECT_EQ(Responses::GetError(c.responses), c.error);
        EXPECT_EQ(Responses::GetPdoExceptionCode(c.responses), c.pdo);
        EXPECT_EQ(Responses::GetSqlErrorCode(c.responses), c.code);
        EXPECT_EQ(Responses::GetSqlErrorDescription(c.responses), c.description);
    }
    // The numeric values are pinned, so inserting or reordering enumerators without explicit
    // values cannot shift them unnoticed.
    EXPECT_EQ(static_cast<int>(DbConnectionErrorTypes::sql_duplicateEntry), 201);
    EXPECT_EQ(static_cast<int>(DbConnectionErrorTypes::time_wrongLocalTime), 400);
}

TEST(RecordsTest, GetObjectReadsOneResultOrGivesTheDefault) {
    Responses r;
    r.responseArray = {Answer("none", {"00000", "", ""}, {R"({"id":"a","points":12})", R"({"id":"b","points":7})"})};
    using Row = std::map<std::string, nlohmann::ordered_json>;
    const std::optional<Responses> answer = r;
    // The first index picks the response, the second the entry in its dataJson: (0, 1) is the row
    // with id "b", hence 7 points.
    EXPECT_EQ(Responses::GetObject<Row>(answer, 0, 1).at("points"), 7);
    EXPECT_TRUE(Responses::GetObject<Row>(answer, 0, 2).empty());   // past the end of dataJson
    EXPECT_TRUE(Responses::GetObject<Row>(answer, 1, 0).empty());   // no such response
    EXPECT_EQ(Responses::GetObject<int>(answer, 0, 0), 0);          // not an int: the default
    // answer holds its own copy of r, so this change does not reach it and a new optional is built
    // for the check. The row itself is still valid; the state code alone makes the result empty.
    r.responseArray[0].sqlError[0] = "HY000";
    EXPECT_TRUE(Responses::GetObject<Row>(std::optional<Responses>(r), 0, 0).empty());   // an error: the default
}

TEST(RecordsTest, GenerateRequestNeedsAFunctionAndATable) {
    // The condition "c" is not valid JSON and still passes unchanged: only an empty function or
    // table name prevents a request.
    EXPECT_EQ(DbConnectionManager::GenerateRequest("insert", "t", "{}", "c"), (Request{"insert", "t", "{}", "c"}));
    EXPECT_EQ(DbConnectionManager::GenerateRequest("insert", "", "{}", ""), std::nullopt);
    EXPECT_EQ(DbConnectionManager::GenerateRequest("", "t", "{}", ""), std::nullopt);
}
