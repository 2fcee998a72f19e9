/*
 * Declares a control whose look depends on its state. Each property has its own map from state to
 * value, and the `...ForState` getters read it through one shared lookup, while the `current...`
 * getters pass in the state the control is in now. Layout runs from the bounds to the content
 * rectangle and from there to the title and picture rectangles, so an override at one step feeds
 * the steps after it.
 */
#pragma once
#include <map>
#include <optional>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Control.h"

namespace platform::ui {

// Declaring the names is enough here, since the header holds these views only through shared
// pointers.
class ImageView;
class Label;

// A button: title, title colour, picture and background picture per state, laid out in its content
// rectangle. A state without a value of its own shows the normal state's. Subclasses place the title
// and the picture themselves by overriding `titleRectForContentRect` and `imageRectForContentRect`.
class Button : public Control {
public:
    // The drawing code tells only Custom apart: it gets a white title at 18 points by default,
    // while the others get the tint colour at 15 points.
    enum class Type { Custom, System, DetailDisclosure, InfoLight, InfoDark, ContactAdd };

    explicit Button(Type type = Type::Custom);
    explicit Button(const Rect& frame, Type type = Type::Custom);
    static std::shared_ptr<Button> buttonWithType(Type type);

    Type buttonType() const { return type_; }

    void setTitle(const std::string& title, ControlState state);
    std::optional<std::string> titleForState(ControlState state) const;
    void setTitleColor(const Color& color, ControlState state);
    Color titleColorForState(ControlState state) const;
    void setImage(const Image& image, ControlState state);
    Image imageForState(ControlState state) const;
    void setBackgroundImage(const Image& image, ControlState state);
    Image backgroundImageForState(ControlState state) const;
    void setAttributedTitle(const AttributedString& title, ControlState state);
    std::optional<AttributedString> attributedTitleForState(ControlState state) const;

    // What the button shows in its current state.
    std::string currentTitle() const;
    Color currentTitleColor() const;
    Image currentImage() const;
    Image currentBackgroundImage() const;

    // The label and picture views (made on first use).
    std::shared_ptr<Label> titleLabel();
    std::shared_ptr<ImageView> imageView();

    EdgeInsets contentEdgeInsets() const { return contentInsets_; }
    // Content insets shrink the area that title and picture share and add to the fitting size; the
    // title and image insets below only shift their own part. A change to them needs a new layout,
    // not new content.
    void setContentEdgeInsets(const EdgeInsets& e) { contentInsets_ = e; setNeedsLayout(); }
    EdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(const EdgeInsets& e) { titleInsets_ = e; setNeedsLayout(); }
    EdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(const EdgeInsets& e) { imageInsets_ = e; setNeedsLayout(); }
    bool adjustsImageWhenHighlighted() const { return adjustsImage_; }
    void setAdjustsImageWhenHighlighted(bool a) { adjustsImage_ = a; }
    bool showsTouchWhenHighlighted() const { return showsTouch_; }
    void setShowsTouchWhenHighlighted(bool s) { showsTouch_ = s; }

    // Called first in layout; its result is the argument of the two methods below, whose
    // rectangles are in the button's own coordinates.
    virtual Rect contentRectForBounds(const Rect& bounds) const;
    virtual Rect titleRectForContentRect(const Rect& contentRect) const;
    virtual Rect imageRectForContentRect(const Rect& contentRect) const;
    // The background fills the bounds and ignores the content insets.
    Rect backgroundRectForBounds(const Rect& bounds) const { return bounds; }

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    bool overridesSingleTapGestures() const override { return true; }
    void drawRect(platform::GraphicsContext& context, const Rect& rect) override;
    std::string className() const override { return "Button"; }

protected:
    void stateDidChange() override;

private:
    // Defined in the source file, so it can be used only there.
    template <class T>
    static std::optional<T> lookup(const std::map<ControlState, T>& m, ControlState s);
    void refresh();
    Size titleSize() const;

    Type type_;
    // A stored value counts even when it is empty: an empty title set for a state hides the normal
    // title in that state.
    std::map<ControlState, std::string> titles_;
    std::map<ControlState, Color> titleColors_;
    std::map<ControlState, Image> images_;
    std::map<ControlState, Image> backgrounds_;
    std::map<ControlState, AttributedString> attributedTitles_;
    // Both stay null until an accessor is called or layout has something to show, so code that
    // must not create them checks the members instead of calling the accessors.
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    EdgeInsets contentInsets_, titleInsets_, imageInsets_;
    bool adjustsImage_ = true;
    bool showsTouch_ = false;
};

}  // namespace platform::ui
