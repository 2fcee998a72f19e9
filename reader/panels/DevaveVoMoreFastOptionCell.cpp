/*
 * Builds the block shown when there is nothing more to read: two centred lines, a book-city button
 * and the heading of the recommendations. The constructor sets texts and looks but no positions;
 * layoutSubviews places everything from the cell's current size.
 */
#include "reader/panels/DevaveVoMoreFastOptionCell.h"

#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace ui = platform::ui;

namespace {

// Makes one coloured piece of text, so that a single label can mix colours.
ui::AttributedString run(const std::string& text, const platform::Color& color) {
    ui::TextAttributes attributes;
    attributes.font = platform::Font::systemFontOfSize(13);
    attributes.foregroundColor = color;
    return ui::AttributedString(text, attributes);
}

}  // namespace

DevaveVoMoreFastOptionCell::DevaveVoMoreFastOptionCell() {
    // The views start with empty frames and get their places in layoutSubviews.
    noMoreLabel_ = ui::make<ui::Label>(ui::Rect{});
    noMoreLabel_->setTextAlignment(ui::TextAlignment::Center);
    noMoreLabel_->setFont(platform::Font::systemFontOfSize(13));
    noMoreLabel_->setText(kNoMoreText);
    contentView()->addSubview(noMoreLabel_);

    portalLabel_ = ui::make<ui::Label>(ui::Rect{});
    portalLabel_->setTextAlignment(ui::TextAlignment::Center);
    // The pieces are joined in reading order, black, red, black. The font travels with each piece,
    // so the label gets none of its own.
    ui::AttributedString line = run(kLeadIn, platform::Color::black());
    line.append(run(kPortalText, platform::Color{1, 0, 0, 1}));
    line.append(run(kPortalTail, platform::Color::black()));
    portalLabel_->setAttributedText(line);
    contentView()->addSubview(portalLabel_);

    bookCityButton = ui::make<ui::Button>(ui::Rect{}, ui::Button::Type::Custom);
    bookCityButton->setTitle(kBookCityTitle, ui::ControlStates::Normal);
    bookCityButton->setImage(platform::Image::named("read_nomore_bookcity"), ui::ControlStates::Normal);
    bookCityButton->setBackgroundColor(platform::Color{1.0, 127.0 / 255.0, 0, 1});
    bookCityButton->layer().setCornerRadius(5);
    bookCityButton->setClipsToBounds(true);
    contentView()->addSubview(bookCityButton);

    interestLabel_ = ui::make<ui::Label>(ui::Rect{});
    interestLabel_->setFont(platform::Font::systemFontOfSize(14));
    interestLabel_->setTextColor(platform::Color::black());
    interestLabel_->setText(kInterestText);
    contentView()->addSubview(interestLabel_);
}

// The upper three views hang from the top and the heading from the bottom. At 375 × 140 the button
// is 351 wide and spans 68 to 98, and the heading spans 110 to 130. Below a height of 128 the
// heading would run into the button.
void DevaveVoMoreFastOptionCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const double w = bounds().size.width;
    const double h = bounds().size.height;
    noMoreLabel_->setFrame(ui::Rect{0, 10, w, 20});
    portalLabel_->setFrame(ui::Rect{0, 30, w, 20});
    bookCityButton->setFrame(ui::Rect{12, 68, w - 24, 30});
    interestLabel_->setFrame(ui::Rect{12, h - 30, 150, 20});
}
