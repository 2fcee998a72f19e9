/*
 * Shows one chapter's download state and turns a tap on its button into a request to the delegate.
 * The list feeds values in as texts; the setters skip unchanged ones and convert the rest into a
 * picture, a bar position or a label. A tap is first checked against the network state, may then
 * wait for the user's answer to an alert, and ends in handleTap, which passes the status on. The
 * cell does not change its own status on a tap; a new one comes in through setStates. The
 * visibility of the selection circle decides where layoutSubviews starts the name and the bar.
 */
#include "library/screens/VDownloadDetailCell.h"

#include <optional>

#include "core/util/CLMsgBox.h"
#include "core/util/M2DeviceHelper.h"
#include "core/util/Tool.h"
#include "core/util/UIControlBlock.h"
#include "core/util/ValuePath.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ProgressView.h"

namespace ui = platform::ui;

namespace {

constexpr double kCircleSize = 18;
constexpr double kButtonSize = 44;
constexpr double kRightMargin = 10;
constexpr double kInfoWidth = 80;
// Where the name and the bar start, without and with the selection circle beside them.
constexpr double kContentLeft = 15;
// The circle starts at 14 and is 18 wide, so it ends at 32 and leaves 10 points before the text at
// 42.
constexpr double kContentLeftEditing = 42;

// The operation button's picture for a status, or nothing when the status has none.
std::optional<platform::Image> operationImage(long status) {
    switch (status) {
        case 0:
        case 3: return platform::Image::named("shelf_pause");
        case 1:
        case 2:
        case 4:
        case 5: return platform::Image::named("shelf_pending");
        case 6: return platform::Image::named("shelf_start");
        default: return std::nullopt;
    }
}

}  // namespace

// The frames are computed from the screen width as a starting layout; layoutSubviews recomputes
// the horizontal ones from the cell's own width.
VDownloadDetailCell::VDownloadDetailCell() {
    const double width = platform::Screen::bounds().width;
    setFrame(ui::Rect{0, 0, width, kRowHeight});
    contentView()->setFrame(bounds());
    lblPartNumber = ui::make<ui::Label>(ui::Rect{kContentLeft, 12, width - kContentLeft - kButtonSize - kInfoWidth - 2 * kRightMargin, 20});
    lblPartNumber->setFont(platform::Font::systemFontOfSize(14));
    lblPartNumber->setTextColor(platform::Color::rgb(51, 51, 51));
    contentView()->addSubview(lblPartNumber);
    lblDownloadDetailInfo = ui::make<ui::Label>(ui::Rect{width - kButtonSize - 2 * kRightMargin - kInfoWidth, 12, kInfoWidth, 20});
    lblDownloadDetailInfo->setFont(platform::Font::systemFontOfSize(12));
    lblDownloadDetailInfo->setTextColor(platform::Color::rgb(153, 153, 153));
    lblDownloadDetailInfo->setTextAlignment(ui::TextAlignment::Right);
    contentView()->addSubview(lblDownloadDetailInfo);
    progressShow = ui::make<ui::ProgressView>(ui::Rect{kContentLeft, 46, width - kContentLeft - kButtonSize - 2 * kRightMargin, 2});
    contentView()->addSubview(progressShow);
    btnOper = ui::Button::buttonWithType(ui::Button::Type::Custom);
    btnOper->setFrame(ui::Rect{width - kButtonSize - kRightMargin, (kRowHeight - kButtonSize) / 2, kButtonSize, kButtonSize});
    contentView()->addSubview(btnOper);
    selectV = ui::make<ui::View>(ui::Rect{14, 27, kCircleSize, kCircleSize});
    contentView()->addSubview(selectV);
    // Has to come last, because it dereferences btnOper, progressShow and selectV.
    awakeFromNib();
}

void VDownloadDetailCell::registerNib() {
    if (ui::Nib::exists(kNibName)) return;
    ui::Nib::registerNib(kNibName, [] { return std::static_pointer_cast<ui::View>(std::make_shared<VDownloadDetailCell>()); });
}

void VDownloadDetailCell::awakeFromNib() {
    btnOper->setBackgroundImage(platform::Image::named("download_oper_normal"), ui::ControlStates::Normal);
    // The button lives inside the cell and goes with it, so its callback may call the cell (the cell
    // is still being made here: there is no shared owner to hold weakly yet).
    handleControlEvent(*btnOper, ui::ControlEvent::TouchUpInside, [this](ui::Control&) {
        // Holds the cell until the tap is handled, even if the delegate's reaction makes the list
        // let go of it.
        auto keep = shared_from_this();
        onTapOperBtn();
    });
    progressShow->setProgressTintColor(platform::Color::rgb(48, 192, 108));
    // layoutSubviews does not place the circle, so the position chosen here stays.
    if (M2DeviceHelper::isIphone4Screen()) selectV->setFrame(ui::Rect{11.5, 25.5, kCircleSize, kCircleSize});
    selectV->layer().setCornerRadius(kCircleSize / 2);
    selectV->layer().setBorderWidth(1);
    selectV->layer().setBorderColor(platform::Color::rgb(128, 128, 128));
    selectV->setHidden(true);
}

void VDownloadDetailCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // The bar stretches with the cell; the button and the info label keep their distance to the
    // right edge; the name and the bar make room for the selection circle while it shows.
    const double width = bounds().size.width;
    // The circle's hidden flag is the one record of the indent; there is no separate edit-mode
    // field to keep in step.
    const double left = selectV->isHidden() ? kContentLeft : kContentLeftEditing;
    btnOper->setX(width - kButtonSize - kRightMargin);
    lblDownloadDetailInfo->setX(width - kButtonSize - 2 * kRightMargin - kInfoWidth);
    // Reads the info label's new x, and the bar below reads the button's, so both must be moved
    // first. At a width of 320 the label sits at 176 and the button at 266, giving a name width of
    // 151 and a bar width of 241 without the circle, or 124 and 214 with it.
    lblPartNumber->setFrame(ui::Rect{left, 12, lblDownloadDetailInfo->x() - kRightMargin - left, 20});
    progressShow->setFrame(ui::Rect{left, 46, btnOper->x() - kRightMargin - left, 2});
}

void VDownloadDetailCell::setStates(const std::string& states) {
    if (states == states_) return;
    states_ = states;
    // A status without a picture leaves the button's image as it was, while states_ already holds
    // the new text.
    if (const auto image = operationImage(static_cast<long>(leadingInteger(states)))) {
        btnOper->setImage(*image, ui::ControlStates::Normal);
        // The same image is set for the highlighted state, so the picture stays the same while the
        // button is pressed.
        btnOper->setImage(*image, ui::ControlStates::Highlighted);
    }
}

void VDownloadDetailCell::setProgress(const std::string& progress) {
    if (progress == progress_) return;
    progress_ = progress;
    // The text is a percentage and the bar takes a fraction: "45" becomes 0.45.
    progressShow->setProgress(leadingReal(progress) / 100.0);
}

void VDownloadDetailCell::setDownloadDetailInfo(const std::string& info) {
    if (info == downloadDetailInfo_) return;
    downloadDetailInfo_ = info;
    lblDownloadDetailInfo->setText(info);
}

void VDownloadDetailCell::setChecked(bool checked) {
    checked_ = checked;
    selectV->setBackgroundColor(checked ? platform::Color::rgb(48, 199, 84) : platform::Color::clear());
}

void VDownloadDetailCell::setSelectionCircleVisible(bool visible) {
    // Equal when the circle is already in the wanted state, which saves a needless layout pass.
    if (selectV->isHidden() == !visible) return;
    selectV->setHidden(!visible);
    // The name and the bar move only in layoutSubviews, so a change of visibility has to ask for
    // it.
    setNeedsLayout();
}

void VDownloadDetailCell::onTapOperBtn() {
    const long status = static_cast<long>(leadingInteger(states_));
    const std::string network = Tool::getNetWorkStates();
    // Status 6 passes even without a network. The network name is compared letter for letter, so
    // its spelling here has to stay as it is.
    if (status != 6 && network == "unkonwnNetType") {
        CLMsgBox::sharedInstance().showHUDTextOnly(kNoNetworkMessage, kNoNetworkMessageSeconds, shared_from_this());
        return;
    }
    // These are the statuses drawn with "shelf_pending". The others, 0, 3 and 6 among them, go to
    // the delegate on mobile data without a question.
    const bool starts = status == 1 || status == 2 || status == 4 || status == 5;
    if (network == "WIFI" || !starts) {
        handleTap(status);
        return;
    }
    // Starting a chapter on another network asks first; "确定" takes the status of that moment.
    auto alert = ui::AlertView::create(kAlertTitle, kMobileDataMessage, {}, std::string("取消"), {"确定"});
    // The alert can outlive the cell, so its handler holds the cell weakly and touches this only
    // after the lock has succeeded.
    std::weak_ptr<ui::View> weak = weak_from_this();
    alert->setHandler([this, weak](int index) {
        auto keep = weak.lock();
        // Button 1 is "确定"; any other answer leaves the download as it is.
        if (index != 1 || !keep) return;
        handleTap(static_cast<long>(leadingInteger(states_)));
    });
    alert->show();
}

void VDownloadDetailCell::handleTap(long status) {
    // The delegate is held weakly; once it is gone, the tap has no effect.
    if (auto delegate = delegate_.lock()) delegate->onTapOperDownloadTask(*this, status);
}
