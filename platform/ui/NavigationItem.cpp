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
        auto run = custom;
        run(*this, std::move(item));
        return;
    }
    left_.clear();
    if (item) left_.push_back(std::move(item));
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool) {
    if (auto& custom = setters().right) {
        auto run = custom;
        run(*this, std::move(item));
        return;
    }
    right_.clear();
    if (item) right_.push_back(std::move(item));
}

}  // namespace platform::ui
