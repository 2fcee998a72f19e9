// A prepared change's ready form left by a process that ended, as the next start reads it: any
// bytes as Library/Preferences/UserDefaults.plist.prepared beside a store that holds a signed-in
// user, then the store read. The same name holds an earlier version's prepared change (the whole
// store with it applied) or this version's (that, with the change itself under its own key).
//
// Checked on every input: the store starts with a dictionary; the ready form's file is gone (kept,
// or passed over and kept aside); this version's form with a change that reads is applied over the
// store as it was, an earlier version's form is put in place as that version did, and anything
// else leaves the store as it was; the change's own key is never a setting.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/SettingsChangeFile.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzHome.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (platform::Log::setQuiet(true), true);
    (void)quiet;
    platform::Log::clearCaptured();
    fuzzsupport::FuzzHome home;
    const auto folder = platform::HomeFolder::preferences();
    const platform::Value before = platform::Value::object({{"user", "读者001"}, {"token", "t1"}, {"portrait", true}});
    FUZZ_CHECK(platform::PropertyList::writeFile(folder / "UserDefaults.plist", before));
    const auto file = folder / "UserDefaults.plist.prepared";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary) << bytes;
    home.reopen();

    const auto all = platform::UserDefaults::standard().dictionaryRepresentation();
    FUZZ_CHECK(all.is_object());
    FUZZ_CHECK(!std::filesystem::exists(std::filesystem::symlink_status(file)));
    constexpr const char* kChangeKey = "UserDefaults.preparedChange";
    FUZZ_CHECK(!all.contains(kChangeKey));
    const auto parsed = platform::PropertyList::parse(bytes);
    platform::Value expected = before;
    if (parsed && parsed->is_object() && !parsed->empty() && bytes.size() <= (1u << 20)) {
        if (const auto it = parsed->find(kChangeKey); it != parsed->end()) {
            if (const auto change = platform::SettingsChangeFile::decode(*it))
                expected = platform::SettingsChangeFile::applied(before, *change);
        } else {
            expected = *parsed;
        }
    }
    FUZZ_CHECK(all == expected);
    return 0;
}
