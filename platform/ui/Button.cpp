/*
 * Resolves a button's title, colour and pictures for its current state and lays them out side by
 * side, centred in the content rectangle. The setters store a value under a state and call
 * `refresh`, which copies the current values into the subviews that exist and asks for layout.
 * `layoutSubviews` then creates a missing label or picture view once there is something to show,
 * and places it. The background picture has no subview and is drawn in `drawRect`.
 */
#include "platform/ui/Button.h"

#include <algorithm>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace platform::ui {

Button::Button(Type type) : type_(type) {}

Button::Button(const Rect& frame, Type type) : Control(frame), type_(type) {}

std::shared_ptr<Button> Button::buttonWithType(Type type) { return std::make_shared<Button>(type); }

// Tries the exact state and then Normal; no other state that might be related is consulted.
template <class T>
std::optional<T> Button::lookup(const std::map<ControlState, T>& m, ControlState s) {
    auto it = m.find(s);
    if (it != m.end()) return it->second;
    it = m.find(ControlStates::Normal);
    if (it != m.end()) return it->second;
    return std::nullopt;
}

void Button::setTitle(const std::string& title, ControlState state) {
    titles_[state] = title;
    refresh();
}

std::optional<std::string> Button::titleForState(ControlState state) const { return lookup(titles_, state); }

void Button::setTitleColor(const Color& color, ControlState state) {
    titleColors_[state] = color;
    refresh();
}

Color Button::titleColorForState(ControlState state) const {
    if (auto c = lookup(titleColors_, state)) return *c;
    // Without a colour for the state or for Normal, a custom button uses white and the other types
    // follow the tint.
    return type_ == Type::Custom ? Color::white() : tintColor();
}

void Button::setImage(const Image& image, ControlState state) {
    images_[state] = image;
    refresh();
}

Image Button::imageForState(ControlState state) const { return lookup(images_, state).value_or(Image()); }

void Button::setBackgroundImage(const Image& image, ControlState state) {
    backgrounds_[state] = image;
    refresh();
}

Image Button::backgroundImageForState(ControlState state) const {
    return lookup(backgrounds_, state).value_or(Image());
}

void Button::setAttributedTitle(const AttributedString& title, ControlState state) {
    attributedTitles_[state] = title;
    refresh();
}

std::optional<AttributedString> Button::attributedTitleForState(ControlState state) const {
    return lookup(attributedTitles_, state);
}

std::string Button::currentTitle() const {
    // An attributed title wins over a plain one. As the lookup falls back to Normal, an attributed
    // title set for Normal also hides a plain title set for the current state.
    if (auto a = attributedTitleForState(state())) return a->string();
    return titleForState(state()).value_or("");
}

Color Button::currentTitleColor() const { return titleColorForState(state()); }
Image Button::currentImage() const { return imageForState(state()); }
Image Button::currentBackgroundImage() const { return backgroundImageForState(state()); }

std::shared_ptr<Label> Button::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = std::make_shared<Label>();
        titleLabel_->setFont(Font::systemFontOfSize(type_ == Type::Custom ? 18 : 15));
        addSubview(titleLabel_);
        // The label is already stored at this point, so `refresh` finds it and fills in its text
        // and colour.
        refresh();
    }
    return titleLabel_;
}

std::shared_ptr<ImageView> Button::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        // Index 0 puts the picture behind the title, whichever of the two was made first.
        insertSubview(imageView_, 0);
        refresh();
    }
    return imageView_;
}

void Button::stateDidChange() { refresh(); }

void Button::refresh() {
    if (titleLabel_) {
        if (auto a = attributedTitleForState(state())) titleLabel_->setAttributedText(*a);
        else titleLabel_->setText(titleForState(state()).value_or(""));
        titleLabel_->setTextColor(currentTitleColor());
    }
    if (imageView_) imageView_->setImage(currentImage());
    setNeedsLayout();
}

Size Button::titleSize() const {
    std::string t = currentTitle();
    if (t.empty()) return {0, 0};
    // Before the label exists, this must pick the same font that `titleLabel` would give it, or
    // the measured size would not fit the text later shown.
    Font f = titleLabel_ ? titleLabel_->font() : Font::systemFontOfSize(type_ == Type::Custom ? 18 : 15);
    return platform::TextMeasurer::shared().measure(t, f, {0, 0}, {});
}

Rect Button::contentRectForBounds(const Rect& b) const { return b.insetBy(contentInsets_); }

// Centres picture and title as one group, picture first. In a content width of 100 from x 0, a
// picture 20 wide and a title 50 wide make 70, so the picture starts at 50 - 35 = 15 and the title
// at 35. The insets move the rectangle by their full difference and do not resize it.
Rect Button::imageRectForContentRect(const Rect& c) const {
    Size img = currentImage().size();
    Size title = titleSize();
    double w = std::min(img.width, c.size.width), h = std::min(img.height, c.size.height);
    double total = w + std::min(title.width, std::max(0.0, c.size.width - w));
    double x = c.midX() - total / 2 + imageInsets_.left - imageInsets_.right;
    double y = c.midY() - h / 2 + imageInsets_.top - imageInsets_.bottom;
    return {x, y, w, h};
}

Rect Button::titleRectForContentRect(const Rect& c) const {
    Size img = currentImage().size();
    Size title = titleSize();
    double iw = std::min(img.width, c.size.width);
    // The picture takes its width first and the title gets what is left, which may be nothing.
    double w = std::min(title.width, std::max(0.0, c.size.width - iw));
    double h = std::min(title.height, c.size.height);
    double total = iw + w;
    double x = c.midX() - total / 2 + iw + titleInsets_.left - titleInsets_.right;
    double y = c.midY() - h / 2 + titleInsets_.top - titleInsets_.bottom;
    return {x, y, w, h};
}

void Button::layoutSubviews() {
    // A title without a colour of its own follows the tint, which the button takes from where it is.
    if (titleLabel_) titleLabel_->setTextColor(currentTitleColor());
    Rect content = contentRectForBounds(bounds());
    if (!currentTitle().empty() || titleLabel_) titleLabel()->setFrame(titleRectForContentRect(content));
    if (!currentImage().isNull() || imageView_) imageView()->setFrame(imageRectForContentRect(content));
}

// The proposed size is ignored. A picture 20 wide, a title 50 wide and content insets of 10 on
// both sides give 90, and a background 120 wide raises that to 120. The title and image insets do
// not count, as they only shift.
Size Button::sizeThatFits(Size) const {
    Size img = currentImage().size();
    Size title = titleSize();
    Size bg = currentBackgroundImage().size();
    double w = img.width + title.width + contentInsets_.left + contentInsets_.right;
    double h = std::max(img.height, title.height) + contentInsets_.top + contentInsets_.bottom;
    return {std::max(w, bg.width), std::max(h, bg.height)};
}

// The background picture of the current state (in the tint colour when it is a template); the title
// and the picture are subviews of their own.
void Button::drawRect(platform::GraphicsContext& ctx, const Rect& rect) {
    ctx.drawImage(currentBackgroundImage(), backgroundRectForBounds(rect), tintColor());
}

}  // namespace platform::ui
