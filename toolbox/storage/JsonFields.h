#pragma once
// JsonFields: reading a record's member from a JSON object: a missing or
// null member keeps the field's default, a member of the wrong kind (or a
// JSON value that is not an object) throws nlohmann's type_error.
#include <nlohmann/json.hpp>

namespace ostrane::toolbox {

class JsonFields {
public:
    template <class T> static void Read(const nlohmann::ordered_json& json, const char* name, T& field) {
        if (!json.is_object()) throw nlohmann::json::type_error::create(302, "an object is expected", nullptr);
        const auto it = json.find(name);
        if (it != json.end() && !it->is_null()) it->get_to(field);
    }
};

} // namespace ostrane::toolbox
