#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/UITypes.h"

namespace platform::ui {

class View;

// An item of a navigation bar or toolbar: a title, a picture, a custom view, or a system item such
// as a fixed or flexible space, with an action that a tap on a plain item runs.
class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
public:
    enum class Style { Plain, Bordered, Done };
    enum class SystemItem { None, Done, Cancel, Edit, Save, Add, FlexibleSpace, FixedSpace, Action, Search, Refresh };
    using Action = std::function<void(BarButtonItem&)>;

    static std::shared_ptr<BarButtonItem> withTitle(std::string title, Style style = Style::Plain, Action action = {});
    static std::shared_ptr<BarButtonItem> withImage(Image image, Style style = Style::Plain, Action action = {});
    static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);
    static std::shared_ptr<BarButtonItem> withSystemItem(SystemItem item, Action action = {});
    // A fixed space of `width` points (negative widths pull the next item towards the edge).
    static std::shared_ptr<BarButtonItem> fixedSpace(double width);

    const std::string& title() const { return title_; }
    void setTitle(std::string t) { title_ = std::move(t); }
    const Image& image() const { return image_; }
    void setImage(Image i) { image_ = std::move(i); }
    std::shared_ptr<View> customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> v) { customView_ = std::move(v); }
    double width() const { return width_; }
    void setWidth(double w) { width_ = w; }
    Style style() const { return style_; }
    void setStyle(Style s) { style_ = s; }
    SystemItem systemItem() const { return systemItem_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }
    Color tintColor() const { return tint_; }
    void setTintColor(const Color& c) { tint_ = c; }
    long tag() const { return tag_; }
    void setTag(long t) { tag_ = t; }
    void setAction(Action a) { action_ = std::move(a); }

    // What a tap on the item does: runs the action of an enabled item without a custom view.
    void tap();

private:
    std::string title_;
    Image image_;
    std::shared_ptr<View> customView_;
    double width_ = 0;
    Style style_ = Style::Plain;
    SystemItem systemItem_ = SystemItem::None;
    bool enabled_ = true;
    Color tint_ = Color::clear();
    long tag_ = 0;
    Action action_;
};

}  // namespace platform::ui
