// A change of the settings left prepared by a process that ended, as the next start reads it: any
// bytes as Library/Preferences/UserDefaults.plist.prepared-change beside a store that holds a
// signed-in user, then the store read.
//
// Checked on every input: the store starts with a dictionary; the change's file is gone (kept, or
// passed over and kept aside); a change that reads is applied over the store as it was, and one
// that does not leaves the store as it was.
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
    const auto file = folder / "UserDefaults.plist.prepared-change";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary) << bytes;
    home.reopen();

    auto& settings = platform::UserDefaults::standard();
    const auto all = settings.dictionaryRepresentation();
    FUZZ_CHECK(all.is_object());
    FUZZ_CHECK(!std::filesystem::exists(std::filesystem::symlink_status(file)));
    const auto parsed = platform::PropertyList::parse(bytes);
    const auto change = parsed ? platform::SettingsChangeFile::decode(*parsed) : std::nullopt;
    FUZZ_CHECK(all == (change ? platform::SettingsChangeFile::applied(before, *change) : before));
    // What a change reads back as is what it was written from.
    if (change) FUZZ_CHECK(platform::SettingsChangeFile::decode(platform::SettingsChangeFile::encode(*change)) == change);
    return 0;
}
