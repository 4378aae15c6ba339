#pragma once
// ---------------------------------------------------------------------------
// FormFields: the fields of a URL-encoded form body
// ("application/x-www-form-urlencoded": name=value pairs joined by '&',
// '+' for a space, %XX for any byte).
//
// Only the body counts: fields in the URL's query are never read, so a token
// cannot be slipped in where proxies log it. A field given twice makes the
// body malformed rather than letting one copy win silently. A form has at
// most maxFields fields (the game sends three), so parsing stays linear in
// the body and cheap before the token is checked.
// ---------------------------------------------------------------------------
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class FormFields {
public:
    static constexpr std::size_t maxFields = 32;

    // nullopt when the body is not a well-formed form: a broken %-escape, a
    // field named twice or more than maxFields fields. Empty pairs ("a=1&&b=2") are skipped; a pair without
    // '=' is a field with an empty value.
    static std::optional<FormFields> Parse(std::string_view body);

    // The decoded value of a field, or nullptr when the form has no such field.
    const std::string* Find(std::string_view name) const;

private:
    static std::optional<std::string> Decode(std::string_view text);

    std::vector<std::pair<std::string, std::string>> fields; // in body order
};
