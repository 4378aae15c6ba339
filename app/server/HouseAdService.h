#pragma once
// ---------------------------------------------------------------------------
// HouseAdService: the house-ad network's creatives, from the folder a
// researcher fills: <data folder>/house-ads/<ad unit>/ad.json, e.g.
//   {"image": "summer.png", "link": "https://example.org/study", "minDisplaySeconds": 5}
// with the PNG beside it.
//   GET /ads/v1/creative?unit=U   -> {"image": "/ads/v1/image?unit=U", "link": ..., "minDisplaySeconds": ...}
//   GET /ads/v1/image?unit=U      -> the PNG
// Unit and file names are plain names (letters, digits, '-', '_', '.'; no
// path, not starting with '.'); anything else, a missing folder or file, or
// an ad.json that is not readable is 404. No token is needed.
// ---------------------------------------------------------------------------
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/server/HttpRoute.h"

class HouseAdService {
public:
    static constexpr const char* folderName = "house-ads";
    static constexpr std::size_t maxImageBytes = 8u << 20;

    explicit HouseAdService(std::filesystem::path dataDir) : dataDir(std::move(dataDir)) {}
    HttpReply Handle(const HttpRequest& request);

    static bool PlainName(const std::string& name);

private:
    // The unit's ad.json when it is usable.
    std::optional<nlohmann::json> Creative(const std::string& unit) const;
    std::filesystem::path dataDir;
};
