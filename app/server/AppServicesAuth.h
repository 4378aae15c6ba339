#pragma once
// ---------------------------------------------------------------------------
// AppServicesAuth: the anonymous players' tokens. A token is 32 random bytes
// (64 hex digits) handed out once at sign-in; the store keeps only its
// SHA-256, so a copy of the store signs nobody in. Requests carry it as
// "Authorization: Bearer <token>"; without a valid one the answer is 401.
// ---------------------------------------------------------------------------
#include <optional>
#include <string>
#include <string_view>

#include "app/server/HttpRoute.h"

class AppServicesStore;

class AppServicesAuth {
public:
    // Random bytes from the system's generator as lowercase hex.
    static std::string RandomHex(std::size_t bytes);
    static std::string TokenDigest(std::string_view token);
    // The player of the request's bearer token; nullopt when there is none.
    static std::optional<std::string> Player(const HttpRequest& request, AppServicesStore& store);
    static HttpReply Unauthorized();
    // {"error": text} with the status.
    static HttpReply Error(int status, const std::string& text);
    static HttpReply Json(const std::string& body);
};
