// The embedded server's addresses the earlier versions read from the settings, as a start writes
// them: any bytes as Library/Preferences/UserDefaults.plist, the addresses read, then stored with
// an address the server held before and a new current one, as a start that moved does.
//
// Checked on every input: what is read is what the previous version reads of the same settings
// (tests/support/PreviousVersionAddresses.h), every address one the embedded server can hold, each
// once, at most kMaxBases of them; once stored, the previous version reads the addresses it read
// before, the one held and the current one last (the latest kMaxBases), the single key names the
// current address, and every other key the settings held is as it was.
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
#include "tests/support/PreviousVersionAddresses.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (platform::Log::setQuiet(true), true);
    (void)quiet;
    platform::Log::clearCaptured();
    fuzzsupport::FuzzHome home;
    const auto file = platform::HomeFolder::preferences() / "UserDefaults.plist";
    std::ofstream(file, std::ios::binary) << std::string(reinterpret_cast<const char*>(data), size);
    home.reopen();

    auto& defaults = platform::UserDefaults::standard();
    platform::Value before = defaults.dictionaryRepresentation();
    const auto bases = EmbeddedServerAddresses::stored();
    FUZZ_CHECK(bases == testsupport::previousVersionBases(before));
    FUZZ_CHECK(bases.size() <= EmbeddedServerAddresses::kMaxBases);
    FUZZ_CHECK(std::set<std::string>(bases.begin(), bases.end()).size() == bases.size());
    for (const auto& base : bases) FUZZ_CHECK(EmbeddedServerAddresses::isBase(base));

    const std::string left = "http://127.0.0.1:1/";
    const std::string current = "http://127.0.0.1:65535/";
    if (EmbeddedServerAddresses::store({left, "http://localhost:2/"}, current)) {
        // A held address the list had already stays in its place; the current one goes last.
        std::vector<std::string> expected = bases;
        if (std::find(expected.begin(), expected.end(), left) == expected.end()) expected.push_back(left);
        std::erase(expected, current);
        expected.push_back(current);
        while (expected.size() > EmbeddedServerAddresses::kMaxBases) expected.erase(expected.begin());
        const platform::Value after = defaults.dictionaryRepresentation();
        FUZZ_CHECK(testsupport::previousVersionBases(after) == expected);
        FUZZ_CHECK(defaults.objectForKey(EmbeddedServerAddresses::kEarlierKey) ==
                   std::optional<platform::Value>(platform::Value(current)));
        platform::Value others = after;
        others.erase(EmbeddedServerAddresses::kEarlierKey);
        others.erase(EmbeddedServerAddresses::kListKey);
        if (before.is_object()) {
            before.erase(EmbeddedServerAddresses::kEarlierKey);
            before.erase(EmbeddedServerAddresses::kListKey);
            FUZZ_CHECK(before == others);
        }
    }
    return 0;
}
