/*
 * Builds a bar from child views and renews the item views whenever the top item changes. Setters
 * store a value and go through `refreshLook` for colours and pictures; `setItems` and the top
 * item's change handler go through `refreshItems`, which takes the old item views out, puts new
 * ones in and ends in `placeItems`. `placeItems` sets the positions and also runs on layout. Items
 * are plain pointers, so their owner must keep them alive while the bar holds them.
 */
#include "platform/ui/NavigationBar.h"

#include <algorithm>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace platform::ui {
namespace {

// The default bar: a light grey, a little see-through when translucent.
Color defaultBarColor(bool translucent) { return Color{0.97, 0.97, 0.97, translucent ? 0.94 : 1.0}; }

// The back button's chevron, a template picture that takes the bar's tint colour.
const Image& chevron() {
    static const Image image = [] {
        platform::GraphicsContext ctx({13, 21}, false, 3);
        platform::BezierPath path;
        path.moveTo({11, 1.5});
        path.lineTo({2, 10.5});
        path.lineTo({11, 19.5});
        ctx.strokePath(path, Color::black(), 3);
        return ctx.image().withRenderingMode(Image::RenderingMode::AlwaysTemplate);
    }();
    return image;
}

std::string systemItemTitle(BarButtonItem::SystemItem item) {
    switch (item) {
        case BarButtonItem::SystemItem::Done: return "Done";
        case BarButtonItem::SystemItem::Cancel: return "Cancel";
        case BarButtonItem::SystemItem::Edit: return "Edit";
        case BarButtonItem::SystemItem::Save: return "Save";
        case BarButtonItem::SystemItem::Add: return "+";
        default: return "";
    }
}

bool isSpace(const BarButtonItem& item) {
    return item.systemItem() == BarButtonItem::SystemItem::FixedSpace ||
           item.systemItem() == BarButtonItem::SystemItem::FlexibleSpace;
}

// The size an item's view takes in the bar: its own, or what it needs when it has none.
Size sizeInBar(View& view) {
    Size s = view.bounds().size;
    if (s.width <= 0 || s.height <= 0) {
        Size fit = view.sizeThatFits({0, 0});
        if (s.width <= 0) s.width = fit.width;
        if (s.height <= 0) s.height = fit.height;
    }
    return s;
}

}  // namespace

NavigationBar::NavigationBar() { build(); }

NavigationBar::NavigationBar(const Rect& frame) : View(frame) { build(); }

// The change handler lives in the item, which may outlast the bar. The top item is written to
// here, so it must still exist, or `setItems({})` must have been called before.
NavigationBar::~NavigationBar() {
    if (auto* top = topItem()) top->setChangeHandler({});
}

// Subviews are added back to front: background, shadow line, title. Item views come later, from
// `refreshItems`, and so lie above them. This runs in the constructor, where `weak_from_this`
// gives nothing yet, so no handler is hooked up here.
void NavigationBar::build() {
    background_ = make<ImageView>();
    addSubview(background_);
    shadowLine_ = make<ImageView>();
    addSubview(shadowLine_);
    title_ = make<Label>();
    title_->setTextAlignment(TextAlignment::Center);
    title_->setLineBreakMode(LineBreakMode::TruncatingTail);
    addSubview(title_);
    refreshLook();
    placeItems();
}

Image NavigationBar::backgroundImageForBarMetrics(Metrics m) const {
    auto it = backgrounds_.find(m);
    return it == backgrounds_.end() ? Image() : it->second;
}

void NavigationBar::setBackgroundImage(Image image, Metrics m) {
    if (image.isNull()) backgrounds_.erase(m);
    else backgrounds_[m] = std::move(image);
    refreshLook();
}

void NavigationBar::setBarTintColor(const Color& c) {
    barTint_ = c;
    refreshLook();
}

void NavigationBar::setTranslucent(bool t) {
    translucent_ = t;
    refreshLook();
}

void NavigationBar::setShadowImage(Image i) {
    shadow_ = std::move(i);
    refreshLook();
    // The line is as high as its picture, so a new picture needs new placing.
    placeItems();
}

void NavigationBar::setTitleTextAttributes(const TitleTextAttributes& a) {
    titleAttributes_ = a;
    refreshLook();
    placeItems();
}

void NavigationBar::setItems(std::vector<NavigationItem*> items) {
    // The old top item lets go of this bar before the list is replaced; otherwise a later change
    // to it would still rebuild a bar that no longer shows it.
    if (auto* top = topItem()) top->setChangeHandler({});
    items_ = std::move(items);
    if (auto* top = topItem()) {
        // Weak, as the item may outlive the bar. It is empty unless a shared pointer already owns
        // the bar, and then changes to the item would not be followed.
        std::weak_ptr<View> weak = weak_from_this();
        top->setChangeHandler([weak] {
            if (auto self = std::static_pointer_cast<NavigationBar>(weak.lock())) self->refreshItems();
        });
    }
    refreshItems();
}

std::shared_ptr<View> NavigationBar::viewForItem(const BarButtonItem* item) const {
    for (const auto* list : {&left_, &right_})
        for (const auto& placed : *list)
            if (placed.item.get() == item) return placed.view;
    return nullptr;
}

void NavigationBar::refreshLook() {
    Image picture = backgroundImageForBarMetrics(Metrics::Default);
    background_->setImage(picture);
    // A picture wins over a tint, and a tint over the default. A clear tint counts as none set, so
    // it gives the default grey and not a see-through bar.
    if (!picture.isNull()) background_->setBackgroundColor(Color::clear());
    else if (!barTint_.isClear()) background_->setBackgroundColor(barTint_);
    else background_->setBackgroundColor(defaultBarColor(translucent_));
    shadowLine_->setImage(shadow_);
    // Without a shadow picture of its own the bar keeps its hairline.
    shadowLine_->setBackgroundColor(shadow_.isNull() ? Color{0, 0, 0, 0.3} : Color::clear());
    title_->setFont(titleAttributes_.font);
    title_->setTextColor(titleAttributes_.color);
}

void NavigationBar::clearItemViews() {
    for (auto* list : {&left_, &right_}) {
        // A custom view belongs to its item and may since have been moved to another parent, such
        // as another bar; it is taken out only while it still sits in this one.
        for (auto& placed : *list)
            if (placed.view && placed.view->superviewPtr() == this) placed.view->removeFromSuperview();
        list->clear();
    }
    if (backButton_) backButton_->removeFromSuperview();
    backButton_.reset();
    if (titleView_ && titleView_->superviewPtr() == this) titleView_->removeFromSuperview();
    titleView_.reset();
}

std::shared_ptr<View> NavigationBar::makeItemView(const std::shared_ptr<BarButtonItem>& item) {
    if (isSpace(*item)) return nullptr;
    // A custom view is used as it is, keeping its own size and touches; the styling and the tap
    // hook below are for made buttons.
    if (auto custom = item->customView()) return custom;
    auto button = make<Button>(Button::Type::System);
    std::string text = item->title().empty() ? systemItemTitle(item->systemItem()) : item->title();
    bool bold = item->style() == BarButtonItem::Style::Done || item->systemItem() == BarButtonItem::SystemItem::Done;
    if (!item->image().isNull()) {
        // An automatic picture becomes a template so that it takes the button's tint; one with an
        // explicit mode keeps its mode.
        button->setImage(item->image().renderingMode() == Image::RenderingMode::Automatic
                             ? item->image().withRenderingMode(Image::RenderingMode::AlwaysTemplate)
                             : item->image(),
                         ControlStates::Normal);
    } else {
        button->setTitle(text, ControlStates::Normal);
        button->titleLabel()->setFont(bold ? Font::boldSystemFontOfSize(17) : Font::systemFontOfSize(17));
    }
    if (!item->tintColor().isClear()) button->setTintColor(item->tintColor());
    button->setEnabled(item->isEnabled());
    Size s = button->sizeThatFits({0, 0});
    // A set width wins over the fitted one, and `placeItems` then reads it from the button's
    // bounds.
    double width = item->width() > 0 ? item->width() : s.width;
    button->setFrame({0, 0, width, bounds().height()});
    std::weak_ptr<BarButtonItem> weak = item;
    button->addAction([weak](Control&) {
        if (auto tapped = weak.lock()) tapped->tap();
    }, ControlEvent::TouchUpInside);
    return button;
}

std::shared_ptr<Button> NavigationBar::makeBackButton(const NavigationItem& below) {
    // The text comes from the item below: its back item's title if it has a back item, else its
    // own title. On a bar 320 wide, a text over about 106.7 turns into "Back".
    std::string text = below.backBarButtonItem() ? below.backBarButtonItem()->title() : below.title();
    Font font = Font::systemFontOfSize(17);
    // A title too long for a third of the bar gives way to the plain word.
    if (text.empty() || platform::TextMeasurer::shared().measure(text, font, {0, 0}, {}).width > bounds().width() / 3)
        text = "Back";
    auto button = make<Button>(Button::Type::System);
    button->setImage(chevron(), ControlStates::Normal);
    button->setTitle(text, ControlStates::Normal);
    button->titleLabel()->setFont(font);
    Size s = button->sizeThatFits({0, 0});
    button->setFrame({0, 0, s.width, bounds().height()});
    std::weak_ptr<View> weak = weak_from_this();
    button->addAction([weak](Control&) {
        auto self = std::static_pointer_cast<NavigationBar>(weak.lock());
        if (self && self->backAction_) {
            // Run from a copy, as the action may set another back action and so destroy the
            // function being run.
            auto action = self->backAction_;
            action();
        }
    }, ControlEvent::TouchUpInside);
    return button;
}

void NavigationBar::refreshItems() {
    clearItemViews();
    NavigationItem* top = topItem();
    title_->setText(top ? top->title() : "");
    title_->setHidden(!top || top->titleView());
    if (top) {
        if ((titleView_ = top->titleView())) addSubview(titleView_);
        for (const auto& item : top->leftBarButtonItems()) {
            if (!item) continue;
            left_.push_back({item, makeItemView(item)});
            if (left_.back().view) addSubview(left_.back().view);
        }
        // Tests the list and not the views, so a lone space on the left also keeps the back button
        // away.
        if (left_.empty() && backItem() && !top->hidesBackButton()) {
            backButton_ = makeBackButton(*backItem());
            addSubview(backButton_);
        }
        for (const auto& item : top->rightBarButtonItems()) {
            if (!item) continue;
            right_.push_back({item, makeItemView(item)});
            if (right_.back().view) addSubview(right_.back().view);
        }
    }
    placeItems();
}

void NavigationBar::placeItems() {
    const double width = bounds().width(), height = bounds().height();
    // The background reaches up over the status bar area above the bar, up to 20 points.
    const double above = std::clamp(frame().origin.y, 0.0, 20.0);
    background_->setFrame({0, -above, width, height + above});
    const double shadowHeight = shadow_.isNull() ? 0.5 : shadow_.size().height;
    shadowLine_->setFrame({0, height, width, shadowHeight});

    auto centred = [height](View& view, double x) {
        Size s = sizeInBar(view);
        view.setFrame({x, (height - s.height) / 2, s.width, s.height});
        return s.width;
    };
    double leftEnd = edgeMargin;
    // The back button sits at 8, nearer the edge than `edgeMargin`. If it is 60 wide, it ends at
    // 68 and the title may start at 76.
    if (backButton_) {
        leftEnd = 8 + centred(*backButton_, 8) + itemSpacing;
    } else {
        double x = edgeMargin;
        for (auto& placed : left_) {
            if (!placed.view) {
                // A flexible space takes no room here; just a fixed one shifts what follows, and
                // it adds no `itemSpacing` of its own.
                if (placed.item->systemItem() == BarButtonItem::SystemItem::FixedSpace) x += placed.item->width();
                continue;
            }
            x += centred(*placed.view, x) + itemSpacing;
        }
        leftEnd = std::max(leftEnd, x);
    }
    // Runs inwards from the right edge, so the first item is outermost. At width 320, a 40-wide
    // item starts at 264 and the next one must end by 256.
    double x = width - edgeMargin;
    for (auto& placed : right_) {
        if (!placed.view) {
            if (placed.item->systemItem() == BarButtonItem::SystemItem::FixedSpace) x -= placed.item->width();
            continue;
        }
        double w = sizeInBar(*placed.view).width;
        centred(*placed.view, x - w);
        x -= w + itemSpacing;
    }
    const double rightStart = std::min(width - edgeMargin, x);

    // The title in the middle of the bar, moved and narrowed as little as the items need.
    auto placeTitle = [&](View& view, double naturalWidth, double naturalHeight) {
        // At width 320, with the left items ending at 100 and the right ones starting at 304, a
        // title 150 wide would start at 85 if centred and is pushed to 100. One 250 wide is cut to
        // the 204 between them. The inner max keeps the clamp's upper bound from falling below its
        // lower one, which `std::clamp` does not allow.
        double room = std::max(0.0, rightStart - leftEnd);
        double w = std::min(naturalWidth, room);
        double left = std::clamp((width - w) / 2, leftEnd, std::max(leftEnd, rightStart - w));
        view.setFrame({left, (height - naturalHeight) / 2, w, naturalHeight});
    };
    if (titleView_) {
        Size s = sizeInBar(*titleView_);
        placeTitle(*titleView_, s.width, s.height);
    } else {
        Size s = platform::TextMeasurer::shared().measure(title_->text(), title_->font(), {0, 0}, {});
        placeTitle(*title_, s.width, std::min(height, std::max(s.height, 0.0)));
    }
}

void NavigationBar::layoutSubviews() { placeItems(); }

// Each bar copies these shared values in its member initialisers, so a change reaches bars made
// afterwards and leaves existing ones as they are.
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
