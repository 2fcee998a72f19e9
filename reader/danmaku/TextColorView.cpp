/*
 * Lays out the palette and remembers which colour is chosen. Each button's tag is its index in
 * colors_, so a tap passes the tag to pick, which moves the frame, and textColorStr turns the
 * index back into the colour text.
 */
#include "reader/danmaku/TextColorView.h"

#include "core/util/UIColorHex.h"
#include "core/util/UIControlBlock.h"
#include "platform/ui/Button.h"

namespace ui = platform::ui;

namespace {
constexpr double kSide = 30;
// From one left edge to the next: 30 of button and 12 of gap. The sixth button starts at 5 × 42 =
// 210 and ends at 240, exactly the row's width, so a further colour needs a wider row.
constexpr double kStep = 42;
constexpr double kCornerRadius = 9;
}  // namespace

// selectedIndex_ is computed from colors_.size(), which works because colors_ is declared first
// and so initialised first. Six colours give index 5, and reordering the members would break this.
TextColorView::TextColorView()
    : ui::View(ui::Rect{15, 121, 240, 30}),
      colors_{"#FF630E", "#63E499", "#3CB3FF", "#13ECD5", "#FFDE28", "#FFFFFF"},
      selectedIndex_(static_cast<long>(colors_.size()) - 1) {
    for (std::size_t i = 0; i < colors_.size(); ++i) {
        auto button = ui::make<ui::Button>(ui::Rect{kStep * static_cast<double>(i), 0, kSide, kSide});
        button->setBackgroundColor(colorWithHexString(colors_[i]));
        button->setClipsToBounds(true);
        button->layer().setCornerRadius(kCornerRadius);
        button->layer().setBorderColor(colorWithHexString("#FF2116"));
        button->layer().setBorderWidth(static_cast<long>(i) == selectedIndex_ ? kBorderWidth : 0);
        button->setTag(static_cast<long>(i));
        // The row owns its buttons: the callback reaches the row through its superview, never owning it.
        handleControlEvent(*button, ui::ControlEvent::TouchUpInside, [](ui::Control& control) {
            if (auto* row = dynamic_cast<TextColorView*>(control.superviewPtr())) row->pick(control.tag());
        });
        addSubview(button);
        buttons_.push_back(button);
    }
}

std::string TextColorView::textColorStr() const {
    // An index outside the list gives an empty text rather than reading past the end.
    if (selectedIndex_ < 0 || selectedIndex_ >= static_cast<long>(colors_.size())) return {};
    return colors_[static_cast<std::size_t>(selectedIndex_)];
}

void TextColorView::pick(long index) {
    // Choosing the framed colour again changes nothing, and an index without a button is ignored.
    if (index == selectedIndex_ || index < 0 || index >= static_cast<long>(buttons_.size())) return;
    selectedIndex_ = index;
    // One pass both clears the old frame and draws the new one, so exactly one button stays
    // framed.
    for (const auto& button : buttons_) button->layer().setBorderWidth(button->tag() == index ? kBorderWidth : 0);
}
