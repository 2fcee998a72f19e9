#pragma once
// One advertisement of an advertisement group, as the server's "getproad" reply lists it. Built
// with initWithJsonExcludeKeyWord, so the entry's "id" lands in `identifer`.
//
// An item whose `targetargument` is "gdt|001" is a placeholder for a native ad of the outside
// advertisement network; once the slot has filled it, `gdtAdItem` holds the chosen native ad and
// `nativeAd` the loader that loaded it (exposure and click reports go through that loader), and
// `name`, `title` and `imageurl` were taken from the native ad. Views test `gdtAdItem` first.
#include <memory>
#include <string>

#include "core/util/BaseObject.h"
#include "platform/graphics/Geometry.h"
#include "platform/sdk/NativeAdRecord.h"

class AdvertiseItem : public Record<AdvertiseItem> {
public:
    static constexpr const char* kClassName = "AdvertiseItem";

    // The text that marks a native-ad placeholder in `targetargument`.
    static constexpr const char* kNativeAdPlaceholder = "gdt|001";

    std::string cornermark;      // corner badge text
    std::string identifer;       // the advertisement position id ("id"); the click log sends it
    std::string targetargument;  // the jump target, read according to `targetmethod`
    long long targetmethod = 0;  // the jump code 1 to 12; a code sent as text reads as its number
    std::string imageurl;
    std::string starttime;       // as the server writes it
    std::string endtime;
    std::string title;           // the carousel's title strip; the title of a screen a jump opens
    std::string name;            // the entry's name; the launch advertisement picks its entry by it
    double width = 0;            // picture size as the server gives it
    double height = 0;
    std::string lastpartname;

    // Set on filled native-ad placeholders only; never archived.
    std::shared_ptr<platform::NativeAdRecord> gdtAdItem;
    std::shared_ptr<platform::NativeAdLoader> nativeAd;
    // The display size a list layout stores on the item; never archived.
    platform::Size itemSize;

    bool isNativeAdPlaceholder() const { return targetargument == kNativeAdPlaceholder; }

    static void declareFields(Fields<AdvertiseItem>& f) {
        f("cornermark", &AdvertiseItem::cornermark)
         ("identifer", &AdvertiseItem::identifer)
         ("targetargument", &AdvertiseItem::targetargument)
         ("targetmethod", &AdvertiseItem::targetmethod)
         ("imageurl", &AdvertiseItem::imageurl)
         ("starttime", &AdvertiseItem::starttime)
         ("endtime", &AdvertiseItem::endtime)
         ("title", &AdvertiseItem::title)
         ("name", &AdvertiseItem::name)
         ("width", &AdvertiseItem::width)
         ("height", &AdvertiseItem::height)
         ("lastpartname", &AdvertiseItem::lastpartname);
    }
};
