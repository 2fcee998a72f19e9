#include "catalogue/VDetailSourcesCell.h"

#include "platform/graphics/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui = platform::ui;

namespace {

platform::Image stretchable(const std::string& name) {
    return platform::Image::named(name).resizableWithCapInsets(platform::EdgeInsets{0, 8, 0, 8});
}

}  // namespace

VDetailSourcesCell::VDetailSourcesCell() {
    readImage = platform::Image::named("download_has_read");
    orangeImage = stretchable("vdetail_cellbg_orange");
    whiteImage = stretchable("vdetail_cellbg_white");
    grayImage = stretchable("vdetail_cellbg_gray");

    background_ = ui::make<ui::ImageView>(ui::Rect{0, 0, 0, 0});
    label_ = ui::make<ui::Label>(ui::Rect{0, 0, 0, 0});
    label_->setTextAlignment(ui::TextAlignment::Center);
    readMark_ = ui::make<ui::ImageView>(ui::Rect{0, 0, 0, 0});
    contentView()->addSubview(background_);
    contentView()->addSubview(label_);
    contentView()->addSubview(readMark_);
    cellBgImageView = background_;
    caption = label_;
    readFlag = readMark_;
}

bool VDetailSourcesCell::isOrangeStatus(int status) {
    return status == 0 || status == 3 || status == 6;
}

void VDetailSourcesCell::setupCellWithTitle(const std::string& title, int status, bool read) {
    label_->setText(title);
    setStatus(status);
    readMark_->setImage(read ? readImage : platform::Image());
    readMark_->setHidden(!read);
}

void VDetailSourcesCell::setStatus(int status) {
    status_ = status;
    if (isOrangeStatus(status)) {
        background_->setImage(orangeImage);
        label_->setTextColor(platform::Color::white());
    } else {
        background_->setImage(whiteImage);
        label_->setTextColor(platform::Color::black());
    }
}

void VDetailSourcesCell::setHighlighted(bool highlighted) {
    CollectionViewCell::setHighlighted(highlighted);
    if (status_ == kStatusDownloadRow) return;
    background_->setImage(highlighted ? grayImage : whiteImage);
}

void VDetailSourcesCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    const ui::Rect bounds = contentView()->bounds();
    background_->setFrame({0, 0, bounds.size.width, bounds.size.height});
    label_->setFrame({4, 0, bounds.size.width - 8, bounds.size.height});
    readMark_->setFrame({bounds.size.width - 14, 0, 14, 14});
}
