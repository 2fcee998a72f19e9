#pragma once
// The publish item of the posting screens' navigation bars: "发布" in ink, system font 17, on a
// 34 × 44 custom view, with a grey spinner at (0, 12, 20, 20) that takes the button's place while a
// post is on its way.
#include <functional>
#include <memory>

namespace platform::ui {
class ActivityIndicatorView;
class Button;
class ViewController;
}  // namespace platform::ui

namespace composer {

struct PublishItem {
    std::shared_ptr<platform::ui::Button> button;
    std::shared_ptr<platform::ui::ActivityIndicatorView> spinner;  // stopped and hidden
};

// Builds the item, makes it the screen's right bar item and gives the button `onTap`.
PublishItem installPublishItem(platform::ui::ViewController& screen, std::function<void()> onTap);

}  // namespace composer
