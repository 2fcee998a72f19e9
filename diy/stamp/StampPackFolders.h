#pragma once
// Where sticker packs live on disk: Library/stamps/P with the icon in "Icon", the downloaded
// archive beside it and the stickers in "Package". Every folder made or removed here is checked to
// lie inside Library/stamps first.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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
// The stickers of a pack whose icon is at `iconPath`: the files under its "Package" folder that
// decode as pictures within the pixel budget, in path order.
std::vector<std::filesystem::path> stickerFilesOfPack(const std::filesystem::path& iconPath);
// The same for a "Package" folder itself.
std::vector<std::filesystem::path> stickerFilesIn(const std::filesystem::path& package);

}  // namespace stamp
