/*
 * Builds bar items in one of four forms (title, image, custom view, system item) and runs their
 * action on a tap. The factories create each item with make_shared, which tap() depends on because
 * it calls shared_from_this().
 */
#include "platform/ui/BarButtonItem.h"

#include "platform/ui/View.h"

namespace platform::ui {

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(std::string title, Style style, Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->title_ = std::move(title);
    item->style_ = style;
    item->action_ = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(Image image, Style style, Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->image_ = std::move(image);
    item->style_ = style;
    item->action_ = std::move(action);
    return item;
}

// Takes no action: tap() ignores an item with a custom view.
std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
    auto item = std::make_shared<BarButtonItem>();
    item->customView_ = std::move(view);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withSystemItem(SystemItem system, Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->systemItem_ = system;
    item->action_ = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::fixedSpace(double width) {
    // A space is a system item with a width and no action given.
    auto item = withSystemItem(SystemItem::FixedSpace);
    item->width_ = width;
    return item;
}

void BarButtonItem::tap() {
    if (!enabled_ || customView_ || !action_) return;
    // Spaces do not react even when they were created with an action.
    if (systemItem_ == SystemItem::FixedSpace || systemItem_ == SystemItem::FlexibleSpace) return;
    // The action may release the last outside reference to this item, so one is held until it
    // returns.
    auto keep = shared_from_this();
    // Running a copy keeps the function alive if the action replaces action_ while it runs.
    auto action = action_;
    action(*this);
}

}  // namespace platform::ui
