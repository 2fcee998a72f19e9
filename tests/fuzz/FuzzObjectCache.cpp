// The object cache's entries as they are read back from Documents/cache.db: CBOR bytes with the
// nesting bound. Whatever reads is written again as the cache writes it, and those bytes must read
// back into the same value: an entry the application wrote must stay readable.
//
// Checked on every input: what reads nests no deeper than the bound.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/CborParse.h"
#include "platform/foundation/JsonParse.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/Value.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzDepth.h"

using platform::Value;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Value value = platform::parseCbor(bytes);
    if (value.is_discarded()) return 0;
    FUZZ_CHECK(fuzzsupport::depthOf(value) <= platform::kMaxJsonDepth);
    (void)platform::jsonText(value);
    const std::vector<std::uint8_t> written = Value::to_cbor(value);
    const Value again = platform::parseCbor(std::string_view(reinterpret_cast<const char*>(written.data()), written.size()));
    FUZZ_CHECK(!again.is_discarded());
    // NaN never equals itself: compare the texts, which write it as null either way.
    FUZZ_CHECK(platform::jsonText(again) == platform::jsonText(value));
    return 0;
}
