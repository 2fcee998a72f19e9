/*
 * Turns album files into pictures, either whole or as small squares for a grid. Both ways go
 * through decode, which checks the file's size before the codec reads it, and differ only in the
 * options they pass. The batch loader runs the whole-picture way on a background queue and posts
 * the results to the main loop in one piece.
 */
#include "platform/ui/AlbumAsset.h"

#include <algorithm>
#include <system_error>

#include "platform/device/PhotoAlbum.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/SerialQueue.h"

namespace platform::ui {

namespace {
// A picture decoded for a thumbnail has at most this many pixels (a larger JPEG or PNG decodes at
// 1/2 to 1/8 of its size) before it is scaled down to its cell.
constexpr std::uint64_t kThumbnailPixels = 1'000'000;
}  // namespace

platform::ImageCodec::Result AlbumAsset::decode(const platform::ImageCodec::Options& options) const {
    std::error_code ec;
    // The error_code overload reports a missing or unreadable file as a failed result instead of
    // throwing. A file of exactly kMaxFileBytes still passes.
    const auto size = std::filesystem::file_size(path_, ec);
    if (ec) return {platform::Image(), "the file could not be read: " + fileName()};
    if (size > kMaxFileBytes) {
        return {platform::Image(), "the file is larger than " + std::to_string(kMaxFileBytes / (1024 * 1024)) +
                                       " MB: " + fileName()};
    }
    return platform::ImageCodec::decodeFile(path_, options);
}

platform::ImageCodec::Result AlbumAsset::fullResolutionImage(std::uint64_t maxPixels) const {
    platform::ImageCodec::Options options;
    options.maxPixels = maxPixels;
    options.reduceJPEGToFit = false;
    return decode(options);
}

platform::Image AlbumAsset::thumbnail(int pixelSide) const {
    if (pixelSide <= 0) return {};
    platform::ImageCodec::Options options;
    options.maxPixels = kThumbnailPixels;
    options.reducePNGToFit = true;
    options.priority = platform::DecoderMemoryBudget::Priority::Background;
    // Only the image is kept, so the reason for a failed decode is dropped and the caller sees a
    // null picture.
    const platform::Image picture = decode(options).image;
    if (picture.isNull()) return {};
    const double width = picture.pixelWidth(), height = picture.pixelHeight();
    // Taking the smallest of the three means a small picture is never enlarged. For 800 x 600 and
    // pixelSide 150, side is 150 and fill 0.25, so the picture is drawn 200 x 150 at x = -25,
    // cutting 25 pixels off the left and right.
    const double side = std::min({width, height, static_cast<double>(pixelSide)});
    // The picture scaled so that its shorter side fills the square, centred in it.
    const double fill = side / std::min(width, height);
    platform::GraphicsContext square({side, side}, picture.isOpaque(), 1.0);
    square.drawImage(picture, {(side - width * fill) / 2, (side - height * fill) / 2, width * fill, height * fill});
    return square.image();
}

std::vector<AlbumAsset> AlbumAsset::allAssets() {
    std::vector<AlbumAsset> assets;
    for (auto& path : platform::PhotoAlbum::savedPictures()) assets.emplace_back(path);
    return assets;
}

void AlbumAsset::loadFullResolutionImages(std::vector<AlbumAsset> assets, ImagesCompletion completion,
                                          std::uint64_t maxPixels) {
    platform::GlobalQueue::async([assets = std::move(assets), completion = std::move(completion), maxPixels]() mutable {
        std::vector<platform::ImageCodec::Result> results;
        results.reserve(assets.size());
        // A failed asset still adds its result, so results[i] belongs to assets[i]. An empty list
        // still reaches the completion, with no results.
        for (const AlbumAsset& asset : assets) results.push_back(asset.fullResolutionImage(maxPixels));
        platform::MainLoop::instance().post(
            [completion = std::move(completion), results = std::move(results)]() mutable {
                if (completion) completion(std::move(results));
            });
    });
}

}  // namespace platform::ui
