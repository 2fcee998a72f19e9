/*
 * Scans the text once for bracket depth before parsing, so that a text nested too deeply comes
 * back as the same discarded value as malformed JSON, with nothing built.
 */
#include "platform/foundation/JsonParse.h"

#include "platform/foundation/Value.h"

namespace platform {

bool jsonNestsWithin(std::string_view text, std::size_t maxDepth) {
    std::size_t depth = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        switch (text[i]) {
            case '"': {
                // Skips the string: to its closing quote, stepping over escaped characters.
                for (++i; i < n; i += 2) {  // past the backslash and the escaped character
                    i = text.find_first_of("\"\\", i);
                    // An unterminated string is malformed, so the answer no longer matters: the
                    // parser rejects the text.
                    if (i == std::string_view::npos) return true;
                    if (text[i] == '"') break;
                }
                break;
            }
            case '[':
            case '{':
                if (++depth > maxDepth) return false;
                break;
            case ']':
            case '}':
                // A stray closing bracket at depth 0 is ignored, so the unsigned count never
                // wraps.
                if (depth > 0) --depth;
                break;
            default:
                break;
        }
    }
    return true;
}

Value parseJson(std::string_view text) {
    if (!jsonNestsWithin(text, kMaxJsonDepth)) return Value(Value::value_t::discarded);
    return Value::parse(text.begin(), text.end(), nullptr, false);
}

}  // namespace platform
