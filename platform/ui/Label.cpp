/*
 * Holds a text with its style, measures it and draws it. Measuring goes by text_, font_ and the
 * first paragraph's line spacing, while drawing also passes on the runs of an attributed text.
 * Both text setters update the plain and the attributed form together and ask for a redraw.
 */
#include "platform/ui/Label.h"

#include <algorithm>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/TextDrawing.h"

namespace platform::ui {

Label::Label() { setUserInteractionEnabled(false); }

Label::Label(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

void Label::setText(const std::string& t) {
    text_ = t;
    attributed_.reset();
    setNeedsDisplay();
}

AttributedString Label::attributedText() const {
    if (attributed_) return *attributed_;
    TextAttributes a;
    a.font = font_;
    a.foregroundColor = textColor_;
    return AttributedString(text_, a);
}

void Label::setAttributedText(const AttributedString& a) {
    attributed_ = a;
    text_ = a.string();
    // Measuring takes one font, so the first character's stands for the whole text. An empty text,
    // or one with no font there, keeps the former font_.
    if (a.length() > 0)
        if (auto f = a.attributesAt(0).font) font_ = *f;
    setNeedsDisplay();
}

void Label::setFont(const Font& f) {
    font_ = f;
    setNeedsDisplay();
}

double Label::lineSpacing() const {
    if (!attributed_ || attributed_->length() == 0) return 0;
    auto style = attributed_->attributesAt(0).paragraphStyle;
    return style ? style->lineSpacing : 0;
}

Size Label::sizeThatFits(Size size) const {
    if (text_.empty()) return {0, 0};
    platform::TextMeasurer::Options options;
    options.lineSpacing = lineSpacing();
    options.numberOfLines = lines_;
    // A single line is measured without a width limit, so the answer can be wider than size.width.
    // The height is left open in either case.
    Size box{lines_ == 1 ? 0 : size.width, 0};
    return platform::TextMeasurer::shared().measure(text_, font_, box, options);
}

Size Label::intrinsicContentSize() const {
    return sizeThatFits({preferredMaxWidth_ > 0 ? preferredMaxWidth_ : 0, 0});
}

Rect Label::textRectForBounds(const Rect& b, int numberOfLines) const {
    platform::TextMeasurer::Options options;
    options.lineSpacing = lineSpacing();
    options.numberOfLines = numberOfLines;
    Size s = platform::TextMeasurer::shared().measure(text_, font_, {numberOfLines == 1 ? 0 : b.size.width, b.size.height},
                                                      options);
    s.width = std::min(s.width, b.size.width);
    s.height = std::min(s.height, b.size.height);
    double x = b.origin.x;
    // Other alignments start at the left edge. For a text 40 wide in bounds at x 10 and 100 wide,
    // Center gives 40 and Right gives 70.
    if (alignment_ == TextAlignment::Center) x += (b.size.width - s.width) / 2;
    else if (alignment_ == TextAlignment::Right) x += b.size.width - s.width;
    return {x, b.origin.y + (b.size.height - s.height) / 2, s.width, s.height};
}

void Label::drawRect(platform::GraphicsContext& ctx, const Rect& rect) {
    platform::TextStyle style;
    style.alignment = TextDrawing::alignment(textAlignment());
    style.numberOfLines = numberOfLines();
    style.lineSpacing = lineSpacing();
    TextDrawing::applyLineBreak(lineBreakMode(), style);
    if (hasAttributedText()) style.runs = attributedText().textRuns();
    // A clear highlight colour counts as none set, so the normal one stays.
    Color color = isHighlighted() && !highlightedTextColor().isClear() ? highlightedTextColor() : textColor();
    // Scales the colour's own alpha: 0.8 becomes 0.36 when disabled.
    if (!isEnabled()) color = color.withAlpha(color.alpha * 0.45);
    TextDrawing::drawCentred(ctx, text(), font(), color, rect, style, adjustsFontSizeToFitWidth(), minimumScaleFactor());
}

}  // namespace platform::ui
