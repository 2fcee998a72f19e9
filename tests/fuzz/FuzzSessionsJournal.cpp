// The stand-in's devices' sessions read back at start (SessionStore): any bytes as
// "sessions.journal". What a start keeps is found by device and by token, and a new device is let
// in at the cap.
//
// Checked on every input: nothing throws (an escaping exception aborts the target).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/foundation/Log.h"
#include "tests/fuzz/FuzzStoredFolder.h"
#include "tools/apiserver/SessionStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (platform::Log::setQuiet(true), true);
    (void)quiet;
    const auto file = fuzzsupport::storedFile(apiserver::SessionStore::kFileName,
                                              std::string_view(reinterpret_cast<const char*>(data), size));
    apiserver::SessionStore::Limits limits;
    limits.maxSessions = 4;
    apiserver::SessionStore store(limits, file);
    (void)store.findByDevice("d");
    (void)store.findByToken("t");
    store.put(apiserver::DeviceSession{"newcomer", "0123456789abcdef", "0123456789abcdef", "token"});
    store.signIn("newcomer", 7);
    platform::Log::clearCaptured();
    return 0;
}
