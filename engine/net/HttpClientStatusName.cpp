// HttpClient::StatusName, shared by the desktop and the web backends.
#include "engine/net/HttpClient.h"

namespace engine {

// Names are written as one word, so 404 gives "NotFound". Status 0, the initial value in Response,
// has its own name, and unlisted codes, even successful ones such as 206, give "Unknown". The
// strings are literals, so callers must not free them.
const char* HttpClient::StatusName(long status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "NoContent";
    case 400: return "BadRequest";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "NotFound";
    case 405: return "MethodNotAllowed";
    case 408: return "RequestTimeout";
    case 413: return "RequestEntityTooLarge";
    case 415: return "UnsupportedMediaType";
    case 429: return "TooManyRequests";
    case 500: return "InternalServerError";
    case 502: return "BadGateway";
    case 503: return "ServiceUnavailable";
    case 0: return "NoAnswer";
    default: return "Unknown";
    }
}

} // namespace engine
