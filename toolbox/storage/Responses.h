#pragma once
// ---------------------------------------------------------------------------
// Responses: the service's answer to one batch: {"receivedJson": text,
// "responseArray": [Response, ...] (one per request, in order),
// "debugMessages": [text, ...]}.
//
// The readers take a possibly missing answer (nullopt: no answer, a
// connection error or a timeout) and look only at the first response:
//   GetError: connection_generic without a first response; pdo_generic when
//   its pdoException is not "none"; sql_duplicateEntry for SQLSTATE "23000",
//   sql_generic for any other SQLSTATE but "00000"; else none. A first
//   response whose sqlError is empty counts as no SQL error.
//   GetPdoExceptionCode / GetSqlErrorCode / GetSqlErrorDescription: that
//   response's pdoException, sqlError[0], sqlError[2]; UNKNOWN_ERROR when
//   there is none.
//   GetObject<T>(r, i, k): the k-th dataJson text of response i parsed as T,
//   when GetError is none and both indexes exist; otherwise T's default.
// ---------------------------------------------------------------------------
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "toolbox/storage/DbConnectionErrorTypes.h"
#include "toolbox/storage/Response.h"

namespace ostrane::toolbox::network {

struct Responses {
    static constexpr const char* SQL_NO_ERROR = "00000";
    static constexpr const char* PDO_NO_ERROR = "none";
    static constexpr const char* UNKNOWN_ERROR = "Unknown Error";

    std::string receivedJson;
    std::vector<Response> responseArray;
    std::vector<std::string> debugMessages;

    bool operator==(const Responses&) const = default;

    static DbConnectionErrorTypes GetError(const std::optional<Responses>& responses);
    static std::string GetPdoExceptionCode(const std::optional<Responses>& responses);
    static std::string GetSqlErrorCode(const std::optional<Responses>& responses);
    static std::string GetSqlErrorDescription(const std::optional<Responses>& responses);

    template <class T>
    static T GetObject(const std::optional<Responses>& responses, std::size_t responseIndex, std::size_t dataIndex) {
        if (GetError(responses) != DbConnectionErrorTypes::none) return T{};
        if (responseIndex >= responses->responseArray.size()) return T{};
        const auto& data = responses->responseArray[responseIndex].dataJson;
        if (dataIndex >= data.size()) return T{};
        try {
            return nlohmann::ordered_json::parse(data[dataIndex]).get<T>();
        } catch (...) {
            return T{};
        }
    }

    // The answer body parsed; nullopt when it is not a Responses record.
    static std::optional<Responses> Parse(const std::string& body);
};

void to_json(nlohmann::ordered_json& json, const Responses& responses);
void from_json(const nlohmann::ordered_json& json, Responses& responses);

} // namespace ostrane::toolbox::network
