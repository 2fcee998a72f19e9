// The settings as start-up reads them: any bytes as Library/Preferences/UserDefaults.plist, then
// every key read through each typed getter the application uses. Whatever the file holds, the store
// starts: with its keys when it is a dictionary, else empty with the file kept aside.
//
// Checked on every input: a file that does not read is no longer in the store's place.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzHome.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (platform::Log::setQuiet(true), true);
    (void)quiet;
    platform::Log::clearCaptured();
    fuzzsupport::FuzzHome home;
    const auto file = platform::HomeFolder::preferences() / "UserDefaults.plist";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary) << bytes;
    home.reopen();

    auto& settings = platform::UserDefaults::standard();
    const auto all = settings.dictionaryRepresentation();
    FUZZ_CHECK(all.is_object());
    for (const auto& [key, value] : all.items()) {
        (void)settings.boolForKey(key);
        (void)settings.integerForKey(key);
        (void)settings.stringForKey(key);
    }
    const auto parsed = platform::PropertyList::parse(bytes);
    if (!parsed || !parsed->is_object()) FUZZ_CHECK(!std::filesystem::exists(std::filesystem::symlink_status(file)));
    return 0;
}
