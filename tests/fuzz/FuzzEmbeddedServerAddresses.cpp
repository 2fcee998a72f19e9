// The embedded server's address an earlier version reads from the settings, as a start writes it:
// any bytes as Library/Preferences/UserDefaults.plist, the earlier version's key read, then stored
// with a new current address, as a start on another port does.
//
// Checked on every input: what is read is an address the embedded server can hold, or nothing;
// once stored, the key names the current address and the list an earlier build kept is gone, and
// every other key the settings held is as it was.
#include <cstdint>
#include <fstream>
#include <string>

#include "app/EmbeddedServerAddresses.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzHome.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (platform::Log::setQuiet(true), true);
    (void)quiet;
    platform::Log::clearCaptured();
    fuzzsupport::FuzzHome home;
    const auto file = platform::HomeFolder::preferences() / "UserDefaults.plist";
    std::ofstream(file, std::ios::binary) << std::string(reinterpret_cast<const char*>(data), size);
    home.reopen();

    auto& defaults = platform::UserDefaults::standard();
    const std::string read = EmbeddedServerAddresses::stored();
    FUZZ_CHECK(read.empty() || read.starts_with("http://127.0.0.1:"));
    platform::Value before = defaults.dictionaryRepresentation();

    const std::string current = "http://127.0.0.1:65535/";
    if (EmbeddedServerAddresses::store(current)) {
        FUZZ_CHECK(EmbeddedServerAddresses::stored() == current);
        FUZZ_CHECK(!defaults.objectForKey(EmbeddedServerAddresses::kListKey));
        platform::Value after = defaults.dictionaryRepresentation();
        if (before.is_object()) {
            before.erase(EmbeddedServerAddresses::kEarlierKey);
            before.erase(EmbeddedServerAddresses::kListKey);
        }
        if (after.is_object()) after.erase(EmbeddedServerAddresses::kEarlierKey);
        FUZZ_CHECK(before == after);
    }
    return 0;
}
