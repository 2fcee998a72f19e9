// The embedded server's kept port as start-up reads it: any bytes as EmbeddedServer/port.
//
// Checked on every input: a port read is one a server can listen on, and the file's whole text is
// its digits; a file that names none is no longer in its place.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/KeptPort.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzHome.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (platform::Log::setQuiet(true), true);
    (void)quiet;
    platform::Log::clearCaptured();
    fuzzsupport::FuzzHome home;
    const auto file = platform::HomeFolder::root() / "port";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary) << bytes;

    const auto port = KeptPort::read(file);
    if (port) {
        FUZZ_CHECK(*port >= 1 && *port <= 65535);
        FUZZ_CHECK(!bytes.empty() && bytes.find_first_not_of("0123456789") == std::string::npos);
    } else {
        FUZZ_CHECK(!std::filesystem::exists(std::filesystem::symlink_status(file)));
    }
    return 0;
}
