/*
 * Shows one comic as a cover with its name beneath. The constructor creates the two subviews,
 * layoutSubviews sizes them to the cell, and refreshComicCellWithModel fills them from a model.
 */
#include "reader/panels/DevaveVoMoreComicCell.h"

#include "core/util/ValuePath.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"

namespace ui = platform::ui;

DevaveVoMoreComicCell::DevaveVoMoreComicCell() {
    // This frame and the title's are provisional; layoutSubviews replaces both.
    auto cover = ui::make<ui::ImageView>(bounds());
    cover->setContentMode(ui::ContentMode::ScaleAspectFill);
    cover->setClipsToBounds(true);
    contentView()->addSubview(cover);
    // A weak handle: the content view owns the image view, so it must be added before the local
    // pointer goes.
    comicImageView = cover;
    auto title = ui::make<ui::Label>(ui::Rect{0, 0, 0, kTitleHeight});
    title->setFont(platform::Font::systemFontOfSize(13));
    title->setTextColor(platform::Color::black());
    title->setTextAlignment(ui::TextAlignment::Center);
    contentView()->addSubview(title);
    comicTitleLabel = title;
    layer().setCornerRadius(5);
    setClipsToBounds(true);
}

void DevaveVoMoreComicCell::registerNib() {
    if (ui::Nib::exists(kNibName)) return;
    ui::Nib::registerNib(kNibName, [] { return std::static_pointer_cast<ui::View>(std::make_shared<DevaveVoMoreComicCell>()); });
}

// The title keeps its 20 points and the cover takes the rest: a cell 150 high gives a cover of 130
// with the title starting at 130. The lower bound of 0 keeps a cell under 20 high from getting a
// negative cover height.
void DevaveVoMoreComicCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const auto box = contentView()->bounds();
    if (auto cover = comicImageView.lock())
        cover->setFrame(ui::Rect{0, 0, box.size.width, std::max(0.0, box.size.height - kTitleHeight)});
    if (auto title = comicTitleLabel.lock())
        title->setFrame(ui::Rect{0, std::max(0.0, box.size.height - kTitleHeight), box.size.width, kTitleHeight});
}

// Sets both the picture and the name on each call, with an empty text for a missing key, so a
// reused cell doesn't keep the previous comic's name. The index path isn't used.
void DevaveVoMoreComicCell::refreshComicCellWithModel(const platform::Value& model, ui::IndexPath) {
    if (auto cover = comicImageView.lock())
        platform::net::setImageWithURL(cover, strValue(model, "coverurl", ""), platform::Image::named("place_hold_img_v"));
    if (auto title = comicTitleLabel.lock()) title->setText(strValue(model, "bigbook_name", ""));
}
