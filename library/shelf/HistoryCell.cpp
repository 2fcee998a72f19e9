/*
 * Builds a list row in code, registers it under an interface-description name and fills it from a
 * shelf item. registerNib stores a builder that makes the cell, wires its button and runs
 * awakeFromNib; createWithXib then asks for a cell by that name. Afterwards contentItem writes the
 * texts, pictures and visibility, while layoutSubviews decides the final frames. isEditMode is
 * read both when filling and when the button is tapped, so it has to be set before contentItem for
 * the button's picture to match what touchBtnSkip reports.
 */
#include "library/shelf/HistoryCell.h"

#include <algorithm>

#include "core/util/M2DeviceHelper.h"
#include "core/util/RoundCornerImageView.h"
#include "core/util/UIControlBlock.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"

namespace ui = platform::ui;

namespace {
constexpr double kCoverLeft = 15;
constexpr double kButtonWidth = 70;
constexpr double kButtonHeight = 30;

// Screens 480, 568 or 667 points high get the tighter row.
bool smallPhoneScreen() {
    return M2DeviceHelper::isIphone4Screen() || M2DeviceHelper::isIphone5Screen() || M2DeviceHelper::isIphone6Screen();
}
}  // namespace

// The frames given here are provisional, and three labels get none at all; layoutSubviews replaces
// every one of them. The corner label and the badge are children of the cover, so their frames are
// in its coordinates and they are clipped with it.
HistoryCell::HistoryCell() : ui::TableViewCell(Style::Default, kNibName) {
    coverImageView = ui::make<RoundCornerImageView>(ui::Rect{kCoverLeft, 10, 80, 105});
    coverImageView->setClipsToBounds(true);
    contentView()->addSubview(coverImageView);
    adTitleLabel = ui::make<ui::Label>(ui::Rect{0, 0, 34, 16});
    adTitleLabel->setTextAlignment(ui::TextAlignment::Center);
    adTitleLabel->setTextColor(platform::Color::white());
    coverImageView->addSubview(adTitleLabel);
    updateNewImageView = ui::make<ui::ImageView>(ui::Rect{0, 0, 40, 20});
    coverImageView->addSubview(updateNewImageView);
    bookNameLabel = ui::make<ui::Label>();
    bookNameLabel->setTextColor(platform::Color::rgb(51, 51, 51));
    contentView()->addSubview(bookNameLabel);
    readTitleLabel = ui::make<ui::Label>();
    readTitleLabel->setTextColor(platform::Color::rgb(110, 110, 110));
    contentView()->addSubview(readTitleLabel);
    updataLabel = ui::make<ui::Label>();
    contentView()->addSubview(updataLabel);
    readBtn = ui::make<ui::Button>(ui::Rect{0, 0, kButtonWidth, kButtonHeight}, ui::Button::Type::Custom);
    contentView()->addSubview(readBtn);
}

void HistoryCell::registerNib() {
    // Later calls stop here, which lets createWithXib call this before each cell it makes.
    if (ui::Nib::exists(kNibName)) return;
    ui::Nib::registerNib(kNibName, [] {
        auto cell = std::make_shared<HistoryCell>();
        // The cell owns the button and the button keeps the handler, so a strong pointer in the
        // handler would keep the cell alive for good.
        std::weak_ptr<HistoryCell> weak = cell;
        handleControlEvent(*cell->readBtn, ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->touchBtnSkip(sender);
        });
        cell->awakeFromNib();
        return std::static_pointer_cast<ui::View>(cell);
    });
}

std::shared_ptr<HistoryCell> HistoryCell::createWithXib() {
    registerNib();
    // The cast gives null if the name was registered with a builder for another type of view.
    return std::dynamic_pointer_cast<HistoryCell>(ui::Nib::instantiate(kNibName));
}

void HistoryCell::awakeFromNib() {
    coverImageView->setCornerRadius(4);
    coverImageView->layer().setCornerRadius(4);
    adTitleLabel->setBackgroundColor(platform::Color::rgb(255, 73, 13));
    // The corner label and the badge stay hidden until contentItem finds a reason to show them.
    adTitleLabel->setHidden(true);
    readBtn->setBackgroundImage(platform::Image::named("shelf_continue_read"), ui::ControlStates::Normal);
    updateNewImageView->setImage(platform::Image::named("book_shelf_updata_newpart"));
    updateNewImageView->layer().setCornerRadius(2);
    updateNewImageView->setHidden(true);
    bookNameLabel->setFont(platform::Font::systemFontOfSize(16));
    readTitleLabel->setFont(platform::Font::systemFontOfSize(14));
    updataLabel->setFont(platform::Font::systemFontOfSize(14));
    adTitleLabel->setFont(platform::Font::systemFontOfSize(10));
    // contentItem passes this image as the placeholder for the cover, so it has to be loaded
    // before the first fill.
    coverPHImage = platform::Image::named("place_hold_img_v");
    setNeedsLayout();
}

double HistoryCell::coverTop() const { return smallPhoneScreen() ? 7 : 10; }
double HistoryCell::coverHeight() const {
    // This test comes first because smallPhoneScreen() is also true for this screen and would
    // otherwise give 96.
    if (M2DeviceHelper::isIphone6Screen()) return 86;
    return smallPhoneScreen() ? 96 : 105;
}
double HistoryCell::nameTop() const { return smallPhoneScreen() ? 20 : 22; }

// Works from the left and right edges inward, the texts taking what remains. With a cover 86 high
// and a content width of 375, the cover is 64.5 wide, the texts start at 15 + 64.5 + 12 = 91.5,
// the button starts at 290 and the upper two texts are 290 - 8 - 91.5 = 190.5 wide.
void HistoryCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const auto box = contentView()->bounds();
    const double coverHeightNow = coverHeight();
    const double coverWidth = coverHeightNow * 0.75;
    coverImageView->setFrame(ui::Rect{kCoverLeft, coverTop(), coverWidth, coverHeightNow});
    adTitleLabel->setFrame(ui::Rect{coverWidth - 34, 0, 34, 16});
    updateNewImageView->setFrame(ui::Rect{0, coverHeightNow - 20, 40, 20});
    const double textLeft = coverImageView->right() + 12;
    const double buttonLeft = box.size.width - 15 - kButtonWidth;
    // A row narrower than cover and button together would give a negative width, hence the floor
    // of 0.
    const double textWidth = std::max(0.0, buttonLeft - 8 - textLeft);
    bookNameLabel->setFrame(ui::Rect{textLeft, nameTop(), textWidth, 20});
    readTitleLabel->setFrame(ui::Rect{textLeft, bookNameLabel->bottom() + 12, textWidth, 18});
    // This line sits below the button, so it may run on to the right margin instead of stopping
    // short of the button.
    updataLabel->setFrame(ui::Rect{textLeft, readTitleLabel->bottom() + 8, box.size.width - 15 - textLeft, 18});
    readBtn->setFrame(ui::Rect{buttonLeft, bookNameLabel->y() + 4, kButtonWidth, kButtonHeight});
}

platform::Color HistoryCell::newChaptersColour() { return platform::Color{299 / 255.0, 57 / 255.0, 17 / 255.0, 0.8}; }
platform::Color HistoryCell::plainChaptersColour() { return platform::Color{110 / 255.0, 110 / 255.0, 110 / 255.0, 1}; }

void HistoryCell::contentItem(const std::shared_ptr<BookShelfBookItem>& item, ui::IndexPath, int) {
    // Without an item the row keeps whatever it showed before.
    if (!item) return;
    // 1. The button's look follows the edit mode, then the comic's circle.
    readBtn->setSelected(isEditMode);
    // Edit mode wins over the circle, so a comic with a circle still shows the delete picture
    // while editing.
    readBtn->setBackgroundImage(isEditMode                      ? platform::Image::named("book_shelf_delete")
                                : item->communitySectionId >= 1 ? platform::Image::named("book_shelf_circle")
                                                                : platform::Image::named("shelf_continue_read"),
                                ui::ControlStates::Normal);

    if (item->isAdvertisement()) {
        // 2. An advertisement: its description and corner mark, no reading state.
        coverImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
        // Both branches set the visibility of the same views, so a cell that showed a comic
        // earlier does not carry its reading state into an advertisement, or the reverse.
        readTitleLabel->setHidden(true);
        readBtn->setHidden(true);
        updataLabel->setText(item->adDescription);
        adTitleLabel->setText(item->cornerMark);
        adTitleLabel->setHidden(item->cornerMark.empty());
    } else {
        // 3. A comic: where the reader stopped and what came out last.
        coverImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
        adTitleLabel->setHidden(true);
        readTitleLabel->setHidden(false);
        readBtn->setHidden(false);
        // The tag carries the comic id to touchBtnSkip, which turns it back into a string.
        readBtn->setTag(static_cast<long>(item->bigBookId));
        updataLabel->setText(item->updatePartName.empty() ? std::string(kNoLatestChapter) : item->updatePartName);
        // The stored name can be empty or already be the kNotRead text; both count as unread.
        if (!item->readPartName.empty() && item->readPartName != kNotRead) {
            readTitleLabel->setText("看到：" + item->readPartName);
        } else {
            readTitleLabel->setText(kNotRead);
            // Hidden only provisionally: the edit mode check at the end of the method may show it
            // again, so that check has to stay last.
            readBtn->setHidden(true);
        }
    }
    // 4. Both.
    platform::net::setImageWithURL(coverImageView, item->coverUrl, coverPHImage);
    bookNameLabel->setText(item->bigbookName);
    const bool fresh = item->updateCount >= 1;
    updateNewImageView->setHidden(!fresh);
    updataLabel->setTextColor(fresh ? newChaptersColour() : plainChaptersColour());
    // In edit mode the button removes the row, whatever the row holds.
    if (isEditMode) readBtn->setHidden(false);
}

void HistoryCell::touchBtnSkip(ui::Control& sender) {
    if (!buttonClickBlock) return;
    // The copy keeps the callable alive if the receiver replaces or clears buttonClickBlock during
    // the call.
    auto block = buttonClickBlock;
    block(std::to_string(sender.tag()), isEditMode);
}

void HistoryCell::setSelected(bool selected, bool animated) { ui::TableViewCell::setSelected(selected, animated); }
