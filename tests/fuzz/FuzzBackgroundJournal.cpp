// An entry of the background transfer journal as it is read back at start from
// "Library/BackgroundTransfers/<session>/<id>.json" or "<id>.done.json" (the first byte chooses
// which). What reads is written again as the journal writes it, and those bytes must read back
// into the same entry: an entry the journal wrote must stay readable.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/net/BackgroundJournal.h"
#include "tests/fuzz/FuzzCheck.h"

using platform::net::BackgroundJournal;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool finished = (data[0] & 1) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string problem;
    int line = -1;
    const auto entry = BackgroundJournal::parseEntry(text, 7, finished, problem, line);
    if (!entry) {
        FUZZ_CHECK(!problem.empty());
        FUZZ_CHECK(line >= 0);
        return 0;
    }
    FUZZ_CHECK(entry->identifier == 7 && entry->finished == finished);
    const std::string written = BackgroundJournal::entryText(*entry);
    const auto again = BackgroundJournal::parseEntry(written, 7, finished, problem, line);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(BackgroundJournal::entryText(*again) == written);
    return 0;
}
