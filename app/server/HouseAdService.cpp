/*
 * Answers two paths from files read anew on each request, so an edited ad.json takes effect
 * without a restart. Handle first gets the unit's record through Creative, whatever the path, and
 * the image path then uses the file name in that record. PlainName checks both the unit and the
 * image name before either becomes part of a path.
 */
#include "app/server/HouseAdService.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/server/AppServicesAuth.h"
#include "engine/core/Log.h"

// Without '/' or a leading '.', a name stays a single folder entry: "summer.png" passes, ".." and
// "a/b" do not.
bool HouseAdService::PlainName(const std::string& name) {
    if (name.empty() || name.size() > 100 || name[0] == '.') return false;
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') return false;
    return true;
}

std::optional<nlohmann::json> HouseAdService::Creative(const std::string& unit) const {
    if (!PlainName(unit)) return std::nullopt;
    const auto file = dataDir / folderName / unit / "ad.json";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file);
    // With exceptions off, broken JSON gives a discarded value, which is not an object and so ends
    // in the warning below.
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_object() || !j.contains("image") || !j["image"].is_string() || !PlainName(j["image"].get<std::string>())) {
        engine::Log::Warning("house ads: " + file.string() + " does not name an image file beside it");
        return std::nullopt;
    }
    return j;
}

HttpReply HouseAdService::Handle(const HttpRequest& request) {
    const std::string unit = request.Query("unit");
    const auto creative = Creative(unit);
    if (!creative) return AppServicesAuth::Error(404, "no creative for this ad unit");
    if (request.path == "/ads/v1/creative") {
        // A plain name needs no URL escaping, so the unit is appended as it is.
        nlohmann::json out = {{"image", "/ads/v1/image?unit=" + unit}};
        if (creative->contains("link") && (*creative)["link"].is_string()) out["link"] = (*creative)["link"];
        if (creative->contains("minDisplaySeconds") && (*creative)["minDisplaySeconds"].is_number())
            out["minDisplaySeconds"] = (*creative)["minDisplaySeconds"];
        return AppServicesAuth::Json(out.dump());
    }
    if (request.path == "/ads/v1/image") {
        const auto file = dataDir / folderName / unit / (*creative)["image"].get<std::string>();
        std::error_code ec;
        const auto size = std::filesystem::file_size(file, ec);
        // The size is checked before the file is read into memory.
        if (ec || size > maxImageBytes) return AppServicesAuth::Error(404, "no image for this ad unit");
        std::ifstream in(file, std::ios::binary);
        HttpReply reply;
        reply.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        reply.contentType = "image/png";
        return reply;
    }
    return AppServicesAuth::Error(404, "not found");
}
