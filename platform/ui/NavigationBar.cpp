#include "platform/ui/NavigationBar.h"

namespace platform::ui {

Image NavigationBar::backgroundImageForBarMetrics(Metrics m) const {
    auto it = backgrounds_.find(m);
    return it == backgrounds_.end() ? Image() : it->second;
}

void NavigationBar::setBackgroundImage(Image image, Metrics m) {
    if (image.isNull()) backgrounds_.erase(m);
    else backgrounds_[m] = std::move(image);
}

NavigationBar::TitleTextAttributes& NavigationBar::appearanceTitleTextAttributes() {
    static TitleTextAttributes attributes;
    return attributes;
}

Color& NavigationBar::appearanceBarTintColor() {
    static Color tint = Color::clear();
    return tint;
}

Image& NavigationBar::appearanceShadowImage() {
    static Image image;
    return image;
}

}  // namespace platform::ui
