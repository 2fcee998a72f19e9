/*
 * Fills its whole bounds with one label. The width is read from the main screen once, at
 * construction, and both constructors and setText end in that label, so the view holds no text of
 * its own.
 */
#include "core/util/M2NoDataView.h"

#include "platform/device/Screen.h"

M2NoDataView::M2NoDataView(const std::string& text)
    : M2NoDataView(text, platform::Color{0.5, 0.5, 0.5, 1}, platform::Font::systemFontOfSize(13)) {}

M2NoDataView::M2NoDataView(const std::string& text, const platform::Color& textColor, const platform::Font& font)
    : View(platform::Rect{0, 0, platform::Screen::bounds().width, 30}) {
    label_ = std::make_shared<platform::ui::Label>(bounds());
    label_->setBackgroundColor(platform::Color::clear());
    label_->setTextColor(textColor);
    label_->setFont(font);
    label_->setTextAlignment(platform::ui::TextAlignment::Center);
    label_->setText(text);
    addSubview(label_);
}

void M2NoDataView::setText(const std::string& text) { label_->setText(text); }
