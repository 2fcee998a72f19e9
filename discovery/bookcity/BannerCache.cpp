/*
 * Restores cached banners on an all-or-nothing basis and picks the advertisement platform code and
 * carousel height by device type.
 */
#include "discovery/bookcity/BannerCache.h"

#include "core/util/M2DeviceHelper.h"
#include "platform/device/Screen.h"

namespace bookcity {

std::optional<Banners> readCachedBanners(const std::optional<platform::Value>& entry) {
    Banners banners;
    if (!entry || entry->is_null()) return banners;
    if (!entry->is_array()) return std::nullopt;
    for (const auto& archive : *entry) {
        auto item = AdvertiseItem::initWithCoder(archive);
        // Drops the banners already restored as well, so a caller never gets a partial list whose
        // positions have shifted.
        if (!item) return std::nullopt;
        banners.push_back(std::move(item));
    }
    return banners;
}

const char* advertisePlatform() { return M2DeviceHelper::isIpadSeries() ? "3" : "2"; }

double bannerHeight() { return M2DeviceHelper::isIpadSeries() ? 294 : platform::Screen::bounds().width * 0.5; }

}  // namespace bookcity
