/*
 * Builds a strip of three title buttons over a sliding underline and keeps the two in step with
 * the owner's pages. A tap goes through the button's action to the owner's block with the button's
 * tag, and then selects the title. The owner answers a page change by calling the method that
 * moves the underline, which selects the title as well.
 */
#include "discovery/bookcity/BookCityNavgationV.h"

#include "platform/device/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewAnimation.h"

namespace ui = platform::ui;

namespace {
// The position here is the button's tag and the page index given to the owner, so reordering the
// titles reorders the pages they stand for.
const char* const kTitles[] = {"推荐", "榜单", "专题"};
}

std::shared_ptr<BookCityNavgationV> BookCityNavgationV::initWithFrame(const ui::Rect& frame) {
    auto strip = ui::make<BookCityNavgationV>(frame);
    // Runs after construction because build calls shared_from_this, which needs a shared owner to
    // exist already.
    strip->build();
    return strip;
}

BookCityNavgationV::BookCityNavgationV(const ui::Rect& frame) : ui::View(frame) {}

void BookCityNavgationV::build() {
    setBackgroundColor(platform::Color::clear());
    // Thirds of the screen, not of the frame: at a width of 375 the titles start at 0, 125 and
    // 250.
    const double third = platform::Screen::bounds().width / 3;
    // The strip holds its buttons and they hold this action; a strong reference would be a cycle
    // that keeps the strip alive.
    std::weak_ptr<BookCityNavgationV> weak = std::static_pointer_cast<BookCityNavgationV>(shared_from_this());
    for (int i = 0; i < 3; ++i) {
        auto button = ui::make<ui::Button>(ui::Rect{i * third, 0, third, kHeight});
        button->setBackgroundColor(platform::Color::clear());
        button->titleLabel()->setFont(platform::Font::systemFontOfSize(15));
        button->setTitle(kTitles[i], ui::ControlStates::Normal);
        button->setTitleColor(platform::Color::black(), ui::ControlStates::Normal);
        button->setTitleColor(platform::Color::white(), ui::ControlStates::Selected);
        // Set separately so that a selected title also stays white while it is pressed.
        button->setTitleColor(platform::Color::white(), ui::ControlStates::Selected | ui::ControlStates::Highlighted);
        button->setTag(i);
        button->addAction(
            [weak](ui::Control& sender) {
                auto self = weak.lock();
                auto tapped = dynamic_cast<ui::Button*>(&sender);
                if (self && tapped) self->onTap(*tapped);
            },
            ui::ControlEvent::TouchUpInside);
        addSubview(button);
        lbls.push_back(button);
    }
    bottomIndicateView = ui::make<ui::View>(ui::Rect{0, kHeight - kUnderlineHeight, third, kUnderlineHeight});
    bottomIndicateView->setBackgroundColor(platform::Color::white());
    addSubview(bottomIndicateView);
    updateSelectStataIndex(0);
}

void BookCityNavgationV::updateSelectStataIndex(long index) {
    for (const auto& button : lbls) button->setSelected(false);
    // An index outside the titles leaves none selected.
    if (index >= 0 && index < static_cast<long>(lbls.size())) lbls[static_cast<std::size_t>(index)]->setSelected(true);
}

void BookCityNavgationV::updateNavigationLineView(long index) {
    // Index 2 on a 375 wide screen gives 250, the left edge of the third title. The index is not
    // clamped here.
    const double x = static_cast<double>(index) * platform::Screen::bounds().width / 3;
    std::weak_ptr<ui::View> line = bottomIndicateView;
    ui::ViewAnimation::animate(kSlideDuration, 0, [line, x] {
        if (auto view = line.lock()) {
            auto frame = view->frame();
            frame.origin.x = x;
            view->setFrame(frame);
        }
    }, nullptr);
    updateSelectStataIndex(index);
}

void BookCityNavgationV::onTap(ui::Button& button) {
    if (!block) return;
    block(button.tag());
    // Selecting after the block makes the tapped title the final choice, whatever the block
    // selected. Without a block a tap changes nothing.
    updateSelectStataIndex(button.tag());
}
