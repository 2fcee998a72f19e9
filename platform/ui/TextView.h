#pragma once
#include "platform/ui/ScrollView.h"

namespace platform::ui {

class TextView;

class TextViewDelegate : public ScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) {}
    // `location` and `length` in UTF-16 code units of the current text.
    virtual bool textViewShouldChangeTextInRange(TextView&, std::size_t location, std::size_t length,
                                                 const std::string& replacement) {
        (void)location; (void)length; (void)replacement;
        return true;
    }
    virtual void textViewDidChange(TextView&) {}
};

// A scrolling, editable text of many lines, with a placeholder in its own colour that shows while
// the text is empty and is never part of the text. A tap makes it the first responder.
class TextView : public ScrollView {
public:
    using ScrollView::ScrollView;

    const std::string& text() const { return text_; }
    void setText(const std::string& t);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& p) { placeholder_ = p; }
    Color placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(const Color& c) { placeholderColor_ = c; }
    bool showsPlaceholder() const { return text_.empty() && !placeholder_.empty(); }
    Font font() const { return font_; }
    void setFont(const Font& f) { font_ = f; }
    Color textColor() const { return textColor_; }
    void setTextColor(const Color& c) { textColor_ = c; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; }
    bool isEditable() const { return editable_; }
    void setEditable(bool e) { editable_ = e; }
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool s) { selectable_ = s; }
    EdgeInsets textContainerInset() const { return containerInset_; }
    void setTextContainerInset(const EdgeInsets& e) { containerInset_ = e; }
    void setTextViewDelegate(std::weak_ptr<TextViewDelegate> d);
    std::shared_ptr<TextViewDelegate> textViewDelegate() const { return delegate_.lock(); }
    bool isEditing() const { return editing_; }

    bool canBecomeFirstResponder() const override { return editable_; }
    bool isTextInput() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    void insertText(const std::string& text);
    void deleteBackward();
    // The height the text needs at the view's width (with the container insets).
    double contentHeightForText() const;
    // The caret's rectangle in the content, after the last character of the text (the bounds'
    // coordinates when the content is not scrolled).
    Rect caretRect() const;

    void touchesEnded(const TouchList& touches, const TouchEvent& event) override;
    void drawRect(platform::GraphicsContext& context, const Rect& rect) override;
    std::string className() const override { return "TextView"; }

private:
    bool replace(std::size_t location, std::size_t length, const std::string& replacement);
    void updateContentSize();
    // The box the text is laid out in, inside the insets and the line padding, from the top down.
    Rect textBox() const;
    // Scrolls the content so that the caret's line and the inset below it are inside the bounds, as
    // the phone keeps the insertion point in sight while typing.
    void scrollCaretToVisible();
    std::string text_, placeholder_;
    Color placeholderColor_ = Color::rgb(199, 199, 205);
    Font font_ = Font::systemFontOfSize(12);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Natural;
    bool editable_ = true, selectable_ = true, editing_ = false;
    EdgeInsets containerInset_{8, 0, 8, 0};
    std::weak_ptr<TextViewDelegate> delegate_;
};

}  // namespace platform::ui
