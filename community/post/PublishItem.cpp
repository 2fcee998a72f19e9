/*
 * Builds a "发布" button and a spinner inside one container view, sets the container as the screen's
 * right bar item and hands both controls back, so the caller can swap one for the other while it
 * sends.
 */
#include "community/post/PublishItem.h"

#include <utility>

#include "community/post/ComposerStyle.h"
#include "core/util/UIControlBlock.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewController.h"

namespace ui = platform::ui;

namespace composer {

PublishItem installPublishItem(ui::ViewController& screen, std::function<void()> onTap) {
    PublishItem item;
    auto container = ui::make<ui::View>(ui::Rect{0, 0, 34, 44});
    item.button = ui::make<ui::Button>(ui::Button::Type::Custom);
    item.button->setFrame({0, 0, 34, 44});
    item.button->setTitle("发布", ui::ControlStates::Normal);
    item.button->setTitleColor(ink(), ui::ControlStates::Normal);
    item.button->titleLabel()->setFont(platform::Font::systemFontOfSize(17));
    // The callback is moved into the button's handler, so whatever it captures has to stay valid
    // for as long as the button can be tapped.
    handleControlEvent(*item.button, ui::ControlEvent::TouchUpInside,
                       [onTap = std::move(onTap)](ui::Control&) { onTap(); });
    container->addSubview(item.button);
    item.spinner = ui::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorView::Style::Gray);
    item.spinner->setFrame({0, 12, 20, 20});
    // Nothing here starts the spinner; this setting also hides it again when the caller stops it.
    item.spinner->setHidesWhenStopped(true);
    container->addSubview(item.spinner);
    screen.navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(container));
    return item;
}

}  // namespace composer
