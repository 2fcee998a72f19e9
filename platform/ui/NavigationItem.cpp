/*
 * Holds what a screen contributes to the navigation bar and reports edits through one change
 * handler. Setters store their value and then call changed(). The two single-item setters first
 * look in a process-wide pair of replacement functions; an installed one runs instead, and then
 * nothing is stored or reported here unless it calls another setter.
 */
#include "platform/ui/NavigationItem.h"

namespace platform::ui {
namespace {

struct Setters {
    NavigationItem::SingleItemSetter left, right;
};

Setters& setters() {
    static Setters s;
    return s;
}

}  // namespace

void NavigationItem::setSingleItemSetters(SingleItemSetter left, SingleItemSetter right) {
    setters().left = std::move(left);
    setters().right = std::move(right);
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool) {
    if (auto& custom = setters().left) {
        // The copy stays alive while it runs, even if it installs new setters and so overwrites
        // the stored function.
        auto run = custom;
        run(*this, std::move(item));
        return;
    }
    left_.clear();
    // A null item leaves the list empty, so the getter's front() never meets a null stored here.
    if (item) left_.push_back(std::move(item));
    changed();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool) {
    if (auto& custom = setters().right) {
        auto run = custom;
        run(*this, std::move(item));
        return;
    }
    right_.clear();
    if (item) right_.push_back(std::move(item));
    changed();
}

void NavigationItem::setTitle(std::string t) {
    title_ = std::move(t);
    changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> v) {
    titleView_ = std::move(v);
    changed();
}

void NavigationItem::setLeftBarButtonItems(Items items, bool) {
    left_ = std::move(items);
    changed();
}

void NavigationItem::setRightBarButtonItems(Items items, bool) {
    right_ = std::move(items);
    changed();
}

void NavigationItem::setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    back_ = std::move(item);
    changed();
}

void NavigationItem::setHidesBackButton(bool h) {
    hidesBack_ = h;
    changed();
}

void NavigationItem::changed() {
    if (!changed_) return;
    auto tell = changed_;  // the handler may replace itself
    tell();
}

}  // namespace platform::ui
