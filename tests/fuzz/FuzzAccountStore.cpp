// The stand-in's accounts read back at start (AccountStore): any bytes as "accounts.json" (the
// whole-file form of earlier versions) and "accounts.journal" over it. The input is the file's
// bytes, a line "--journal--", then the journal's bytes (without that line: the journal alone).
// What a start keeps gives its sign-ins, and a new guest signs in.
//
// Checked on every input: nothing throws (an escaping exception aborts the target), and the new
// guest's id is none a kept sign-in has.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string_view>

#include "platform/foundation/Log.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzStoredFolder.h"
#include "tools/apiserver/AccountStore.h"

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
    apiserver::AccountStore store(filePath, 1, 2);
    const auto kept = store.loginTokens();
    const auto guest = store.login("fuzz-new-guest", "1", "t", "qvlt");
    FUZZ_CHECK(guest && !kept.contains(guest->userid));
    platform::Log::clearCaptured();
    return 0;
}
