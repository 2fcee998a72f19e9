#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/ImageCodec.h"

namespace platform::ui {

// One picture of the photo album (a file of `PhotoAlbum`), as the album pickers hand it over. Its
// full-resolution picture is decoded when asked for: upright (its EXIF orientation applied), at
// scale 1, and only within the pixel budget (a picture over it is refused, never shrunk); a file
// that is not a picture, can't be read, or is larger than `kMaxFileBytes` is a failure with its
// reason (a file is read whole before it is decoded).
class AlbumAsset {
public:
    static constexpr std::uintmax_t kMaxFileBytes = 32u * 1024u * 1024u;

    explicit AlbumAsset(std::filesystem::path path) : path_(std::move(path)) {}

    const std::filesystem::path& path() const { return path_; }
    std::string fileName() const { return path_.filename().string(); }

    // Safe on any thread.
    platform::ImageCodec::Result fullResolutionImage(
        std::uint64_t maxPixels = platform::ImageCodec::kDefaultMaxPixels) const;
    // A square picture of at most `pixelSide` pixels a side for a grid cell: the middle of the
    // upright picture, scaled down to fill the square (a large picture decodes at a fraction of its
    // size first); the null picture when it can't be had. Safe on any thread.
    platform::Image thumbnail(int pixelSide) const;

    // The album's pictures, in the album's order.
    static std::vector<AlbumAsset> allAssets();

    // Decodes the assets' full-resolution pictures off the main loop, one after the other, and
    // hands the results, in the assets' order, to `completion` on the main loop.
    using ImagesCompletion = std::function<void(std::vector<platform::ImageCodec::Result> results)>;
    static void loadFullResolutionImages(std::vector<AlbumAsset> assets, ImagesCompletion completion,
                                         std::uint64_t maxPixels = platform::ImageCodec::kDefaultMaxPixels);

    friend bool operator==(const AlbumAsset&, const AlbumAsset&) = default;

private:
    platform::ImageCodec::Result decode(const platform::ImageCodec::Options& options) const;

    std::filesystem::path path_;
};

}  // namespace platform::ui
