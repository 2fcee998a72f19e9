/*
 * Draws one entry of a picture grid: an image box on top and a centred caption strip under it. The
 * constructor builds both views once, layoutSubviews places them from the current bounds, and
 * refreshCellWith puts a new entry into a cell that may be reused. Titles pass through captionOf,
 * which counts UTF-16 units while walking UTF-8 bytes.
 */
#include "discovery/find/FindCollectionCell.h"

#include "core/util/RoundCornerImageView.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"

namespace ui = platform::ui;

namespace {

// The length in bytes of the UTF-8 sequence a lead byte starts (a stray byte counts as one).
std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

FindCollectionCell::FindCollectionCell() {
    placeHolderImage = platform::Image::named("find_placeholder");
    iconImageView = ui::make<RoundCornerImageView>(ui::Rect{});
    iconImageView->setCornerRadius(10);
    iconImageView->setImage(placeHolderImage);
    iconImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    iconImageView->setBackgroundColor(platform::Color::rgb(247, 245, 248));
    contentView()->addSubview(iconImageView);
    titleLabel = ui::make<ui::Label>(ui::Rect{});
    titleLabel->setBackgroundColor(platform::Color::clear());
    titleLabel->setTextColor(platform::Color::rgb(51, 51, 51));
    titleLabel->setFont(platform::Font::systemFontOfSize(14));
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    contentView()->addSubview(titleLabel);
}

void FindCollectionCell::registerNib() {
    if (ui::Nib::exists(kNibName)) return;
    ui::Nib::registerNib(kNibName, [] { return std::static_pointer_cast<ui::View>(std::make_shared<FindCollectionCell>()); });
}

void FindCollectionCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const auto box = contentView()->bounds();
    // The strip takes its fixed height first and the picture gets the rest; a cell lower than 30
    // points leaves the picture no height instead of a negative one.
    const double side = std::max(0.0, box.size.height - kCaptionHeight);
    iconImageView->setFrame(ui::Rect{0, 0, box.size.width, side});
    titleLabel->setFrame(ui::Rect{0, side, box.size.width, kCaptionHeight});
}

void FindCollectionCell::refreshCellWith(const std::shared_ptr<AdvertiseItem>& item) {
    platform::net::setImageWithURL(iconImageView, item ? item->imageurl : std::string(), placeHolderImage);
    // A null item blanks the caption, so a reused cell does not keep the previous entry's text.
    titleLabel->setText(captionOf(item ? item->title : std::string()));
}

std::string FindCollectionCell::captionOf(const std::string& title) {
    std::size_t units = 0, end = 0;
    bool cut = false;
    for (std::size_t at = 0; at < title.size();) {
        const std::size_t length = std::min(sequenceLength(static_cast<unsigned char>(title[at])), title.size() - at);
        // A four-byte sequence is a surrogate pair in UTF-16, hence two units. "abcd" followed by
        // an emoji would need 4 + 2 = 6 units, so the result is "abcd".
        const std::size_t charUnits = length == 4 ? 2 : 1;
        if (units + charUnits > kCaptionLength) {
            cut = true;
            break;
        }
        units += charUnits;
        at += length;
        end = at;
    }
    return cut ? title.substr(0, end) : title;
}
