#include "diy/stamp/StampPackFolders.h"

#include <algorithm>

#include "core/net/TarnStampDownloadItem.h"
#include "diy/stamp/StampFileNames.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/graphics/ImageCodec.h"

namespace fs = std::filesystem;

namespace stamp {
namespace {

// Pictures of stickers are small: anything larger is not taken as one.
constexpr std::uintmax_t kMaxStickerFileBytes = 8u * 1024u * 1024u;
constexpr std::uint64_t kMaxStickerPixels = 4'000'000;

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
    paths.folder = stampsRoot() / packFolderNameFromUrl(item.icon);
    paths.icon = paths.folder / "Icon" / fileNameFromUrl(item.icon);
    std::string archiveName = fileNameFromUrl(item.downloadUrl);
    // The archive sits beside the two folders: it may not take either's name.
    if (archiveName == "Icon" || archiveName == "Package" || archiveName.ends_with(".part")) archiveName += ".zip";
    paths.archive = paths.folder / archiveName;
    paths.package = paths.folder / "Package";
    return paths;
}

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
    return fs::is_directory(folder, ec);
}

bool removeInsideStamps(const fs::path& path) {
    if (!isInsideStamps(path)) return false;
    std::error_code ec;
    fs::remove_all(path, ec);
    return !ec;
}

std::vector<fs::path> downloadedPackIcons() {
    std::vector<fs::path> icons;
    std::error_code ec;
    for (const auto& pack : fs::directory_iterator(stampsRoot(), ec)) {
        if (!pack.is_directory(ec) || pack.is_symlink(ec)) continue;
        const fs::path iconFolder = pack.path() / "Icon";
        if (fs::is_symlink(iconFolder, ec) || !fs::is_directory(iconFolder, ec)) continue;
        for (const auto& icon : fs::directory_iterator(iconFolder, ec)) {
            if (icon.is_regular_file(ec) && !icon.is_symlink(ec) && isPngName(icon.path())) icons.push_back(icon.path());
        }
    }
    std::sort(icons.begin(), icons.end());
    return icons;
}

platform::Image loadStickerPicture(const fs::path& file) {
    std::error_code ec;
    if (fs::is_symlink(file, ec) || !fs::is_regular_file(file, ec)) return {};
    const auto size = fs::file_size(file, ec);
    if (ec || size > kMaxStickerFileBytes) return {};
    platform::ImageCodec::Options options;
    options.maxPixels = kMaxStickerPixels;
    options.reduceJPEGToFit = false;
    return platform::ImageCodec::decodeFile(file, options).image;
}

std::vector<Sticker> stickersIn(const fs::path& folder) {
    std::vector<Sticker> stickers;
    std::error_code ec;
    if (fs::is_symlink(folder, ec) || !fs::is_directory(folder, ec)) return stickers;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_symlink(ec) || !it->is_regular_file(ec)) continue;
        if (auto image = loadStickerPicture(it->path()); !image.isNull()) stickers.push_back({it->path(), image});
    }
    std::sort(stickers.begin(), stickers.end(), [](const Sticker& a, const Sticker& b) { return a.file < b.file; });
    return stickers;
}

std::vector<fs::path> stickerFilesIn(const fs::path& package) {
    std::vector<fs::path> files;
    for (const auto& sticker : stickersIn(package)) files.push_back(sticker.file);
    return files;
}

fs::path packageFolderOfIcon(const fs::path& iconPath) { return iconPath.parent_path().parent_path() / "Package"; }

std::vector<fs::path> stickerFilesOfPack(const fs::path& iconPath) { return stickerFilesIn(packageFolderOfIcon(iconPath)); }

}  // namespace stamp
