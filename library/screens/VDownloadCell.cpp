/*
 * Builds and lays out one row of a download list, with a cover picture, two text lines and a
 * progress bar on the left and a state button with its caption on the right. The constructor
 * creates the subviews with starting frames, and layoutSubviews then sizes them from the row's
 * real width and height. Setters keep the value and pass it straight to the matching view. A tap
 * on the state button goes through operationBtnClick to whatever callback the owner has stored in
 * operationBtnBlock. The edit-mode overlay and check mark start hidden and are switched together,
 * apart from the checked flag.
 */
#include "library/screens/VDownloadCell.h"

#include "core/util/UIControlBlock.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ProgressView.h"

namespace ui = platform::ui;
using platform::Color;

namespace {
const Color kNormalBackground = Color::rgb(247, 245, 248);
const Color kHighlightedBackground = Color::rgb(219, 217, 220);
}  // namespace

// Subviews are added from back to front: the half-transparent cover comes after the row's content
// so that it dims it, and checkBtn comes after the cover so that the mark stays at full strength.
VDownloadCell::VDownloadCell() : ui::TableViewCell(ui::TableViewCell::Style::Default, kNibName) {
    setBackgroundColor(kNormalBackground);
    contentView()->setBackgroundColor(Color::clear());
    book_img = ui::make<ui::ImageView>(ui::Rect{10, 10, 72, 95});
    book_img->layer().setCornerRadius(5);
    book_img->setClipsToBounds(true);
    book_img->setContentMode(ui::ContentMode::ScaleAspectFill);
    contentView()->addSubview(book_img);

    lblBookName = ui::make<ui::Label>(ui::Rect{94, 14, 150, 20});
    lblBookName->setFont(platform::Font::systemFontOfSize(16));
    lblBookName->setTextColor(Color::rgb(53, 53, 53));
    contentView()->addSubview(lblBookName);
    lblfinishDownloadBrief = ui::make<ui::Label>(ui::Rect{94, 44, 150, 16});
    lblfinishDownloadBrief->setFont(platform::Font::systemFontOfSize(13));
    lblfinishDownloadBrief->setTextColor(Color::rgb(136, 136, 136));
    contentView()->addSubview(lblfinishDownloadBrief);
    downloadProgress = ui::make<ui::ProgressView>(ui::Rect{94, 79, 150, 2});
    // Drawn twice as thick as the platform's bar.
    downloadProgress->setTransform(platform::AffineTransform::scale(1, 2));
    downloadProgress->setProgressTintColor(Color::rgb(48, 192, 108));
    contentView()->addSubview(downloadProgress);

    statusBtn = ui::make<ui::Button>(ui::Rect{0, 26, 44, 44});
    statusBtn->setAdjustsImageWhenHighlighted(false);
    contentView()->addSubview(statusBtn);
    lbldownloadBrief = ui::make<ui::Label>(ui::Rect{0, 72, 64, 16});
    lbldownloadBrief->setFont(platform::Font::systemFontOfSize(12));
    lbldownloadBrief->setTextColor(Color::rgb(136, 136, 136));
    lbldownloadBrief->setTextAlignment(ui::TextAlignment::Center);
    contentView()->addSubview(lbldownloadBrief);

    cover = ui::make<ui::View>(bounds());
    cover->setBackgroundColor(Color::white().withAlpha(0.5));
    cover->setHidden(true);
    contentView()->addSubview(cover);
    checkBtn = ui::make<ui::Button>(ui::Rect{0, 0, 22, 22});
    checkBtn->setUserInteractionEnabled(false);  // the row's tap marks it
    checkBtn->setHidden(true);
    contentView()->addSubview(checkBtn);
    // Must follow the creation of checkBtn, which setChecked dereferences to give it its first
    // picture.
    setChecked(false);

    handleControlEvent(*statusBtn, ui::ControlEvent::TouchUpInside, [this](ui::Control&) { operationBtnClick(); });
}

void VDownloadCell::registerNib() {
    // A repeated call stops here, so the factory is registered under the name a single time.
    if (ui::Nib::exists(kNibName)) return;
    ui::Nib::registerNib(kNibName, [] { return std::static_pointer_cast<ui::View>(std::make_shared<VDownloadCell>()); });
}

void VDownloadCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const auto box = contentView()->bounds();
    const double w = box.size.width, h = box.size.height;
    // Keeps the cover at 72:95 with 10 points above and below. A 115-point row gives a height of
    // 95 and a width of 72, so the text starts at 10 + 72 + 12 = 94, as in the constructor.
    book_img->setFrame({10, 10, (h - 20) * 72 / 95, h - 20});
    const double textLeft = book_img->frame().origin.x + book_img->frame().size.width + 12;
    // The 76 points kept free on the right hold the 64-point state caption and a 12-point gap. In
    // a 320-point row with textLeft 94 this leaves 150.
    const double textWidth = w - textLeft - 76;
    lblBookName->setFrame({textLeft, 14, textWidth, 20});
    lblfinishDownloadBrief->setFrame({textLeft, 44, textWidth, 16});
    // Placed by bounds and centre: its frame is scaled.
    downloadProgress->setBounds({0, 0, textWidth, 2});
    downloadProgress->setCenter({textLeft + textWidth / 2, h - 35});
    // Button and caption share the centre line w - 32: the button spans w - 54 to w - 10, the
    // caption w - 64 to w.
    statusBtn->setFrame({w - 54, h / 2 - 30, 44, 44});
    lbldownloadBrief->setFrame({w - 64, h / 2 + 16, 64, 16});
    cover->setFrame(box);
    checkBtn->setFrame({w - 38, (h - 22) / 2, 22, 22});
}

void VDownloadCell::setBookName(const std::string& name) {
    bookName_ = name;
    lblBookName->setText(name);
}

void VDownloadCell::setDownloadBriefInfo(const std::string& text) {
    downloadBriefInfo_ = text;
    lbldownloadBrief->setText(text);
}

void VDownloadCell::setFinishDownloadBriefInfo(const std::string& text) {
    finishDownloadBriefInfo_ = text;
    lblfinishDownloadBrief->setText(text);
}

// Changes the flag and the picture but not the visibility, so a row can be marked before the check
// mark is shown.
void VDownloadCell::setChecked(bool checked) {
    checked_ = checked;
    checkBtn->setImage(checked ? platform::Image::named("shelf_checked") : platform::Image::named("shelf_unchecked"),
                       ui::ControlStates::Normal);
}

void VDownloadCell::setShowCoverAndCheckButton(bool show) {
    showCover_ = show;
    cover->setHidden(!show);
    checkBtn->setHidden(!show);
}

void VDownloadCell::operationBtnClick() {
    // Calling an empty std::function throws, so a row without an action ignores the tap.
    if (operationBtnBlock) operationBtnBlock();
}

void VDownloadCell::setHighlighted(bool highlighted, bool animated) {
    ui::TableViewCell::setHighlighted(highlighted, animated);
    // The colour is set at once; the animated flag reaches only the base class.
    setBackgroundColor(highlighted ? kHighlightedBackground : kNormalBackground);
}
