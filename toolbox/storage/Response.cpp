/*
 * Converts one service answer to and from JSON, member by member.
 */
#include "toolbox/storage/Response.h"

#include "toolbox/storage/JsonFields.h"

namespace ostrane::toolbox::network {

void to_json(nlohmann::ordered_json& json, const Response& r) {
    json = nlohmann::ordered_json::object();
    json["type"] = r.type;
    json["dataType"] = r.dataType;
    json["dataJson"] = r.dataJson;
    json["pdoException"] = r.pdoException;
    json["sqlError"] = r.sqlError;
}

void from_json(const nlohmann::ordered_json& json, Response& r) {
    JsonFields::Read(json, "type", r.type);
    JsonFields::Read(json, "dataType", r.dataType);
    JsonFields::Read(json, "dataJson", r.dataJson);
    // When this member or sqlError is absent or null, a fresh Response keeps "none" and "00000",
    // which Responses::GetError reads as no error.
    JsonFields::Read(json, "pdoException", r.pdoException);
    JsonFields::Read(json, "sqlError", r.sqlError);
}

} // namespace ostrane::toolbox::network
