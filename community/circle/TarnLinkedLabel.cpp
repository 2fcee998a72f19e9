/*
 * Styles, lays out, draws and hit-tests a text with tappable titles. `setItem` stores the item and
 * adds or removes the tap recogniser; `drawLabel` then requests the repaint. Measuring, drawing
 * and tap lookup all go through `layout` at the label's current width, which keeps their line
 * breaks in agreement. A tap runs from `jumpLink` through `nameWithPoint` to the delegate.
 */
#include "community/circle/TarnLinkedLabel.h"

#include "community/circle/TarnLinkedLabelDelegate.h"
#include "platform/graphics/TextFrame.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace ui = platform::ui;

TarnLinkedLabel::TarnLinkedLabel(const ui::Rect& frame) : ui::Label(frame) {
    setBackgroundColor(platform::Color::clear());
    setLineBreakMode(ui::LineBreakMode::WordWrapping);
    setNumberOfLines(0);
    setUserInteractionEnabled(true);
}

void TarnLinkedLabel::setItem(const TarnLinkedItem& item) {
    item_ = item;
    if (item.isIgnoreTapGesture()) {
        if (tap_) removeGestureRecognizer(tap_.get());
        tap_.reset();
        return;
    }
    // One recogniser serves successive items, because the tap reads `item_` when it fires.
    if (tap_) return;
    // The label owns the recogniser and the recogniser owns this closure, so a strong reference
    // would keep the label alive for ever. The label must already be held by a `shared_ptr` here,
    // or the weak reference is empty and taps do nothing.
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    tap_ = std::make_shared<ui::TapGestureRecognizer>([weakSelf](ui::GestureRecognizer& recognizer) {
        if (auto self = std::static_pointer_cast<TarnLinkedLabel>(weakSelf.lock())) self->jumpLink(recognizer);
    });
    addGestureRecognizer(tap_);
}

void TarnLinkedLabel::drawLabel() { setNeedsDisplay(); }

ui::AttributedString TarnLinkedLabel::attributedStringWithContent(const std::string& content,
                                                                 const std::vector<HighlightedBook>& matches) const {
    const double fontSize = item_ ? item_->fontSize : 0;
    ui::ParagraphStyle paragraph;
    paragraph.lineSpacing = kLineSpacing;
    ui::TextAttributes whole;
    whole.font = platform::Font::systemFontOfSize(fontSize);
    whole.foregroundColor = item_ ? item_->textColor : platform::Color::black();
    whole.paragraphStyle = paragraph;
    ui::AttributedString styled(content, whole);
    if (item_ && !item_->isIgnoreTapGesture()) {
        // Copies the base attributes and changes only the colour, so titles keep the font and
        // spacing of the text around them.
        ui::TextAttributes link = whole;
        link.foregroundColor = linkColor();
        for (const auto& match : matches) styled.addAttributes(link, {match.location, match.length});
    }
    return styled;
}

platform::TextFrame TarnLinkedLabel::layout(double width) const {
    const std::string content = item_ ? item_->content : std::string();
    const auto styled = attributedStringWithContent(content, HighlightedBook::findInContent(content));
    platform::TextStyle style;
    style.wrap = platform::TextStyle::Wrap::Word;
    style.lineSpacing = kLineSpacing;
    style.runs = styled.textRuns();
    const double fontSize = item_ ? item_->fontSize : 0;
    return platform::TextMeasurer::shared().layoutFrame(content, platform::Font::systemFontOfSize(fontSize), width, style);
}

double TarnLinkedLabel::adjustLabelHeight() const {
    // Uses the current bounds, so the label needs its final width before this is called.
    return layout(bounds().size.width).height();
}

ui::Rect TarnLinkedLabel::getLineBounds(const platform::TextFrame& frame, std::size_t line) {
    const auto& l = frame.lines().at(line);
    // The line origin lies on the baseline, so the ascent is subtracted to get the top: baseline
    // 20 with ascent 13 gives a box starting at 7.
    return ui::Rect{l.origin.x, l.origin.y - l.ascent, l.width, l.height()};
}

std::optional<std::string> TarnLinkedLabel::nameWithPoint(ui::Point point) const {
    if (!item_) return std::nullopt;
    const auto books = HighlightedBook::findInContent(item_->content);
    if (books.empty()) return std::nullopt;
    const auto frame = layout(bounds().size.width);
    if (frame.lines().empty()) return std::nullopt;

    std::string result;
    for (std::size_t i = 0; i < frame.lines().size(); ++i) {
        const auto box = getLineBounds(frame, i);
        // A tap beyond the end of a short line or in the spacing between lines falls in no box and
        // leaves the result empty.
        if (!box.contains(point)) continue;
        // The position is measured from the start of the line, but the index counts through the
        // whole content, so a title broken over two lines is found from either part.
        const std::size_t index = frame.stringIndexForPosition(i, point.x - box.origin.x);
        for (const auto& book : books) {
            if (book.contains(index)) {
                result = book.name;
                break;
            }
        }
    }
    return result;
}

void TarnLinkedLabel::jumpLink(ui::GestureRecognizer& recognizer) { jumpLinkAtPoint(recognizer.locationInView(this)); }

void TarnLinkedLabel::jumpLinkAtPoint(ui::Point point) {
    if (!item_ || item_->isIgnoreTapGesture()) return;
    const auto name = nameWithPoint(point);
    // Both "no titles at all" and "beside a title" end here without a call to the delegate.
    if (!name || name->empty()) return;
    if (auto target = delegate.lock()) target->linkedLabel(*this, *name);
}

void TarnLinkedLabel::drawRect(platform::GraphicsContext& context, const ui::Rect& rect) {
    ui::Label::drawRect(context, rect);
    if (!item_ || item_->content.empty()) return;
    // The item's colour is the base colour; the link colour of the titles travels in the frame's
    // style runs.
    layout(bounds().size.width).draw(context, bounds(), item_->textColor);
}
