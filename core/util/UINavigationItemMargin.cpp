/*
 * Routes single bar items through the list setters, with a spacer placed first.
 */
#include "core/util/UINavigationItemMargin.h"

namespace ui = platform::ui;

namespace {

ui::NavigationItem::Items withSpacer(std::shared_ptr<ui::BarButtonItem> item) {
    // Both lists run from the screen edge inwards, so the spacer has to come first on either side
    // to pull the item outwards.
    ui::NavigationItem::Items items{ui::BarButtonItem::fixedSpace(-10)};
    if (item) items.push_back(std::move(item));
    return items;
}

}  // namespace

void setLeftBarButtonItem(ui::NavigationItem& navigationItem, std::shared_ptr<ui::BarButtonItem> item) {
    navigationItem.setLeftBarButtonItems(withSpacer(std::move(item)));
}

void setRightBarButtonItem(ui::NavigationItem& navigationItem, std::shared_ptr<ui::BarButtonItem> item) {
    navigationItem.setRightBarButtonItems(withSpacer(std::move(item)));
}

void installNavigationItemMargin() {
    // The replacements set the lists and not the single item, so they do not call back into
    // themselves.
    ui::NavigationItem::setSingleItemSetters(
        [](ui::NavigationItem& n, std::shared_ptr<ui::BarButtonItem> item) { setLeftBarButtonItem(n, std::move(item)); },
        [](ui::NavigationItem& n, std::shared_ptr<ui::BarButtonItem> item) { setRightBarButtonItem(n, std::move(item)); });
}
