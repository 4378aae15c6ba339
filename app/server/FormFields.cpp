/*
 * Turns a form body into decoded name/value pairs in one pass and looks them up by name. Parse
 * cuts the body at '&' and each pair at its first '=' before Decode runs on the halves, so an
 * escaped %26 or %3D stays part of the text. A failure in either half discards the whole form.
 */
#include "app/server/FormFields.h"

#include <unordered_set>

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

std::optional<std::string> FormFields::Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // An escape needs two characters after the '%': in "a%4" i is 1, and 1 + 2 reaches the
            // size 3, so the text is refused.
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::optional<FormFields> FormFields::Parse(std::string_view body) {
    FormFields form;
    std::unordered_set<std::string_view> names; // views into form.fields' names, reserved below
    form.fields.reserve(maxFields);
    std::size_t start = 0;
    // With <= an empty body, or one ending in '&', gets a last round with an empty pair; start
    // then becomes size + 1 and ends the loop.
    while (start <= body.size()) {
        auto end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view pair = body.substr(start, end - start);
        start = end + 1;
        if (pair.empty()) continue;
        const auto equals = pair.find('=');
        auto name = Decode(pair.substr(0, equals));
        auto value = equals == std::string_view::npos ? std::optional<std::string>("") : Decode(pair.substr(equals + 1));
        if (!name || !value || form.fields.size() == maxFields) return std::nullopt;
        form.fields.emplace_back(std::move(*name), std::move(*value));
        // The reserve above keeps the stored names in place.
        if (!names.insert(form.fields.back().first).second) return std::nullopt;
    }
    return form;
}

const std::string* FormFields::Find(std::string_view name) const {
    for (const auto& [n, v] : fields)
        if (n == name) return &v;
    return nullptr;
}
