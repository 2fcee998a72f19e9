// The stand-in's accounts read back at start (AccountStore): any bytes as "accounts.json" (the
// whole-file form of earlier versions) and "accounts.journal" over it. The input is the file's
// bytes, a line "--journal--", then the journal's bytes (without that line: the journal alone).
// Two starts read them in turn, as a restart does; each signs a new guest in.
//
// Checked on every input: nothing throws (an escaping exception aborts the target); each new
// guest's id is in the guests' range and none a kept sign-in or an account has; the second start
// keeps what the first kept and gave; and no id is given twice.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "platform/foundation/Log.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzStoredFolder.h"
#include "tools/apiserver/AccountStore.h"
#include "tools/apiserver/SampleCatalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (platform::Log::setQuiet(true), true);
    (void)quiet;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view kMark = "--journal--\n";
    const auto mark = input.find(kMark);
    const std::string_view file = mark == std::string_view::npos ? std::string_view() : input.substr(0, mark);
    const std::string_view journal = mark == std::string_view::npos ? input : input.substr(mark + kMark.size());
    const auto journalPath = fuzzsupport::storedFile(apiserver::AccountStore::kJournalName, journal);
    const auto filePath = journalPath.parent_path() / apiserver::AccountStore::kFileName;
    if (mark != std::string_view::npos)
        std::ofstream(filePath, std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));
    constexpr long long kWeiboUser = apiserver::SampleCatalogue::kFirstUserId, kQQUser = kWeiboUser + 1;
    std::map<long long, std::string> given;
    for (const char* uid : {"fuzz-first-guest", "fuzz-second-guest"}) {
        apiserver::AccountStore store(filePath, kWeiboUser, kQQUser);
        const auto kept = store.loginTokens();
        // What the first start kept and gave, the second keeps.
        for (const auto& [id, token] : given) FUZZ_CHECK(kept.contains(id) && kept.at(id) == token);
        const auto guest = store.login(uid, "1", "t", "qvlt");
        FUZZ_CHECK(guest && apiserver::AccountStore::kGuestIds.contains(guest->userid));
        FUZZ_CHECK(!kept.contains(guest->userid) && guest->userid != kWeiboUser && guest->userid != kQQUser);
        given = store.loginTokens();
        FUZZ_CHECK(given.contains(guest->userid) && given.at(guest->userid) == guest->loginToken);
    }
    platform::Log::clearCaptured();
    return 0;
}
