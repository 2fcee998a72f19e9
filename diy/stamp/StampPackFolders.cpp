/*
 * Works out a pack's paths, guards changes on disk, and reads sticker pictures within fixed
 * limits. Names come from StampFileNames, and making or removing a folder goes through
 * isInsideStamps first. Reading runs in layers: plainFilesIn lists and sorts the files,
 * loadStickerPicture decodes one, and eachSticker adds up the pixels and hands each picture to its
 * caller. The check of a pack and the thumbnails of the grid share that walk, so both count the
 * same files against the budget. Failures come back as false, an empty list or a null picture.
 */
#include "diy/stamp/StampPackFolders.h"

#include <algorithm>
#include <cmath>

#include "core/net/TarnStampDownloadItem.h"
#include "diy/stamp/StampFileNames.h"
#include "diy/stamp/TarnStampDownloadStatusItem.h"
#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageCodec.h"

namespace fs = std::filesystem;

namespace stamp {
namespace {

// Pictures of stickers are small: anything larger is not taken as one.
constexpr std::uintmax_t kMaxStickerFileBytes = 8u * 1024u * 1024u;
constexpr std::uint64_t kMaxStickerPixels = 4'000'000;

// Accepts ".PNG" as well as ".png". The unsigned char parameter matters because tolower is
// undefined for negative values, which a plain char can hold in a non-ASCII name.
bool isPngName(const fs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".png";
}

}  // namespace

fs::path stampsRoot() { return platform::HomeFolder::library() / "stamps"; }

std::optional<PackPaths> packPathsFor(const TarnStampDownloadItem& item) {
    if (item.icon.empty() || item.downloadUrl.empty()) return std::nullopt;
    PackPaths paths;
    // Folder and icon names both derive from the icon address, so ".../abc.png" gives
    // abc/Icon/abc.png under the root.
    paths.folder = stampsRoot() / packFolderNameFromUrl(item.icon);
    paths.icon = paths.folder / "Icon" / fileNameFromUrl(item.icon);
    std::string archiveName = fileNameFromUrl(item.downloadUrl);
    // The archive sits beside the two folders: it may not take either's name.
    if (archiveName == "Icon" || archiveName == "Package" || archiveName.ends_with(".part")) archiveName += ".zip";
    paths.archive = paths.folder / archiveName;
    paths.package = paths.folder / "Package";
    return paths;
}

// weakly_canonical resolves the part of a path that exists and normalises the rest, so a folder
// not yet made can be tested too. The comparison goes by whole path components: "stamps2/a" is
// outside although its text starts with "stamps". The root itself leaves nothing after the match
// and gives false, which keeps removeInsideStamps from deleting the whole sticker folder.
bool isInsideStamps(const fs::path& path) {
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(stampsRoot(), ec);
    if (ec) return false;
    const fs::path resolved = fs::weakly_canonical(path, ec);
    if (ec) return false;
    auto [rootEnd, pathAt] = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
    return rootEnd == root.end() && pathAt != resolved.end();
}

bool makeFolderInsideStamps(const fs::path& folder) {
    if (!isInsideStamps(folder)) return false;
    std::error_code ec;
    fs::create_directories(folder, ec);
    // create_directories returns false for a folder that is already there, so success is judged by
    // what is on disk afterwards.
    return fs::is_directory(folder, ec);
}

// A path that doesn't exist counts as removed, since remove_all reports no error for it; callers
// can clear a "Package" that may never have been made.
bool removeInsideStamps(const fs::path& path) {
    if (!isInsideStamps(path)) return false;
    std::error_code ec;
    fs::remove_all(path, ec);
    return !ec;
}

std::vector<fs::path> downloadedPackIcons() {
    std::vector<fs::path> icons;
    std::error_code ec;
    // With no sticker folder yet, the error code leaves an end iterator and the result is empty.
    for (const auto& pack : fs::directory_iterator(stampsRoot(), ec)) {
        if (!pack.is_directory(ec) || pack.is_symlink(ec)) continue;
        // A damaged pack kept aside at start is no downloaded pack.
        if (pack.path().filename().string().find(platform::DamagedFile::kMarker) != std::string::npos) continue;
        const fs::path iconFolder = pack.path() / "Icon";
        if (fs::is_symlink(iconFolder, ec) || !fs::is_directory(iconFolder, ec)) continue;
        for (const auto& icon : fs::directory_iterator(iconFolder, ec)) {
            if (icon.is_regular_file(ec) && !icon.is_symlink(ec) && isPngName(icon.path())) icons.push_back(icon.path());
        }
    }
    // Directory iteration has no set order, so sorting is what keeps the packs in the same order
    // from call to call.
    std::sort(icons.begin(), icons.end());
    return icons;
}

// "/old/Library/stamps/abc/Icon/abc.png" keeps only "abc" and "abc.png", which are placed under
// today's root. Whether the file exists isn't checked here.
fs::path recordedIconPath(const TarnStampDownloadStatusItem& record) {
    const fs::path icon(record.iconPath);
    return stampsRoot() / icon.parent_path().parent_path().filename() / "Icon" / icon.filename();
}

platform::Image loadStickerPicture(const fs::path& file) {
    std::error_code ec;
    // The link test is separate because is_regular_file follows links and would accept one that
    // points to a plain file.
    if (fs::is_symlink(file, ec) || !fs::is_regular_file(file, ec)) return {};
    const auto size = fs::file_size(file, ec);
    // The size is tested before decoding, so an oversized file is never read into memory here.
    if (ec || size > kMaxStickerFileBytes) return {};
    platform::ImageCodec::Options options;
    options.maxPixels = kMaxStickerPixels;
    options.reduceJPEGToFit = false;
    return platform::ImageCodec::decodeFile(file, options).image;
}

namespace {

// Every plain file below the folder, in path order; nothing for a folder that is a link.
std::vector<fs::path> plainFilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (fs::is_symlink(folder, ec) || !fs::is_directory(folder, ec)) return files;
    // Links to folders aren't followed by default. An error while stepping ends the walk, and the
    // files gathered until then are returned.
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_symlink(ec) && it->is_regular_file(ec)) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Walks the stickers of a folder one at a time, within the pack budget; `take` sees each decoded
// picture before it is let go.
template <class Take>
StickerCheck eachSticker(const fs::path& folder, Take take) {
    StickerCheck check;
    for (const auto& file : plainFilesIn(folder)) {
        const platform::Image picture = loadStickerPicture(file);
        if (picture.isNull()) continue;
        const auto pixels = static_cast<std::uint64_t>(picture.pixelWidth()) * static_cast<std::uint64_t>(picture.pixelHeight());
        // The sum is tested before it is stored, so check.pixels stays within the budget. Eight
        // stickers of 4,000,000 pixels fill the 32,000,000 exactly and pass; a ninth sets
        // overBudget. The walk stops there, so a smaller file later in path order isn't tried.
        if (check.pixels + pixels > kPackPixelBudget) {
            check.overBudget = true;
            break;
        }
        check.pixels += pixels;
        check.files.push_back(file);
        take(file, picture);
    }
    return check;
}

// Shrinks but never enlarges: a picture that already fits is returned as it is. For a side of 200,
// 1000 x 500 gives the factor 0.2 and a size of 200 x 100.
platform::Image thumbnailOf(const platform::Image& picture, int maxPixelSide) {
    const double w = picture.pixelWidth(), h = picture.pixelHeight(), side = std::max(1, maxPixelSide);
    if (w <= side && h <= side) return picture;
    const double factor = side / std::max(w, h);
    // A very thin picture would round to nothing: 2000 x 3 at a side of 100 gives a height of
    // 0.15, which is raised to 1. A side of zero or less was raised to 1 above.
    const platform::Size size{std::max(1.0, std::round(w * factor)), std::max(1.0, std::round(h * factor))};
    platform::GraphicsContext context(size, false, 1);
    if (!context.isValid()) return {};
    context.drawImage(picture, {0, 0, size.width, size.height});
    return context.image();
}

}  // namespace

StickerCheck checkStickersIn(const fs::path& folder) {
    return eachSticker(folder, [](const fs::path&, const platform::Image&) {});
}

// Each file is decoded to find out whether it is a sticker, so this costs far more than listing a
// folder.
std::vector<fs::path> stickerFilesIn(const fs::path& package) { return checkStickersIn(package).files; }

std::vector<Sticker> stickerThumbnailsIn(const fs::path& folder, int maxPixelSide) {
    std::vector<Sticker> stickers;
    eachSticker(folder, [&](const fs::path& file, const platform::Image& picture) {
        // A sticker whose thumbnail can't be drawn is left out of the grid, though its pixels
        // still count towards the budget.
        if (auto small = thumbnailOf(picture, maxPixelSide); !small.isNull()) stickers.push_back({file, small});
    });
    return stickers;
}

fs::path packageFolderOfIcon(const fs::path& iconPath) { return iconPath.parent_path().parent_path() / "Package"; }

std::vector<fs::path> stickerFilesOfPack(const fs::path& iconPath) { return stickerFilesIn(packageFolderOfIcon(iconPath)); }

}  // namespace stamp
