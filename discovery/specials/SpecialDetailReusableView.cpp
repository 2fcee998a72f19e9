/*
 * Shows a section's title in one label that is placed once and refilled at each use.
 */
#include "discovery/specials/SpecialDetailReusableView.h"

#include "platform/ui/Label.h"

namespace ui = platform::ui;

SpecialDetailReusableView::SpecialDetailReusableView() {
    titleLabel = ui::make<ui::Label>(ui::Rect{12, 5, 100, 20});
    titleLabel->setTextColor(platform::Color::black());
    titleLabel->setFont(platform::Font::systemFontOfSize(15));
    addSubview(titleLabel);
}

void SpecialDetailReusableView::refreshSpecialDetailReusableViewWith(const std::optional<std::string>& title,
                                                                     ui::IndexPath) {
    // No title still sets an empty text, or a reused header would keep the title of its former
    // section.
    titleLabel->setText(title.value_or(std::string()));
}
