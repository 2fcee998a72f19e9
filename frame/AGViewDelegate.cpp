/*
 * Restyles a screen's navigation bar just before the screen appears: both bar items pass through
 * one helper, the title is shown by a label made here, and the bar gets a plain coloured image
 * built anew on each call. The screen's title must be set by then, because the label takes its
 * text once.
 */
#include "frame/AGViewDelegate.h"

#include "platform/device/Screen.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace ui = platform::ui;

namespace {

// Either side may have no item, hence the null check. The black title goes only to an item whose
// custom view is a button.
void styleItem(const std::shared_ptr<ui::BarButtonItem>& item) {
    if (!item) return;
    item->setWidth(0);
    if (auto button = std::dynamic_pointer_cast<ui::Button>(item->customView()))
        button->setTitleColor(platform::Color::black(), ui::ControlStates::Normal);
}

}  // namespace

void AGViewDelegate::viewOnWillDisplay(ui::ViewController& viewController, int shareType) {
    (void)shareType;
    auto& item = viewController.navigationItem();
    styleItem(item.leftBarButtonItem());
    styleItem(item.rightBarButtonItem());

    auto title = ui::make<ui::Label>();
    title->setBackgroundColor(platform::Color::clear());
    title->setTextColor(platform::Color::black());
    title->setText(viewController.title());
    title->setFont(platform::Font::boldSystemFontOfSize(18));
    title->sizeToFit();
    item.setTitleView(title);

    // A screen without a navigation controller still gets its items and title.
    if (auto nav = viewController.navigationController()) nav->navigationBar().setBackgroundImage(getBarImage());
}

platform::Image AGViewDelegate::getBarImage() {
    return imageWithColor(platform::Color::rgb(247, 245, 248), platform::Size{platform::Screen::bounds().width, 64});
}

platform::Image AGViewDelegate::imageWithColor(const platform::Color& color, const platform::Size& size) {
    return platform::Image::filled(color, size);
}
