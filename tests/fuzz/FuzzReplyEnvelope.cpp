// The API client's reading of a reply body: the envelope {"code", "code_msg", "info"} parsed with
// the depth limit, its code and message read with the tolerant getters, and a text "info" opened as
// a sealed reply, as the client reads the reply of a sealed call; a text "adlistjson" inside "info"
// read as the advertisement list it holds. The input is the reply body.
//
// Checked on every input: what parses, the texts inside the reply included, nests no deeper than
// the parse's limit.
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
#include "tests/fuzz/FuzzDepth.h"

namespace {

using platform::Value;

const std::string kKey = "Kq3vT8wz1NcY6pLd";
const std::string kIv = "r5Hx0BmE7jUa2sGf";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    Value envelope = platform::parseJson(body);
    FUZZ_CHECK(envelope.is_discarded() || fuzzsupport::depthOf(envelope) <= platform::kMaxJsonDepth);
    if (!envelope.is_object()) envelope = Value::object();
    (void)intValue(envelope, "code");
    (void)strValue(envelope, "code_msg", "网络错误");
    (void)strValue(envelope, "code");
    const Value* info = valueAtPath(envelope, "info");
    if (info && info->is_string()) {
        if (auto opened = aesDecrypt(info->get<std::string>(), kKey, kIv)) (void)platform::jsonText(*opened);
    }
    if (const Value* ads = valueAtPath(envelope, "info.adlistjson"); ads && ads->is_string()) {
        const Value list = platform::parseJson(ads->get<std::string>());
        FUZZ_CHECK(list.is_discarded() || fuzzsupport::depthOf(list) <= platform::kMaxJsonDepth);
        if (list.is_array()) (void)platform::jsonText(list);
    }
    (void)platform::jsonText(envelope, 2);
    return 0;
}
