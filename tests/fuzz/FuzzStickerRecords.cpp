// The downloaded sticker packs' records as start-up reads them: any bytes as
// Library/stampsdownloadstatus/DownloadStatusRecords.data. The records that read are kept and
// answered; a record that does not is left out; a file that holds no list is kept aside.
//
// Checked on every input: reading what start-up left in the file again gives the same records.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "diy/stamp/TarnStampDownloadStatusTool.h"
#include "platform/foundation/Log.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzHome.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (platform::Log::setQuiet(true), true);
    (void)quiet;
    platform::Log::clearCaptured();
    fuzzsupport::FuzzHome home;
    const auto file = TarnStampDownloadStatusTool::recordFilePath();
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << std::string(reinterpret_cast<const char*>(data), size);
    home.reopen();

    auto& tool = TarnStampDownloadStatusTool::sharedStampDownloadStatus();
    std::vector<std::string> kept;
    for (const auto& item : tool.downloadStatusItems()) {
        FUZZ_CHECK(item != nullptr);
        (void)tool.isDownloadedByIconUrl(item->iconUrl);
        kept.push_back(item->iconUrl);
    }
    // What start-up left in the file reads back as the same records.
    home.reopen();
    std::vector<std::string> again;
    for (const auto& item : tool.downloadStatusItems()) again.push_back(item->iconUrl);
    FUZZ_CHECK(again == kept || !std::filesystem::exists(file));
    return 0;
}
