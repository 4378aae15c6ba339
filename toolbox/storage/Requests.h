#pragma once
// Requests: one batch for the database web service and the outbox file's
// content: {"requestArray": [Request, ...]}.
#include <vector>

#include <nlohmann/json.hpp>

#include "toolbox/storage/Request.h"

namespace ostrane::toolbox::network {

struct Requests {
    std::vector<Request> requestArray;
    bool operator==(const Requests&) const = default;
};

void to_json(nlohmann::ordered_json& json, const Requests& requests);
void from_json(const nlohmann::ordered_json& json, Requests& requests);

} // namespace ostrane::toolbox::network
