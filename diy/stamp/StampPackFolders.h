#pragma once
// Where sticker packs live on disk: Library/stamps/P with the icon in "Icon", the downloaded
// archive beside it and the stickers in "Package". Every folder made or removed here is checked to
// lie inside Library/stamps first.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"

class TarnStampDownloadItem;
class TarnStampDownloadStatusItem;

namespace stamp {

struct PackPaths {
    std::filesystem::path folder;   // Library/stamps/P
    std::filesystem::path icon;     // P/Icon/I
    std::filesystem::path archive;  // P/Z
    std::filesystem::path package;  // P/Package
};

std::filesystem::path stampsRoot();
// The paths of a pack, or nothing when it has no icon or archive address (it has no place on disk).
std::optional<PackPaths> packPathsFor(const TarnStampDownloadItem& item);
// True when the path lies strictly inside Library/stamps (links resolved).
bool isInsideStamps(const std::filesystem::path& path);
// Makes a folder inside Library/stamps; false when it would be outside or can't be made.
[[nodiscard]] bool makeFolderInsideStamps(const std::filesystem::path& folder);
// Removes a file or folder inside Library/stamps with everything in it; false when outside.
[[nodiscard]] bool removeInsideStamps(const std::filesystem::path& path);

// The icons of the downloaded packs: Library/stamps/*/Icon/*.png, at that depth only, in name order.
std::vector<std::filesystem::path> downloadedPackIcons();
// Where a record's icon lies now: its pack folder's and its own names under Library/stamps (the
// record's full path may name the folders of an earlier installation).
std::filesystem::path recordedIconPath(const TarnStampDownloadStatusItem& record);
// A sticker picture file read from disk: the picture when the file (a plain file, not a link, of at
// most 8 MB) decodes within the pixel budget of stickers and pack icons, else the null picture.
platform::Image loadStickerPicture(const std::filesystem::path& file);

// The decoded pixels a pack's stickers may come to, all of them together: a pack over it is
// refused, and a folder over it shows only the stickers within it.
inline constexpr std::uint64_t kPackPixelBudget = 32'000'000;

// The sticker files of a folder and the folders below it, in path order: its plain files that load
// as pictures (other files, links and a folder that is a link are left out). Each is decoded and let
// go before the next, so only one sticker's pixels are held at a time.
struct StickerCheck {
    std::vector<std::filesystem::path> files;
    std::uint64_t pixels = 0;     // their decoded pixels, all together
    bool overBudget = false;      // the files after the budget was reached are left out
};
StickerCheck checkStickersIn(const std::filesystem::path& folder);
// The files of those stickers (within the budget).
std::vector<std::filesystem::path> stickerFilesIn(const std::filesystem::path& package);

// A sticker as the grid shows it: its file, and its picture made small (at most `maxPixelSide`
// pixels on its longer side, at scale 1).
struct Sticker {
    std::filesystem::path file;
    platform::Image thumbnail;
};
// The stickers of a folder (as `checkStickersIn` finds them), each with a small picture.
std::vector<Sticker> stickerThumbnailsIn(const std::filesystem::path& folder, int maxPixelSide);
// The sticker files of a pack whose icon is at `iconPath`: those of its "Package" folder.
std::vector<std::filesystem::path> stickerFilesOfPack(const std::filesystem::path& iconPath);
// The "Package" folder of the pack whose icon is at `iconPath` (P/Icon/I → P/Package).
std::filesystem::path packageFolderOfIcon(const std::filesystem::path& iconPath);

}  // namespace stamp
