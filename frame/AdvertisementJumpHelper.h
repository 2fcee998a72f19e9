#pragma once
// The one router of advertisement taps: it reports the click to the API server, then opens what
// the item's jump code names, pushed on the home screen's navigation stack (nothing opens when the
// home screen has none, except the system browser). Native ads never come here. Main thread.
//
// Jump codes and their target texts:
//   1  web address: opened in the system browser with the advertising identifier appended
//   2  subject id: the category filter          3  special id: a special's comic list
//   4  comic id: the comic's detail page (decimal ids only)
//   5  web address: the in-app web page
//   6  web address: opened in the system browser unchanged
//   9  "id|kind": a special (kind 2) or a book list (kind 3), or their lists without an id
//   12 "post|community|section": a wallpaper, DIY or community post, or the lists and circles
//   anything else opens nothing.
// Addresses open only with the http or https scheme.
#include <memory>
#include <optional>
#include <string>

#include "core/net/AdvertiseItem.h"

namespace platform::ui {
class ViewController;
}

class AdvertisementJumpHelper {
public:
    AdvertisementJumpHelper() = delete;

    static void advertisementJumpWithItem(const std::shared_ptr<AdvertiseItem>& item,
                                          const std::shared_ptr<platform::ui::ViewController>& andHomeVC);
    // Opens the wallpaper and DIY list at the category, after resetting the list state of the
    // category and of its companion (1 for 0, 3 for 2).
    static void pushToWallPaperOrDIYVCWithCategory(int category, const std::shared_ptr<platform::ui::ViewController>& homeVC);

    // The address jump code 1 opens for the target: the target with "?idfa=" or "&idfa=" and the
    // advertising identifier; nothing when the result is not an http or https address.
    static std::optional<std::string> browserAddressWithIdentifier(const std::string& target);
    // True for an address with the http or https scheme and a host.
    static bool isWebAddress(const std::string& address);
};
