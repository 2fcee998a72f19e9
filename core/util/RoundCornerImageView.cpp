/*
 * Replaces a picture by a copy with rounded corners, drawn off the calling thread. setImage looks
 * in the shared cache first; on a miss it queues a drawing, which stores its result under the
 * mutex and posts it to the main loop for display. Each call takes a new number from
 * imageSetTimes_, and a finished drawing is shown only if its number is still the latest.
 */
#include "core/util/RoundCornerImageView.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

#include "platform/device/Screen.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/runtime/MainLoop.h"

namespace {

struct CacheEntry {
    platform::Image source;   // held so that its pixels' address is not reused for another picture
    platform::Image rounded;
};

std::mutex& cacheMutex() {
    static std::mutex m;
    return m;
}

// Callers must hold cacheMutex(), since the views' queues and their callers share this map.
// Entries stay until clearMemoryCache.
std::map<std::string, CacheEntry>& cache() {
    static std::map<std::string, CacheEntry> entries;
    return entries;
}

std::optional<platform::Image> cached(const std::string& key) {
    std::lock_guard<std::mutex> lock(cacheMutex());
    auto it = cache().find(key);
    if (it == cache().end()) return std::nullopt;
    return it->second.rounded;
}

platform::Image drawRounded(const platform::Image& image, platform::Size size, double radius, double scale) {
    platform::GraphicsContext context(size, false, scale);
    // Without a usable context the unrounded picture is returned, and the caller caches it like
    // any other result.
    if (!context.isValid()) return image;
    platform::Rect rect{0, 0, size.width, size.height};
    context.clipToRoundedRect(rect, radius);
    context.drawImage(image, rect);
    return context.image();
}

}  // namespace

RoundCornerImageView::~RoundCornerImageView() = default;

// Bounds of 100.7 × 50 with radius 6.5 give a key ending in "_100_50_6.5".
std::string RoundCornerImageView::cacheKey(const platform::Image& image, platform::Size bounds, double radius) {
    auto identity = reinterpret_cast<std::uintptr_t>(image.cairoSurface());
    char radiusText[32];
    std::snprintf(radiusText, sizeof radiusText, "%g", radius);
    return std::to_string(identity) + "_" + std::to_string(static_cast<int>(bounds.width)) + "_" +
           std::to_string(static_cast<int>(bounds.height)) + "_" + radiusText;
}

void RoundCornerImageView::setImage(platform::Image image) {
    if (!serialQueue_) {
        serialQueue_ = std::make_unique<platform::SerialQueue>("RoundCornerImageView_serial_queue");
        imageSetTimes_ = 0;
    }
    // Counted before the early returns, so that a plain or cached picture also outdates drawings
    // still under way.
    std::int64_t n = ++imageSetTimes_;
    if (image.isNull() || cornerRadius_ == 0) {
        ImageView::setImage(std::move(image));
        return;
    }
    platform::Size size = bounds().size;
    std::string key = cacheKey(image, size, cornerRadius_);
    if (auto hit = cached(key)) {
        ImageView::setImage(*hit);
        return;
    }
    // Everything the drawing needs is copied here, so the queue does not touch the view, which may
    // change or be destroyed meanwhile. Until the result arrives, the view keeps its previous
    // picture.
    std::weak_ptr<View> weak = weak_from_this();
    double radius = cornerRadius_;
    double scale = platform::Screen::scale();
    serialQueue_->async([weak, image, key, size, radius, scale, n] {
        platform::Image rounded = drawRounded(image, size, radius, scale);
        {
            std::lock_guard<std::mutex> lock(cacheMutex());
            cache()[key] = CacheEntry{image, rounded};
        }
        // Shown on the main loop, unless the view is gone or a later picture was set meanwhile.
        platform::MainLoop::instance().post([weak, rounded, n] {
            auto self = std::static_pointer_cast<RoundCornerImageView>(weak.lock());
            // If picture 1 is still being drawn when picture 2 is set, 1 differs from 2 and the
            // late result is dropped, though it remains cached. The qualified call avoids
            // re-entering this class's setImage, which would count and round again.
            if (self && self->imageSetTimes_ == n) self->ImageView::setImage(rounded);
        });
    });
}

void RoundCornerImageView::clearMemoryCache() {
    std::lock_guard<std::mutex> lock(cacheMutex());
    cache().clear();
}

std::size_t RoundCornerImageView::cachedImageCount() {
    std::lock_guard<std::mutex> lock(cacheMutex());
    return cache().size();
}
