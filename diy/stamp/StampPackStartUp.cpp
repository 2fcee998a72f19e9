#include "diy/stamp/StampPackStartUp.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "diy/stamp/StampPackFolders.h"
#include "diy/stamp/TarnStampDownloadStatusTool.h"
#include "diy/stamp/TarnStampDownloadStatusItem.h"
#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/Log.h"

namespace fs = std::filesystem;

namespace stamp {

namespace {

// Why a recorded pack's files can't be shown, or nothing when they can: empty when a file is simply
// not there (a delete killed halfway removes files, it never puts anything in their place), else
// what stands there instead.
std::optional<std::string> whyNotWhole(const TarnStampDownloadStatusItem& record, const fs::path& icon) {
    std::error_code ec;
    const fs::path package = packageFolderOfIcon(icon);
    const auto iconStatus = fs::symlink_status(icon, ec);
    const auto packageStatus = fs::symlink_status(package, ec);
    if (!fs::exists(iconStatus) || !fs::exists(packageStatus)) return std::string();
    if (!fs::is_regular_file(iconStatus)) return "its icon " + icon.string() + " is no plain file";
    if (!fs::is_directory(packageStatus)) return "its folder " + package.string() + " is no plain folder";
    if (!record.isDownloaded()) return std::string("its record does not say it is downloaded");
    return std::nullopt;
}

}  // namespace

void tidyStampPacksAtStartUp() {
    auto& records = TarnStampDownloadStatusTool::sharedStampDownloadStatus();
    std::vector<std::string> gone;
    std::set<fs::path> kept;
    for (const auto& record : records.downloadStatusItems()) {
        if (!record) continue;
        const fs::path icon = recordedIconPath(*record);
        const auto why = whyNotWhole(*record, icon);
        const fs::path folder = icon.parent_path().parent_path();
        if (!why) {
            kept.insert(folder);
            continue;
        }
        // A damaged pack is no longer listed as downloaded, so that it is offered again; its folder
        // is kept aside under another name, never removed: only the person deletes a pack.
        if (!why->empty()) {
            platform::Log::line("sticker pack \"" + record->topic + "\": " + *why + "; offered for download again");
            if (isInsideStamps(folder)) platform::DamagedFile::keepAside(folder, *why);
        }
        gone.push_back(record->iconUrl);
    }
    // A record not removed (no room) is found without its folder again at the next start; the
    // list offers the pack for download either way.
    for (const auto& iconUrl : gone) (void)records.removeDownloadStatusRecordByIconUrl(iconUrl);
    std::error_code ec;
    std::vector<fs::path> unrecorded;
    std::vector<std::string> setAside;
    for (const auto& entry : fs::directory_iterator(stampsRoot(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find(platform::DamagedFile::kMarker) != std::string::npos) setAside.push_back(name);
        else if (!kept.count(entry.path())) unrecorded.push_back(entry.path());
    }
    // What an earlier start kept aside stays until the person removes it, and is named at each start.
    std::sort(setAside.begin(), setAside.end());
    for (const auto& name : setAside)
        platform::Log::line("sticker packs: " + (stampsRoot() / name).string() + " is a damaged pack kept aside");
    // A folder no record names is a killed download's only when the records are whole: after their
    // file was damaged it may be a downloaded pack whose record was lost, and it stays.
    if (!unrecorded.empty() && records.mayMissRecords()) {
        platform::Log::line("sticker packs: " + std::to_string(unrecorded.size()) + " folder(s) in " + stampsRoot().string() +
                            " named by no record are kept: the records' file was damaged (" +
                            TarnStampDownloadStatusTool::recordFilePath().string() + ")");
        unrecorded.clear();
    }
    // Nothing lists an unrecorded folder; one not removed is tried again at the next start.
    for (const auto& path : unrecorded) (void)removeInsideStamps(path);
    // A download of a recorded pack again, killed halfway, leaves the part files of its icon and
    // archive in the pack's folder.
    std::vector<fs::path> parts;
    for (const auto& folder : kept) {
        for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".part") || name.ends_with(".part.info")) parts.push_back(entry.path());
        }
    }
    // Leftovers no pack reads; one not removed is tried again at the next start.
    for (const auto& path : parts) (void)removeInsideStamps(path);
}

}  // namespace stamp
