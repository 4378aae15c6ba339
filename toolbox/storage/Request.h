#pragma once
// Request: one call of the database web service, as sent. JSON members in
// this order: type, dataType, dataJson, conditionJson (the last two are
// JSON texts carried as strings). Missing members read as "".
#include <string>

#include <nlohmann/json.hpp>

namespace ostrane::toolbox::network {

struct Request {
    std::string type;            // the service's function
    std::string dataType;        // the table
    std::string dataJson;        // the data, a JSON text
    std::string conditionJson;   // the condition, a JSON text

    bool operator==(const Request&) const = default;
};

void to_json(nlohmann::ordered_json& json, const Request& request);
void from_json(const nlohmann::ordered_json& json, Request& request);

} // namespace ostrane::toolbox::network
