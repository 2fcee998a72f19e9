#pragma once
#include <map>

#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

namespace platform::ui {

// The bar at the top of a navigation controller: its look (bar tint, translucency, background
// pictures per bar metrics, title text attributes) and the items of the screens on the stack.
class NavigationBar : public View {
public:
    enum class Metrics { Default, Compact };
    struct TitleTextAttributes {
        Font font = Font::boldSystemFontOfSize(17);
        Color color = Color::black();
        friend bool operator==(const TitleTextAttributes&, const TitleTextAttributes&) = default;
    };

    using View::View;

    Color barTintColor() const { return barTint_; }
    void setBarTintColor(const Color& c) { barTint_ = c; }
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool t) { translucent_ = t; }
    Image backgroundImageForBarMetrics(Metrics m = Metrics::Default) const;
    void setBackgroundImage(Image image, Metrics m = Metrics::Default);
    const Image& shadowImage() const { return shadow_; }
    void setShadowImage(Image i) { shadow_ = std::move(i); }
    const TitleTextAttributes& titleTextAttributes() const { return titleAttributes_; }
    void setTitleTextAttributes(const TitleTextAttributes& a) { titleAttributes_ = a; }

    // The items of the stack's screens, bottom first (the navigation controller keeps them).
    const std::vector<NavigationItem*>& items() const { return items_; }
    NavigationItem* topItem() const { return items_.empty() ? nullptr : items_.back(); }
    NavigationItem* backItem() const { return items_.size() < 2 ? nullptr : items_[items_.size() - 2]; }
    void setItems(std::vector<NavigationItem*> items) { items_ = std::move(items); }

    // The process-wide look every new bar starts with (the platform's appearance proxy).
    static TitleTextAttributes& appearanceTitleTextAttributes();
    static Color& appearanceBarTintColor();
    static Image& appearanceShadowImage();

    std::string className() const override { return "NavigationBar"; }

private:
    Color barTint_ = appearanceBarTintColor();
    bool translucent_ = true;
    std::map<Metrics, Image> backgrounds_;
    Image shadow_ = appearanceShadowImage();
    TitleTextAttributes titleAttributes_ = appearanceTitleTextAttributes();
    std::vector<NavigationItem*> items_;
};

}  // namespace platform::ui
