#pragma once
// The advertisement groups the screens request, and the platform text of the request.
#include <string>

#include "core/util/M2DeviceHelper.h"

class AdvertiseGroups {
public:
    AdvertiseGroups() = delete;

    static constexpr const char* kLaunch = "64";                 // the launch advertisement of the next launch
    static constexpr const char* kBookCityCarousel = "80";       // book city: header carousel
    static constexpr const char* kBookCityWaterfall = "81";      // book city: waterfall entries
    static constexpr const char* kRankingsCarouselPhone = "23";  // rankings header carousel, phone
    static constexpr const char* kRankingsCarouselPad = "6";     // rankings header carousel, tablet
    static constexpr const char* kFindGrid = "63";               // find tab: advertisement grid
    static constexpr const char* kReaderEndPage = "53";          // the reader's end page header
    static constexpr const char* kShelfHistory = "52";           // the shelf's history rows
    // The wallpaper and DIY list header, by the list's category 0 to 3.
    static const char* wallPaperOrDIYGroup(int category) {
        switch (category) {
            case 0: return "38";
            case 1: return "27";
            case 2: return "40";
            case 3: return "39";
            default: return "";
        }
    }
    static const char* rankingsCarousel() {
        return M2DeviceHelper::isIpadSeries() ? kRankingsCarouselPad : kRankingsCarouselPhone;
    }
    // "3" on a tablet, "2" on every other device.
    static std::string platformType() { return M2DeviceHelper::isIpadSeries() ? "3" : "2"; }
};
