#include "platform/ui/TextView.h"

#include <algorithm>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/SideCovers.h"
#include "platform/ui/TextCaret.h"
#include "platform/ui/TextDrawing.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace platform::ui {

void TextView::setTextViewDelegate(std::weak_ptr<TextViewDelegate> d) {
    delegate_ = d;
    setDelegate(std::weak_ptr<ScrollViewDelegate>(d.lock()));
}

void TextView::setText(const std::string& t) {
    text_ = t;
    updateContentSize();
}

double TextView::contentHeightForText() const {
    const double w = textBox().width();
    Size s = platform::TextMeasurer::shared().measure(text_.empty() ? " " : text_, font_, {w > 0 ? w : 0, 0}, {});
    return s.height + containerInset_.top + containerInset_.bottom;
}

Rect TextView::textBox() const {
    const EdgeInsets inset = textContainerInset();
    // The views the screen places over the view's left or right end narrow the lines from that side.
    const EdgeInsets covers = SideCovers::of(*this, 0, bounds().size.height);
    const double left = std::max(inset.left, covers.left), right = std::max(inset.right, covers.right);
    // The line fragment's padding of 5 points on either side, as on the phone.
    return {left + 5, inset.top, bounds().size.width - left - right - 10, 0};
}

Rect TextView::caretRect() const {
    const Rect box = textBox();
    return TextCaret::afterText(text_, font_, {box.x(), box.y(), std::max(0.0, box.width()), 0},
                                TextDrawing::fromTopStyle(alignment_));
}

// The content holds the text and the caret's line, which stands below the text after a line break.
void TextView::updateContentSize() {
    const double height = std::max(contentHeightForText(), caretRect().maxY() + containerInset_.bottom);
    setContentSize({bounds().size.width, height});
}

void TextView::scrollCaretToVisible() {
    if (!editing_) return;
    Rect caret = caretRect();
    // The inset below the line comes into sight too when the bounds are tall enough for both.
    if (caret.height() + containerInset_.bottom <= bounds().size.height) caret.size.height += containerInset_.bottom;
    scrollRectToVisible(caret, false);
}

bool TextView::becomeFirstResponder() {
    if (editing_) return true;
    if (!canBecomeFirstResponder() || !window()) return false;
    if (auto d = textViewDelegate(); d && !d->textViewShouldBeginEditing(*this)) return false;
    if (!ScrollView::becomeFirstResponder()) return false;
    auto keep = shared_from_this();
    editing_ = true;
    scrollCaretToVisible();
    if (auto d = textViewDelegate()) d->textViewDidBeginEditing(*this);
    platform::NotificationCenter::defaultCenter().post("UITextViewTextDidBeginEditingNotification", this);
    Keyboard::shared().inputBecameActive(this);
    return true;
}

bool TextView::resignFirstResponder() {
    if (!editing_) return ScrollView::resignFirstResponder();
    if (auto d = textViewDelegate(); d && !d->textViewShouldEndEditing(*this)) return false;
    auto keep = shared_from_this();
    editing_ = false;
    ScrollView::resignFirstResponder();
    if (auto d = textViewDelegate()) d->textViewDidEndEditing(*this);
    platform::NotificationCenter::defaultCenter().post("UITextViewTextDidEndEditingNotification", this);
    Keyboard::shared().inputResigned(this);
    return true;
}

bool TextView::replace(std::size_t location, std::size_t length, const std::string& replacement) {
    if (auto d = textViewDelegate(); d && !d->textViewShouldChangeTextInRange(*this, location, length, replacement))
        return false;
    text_ = replaceUtf16Range(text_, location, length, replacement);
    updateContentSize();
    scrollCaretToVisible();
    if (auto d = textViewDelegate()) d->textViewDidChange(*this);
    platform::NotificationCenter::defaultCenter().post("UITextViewTextDidChangeNotification", this);
    return true;
}

void TextView::insertText(const std::string& t) {
    if (!editing_ || t.empty()) return;
    auto keep = shared_from_this();
    replace(platform::utf16Length(text_), 0, t);
}

void TextView::deleteBackward() {
    if (!editing_ || text_.empty()) return;
    auto keep = shared_from_this();
    std::u32string chars = platform::decodeUtf8(text_);
    std::size_t last = chars.back() >= 0x10000 ? 2 : 1;
    replace(platform::utf16Length(text_) - last, last, "");
}

void TextView::touchesEnded(const TouchList& touches, const TouchEvent&) {
    if (!touches.empty() && bounds().contains(touches.front()->locationInView(this))) becomeFirstResponder();
}

// The text, or the placeholder while it is empty, inside the insets; while editing, the caret after
// the text (at the start while the placeholder shows). The bounds' origin is the scrolled offset, so
// the text and the caret move with it.
void TextView::drawRect(platform::GraphicsContext& ctx, const Rect&) {
    const Rect r = textBox();
    if (showsPlaceholder())
        TextDrawing::drawFromTop(ctx, placeholder(), font(), placeholderColor(), r, textAlignment());
    else
        TextDrawing::drawFromTop(ctx, text(), font(), textColor(), r, textAlignment());
    if (editing_ && r.width() > 0) {
        const Rect caret = caretRect();
        TextCaret::draw(ctx, caret, {r.x(), r.y(), r.width() + 5, caret.maxY() - r.y()}, tintColor());
    }
}

}  // namespace platform::ui
