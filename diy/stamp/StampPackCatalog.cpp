/*
 * Gathers packs from a property list and from the disk into one item type, then finds the pictures
 * of such an item. The sandbox flag tells the two kinds apart: with it, iconPath is a full file
 * path, without it a resource name. stickersOfPack and iconOfPack both branch on that flag, so
 * whoever builds an item must set the flag and the path to match. Nothing is cached here; each
 * call reads its source again.
 */
#include "diy/stamp/StampPackCatalog.h"

#include <map>

#include "diy/stamp/StampPackFolders.h"
#include "diy/stamp/TarnStampDownloadStatusTool.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"

namespace stamp {
namespace {

// A built-in pack's icon name without the extension ".png": the stem of its ".bundle" folder.
std::string iconStem(const std::string& iconName) {
    // A name without the ending passes unchanged, so "cat.png" and "cat" both lead to
    // "cat.bundle". The comparison is case-sensitive.
    constexpr std::string_view kPng = ".png";
    return iconName.ends_with(kPng) ? iconName.substr(0, iconName.size() - kPng.size()) : iconName;
}

}  // namespace

PackList builtInStampPacks() {
    PackList packs;
    auto path = platform::Bundle::pathForResource("StampItemList", "plist");
    if (!path) return packs;
    auto list = platform::PropertyList::readFile(*path);
    if (!list || !list->is_array()) return packs;
    for (const auto& entry : *list) {
        if (!entry.is_object()) continue;
        auto topic = entry.find("Topic"), icon = entry.find("IconName");
        if (topic == entry.end() || icon == entry.end() || !topic->is_string() || !icon->is_string()) continue;
        auto pack = std::make_shared<TarnStampMainViewItem>();
        pack->topic = topic->get<std::string>();
        pack->iconPath = icon->get<std::string>();
        packs.push_back(std::move(pack));
    }
    return packs;
}

PackList downloadedStampPacks() {
    // The recorded packs by where their icons lie under Library/stamps (the records keep full
    // paths, which an update of the application's folders changes).
    std::map<std::filesystem::path, std::string> recorded;
    // When two records lead to the same icon path, emplace keeps the first one's title.
    for (const auto& record : TarnStampDownloadStatusTool::sharedStampDownloadStatus().downloadStatusItems())
        if (record && record->isDownloaded()) recorded.emplace(recordedIconPath(*record), record->topic);
    PackList packs;
    for (const auto& icon : downloadedPackIcons()) {
        // Both paths are built on stampsRoot(), so they compare equal when the folder and file
        // names match. The list takes its order from the sorted icons, not from the records.
        auto found = recorded.find(icon);
        if (found == recorded.end()) continue;  // a pack whose download never finished
        auto pack = std::make_shared<TarnStampMainViewItem>();
        pack->iconPath = icon.string();
        pack->topic = found->second;
        pack->sandboxImage = true;
        packs.push_back(std::move(pack));
    }
    return packs;
}

std::vector<Sticker> stickersOfPack(const TarnStampMainViewItem& pack, int maxPixelSide) {
    std::optional<std::filesystem::path> folder;
    // A downloaded pack's folder is derived from its icon path without a look at the disk; if it
    // is missing, the walk below simply finds no stickers.
    if (pack.isSandboxImage()) folder = packageFolderOfIcon(pack.iconPath);
    else folder = platform::Bundle::pathForFolderResource(iconStem(pack.iconPath), "bundle");
    if (!folder) return {};
    return stickerThumbnailsIn(*folder, maxPixelSide);
}

platform::Image iconOfPack(const TarnStampMainViewItem& pack) {
    return pack.isSandboxImage() ? loadStickerPicture(pack.iconPath) : platform::Image::named(pack.iconPath);
}

}  // namespace stamp
