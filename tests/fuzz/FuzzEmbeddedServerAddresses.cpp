// The embedded server's addresses as start-up reads them from the settings: any bytes as
// Library/Preferences/UserDefaults.plist, the list of addresses read, then stored again with a new
// current address, as a start on another port does.
//
// Checked on every input: every address read is one the embedded server can hold, each once, at
// most kMaxBases of them; once stored, the list ends with the current address, keeps the earlier
// ones in their order, and the single address of earlier versions is gone.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <set>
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

    const auto bases = EmbeddedServerAddresses::stored();
    FUZZ_CHECK(bases.size() <= EmbeddedServerAddresses::kMaxBases);
    FUZZ_CHECK(std::set<std::string>(bases.begin(), bases.end()).size() == bases.size());
    for (const auto& base : bases) FUZZ_CHECK(EmbeddedServerAddresses::isBase(base));

    const std::string current = "http://127.0.0.1:65535/";
    if (EmbeddedServerAddresses::store(bases, current)) {
        const auto now = EmbeddedServerAddresses::stored();
        FUZZ_CHECK(!now.empty() && now.back() == current);
        auto earlier = bases;
        std::erase(earlier, current);
        if (earlier.size() >= EmbeddedServerAddresses::kMaxBases) earlier.erase(earlier.begin());
        FUZZ_CHECK(std::vector<std::string>(now.begin(), now.end() - 1) == earlier);
        FUZZ_CHECK(!platform::UserDefaults::standard().objectForKey(EmbeddedServerAddresses::kEarlierKey));
    }
    return 0;
}
