#include "platform/ui/AlbumAsset.h"

#include "platform/device/PhotoAlbum.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/SerialQueue.h"

namespace platform::ui {

namespace {
// A grid cell shows a few hundred pixels a side; a larger JPEG decodes at 1/2 to 1/8.
constexpr std::uint64_t kThumbnailPixels = 1'000'000;
}  // namespace

platform::ImageCodec::Result AlbumAsset::fullResolutionImage(std::uint64_t maxPixels) const {
    platform::ImageCodec::Options options;
    options.maxPixels = maxPixels;
    options.reduceJPEGToFit = false;
    return platform::ImageCodec::decodeFile(path_, options);
}

platform::Image AlbumAsset::thumbnail() const {
    platform::ImageCodec::Options options;
    options.maxPixels = kThumbnailPixels;
    return platform::ImageCodec::decodeFile(path_, options).image;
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
        for (const AlbumAsset& asset : assets) results.push_back(asset.fullResolutionImage(maxPixels));
        platform::MainLoop::instance().post(
            [completion = std::move(completion), results = std::move(results)]() mutable {
                if (completion) completion(std::move(results));
            });
    });
}

}  // namespace platform::ui
