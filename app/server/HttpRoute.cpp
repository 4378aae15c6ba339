/*
 * Looks up a request's headers and query parameters by a linear search, in which a missing name
 * reads the same as one with an empty value.
 */
#include "app/server/HttpRoute.h"

#include <strings.h>

namespace {

std::string Find(const std::vector<std::pair<std::string, std::string>>& pairs, const std::string& name, bool anyCase) {
    for (const auto& [key, value] : pairs)
        if (anyCase ? strcasecmp(key.c_str(), name.c_str()) == 0 : key == name) return value;
    return {};
}

} // namespace

std::string HttpRequest::Header(const std::string& name) const { return Find(headers, name, true); }

std::string HttpRequest::Query(const std::string& name) const { return Find(query, name, false); }
