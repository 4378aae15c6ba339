/*
 * Wraps a batch of Request records in a JSON object and reads it back, leaving each element to
 * Request's own conversions.
 */
#include "toolbox/storage/Requests.h"

#include "toolbox/storage/JsonFields.h"

namespace ostrane::toolbox::network {

void to_json(nlohmann::ordered_json& json, const Requests& r) {
    json = nlohmann::ordered_json::object();
    json["requestArray"] = r.requestArray;
}

void from_json(const nlohmann::ordered_json& json, Requests& r) { JsonFields::Read(json, "requestArray", r.requestArray); }

} // namespace ostrane::toolbox::network
