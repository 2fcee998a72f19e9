/*
 * Holds a one-line text with its editing session, side views and clear button, and draws them.
 * Typed and deleted characters go through replace, which asks the delegate, changes the text and
 * then tells the listeners. Becoming and resigning first responder switch editing_, on which the
 * side views, the caret and the scrolling of long text depend. textRect and clearButtonRect read
 * the side views' frames, so placeSideViews must run after a change that affects them. Callbacks
 * run in the middle of many methods, which therefore hold a shared pointer to the field meanwhile.
 */
#include "platform/ui/TextField.h"

#include <algorithm>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PangoText.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/SideCovers.h"
#include "platform/ui/TextCaret.h"
#include "platform/ui/TextDrawing.h"
#include "platform/ui/Window.h"

namespace platform::ui {

// Location and length count UTF-16 units, while the text is cut between whole code points. In "a",
// a character above U+FFFF and "b", location 1 with length 2 replaces the middle character, and
// length 1 does the same because a pair is never split. A location past the end appends.
std::string replaceUtf16Range(const std::string& text, std::size_t location, std::size_t length,
                              const std::string& replacement) {
    std::u32string chars = platform::decodeUtf8(text);
    std::size_t start = chars.size(), end = chars.size(), unit = 0;
    bool haveStart = false;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (!haveStart && unit >= location) {
            start = i;
            haveStart = true;
        }
        if (unit >= location + length) {
            end = i;
            break;
        }
        unit += chars[i] >= 0x10000 ? 2 : 1;
    }
    if (start > end) start = end;
    std::u32string out = chars.substr(0, start) + platform::decodeUtf8(replacement) + chars.substr(end);
    return platform::encodeUtf8(out);
}

void TextField::setLeftView(std::shared_ptr<View> v) {
    // The old view is removed only if it is still this field's child, as it may have been moved to
    // another parent. Setting the same view again keeps it in place.
    if (leftView_ && leftView_ != v && leftView_->superviewPtr() == this) leftView_->removeFromSuperview();
    leftView_ = std::move(v);
    if (leftView_ && leftView_->superviewPtr() != this) addSubview(leftView_);
    placeSideViews();
}

void TextField::setRightView(std::shared_ptr<View> v) {
    if (rightView_ && rightView_ != v && rightView_->superviewPtr() == this) rightView_->removeFromSuperview();
    rightView_ = std::move(v);
    if (rightView_ && rightView_->superviewPtr() != this) addSubview(rightView_);
    placeSideViews();
}

void TextField::setLeftViewMode(ViewMode m) {
    leftMode_ = m;
    placeSideViews();
}

void TextField::setRightViewMode(ViewMode m) {
    rightMode_ = m;
    placeSideViews();
}

bool TextField::shows(ViewMode mode) const {
    switch (mode) {
        case ViewMode::Always: return true;
        case ViewMode::WhileEditing: return editing_;
        case ViewMode::UnlessEditing: return !editing_;
        case ViewMode::Never: return false;
    }
    return false;
}

// The views keep their own size and are centred vertically: one 24 points high in a 44-point field
// sits at 10. Hidden views are placed too, but textRect leaves room only for those whose mode
// shows them.
void TextField::placeSideViews() {
    const Rect b = bounds();
    if (leftView_) {
        const Size size = leftView_->frame().size;
        leftView_->setFrame({b.minX(), b.midY() - size.height / 2, size.width, size.height});
        leftView_->setHidden(!shows(leftMode_));
    }
    if (rightView_) {
        const Size size = rightView_->frame().size;
        rightView_->setFrame({b.maxX() - size.width, b.midY() - size.height / 2, size.width, size.height});
        rightView_->setHidden(!shows(rightMode_));
    }
}

void TextField::layoutSubviews() {
    Control::layoutSubviews();
    placeSideViews();
}

bool TextField::becomeFirstResponder() {
    if (editing_) return true;
    if (!canBecomeFirstResponder() || !window()) return false;
    // The delegate can refuse before anything has changed.
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    if (!Control::becomeFirstResponder()) return false;
    // A handler may drop the last outside reference, and this keeps the field alive until the
    // method returns. It also means the field must be owned by a shared_ptr.
    auto keep = shared_from_this();
    // Set before the callbacks, so handlers see a field in editing and a nested call returns at
    // once instead of announcing the start twice.
    editing_ = true;
    placeSideViews();
    sendActionsForControlEvents(ControlEvent::EditingDidBegin);
    if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
    platform::NotificationCenter::defaultCenter().post("UITextFieldTextDidBeginEditingNotification", this);
    Keyboard::shared().inputBecameActive(this);
    return true;
}

bool TextField::resignFirstResponder() {
    if (!editing_) return Control::resignFirstResponder();
    // A refusal leaves the field editing and still first responder.
    if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this)) return false;
    auto keep = shared_from_this();
    // Cleared before the callbacks, so a nested call takes the early path above and the end of
    // editing is not announced twice.
    editing_ = false;
    placeSideViews();
    Control::resignFirstResponder();
    sendActionsForControlEvents(ControlEvent::EditingDidEnd);
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
    platform::NotificationCenter::defaultCenter().post("UITextFieldTextDidEndEditingNotification", this);
    Keyboard::shared().inputResigned(this);
    return true;
}

// The lift decides what a touch does. While editing, the clear button also answers up to 6 points
// outside its disc; any other lift inside the tracking area starts editing.
void TextField::endTracking(const Touch& touch) {
    const Point p = touch.locationInView(this);
    if (!isInsideTrackingArea(p)) return;
    // A tap on the clear button while it shows clears the text.
    if (editing_ && showsClearButton() && clearButtonRect().insetBy(-6, -6).contains(p)) {
        clear();
        return;
    }
    becomeFirstResponder();
}

// Returns false, with the text untouched and no event sent, when the delegate refuses. The range
// is in UTF-16 units. Callers keep the field alive, since the handlers run in here.
bool TextField::replace(std::size_t location, std::size_t length, const std::string& replacement) {
    if (auto d = delegate(); d && !d->textFieldShouldChangeCharacters(*this, location, length, replacement)) return false;
    text_ = replaceUtf16Range(text_, location, length, replacement);
    sendActionsForControlEvents(ControlEvent::EditingChanged);
    platform::NotificationCenter::defaultCenter().post("UITextFieldTextDidChangeNotification", this);
    return true;
}

void TextField::insertText(const std::string& t) {
    if (!editing_ || t.empty()) return;
    auto keep = shared_from_this();
    // Text always goes in at the end, so the current UTF-16 length is the location.
    replace(platform::utf16Length(text_), 0, t);
}

void TextField::deleteBackward() {
    if (!editing_ || text_.empty()) return;
    auto keep = shared_from_this();
    std::u32string chars = platform::decodeUtf8(text_);
    // Deletes one code point, which takes two units above U+FFFF: for "a" and such a character the
    // length is 3 and the range starts at 1 with length 2.
    std::size_t last = chars.back() >= 0x10000 ? 2 : 1;
    replace(platform::utf16Length(text_) - last, last, "");
}

void TextField::clear() {
    auto keep = shared_from_this();
    // The delegate is asked even when the text is empty. Clearing does not go through replace, so
    // textFieldShouldChangeCharacters is not consulted.
    if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) return;
    if (text_.empty()) return;
    text_.clear();
    sendActionsForControlEvents(ControlEvent::EditingChanged);
    platform::NotificationCenter::defaultCenter().post("UITextFieldTextDidChangeNotification", this);
}

void TextField::pressReturn() {
    if (!editing_) return;
    auto keep = shared_from_this();
    if (auto d = delegate()) d->textFieldShouldReturn(*this);
    // Read before the event is sent, because a handler may remove itself while it runs. Without a
    // listener this method does not end editing by itself.
    bool listened = (allControlEvents() & ControlEvent::EditingDidEndOnExit) != 0;
    sendActionsForControlEvents(ControlEvent::EditingDidEndOnExit);
    if (listened) resignFirstResponder();
}

// Picks the picture for a nearby screen width, switching about midway between the sizes: 360 gives
// "375" and 400 gives "414". Types other than the number and phone pads share the pinyin picture.
std::string TextField::keyboardPictureName(KeyboardType type, double screenWidth) {
    const char* kind = type == KeyboardType::NumberPad  ? "keyboard_numberpad_"
                       : type == KeyboardType::PhonePad ? "keyboard_phonepad_"
                                                        : "keyboard_pinyin_";
    return std::string(kind) + (screenWidth < 347 ? "320" : screenWidth < 394 ? "375" : "414");
}

bool TextField::showsClearButton() const { return !text_.empty() && shows(clearMode_); }

// At the right end, left of the right view while that shows.
Rect TextField::clearButtonRect() const {
    const Rect b = bounds();
    const double right = rightView_ && shows(rightMode_) ? rightView_->frame().minX() : b.maxX();
    return {right - kClearButtonMargin - kClearButtonSize, b.midY() - kClearButtonSize / 2, kClearButtonSize,
            kClearButtonSize};
}

// Starts from the whole field, or 7 points in at both ends when it has a border, and then only
// narrows. A visible left view 30 points wide moves the start from 7 to 30, as the larger value
// wins.
Rect TextField::textRect() const {
    const Rect b = bounds();
    double left = borderStyle() == BorderStyle::None ? b.minX() : b.minX() + 7;
    double right = borderStyle() == BorderStyle::None ? b.maxX() : b.maxX() - 7;
    if (leftView_ && shows(leftMode_)) left = std::max(left, leftView_->frame().maxX());
    if (rightView_ && shows(rightMode_)) right = std::min(right, rightView_->frame().minX());
    if (showsClearButton()) right = std::min(right, clearButtonRect().minX() - kClearButtonMargin);
    // The views the screen places over the ends of the text's line, with the caret's gap from them.
    const double line = std::min(b.height(), font().lineHeight());
    // Only covers over the line's own band count: a 20-point line in a 44-point field asks about
    // heights 12 to 32.
    const EdgeInsets covers = SideCovers::of(*this, b.height() / 2 - line / 2, b.height() / 2 + line / 2);
    // A cover of 40 points puts the text at 42, leaving the caret's width free.
    if (covers.left > 0) left = std::max(left, b.minX() + covers.left + TextCaret::kWidth);
    if (covers.right > 0) right = std::min(right, b.maxX() - covers.right - TextCaret::kWidth);
    // The width stops at zero when the side views, button and covers meet.
    return {left, b.minY(), std::max(0.0, right - left), b.height()};
}

// The border of its style, then the text or the placeholder centred vertically; while editing, the
// caret after the text in the tint colour and, when its mode shows it, the clear button (a grey disc
// with a white cross) at the right end.
void TextField::drawRect(platform::GraphicsContext& ctx, const Rect& rect) {
    if (borderStyle() == BorderStyle::RoundedRect) {
        ctx.fillPath(platform::BezierPath::roundedRect(rect, 5), Color::white());
        ctx.strokeInsideRoundedRect(rect, 5, Color::rgb(204, 204, 204), 0.5);
    } else if (borderStyle() == BorderStyle::Line || borderStyle() == BorderStyle::Bezel) {
        ctx.strokeInsideRoundedRect(rect, 0, Color::rgb(128, 128, 128), 1);
    }
    platform::TextStyle style;
    style.alignment = TextDrawing::alignment(textAlignment());
    style.numberOfLines = 1;
    style.truncation = platform::TextStyle::Truncation::Tail;
    const Rect inner = textRect();
    const bool clearButton = showsClearButton();
    // While editing, a text wider than the field scrolls: its end and the caret after it stand at the
    // field's right edge and its start goes out of sight on the left, as the phone keeps the end
    // being typed in view. Otherwise a text too wide is cut with an ellipsis.
    platform::TextStyle line = style;
    line.wrap = platform::TextStyle::Wrap::None;
    line.truncation = platform::TextStyle::Truncation::None;
    // Measured without wrapping or truncation to get the full width. Outside editing it stays 0,
    // so long text keeps the truncating style.
    const double textWidth = editing_ && !text_.empty() ? platform::PangoText::measure(text_, font(), {0, 0}, line).width : 0;
    const bool scrolled = textWidth + TextCaret::kWidth > inner.width();
    if (showsPlaceholder()) {
        TextDrawing::drawCentred(ctx, placeholder(), font(), placeholderColor(), inner, style);
    } else if (scrolled) {
        ctx.saveState();
        // Hides the part of the text pushed out on the left. The clip ends with restoreState,
        // before the caret and the clear button are drawn.
        ctx.clipToRect(inner);
        // With left alignment the shifted rectangle alone decides where the text stands.
        line.alignment = platform::TextStyle::Alignment::Left;
        // For an inner area from 0 to 100 and text 150 wide, x is 100 - 2 - 150 = -52: the text
        // ends at 98 and the caret fills the last 2 points.
        const Rect shifted{inner.maxX() - TextCaret::kWidth - textWidth, inner.y(), textWidth + 1, inner.height()};
        TextDrawing::drawCentred(ctx, text(), font(), textColor(), shifted, line);
        ctx.restoreState();
    } else {
        TextDrawing::drawCentred(ctx, text(), font(), textColor(), inner, style);
    }

    if (editing_) {
        // The caret stands after the text on its one line, centred with it.
        Rect caret = TextCaret::afterText(text_, font(), inner, line);
        // The caret was computed from the unshifted text, whose end lies beyond the edge, so it is
        // moved to the place kept free for it.
        if (scrolled) caret.origin.x = inner.maxX() - TextCaret::kWidth;
        // Capped so that a line taller than the field does not give a caret that sticks out.
        caret.size.height = std::min(inner.height(), caret.height());
        caret.origin.y = inner.midY() - caret.height() / 2;
        TextCaret::draw(ctx, caret, inner, tintColor());
    }
    if (clearButton) {
        const Rect disc = clearButtonRect();
        ctx.fillPath(platform::BezierPath::oval(disc), Color::rgb(180, 180, 186));
        // Each arm reaches 0.18 of the disc's size from the centre along both axes, so the cross
        // spans 36 percent of the disc.
        const double arm = kClearButtonSize * 0.18;
        const platform::Point c = disc.center();
        platform::BezierPath cross;
        cross.moveTo({c.x - arm, c.y - arm});
        cross.lineTo({c.x + arm, c.y + arm});
        cross.moveTo({c.x + arm, c.y - arm});
        cross.lineTo({c.x - arm, c.y + arm});
        ctx.strokePath(cross, Color::white(), 1.5);
    }
}

}  // namespace platform::ui
