#pragma once
#include <functional>
#include <map>

#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

namespace platform::ui {

class Button;
class ImageView;
class Label;

// The bar at the top of a navigation controller: its look (bar tint, translucency, background
// pictures per bar metrics, shadow picture, title text attributes) and the items of the screens on
// the stack. It shows the top item with views of its own: the background (reaching up over the
// status bar area above the bar), the shadow line under it, the title or the item's title view in
// the middle, the left items from the left edge (or, without any, a back button when there is an
// item below), and the right items from the right edge, the first one outermost. A custom view of an
// item is itself placed in the bar, so touches reach it there.
class NavigationBar : public View {
public:
    enum class Metrics { Default, Compact };
    struct TitleTextAttributes {
        Font font = Font::boldSystemFontOfSize(17);
        Color color = Color::black();
        friend bool operator==(const TitleTextAttributes&, const TitleTextAttributes&) = default;
    };

    NavigationBar();
    explicit NavigationBar(const Rect& frame);
    ~NavigationBar() override;

    Color barTintColor() const { return barTint_; }
    void setBarTintColor(const Color& c);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool t);
    Image backgroundImageForBarMetrics(Metrics m = Metrics::Default) const;
    void setBackgroundImage(Image image, Metrics m = Metrics::Default);
    const Image& shadowImage() const { return shadow_; }
    void setShadowImage(Image i);
    const TitleTextAttributes& titleTextAttributes() const { return titleAttributes_; }
    void setTitleTextAttributes(const TitleTextAttributes& a);

    // The items of the stack's screens, bottom first (the navigation controller keeps them).
    const std::vector<NavigationItem*>& items() const { return items_; }
    NavigationItem* topItem() const { return items_.empty() ? nullptr : items_.back(); }
    NavigationItem* backItem() const { return items_.size() < 2 ? nullptr : items_[items_.size() - 2]; }
    void setItems(std::vector<NavigationItem*> items);

    // What a tap on the back button does (the navigation controller goes back).
    void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }
    // The views on show: the back button (none when it does not show), the title label, and the view
    // standing for a left or right item (none for spaces and items not shown).
    std::shared_ptr<Button> backButton() const { return backButton_; }
    std::shared_ptr<Label> titleLabel() const { return title_; }
    std::shared_ptr<View> viewForItem(const BarButtonItem* item) const;

    // The process-wide look every new bar starts with (the platform's appearance proxy).
    static TitleTextAttributes& appearanceTitleTextAttributes();
    static Color& appearanceBarTintColor();
    static Image& appearanceShadowImage();

    void layoutSubviews() override;
    std::string className() const override { return "NavigationBar"; }

    // The gap between the bar's edges and the outermost items, and between neighbouring items.
    static constexpr double edgeMargin = 16;
    static constexpr double itemSpacing = 8;

private:
    struct Placed {
        std::shared_ptr<BarButtonItem> item;
        std::shared_ptr<View> view;  // none for spaces
    };

    void build();
    void refreshLook();
    void refreshItems();
    void placeItems();
    std::shared_ptr<View> makeItemView(const std::shared_ptr<BarButtonItem>& item);
    std::shared_ptr<Button> makeBackButton(const NavigationItem& below);
    void clearItemViews();

    Color barTint_ = appearanceBarTintColor();
    bool translucent_ = true;
    std::map<Metrics, Image> backgrounds_;
    Image shadow_ = appearanceShadowImage();
    TitleTextAttributes titleAttributes_ = appearanceTitleTextAttributes();
    std::vector<NavigationItem*> items_;
    std::function<void()> backAction_;

    std::shared_ptr<ImageView> background_, shadowLine_;
    std::shared_ptr<Label> title_;
    std::shared_ptr<View> titleView_;
    std::shared_ptr<Button> backButton_;
    std::vector<Placed> left_, right_;
};

}  // namespace platform::ui
