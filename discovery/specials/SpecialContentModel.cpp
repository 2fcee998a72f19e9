/*
 * Works out how tall a content block is and which picture it shows. `refreshCellHeight` measures
 * the text, then applies a cached picture at once or sets placeholder heights and starts a
 * download. `applyImage` serves both the cached and the downloaded picture, so the same sums hold
 * for each.
 */
#include "discovery/specials/SpecialContentModel.h"

#include "core/util/ValuePath.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/net/ImageDownloader.h"

// Receives keys without a field of their own. A "description" that can't be read as text leaves
// the paragraph empty, and other keys are dropped.
void SpecialContentModel::setValueForUndefinedKey(const Value& value, const std::string& key) {
    if (key == "description") content = textOfValue(value).value_or(std::string());
}

double SpecialContentModel::contentHeight(const std::string& text, double width) {
    return platform::TextMeasurer::shared()
        .measure(text, platform::Font::systemFontOfSize(kContentFontSize), platform::Size{width, 100000}, {})
        .height;
}

void SpecialContentModel::refreshCellHeight() { refreshCellHeight(platform::net::ImageDownloader::shared()); }

void SpecialContentModel::applyImage(const platform::Image& image, double textHeight) {
    const double width = platform::Screen::bounds().width - 24;
    const auto size = image.size();
    coverImage = image;
    // At a width of 336, an 800 × 400 picture has the ratio 2 and a height of 168. A picture
    // without a size gets 0, which avoids dividing by zero.
    coverImageHeight = size.width > 0 && size.height > 0 ? width / (size.width / size.height) : 0;
    cellHeight = textHeight + 5 + coverImageHeight;
}

void SpecialContentModel::refreshCellHeight(platform::net::ImageDownloader& downloader) {
    const double width = platform::Screen::bounds().width - 24;
    const double textHeight = contentHeight(content, width);

    // The image cache first: memory, then the stored bytes.
    auto& cache = downloader.cache();
    std::optional<platform::Image> cached = cache.imageFromMemory(coverurl);
    if (!cached) {
        if (auto bytes = cache.dataFromDisk(coverurl)) {
            auto decoded = platform::ImageCodec::decode(*bytes, downloader.options().decode);
            if (decoded.ok()) {
                // Kept in memory so that the next block with this address skips the disk and the
                // decoding.
                cache.storeInMemory(coverurl, decoded.image);
                cached = decoded.image;
            }
        }
    }
    if (cached && !cached->isNull()) {
        applyImage(*cached, textHeight);
        return;
    }

    // Set before the download starts, so a picture that arrives replaces these values and can't be
    // overwritten by them.
    coverImageHeight = width / static_cast<double>(kPlaceholderRatio);
    coverImage = platform::Image::named("community_cover_item");
    cellHeight = textHeight + 5 + coverImageHeight;
    // The downloader keeps no list of failed addresses, so a picture that failed before is asked
    // for again.
    std::weak_ptr<SpecialContentModel> weak = weak_from_this();
    downloader.loadImage(coverurl, [weak, textHeight](const platform::Image& image, const std::string&) {
        auto self = weak.lock();
        // A failed download brings a null image and leaves the placeholder in place.
        if (!self || image.isNull()) return;
        self->applyImage(image, textHeight);
        // Told last, because the delegate may read the new heights straight away.
        if (auto d = self->delegate.lock()) d->specialContentModel(*self, image);
    });
}
