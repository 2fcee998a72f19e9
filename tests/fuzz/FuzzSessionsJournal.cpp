// The stand-in's devices' sessions read back at start (SessionStore): any bytes as
// "sessions.journal", read by two starts in turn as a restart does. What a start keeps is found by
// device and by token, and a new device is let in at the cap, with a token made as the key
// exchange makes one.
//
// Checked on every input: nothing throws (an escaping exception aborts the target); the second
// start finds the first one's newcomer by its device and its token, with its user; and a token
// names one device only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/crypto/RandomText.h"
#include "platform/foundation/Log.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzStoredFolder.h"
#include "tools/apiserver/SessionStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (platform::Log::setQuiet(true), true);
    (void)quiet;
    const auto file = fuzzsupport::storedFile(apiserver::SessionStore::kFileName,
                                              std::string_view(reinterpret_cast<const char*>(data), size));
    apiserver::SessionStore::Limits limits;
    limits.maxSessions = 4;
    apiserver::DeviceSession earlier;
    for (const char* device : {"newcomer-1", "newcomer-2"}) {
        apiserver::SessionStore store(limits, file);
        (void)store.findByDevice("d");
        (void)store.findByToken("t");
        if (!earlier.deviceId.empty()) {
            const auto kept = store.findByDevice(earlier.deviceId);
            FUZZ_CHECK(kept && kept->token == earlier.token && kept->userid == earlier.userid);
            const auto byToken = store.findByToken(earlier.token);
            FUZZ_CHECK(byToken && byToken->deviceId == earlier.deviceId);
        }
        earlier = apiserver::DeviceSession{device, "0123456789abcdef", "0123456789abcdef", platform::crypto::randomHex(32)};
        store.put(earlier);
        store.signIn(device, 7);
        earlier.userid = 7;
        const auto byToken = store.findByToken(earlier.token);
        FUZZ_CHECK(byToken && byToken->deviceId == device && byToken->userid == 7);
    }
    platform::Log::clearCaptured();
    return 0;
}
