/*
 * Converts a Request to and from its JSON object, found by nlohmann through these two free
 * functions.
 */
#include "toolbox/storage/Request.h"

#include "toolbox/storage/JsonFields.h"

namespace ostrane::toolbox::network {

void to_json(nlohmann::ordered_json& json, const Request& r) {
    // Starting from a fresh object drops earlier content, and ordered_json then keeps the members
    // in the order they are assigned below.
    json = nlohmann::ordered_json::object();
    json["type"] = r.type;
    json["dataType"] = r.dataType;
    json["dataJson"] = r.dataJson;
    json["conditionJson"] = r.conditionJson;
}

void from_json(const nlohmann::ordered_json& json, Request& r) {
    JsonFields::Read(json, "type", r.type);
    JsonFields::Read(json, "dataType", r.dataType);
    JsonFields::Read(json, "dataJson", r.dataJson);
    JsonFields::Read(json, "conditionJson", r.conditionJson);
}

} // namespace ostrane::toolbox::network
