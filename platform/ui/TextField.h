#pragma once
#include "platform/ui/Control.h"

namespace platform::ui {

class TextField;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    // `location` and `length` in UTF-16 code units of the current text.
    virtual bool textFieldShouldChangeCharacters(TextField&, std::size_t location, std::size_t length,
                                                 const std::string& replacement) {
        (void)location; (void)length; (void)replacement;
        return true;
    }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

// A one-line text input. A tap makes it the first responder (the keyboard rises); typing goes through
// the delegate and sends EditingChanged; the return key asks the delegate and sends
// EditingDidEndOnExit, which puts the keyboard away when an action listens for it.
class TextField : public Control {
public:
    enum class BorderStyle { None, Line, Bezel, RoundedRect };
    enum class ViewMode { Never, WhileEditing, UnlessEditing, Always };
    enum class ReturnKey { Default, Go, Search, Send, Done, Next };
    enum class KeyboardType { Default, NumberPad, EmailAddress, URL, PhonePad };

    using Control::Control;

    const std::string& text() const { return text_; }
    void setText(const std::string& t) { text_ = t; }
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& p) { placeholder_ = p; }
    Color placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(const Color& c) { placeholderColor_ = c; }
    // Whether the placeholder shows (the text is empty).
    bool showsPlaceholder() const { return text_.empty() && !placeholder_.empty(); }
    Font font() const { return font_; }
    void setFont(const Font& f) { font_ = f; }
    Color textColor() const { return textColor_; }
    void setTextColor(const Color& c) { textColor_ = c; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; }
    BorderStyle borderStyle() const { return border_; }
    void setBorderStyle(BorderStyle b) { border_ = b; }
    ViewMode clearButtonMode() const { return clearMode_; }
    void setClearButtonMode(ViewMode m) { clearMode_ = m; }
    ReturnKey returnKeyType() const { return returnKey_; }
    void setReturnKeyType(ReturnKey r) { returnKey_ = r; }
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType k) { keyboardType_ = k; }
    // The keyboard picture a field of the type shows on a screen that wide: the letters, the number
    // pad or the phone pad, drawn for the nearest of the widths 320, 375 and 414.
    static std::string keyboardPictureName(KeyboardType type, double screenWidth);
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool s) { secure_ = s; }
    // Views at the field's ends (an icon, a button), shown by their modes, vertically centred; the
    // text stands between them.
    std::shared_ptr<View> leftView() const { return leftView_; }
    void setLeftView(std::shared_ptr<View> v);
    ViewMode leftViewMode() const { return leftMode_; }
    void setLeftViewMode(ViewMode m);
    std::shared_ptr<View> rightView() const { return rightView_; }
    void setRightView(std::shared_ptr<View> v);
    ViewMode rightViewMode() const { return rightMode_; }
    void setRightViewMode(ViewMode m);
    void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    bool isEditing() const { return editing_; }

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool isTextInput() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // --- typing, as the keyboard does it ---
    void insertText(const std::string& text);
    void deleteBackward();
    // The clear button: it shows at the right end by its mode while there is text, and a tap on it
    // clears the text.
    void clear();
    bool showsClearButton() const;
    Rect clearButtonRect() const;
    static constexpr double kClearButtonSize = 19, kClearButtonMargin = 6;
    // The return key.
    void pressReturn();

    // Where the text and the caret stand: the bounds inside the border's padding, clear of the left
    // and right views and the clear button while they show, and of the views the screen places
    // over the field's ends (SideCovers).
    Rect textRect() const;

    void layoutSubviews() override;
    void drawRect(platform::GraphicsContext& context, const Rect& rect) override;
    std::string className() const override { return "TextField"; }

protected:
    void endTracking(const Touch& touch) override;

private:
    bool replace(std::size_t location, std::size_t length, const std::string& replacement);
    bool shows(ViewMode mode) const;
    // Puts the side views at the ends and shows each by its mode.
    void placeSideViews();
    std::string text_, placeholder_;
    Color placeholderColor_ = Color::rgb(199, 199, 205);
    Font font_ = Font::systemFontOfSize(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Natural;
    BorderStyle border_ = BorderStyle::None;
    ViewMode clearMode_ = ViewMode::Never, leftMode_ = ViewMode::Never, rightMode_ = ViewMode::Never;
    ReturnKey returnKey_ = ReturnKey::Default;
    KeyboardType keyboardType_ = KeyboardType::Default;
    bool secure_ = false;
    std::shared_ptr<View> leftView_, rightView_;
    std::weak_ptr<TextFieldDelegate> delegate_;
    bool editing_ = false;
};

// Replaces `length` UTF-16 units at `location` of a UTF-8 text (clipped to the text).
std::string replaceUtf16Range(const std::string& text, std::size_t location, std::size_t length,
                              const std::string& replacement);

}  // namespace platform::ui
