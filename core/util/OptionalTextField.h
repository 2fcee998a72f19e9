#pragma once
// Record fields of kind "text that may be absent": `std::optional<std::string>`.
//
// Include this header in a record's header to declare such a field. A reply's text fills it, a
// number fills it with its text form (12 → "12"), a null or any other kind leaves it absent.
// Archives keep an absent text as null, so that absent and empty survive a round trip apart; the
// plain JSON form writes null for it.
#include <optional>
#include <string>

#include "core/util/BaseObject.h"
#include "core/util/ValuePath.h"

namespace record_detail {

template <>
struct Codec<std::optional<std::string>> {
    static constexpr FieldKind kind = FieldKind::Text;
    static void fill(std::optional<std::string>& m, const Value& v, bool) { m = textOfValue(v); }
    static Value encode(const std::optional<std::string>& m) { return m ? Value(*m) : Value(); }
    static void decode(std::optional<std::string>& m, const Value& v) {
        if (v.is_string()) m = v.get<std::string>();
        else if (v.is_null()) m.reset();
    }
    static Value toJson(const std::optional<std::string>& m) { return encode(m); }
};

}  // namespace record_detail
