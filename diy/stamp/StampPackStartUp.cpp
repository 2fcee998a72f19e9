#include "diy/stamp/StampPackStartUp.h"

#include <set>
#include <string>
#include <vector>

#include "diy/stamp/StampPackFolders.h"
#include "diy/stamp/TarnStampDownloadStatusTool.h"
#include "platform/foundation/Log.h"

namespace fs = std::filesystem;

namespace stamp {

void tidyStampPacksAtStartUp() {
    auto& records = TarnStampDownloadStatusTool::sharedStampDownloadStatus();
    std::vector<std::string> gone;
    std::set<fs::path> kept;
    for (const auto& record : records.downloadStatusItems()) {
        if (!record) continue;
        const fs::path icon = recordedIconPath(*record);
        std::error_code ec;
        const bool whole = record->isDownloaded() && fs::is_regular_file(icon, ec) &&
                           fs::is_directory(packageFolderOfIcon(icon), ec);
        if (whole) kept.insert(icon.parent_path().parent_path());
        else gone.push_back(record->iconUrl);
    }
    for (const auto& iconUrl : gone) records.removeDownloadStatusRecordByIconUrl(iconUrl);
    std::error_code ec;
    std::vector<fs::path> unrecorded;
    for (const auto& entry : fs::directory_iterator(stampsRoot(), ec))
        if (!kept.count(entry.path())) unrecorded.push_back(entry.path());
    // A folder no record names is a killed download's only when the records are whole: after their
    // file was damaged it may be a downloaded pack whose record was lost, and it stays.
    if (!unrecorded.empty() && records.mayMissRecords()) {
        platform::Log::line("sticker packs: " + std::to_string(unrecorded.size()) + " folder(s) in " + stampsRoot().string() +
                            " named by no record are kept: the records' file was damaged (" +
                            TarnStampDownloadStatusTool::recordFilePath().string() + ")");
        unrecorded.clear();
    }
    for (const auto& path : unrecorded) removeInsideStamps(path);
    // A download of a recorded pack again, killed halfway, leaves the part files of its icon and
    // archive in the pack's folder.
    std::vector<fs::path> parts;
    for (const auto& folder : kept) {
        for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".part") || name.ends_with(".part.info")) parts.push_back(entry.path());
        }
    }
    for (const auto& path : parts) removeInsideStamps(path);
}

}  // namespace stamp
