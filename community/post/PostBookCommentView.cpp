/*
 * Builds the bar in one factory function from a table that pairs each button's image with the
 * callback and the outlet it belongs to, both given as pointers to members. A button looks its
 * callback up when it is tapped, so the setters may be called after the bar is built, or again
 * later.
 */
#include "community/post/PostBookCommentView.h"

#include "core/util/UIControlBlock.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Button.h"

namespace ui = platform::ui;

std::shared_ptr<PostBookCommentView> PostBookCommentView::bookCommentView() {
    auto bar = std::make_shared<PostBookCommentView>();
    const double W = platform::Screen::bounds().width;
    bar->setFrame({0, 0, W, kHeight});
    bar->setBackgroundColor(platform::Color::rgb(245, 245, 245));
    auto line = ui::make<ui::View>(ui::Rect{0, 0, W, 0.5});
    line->setBackgroundColor(platform::Color::rgb(219, 217, 220));
    bar->addSubview(line);
    struct Slot {
        platform::Image image;
        std::function<void()> PostBookCommentView::*callback;
        std::weak_ptr<ui::Button> PostBookCommentView::*outlet;
    };
    const Slot slots[] = {{platform::Image::named("v3_circle_picture"), &PostBookCommentView::chooseFromPhoto, &PostBookCommentView::photoButton},
                          {platform::Image::named("v3_circle_camera"), &PostBookCommentView::chooseFromCamera, &PostBookCommentView::cameraButton},
                          {platform::Image::named("v3_circle_book"), &PostBookCommentView::chooseBook, &PostBookCommentView::bookButton}};
    std::weak_ptr<PostBookCommentView> weak = bar;
    double x = 10;
    for (const auto& slot : slots) {
        auto button = ui::make<ui::Button>(ui::Button::Type::Custom);
        button->setFrame({x, 5, 30, 30});
        button->setImage(slot.image, ui::ControlStates::Normal);
        // Copied out of the table because the handler outlives it: the slots are gone once this
        // function returns.
        auto callback = slot.callback;
        // The bar owns the button and the button its handler, so a strong pointer to the bar here
        // would keep all three alive.
        handleControlEvent(*button, ui::ControlEvent::TouchUpInside, [weak, callback](ui::Control&) {
            auto s = weak.lock();
            if (!s) return;
            // A copy: the callback may replace itself.
            auto block = (*s).*callback;
            if (block) block();
        });
        bar->addSubview(button);
        (*bar).*slot.outlet = button;
        // A 30-point button and a gap of 15, which puts the buttons at x = 10, 55 and 100.
        x += 45;
    }
    return bar;
}
