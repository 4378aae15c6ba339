#include "app/server/ResearchProtocol.h"

#include <utility>

#include "app/server/Digest.h"
#include "app/server/FormFields.h"
#include "app/server/ResearchStore.h"

namespace {
ResearchProtocol::Reply Answer(int status, std::string body = {}) { return {status, std::move(body)}; }
} // namespace

ResearchProtocol::ResearchProtocol(ResearchStore& store, std::string token, std::string testText, std::size_t maxBody)
    : store(store), token(std::move(token)), testText(std::move(testText)), maxBody(maxBody) {}

std::string_view ResearchProtocol::FunctionLabel(std::string_view body) {
    const auto form = FormFields::Parse(body);
    const std::string* function = form ? form->Find("FunctionName") : nullptr;
    if (!function) return "-";
    if (*function == "1") return "1";
    if (*function == "2") return "2";
    if (*function == "3") return "3";
    return "-";
}

ResearchProtocol::Reply ResearchProtocol::Handle(std::string_view body) const {
    if (body.size() > maxBody) return Answer(400, "request too large");
    const auto form = FormFields::Parse(body);
    if (!form) return Answer(400, "malformed form");
    const std::string* function = form->Find("FunctionName");
    const std::string* data = form->Find("Data");
    const std::string* id = form->Find("IdSetting");

    const bool isTest = function && *function == "1" && data && !testText.empty() && *data == testText;
    if (isTest && !id) return Answer(200);

    // An empty configured token would let an empty field in: never accept one.
    if (!id || token.empty() || !Digest::SameSecret(*id, token)) return Answer(403, "forbidden");
    if (!function || !data || data->empty()) return Answer(400, "missing field");

    if (*function == "1") {
        if (isTest) return Answer(200);
        const auto separator = data->find(';');
        if (separator == std::string::npos || separator == 0) return Answer(400, "profile record without a user");
        if (!store.StoreProfile(std::string_view(*data).substr(0, separator), *data)) return Answer(500, "store failed");
        return Answer(200);
    }
    if (*function == "2") {
        if (store.StoreLine(*data) == ResearchStore::Result::Failed) return Answer(500, "store failed");
        return Answer(200);
    }
    if (*function == "3") {
        const auto stored = store.HasLine(*data);
        if (!stored) return Answer(500, "store failed");
        return Answer(200, *stored ? "1" : "0");
    }
    return Answer(400, "unknown function");
}
