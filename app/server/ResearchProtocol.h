#pragma once
// ---------------------------------------------------------------------------
// ResearchProtocol: what the research server answers to one request body,
// apart from HTTP itself (ResearchServer carries it).
//
// A request is a URL-encoded form with "FunctionName", "Data" and
// "IdSetting" (the access token):
//   "1"  store or replace the profile record of its user (the text before
//        the record's first ';'); 200, empty body
//   "2"  store a log line, once however often it comes; 200, empty body
//   "3"  "1" when a stored line, with every ',' replaced by ';', equals Data;
//        else "0"
// The game's start-up test (function "1" with the fixed test text and no
// token) gets 200 and is not stored. A wrong or missing token gets 403; a
// body over the limit, a malformed form, a missing or empty FunctionName or
// Data, an unknown function or a profile record without a user gets 400; a
// store failure gets 500. Nothing is stored unless the answer is 200.
// ---------------------------------------------------------------------------
#include <cstddef>
#include <string>
#include <string_view>

class ResearchStore;

class ResearchProtocol {
public:
    struct Reply {
        int status = 200;  // HTTP status
        std::string body;  // text/plain
    };

    // The token is kept only as given here and never written anywhere.
    ResearchProtocol(ResearchStore& store, std::string token, std::string testText, std::size_t maxBody);

    Reply Handle(std::string_view body) const;

    // The function of a request as the request log may show it: "1", "2",
    // "3", or "-" for anything else. Never a field's data.
    static std::string_view FunctionLabel(std::string_view body);

    std::size_t MaxBody() const { return maxBody; }

private:
    ResearchStore& store;
    std::string token;
    std::string testText;        // the start-up test's Data; empty: no test request is recognised
    std::size_t maxBody = 65536; // bytes
};
