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
// store failure gets 500, a store that does not answer within its deadline
// 503. Nothing is stored unless the answer is 200, and a 200 is given only
// once the record is durable.
//
// The body is parsed once; the token is checked before anything waits on
// the store, so a wrong token gets its 403 however busy the store is.
// ---------------------------------------------------------------------------
#include <cstddef>
#include <functional>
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

    // Answers a body: done is called exactly once, at once on this thread
    // when the answer needs no store (or the store answers synchronously),
    // else later from the store's thread. Returns the function as the
    // request log may show it ("1", "2", "3" or "-"; never a field's data).
    std::string_view Handle(std::string_view body, std::function<void(Reply)> done) const;

    // The same, waiting for the answer.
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
