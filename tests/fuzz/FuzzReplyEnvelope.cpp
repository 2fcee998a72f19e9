// The API client's reading of a reply body: the envelope {"code", "code_msg", "info"} parsed with
// the depth limit, its code and message read with the tolerant getters, and a text "info" opened as
// a sealed reply, as the client reads the reply of a sealed call. The input is the reply body.
//
// Checked on every input: what parses nests no deeper than the parse's limit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/net/BodyEnvelope.h"
#include "core/util/ValuePath.h"
#include "platform/foundation/JsonParse.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/Value.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

using platform::Value;

const std::string kKey = "Kq3vT8wz1NcY6pLd";
const std::string kIv = "r5Hx0BmE7jUa2sGf";

// How deeply the value nests (a scalar is 0), counted no further than one past the limit.
std::size_t depthOf(const Value& value, std::size_t depth = 0) {
    if (!value.is_structured() || depth > platform::kMaxJsonDepth) return depth;
    std::size_t deepest = depth + 1;
    for (const auto& item : value) deepest = std::max(deepest, depthOf(item, depth + 1));
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    Value envelope = platform::parseJson(body);
    FUZZ_CHECK(envelope.is_discarded() || depthOf(envelope) <= platform::kMaxJsonDepth);
    if (!envelope.is_object()) envelope = Value::object();
    (void)intValue(envelope, "code");
    (void)strValue(envelope, "code_msg", "网络错误");
    (void)strValue(envelope, "code");
    const Value* info = valueAtPath(envelope, "info");
    if (info && info->is_string()) {
        if (auto opened = aesDecrypt(info->get<std::string>(), kKey, kIv)) (void)platform::jsonText(*opened);
    }
    (void)platform::jsonText(envelope, 2);
    return 0;
}
