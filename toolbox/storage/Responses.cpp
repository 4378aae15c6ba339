/*
 * Parses the service's answer to a batch and sorts its outcome into error kinds. Parse turns a
 * body into a record or nullopt, and the readers accept either, so a caller can hand on what its
 * callback received without checking it. They share First, which picks the one response they judge
 * by.
 */
#include "toolbox/storage/Responses.h"

#include "toolbox/storage/JsonFields.h"

namespace ostrane::toolbox::network {

void to_json(nlohmann::ordered_json& json, const Responses& r) {
    json = nlohmann::ordered_json::object();
    json["receivedJson"] = r.receivedJson;
    json["responseArray"] = r.responseArray;
    json["debugMessages"] = r.debugMessages;
}

void from_json(const nlohmann::ordered_json& json, Responses& r) {
    JsonFields::Read(json, "receivedJson", r.receivedJson);
    JsonFields::Read(json, "responseArray", r.responseArray);
    JsonFields::Read(json, "debugMessages", r.debugMessages);
}

// --- Readers ------------------------------------------------------------------

namespace {
// The pointer refers into the caller's argument, so it must not outlive it; null covers both a
// missing answer and an empty responseArray.
const Response* First(const std::optional<Responses>& r) {
    if (!r || r->responseArray.empty()) return nullptr;
    return &r->responseArray.front();
}
} // namespace

DbConnectionErrorTypes Responses::GetError(const std::optional<Responses>& responses) {
    const Response* first = First(responses);
    if (!first) return DbConnectionErrorTypes::connection_generic;
    // The database layer's exception is tested before the SQLSTATE, so it wins when both are set.
    // With pdoException "none", a sqlError starting with "23000" gives sql_duplicateEntry and one
    // starting with "42000" gives sql_generic.
    if (first->pdoException != PDO_NO_ERROR) return DbConnectionErrorTypes::pdo_generic;
    if (!first->sqlError.empty() && first->sqlError[0] != SQL_NO_ERROR)
        return first->sqlError[0] == "23000" ? DbConnectionErrorTypes::sql_duplicateEntry
                                             : DbConnectionErrorTypes::sql_generic;
    return DbConnectionErrorTypes::none;
}

std::string Responses::GetPdoExceptionCode(const std::optional<Responses>& responses) {
    const Response* first = First(responses);
    return first ? first->pdoException : UNKNOWN_ERROR;
}

std::string Responses::GetSqlErrorCode(const std::optional<Responses>& responses) {
    const Response* first = First(responses);
    return first && !first->sqlError.empty() ? first->sqlError[0] : UNKNOWN_ERROR;
}

std::string Responses::GetSqlErrorDescription(const std::optional<Responses>& responses) {
    const Response* first = First(responses);
    // The description sits at index 2, so a shorter sqlError array gives UNKNOWN_ERROR instead of
    // an out-of-range read.
    return first && first->sqlError.size() >= 3 ? first->sqlError[2] : UNKNOWN_ERROR;
}

std::optional<Responses> Responses::Parse(const std::string& body) {
    try {
        // Malformed JSON and members of the wrong kind both throw and end as nullopt. The body {}
        // does parse, but its empty responseArray makes GetError return connection_generic.
        return nlohmann::ordered_json::parse(body).get<Responses>();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace ostrane::toolbox::network
