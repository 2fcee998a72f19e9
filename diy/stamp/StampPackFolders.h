#pragma once
// Where sticker packs live on disk: Library/stamps/P with the icon in "Icon", the downloaded
// archive beside it and the stickers in "Package". Every folder made or removed here is checked to
// lie inside Library/stamps first.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"

class TarnStampDownloadItem;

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
bool makeFolderInsideStamps(const std::filesystem::path& folder);
// Removes a file or folder inside Library/stamps with everything in it; false when outside.
bool removeInsideStamps(const std::filesystem::path& path);

// The icons of the downloaded packs: Library/stamps/*/Icon/*.png, at that depth only, in name order.
std::vector<std::filesystem::path> downloadedPackIcons();
// A sticker picture file read from disk: the picture when the file (a plain file, not a link, of at
// most 8 MB) decodes within the pixel budget of stickers and pack icons, else the null picture.
platform::Image loadStickerPicture(const std::filesystem::path& file);

struct Sticker {
    std::filesystem::path file;
    platform::Image image;
};
// The stickers in a folder and the folders below it: its files that load as pictures, in path
// order; other files, links and a folder that is a link are left out.
std::vector<Sticker> stickersIn(const std::filesystem::path& folder);
// The files of those stickers.
std::vector<std::filesystem::path> stickerFilesIn(const std::filesystem::path& package);
// The sticker files of a pack whose icon is at `iconPath`: those of its "Package" folder.
std::vector<std::filesystem::path> stickerFilesOfPack(const std::filesystem::path& iconPath);
// The "Package" folder of the pack whose icon is at `iconPath` (P/Icon/I → P/Package).
std::filesystem::path packageFolderOfIcon(const std::filesystem::path& iconPath);

}  // namespace stamp
