/*
 * Creates random hex strings, finds the player behind a request's token, and builds the JSON
 * replies that handlers send. Player looks up the token's digest rather than the token, so
 * whatever stores a token must use TokenDigest too.
 */
#include "app/server/AppServicesAuth.h"

#include <openssl/rand.h>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <vector>

#include "app/server/AppServicesStore.h"
#include "app/server/Digest.h"

namespace {
std::string Hex(const unsigned char* data, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        // High half first: the byte 0xa7 becomes "a7".
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}
} // namespace

std::string AppServicesAuth::RandomHex(std::size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    // RAND_bytes returns 1 only on success; throwing keeps an unfilled buffer from being handed
    // out as random.
    if (RAND_bytes(buffer.data(), static_cast<int>(bytes)) != 1) throw std::runtime_error("no random bytes");
    return Hex(buffer.data(), bytes);
}

std::string AppServicesAuth::TokenDigest(std::string_view token) {
    const auto d = Digest::Sha256(token);
    return Hex(d.data(), d.size());
}

std::optional<std::string> AppServicesAuth::Player(const HttpRequest& request, AppServicesStore& store) {
    const std::string header = request.Header("Authorization");
    constexpr std::string_view scheme = "Bearer ";
    // The <= also refuses a header that holds the scheme and no token.
    if (header.size() <= scheme.size() || header.compare(0, scheme.size(), scheme) != 0) return std::nullopt;
    const std::string token = header.substr(scheme.size());
    // 32 bytes make 64 hex digits, so any other length is refused without hashing or a store
    // lookup.
    if (token.size() != 64) return std::nullopt;
    return store.PlayerOf(TokenDigest(token));
}

HttpReply AppServicesAuth::Unauthorized() {
    HttpReply reply = Error(401, "a valid player token is needed (sign in first)");
    // HTTP expects a 401 to name the scheme the client should use.
    reply.headers.emplace_back("WWW-Authenticate", "Bearer");
    return reply;
}

HttpReply AppServicesAuth::Error(int status, const std::string& text) {
    HttpReply reply;
    reply.status = status;
    reply.body = nlohmann::json{{"error", text}}.dump();
    reply.contentType = "application/json";
    return reply;
}

HttpReply AppServicesAuth::Json(const std::string& body) {
    HttpReply reply;
    reply.body = body;
    reply.contentType = "application/json";
    return reply;
}
