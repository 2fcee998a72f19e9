#pragma once
#include <optional>

#include "platform/ui/AttributedString.h"
#include "platform/ui/View.h"

namespace platform::ui {

// A read-only text: plain or attributed, with a font, colour, alignment and a number of lines
// (0: as many as needed). It takes no touches unless told to. Sizes come from the shared text
// measurer.
class Label : public View {
public:
    Label();
    explicit Label(const Rect& frame);

    const std::string& text() const { return text_; }
    void setText(const std::string& t);
    // The attributed text: the one set, or the plain text with the label's own attributes.
    AttributedString attributedText() const;
    void setAttributedText(const AttributedString& a);
    bool hasAttributedText() const { return attributed_.has_value(); }
    Font font() const { return font_; }
    void setFont(const Font& f);
    Color textColor() const { return textColor_; }
    void setTextColor(const Color& c) { textColor_ = c; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; }
    int numberOfLines() const { return lines_; }
    void setNumberOfLines(int n) { lines_ = n < 0 ? 0 : n; }
    LineBreakMode lineBreakMode() const { return lineBreak_; }
    void setLineBreakMode(LineBreakMode m) { lineBreak_ = m; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h) { highlighted_ = h; }
    Color highlightedTextColor() const { return highlightedColor_; }
    void setHighlightedTextColor(const Color& c) { highlightedColor_ = c; }
    bool adjustsFontSizeToFitWidth() const { return adjustsFont_; }
    void setAdjustsFontSizeToFitWidth(bool a) { adjustsFont_ = a; }
    double minimumScaleFactor() const { return minimumScale_; }
    void setMinimumScaleFactor(double s) { minimumScale_ = s; }
    double preferredMaxLayoutWidth() const { return preferredMaxWidth_; }
    void setPreferredMaxLayoutWidth(double w) { preferredMaxWidth_ = w; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }

    // The line spacing of the attributed text's first paragraph style (0 without).
    double lineSpacing() const;
    // The size the text needs within `size` (a side of 0: unbounded), as the platform's label answers.
    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    // The rectangle the text takes inside `bounds`, centred vertically.
    Rect textRectForBounds(const Rect& bounds, int numberOfLines) const;

    void drawRect(platform::GraphicsContext& context, const Rect& rect) override;
    std::string className() const override { return "Label"; }

private:
    std::string text_;
    std::optional<AttributedString> attributed_;
    Font font_ = Font::systemFontOfSize(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Natural;
    int lines_ = 1;
    LineBreakMode lineBreak_ = LineBreakMode::TruncatingTail;
    bool highlighted_ = false;
    Color highlightedColor_ = Color::clear();
    bool adjustsFont_ = false;
    double minimumScale_ = 0;
    double preferredMaxWidth_ = 0;
    bool enabled_ = true;
};

}  // namespace platform::ui
