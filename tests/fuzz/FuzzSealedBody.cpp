// The sealed body envelope in both directions. Every input is taken twice:
//   - as a sealed text, opened as a reply's "info" and as a key-exchange answer;
//   - as plain bytes, sealed by the stand-in server and opened by the client, and sealed by the
//     client and opened by the server: both must give back exactly what was sealed.
#include <cstdint>
#include <string>

#include "core/net/BodyEnvelope.h"
#include "platform/foundation/JsonParse.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/Value.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tools/apiserver/SealedEnvelope.h"

namespace {

using platform::Value;

const std::string kKey = "Kq3vT8wz1NcY6pLd";
const std::string kIv = "r5Hx0BmE7jUa2sGf";

bool isUtf8(const std::string& bytes) {
    try {
        (void)Value(bytes).dump();
        return true;
    } catch (const Value::type_error&) {
        return false;
    }
}

void openSealed(const std::string& text) {
    const auto opened = aesDecrypt(text, kKey, kIv);
    if (opened) (void)platform::jsonText(*opened);
    const auto asText = aesDecryptAESKey(text, kKey, kIv);
    if (asText) FUZZ_CHECK(isUtf8(*asText));
    // Both read the same envelope: one opens exactly when the other does (a non-empty text).
    if (!text.empty() && asText) FUZZ_CHECK(opened.has_value());
}

void sealBothWays(const std::string& plain) {
    const Value parsed = platform::parseJson(plain);
    const Value expected = parsed.is_discarded() ? Value() : parsed;

    const std::string sealedReply = apiserver::SealedEnvelope::seal(plain, kKey, kIv);
    const auto opened = aesDecrypt(sealedReply, kKey, kIv);
    FUZZ_CHECK(opened.has_value());
    FUZZ_CHECK(*opened == expected);
    const auto openedText = aesDecryptAESKey(sealedReply, kKey, kIv);
    FUZZ_CHECK(openedText.has_value() == isUtf8(plain));
    if (openedText) FUZZ_CHECK(*openedText == plain);

    const std::string requestBody = aesEncrypt(plain, kKey, kIv);
    const auto atServer = apiserver::SealedEnvelope::openRequestBody(requestBody, kKey, kIv);
    FUZZ_CHECK(atServer.has_value());
    FUZZ_CHECK(*atServer == plain);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    openSealed(input);
    sealBothWays(input);
    return 0;
}
