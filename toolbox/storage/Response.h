#pragma once
// Response: the service's answer to one Request. JSON members in this order:
// type, dataType, dataJson (array of JSON texts), pdoException ("none" when
// the database layer raised nothing), sqlError ([SQLSTATE, driver code,
// driver message], "00000" first for no error).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ostrane::toolbox::network {

struct Response {
    std::string type;
    std::string dataType;
    std::vector<std::string> dataJson;
    std::string pdoException = "none";
    std::vector<std::string> sqlError = {"00000", "", ""};

    bool operator==(const Response&) const = default;
};

void to_json(nlohmann::ordered_json& json, const Response& response);
void from_json(const nlohmann::ordered_json& json, Response& response);

} // namespace ostrane::toolbox::network
