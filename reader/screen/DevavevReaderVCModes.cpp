// The reading screen's mode switches: portrait pages or the strip, the hand of the pages, portrait
// or landscape; the landscape views following the device's turns; and the tip pictures that explain
// the gestures. The screen never turns its own interface: landscape turns views by a transform.
#include <cmath>

#include "core/util/M2DeviceHelper.h"
#include "core/util/PListUtils.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "reader/danmaku/DanMaKuHelper.h"
#include "reader/danmaku/DanmuInfoButton.h"
#include "reader/panels/LandscapeSetupView.h"
#include "reader/panels/PortraintSetupView.h"
#include "reader/screen/DevavevReaderVC.h"
#include "reader/screen/ReaderScreenShared.h"
#include "reader/state/CurrentBookReadManager.h"
#include "reader/views/BookReaderInfoView.h"
#include "reader/views/DirureLoadingView.h"
#include "reader/views/VelkBarTypeReader.h"
#include "reader/views/VelkLandscapeReader.h"
#include "reader/views/VelkProtraintReader.h"

namespace ui = platform::ui;

namespace {

using reader_screen::manager;

using reader_screen::screenHeight;
using reader_screen::screenWidth;

ui::Rect fullScreen() { return {0, 0, screenWidth(), screenHeight()}; }

// A stored value counts as empty when it is absent, null or an empty text.
bool isEmptySetting(const std::optional<platform::Value>& value) {
    if (!value || value->is_null()) return true;
    return value->is_string() && value->get<std::string>().empty();
}

// The picture of a tip drawn per screen family: the 4-inch phone's, the tablet's, the others'.
std::string perScreen(const std::string& stem) {
    if (M2DeviceHelper::isIphone5Screen()) return stem + "_long";
    if (M2DeviceHelper::isIpadSeries()) return stem + "_pad";
    return stem + "_nor";
}

}  // namespace

// --- names and positions ---

std::string DevavevReaderVC::tipBarImageName() { return perScreen("tip_bar"); }

std::string DevavevReaderVC::tipPortraintImageName(bool rightHand) {
    return perScreen(rightHand ? "tip_portraint_right" : "tip_portraint_left");
}

std::string DevavevReaderVC::tipLandscapeImageName() { return perScreen("tip_landscape"); }

std::optional<std::string> DevavevReaderVC::danmuTipImageName() {
    if (M2DeviceHelper::isIphone4Screen()) return "danmu_tip_iphone4";
    if (M2DeviceHelper::isIphone5Screen()) return "danmu_tip_iphone5";
    if (M2DeviceHelper::isIphone6Screen()) return "danmu_tip_iphone6";
    if (M2DeviceHelper::isIphone6PlusScreen()) return "danmu_tip_iphone6p";
    if (M2DeviceHelper::isIpadSeries()) return "danmu_tip_ipad";
    return std::nullopt;
}

DevavevReaderVC::IndexPath DevavevReaderVC::mirroredIndexPath(IndexPath indexPath, long long sections,
                                                              long long items) {
    const long long section = sections - 1 - indexPath.section;
    const long long item = items - 1 - indexPath.row;
    return IndexPath::forItem(static_cast<int>(item), static_cast<int>(section));
}

// --- the panels' buttons ---

void DevavevReaderVC::scrollDirectionButtonClick() {
    if (!setupInfo || !setupInfo->isPortrait()) return;
    const bool wasStrip = setupInfo->portraintShowType == 1;
    setupInfo->setPortraintShowType(wasStrip ? 0 : 1);
    if (wasStrip) changeToPortraintNormalType();
    else changeToPortraintBaryType();
}

void DevavevReaderVC::handModeButtonClick() {
    if (!setupInfo || !setupInfo->isPortrait()) return;
    if (setupInfo->portraintShowType == 1) {
        // The strip has no hand: the button only explains the strip.
        hiddenPortraintSetupView();
        createTipBarImageView();
        return;
    }
    if (!portraintReader) return;
    if (setupInfo->isRightHand()) changeToLeftHandMode();
    else changeToRightHandMode();
}

// The orientation and the hand chosen on the panel are the user's stored settings: one the store
// could not take (a full disk) is put back (the store still holds it, so nothing is written) and
// the reader stays as it was.
void DevavevReaderVC::landscapeButtonClick() {
    if (!setupInfo || !setupInfo->isPortrait()) return;
    if (!setupInfo->setIsPortrait(false)) {
        // Memory back to what the store holds; writing the value held writes nothing.
        (void)setupInfo->setIsPortrait(true);
        return;
    }
    changeToLandscapeLayout();
}

void DevavevReaderVC::portraintButtonClick() {
    if (!setupInfo || setupInfo->isPortrait()) return;
    if (!setupInfo->setIsPortrait(true)) {
        // Memory back to what the store holds; writing the value held writes nothing.
        (void)setupInfo->setIsPortrait(false);
        return;
    }
    changeToPortraintLayout();
}

// --- pages and strip ---

void DevavevReaderVC::changeToPortraintBaryType() {
    if (!portraintReader) return;
    portraintReader->clearAllSubCells();
    hiddenPortraintSetupView();
    showScrollDirecrtionTipImageWithDirection(false);
    if (!isRightHand()) {
        const IndexPath shown = portraintReader->visibleCurrentIndexPath();
        endDeceleIndexPath = mirroredIndexPath(shown, portraintReader->numberOfSections(),
                                               portraintReader->numberOfItemsInSection(shown.section));
    }
    portraintReader->removeFromSuperview();
    portraintReader.reset();
    installReader(ReaderKind::Strip);
    barReader->scrollToItemAtIndexPath(endDeceleIndexPath, 1, false);
}

void DevavevReaderVC::changeToPortraintNormalType() {
    if (!barReader) return;
    barReader->clearAllSubCells();
    hiddenPortraintSetupView();
    showScrollDirecrtionTipImageWithDirection(true);
    if (!isRightHand()) {
        const IndexPath shown = barReader->visibleIndexPath();
        endDeceleIndexPath =
            mirroredIndexPath(shown, barReader->numberOfSections(), barReader->numberOfItemsInSection(shown.section));
    }
    barReader->removeFromSuperview();
    barReader.reset();
    installReader(ReaderKind::Pages);
    portraintReader->reloadData();
    portraintReader->scrollToItemAtIndexPath(endDeceleIndexPath, 1, false);
}

// --- the hand ---

void DevavevReaderVC::changeToRightHandMode() {
    if (!setupInfo || !portraintReader) return;
    if (!setupInfo->setIsRightHand(true)) {
        // Memory back to what the store holds; writing the value held writes nothing.
        (void)setupInfo->setIsRightHand(false);
        return;
    }
    hiddenPortraintSetupView();
    createTipPortraintImageView();
    setHandModeButtonTitle(kLeftHandTitle);
    portraintReader->LeftHandToRightHand();
    endDeceleIndexPath = portraintReader->visibleCurrentIndexPath();
}

void DevavevReaderVC::changeToLeftHandMode() {
    if (!setupInfo || !portraintReader) return;
    if (!setupInfo->setIsRightHand(false)) {
        // Memory back to what the store holds; writing the value held writes nothing.
        (void)setupInfo->setIsRightHand(true);
        return;
    }
    hiddenPortraintSetupView();
    createTipPortraintImageView();
    setHandModeButtonTitle(kRightHandTitle);
    portraintReader->RightHandToLeftHand();
    endDeceleIndexPath = portraintReader->visibleCurrentIndexPath();
}

// --- orientation ---

void DevavevReaderVC::putUpNewLoadingView() {
    if (dirureLoadingView) {
        dirureLoadingView->invalidateTimer();
        dirureLoadingView->removeFromSuperview();
        dirureLoadingView.reset();
    }
    buildLoadingView();
}

void DevavevReaderVC::changeToLandscapeLayout() {
    if (!setupInfo) return;
    if (danMaKuHelper) danMaKuHelper->cancelDanMaKu();
    putUpNewLoadingView();
    manager().addLandscapeModeObserver();
    hiddenPortraintSetupView();

    const bool strip = setupInfo->portraintShowType == 1;
    std::shared_ptr<ui::ScrollView> leaving;
    if (strip && barReader) {
        barReader->clearAllSubCells();
        leaving = barReader;
    } else if (portraintReader) {
        portraintReader->clearAllSubCells();
        if (!isRightHand()) {
            const IndexPath shown = portraintReader->visibleCurrentIndexPath();
            endDeceleIndexPath = mirroredIndexPath(shown, portraintReader->numberOfSections(),
                                                   portraintReader->numberOfItemsInSection(shown.section));
        }
        leaving = portraintReader;
    }
    if (leaving) leaving->removeFromSuperview();
    barReader.reset();
    portraintReader.reset();

    installReader(ReaderKind::Landscape);
    landscapeReader->scrollToItemAtIndexPath(endDeceleIndexPath, 1, false);

    if (bookReaderInfoView) bookReaderInfoView->refreshInfoViewWhereLandscapeLayoutWithAngle(CurrentReaderSetup::kHalfPi);
    rotateLandscapePanel(CurrentReaderSetup::kHalfPi);
    removeLoadingViewLater();
}

void DevavevReaderVC::changeToPortraintLayout() {
    if (!setupInfo) return;
    putUpNewLoadingView();
    manager().removeLandscapeModeObserver();
    hiddenLandscapeSetupView();
    if (landscapeReader) {
        landscapeReader->clearAllSubCells();
        if (setupInfo->portraintShowType == 0 && !isRightHand()) {
            const IndexPath shown = landscapeReader->visibleIndexPath();
            endDeceleIndexPath = mirroredIndexPath(shown, landscapeReader->numberOfSections(),
                                                   landscapeReader->numberOfItemsInSection(shown.section));
        }
        landscapeReader->removeFromSuperview();
        landscapeReader.reset();
    }
    if (bookReaderInfoView) bookReaderInfoView->refreshInfoViewWherePortraintLayout();

    if (setupInfo->portraintShowType == 1) {
        installReader(ReaderKind::Strip);
        barReader->scrollToItemAtIndexPath(endDeceleIndexPath, 1, false);
    } else {
        installReader(ReaderKind::Pages);
        portraintReader->reloadData();
        portraintReader->scrollToItemAtIndexPath(endDeceleIndexPath, 1, false);
    }

    if (danmuInfoButton) danmuInfoButton->setHidden(false);
    refreshDanmu();
    removeLoadingViewLater();
}

// --- device turns in landscape ---

void DevavevReaderVC::landscapeModeNeedToChangeWithRotation(double rotation) {
    if (!setupInfo) return;
    setupInfo->setAngle(rotation);
    std::weak_ptr<DevavevReaderVC> weak = self();
    ui::View::animateWithDuration(kRotationDuration, [weak, rotation] {
        auto s = weak.lock();
        if (!s) return;
        const auto turn = ui::AffineTransform::rotation(rotation);
        if (s->landscapeReader) s->landscapeReader->setTransform(turn);
        s->rotateLandscapePanel(rotation);
        if (s->bookReaderInfoView) s->bookReaderInfoView->refreshInfoViewWhereLandscapeLayoutWithAngle(rotation);
        if (s->dirureLoadingView) s->dirureLoadingView->setTransform(turn);
        if (s->tipImageView) s->tipImageView->setTransform(turn);
        if (s->brightnessView && !s->brightnessView->isHidden()) s->brightnessView->setTransform(turn);
    });
}

// --- tips ---

void DevavevReaderVC::showTipImage(const platform::Image& image, const ui::Rect& frame, std::optional<double> angle) {
    // A new tip takes the place of the one on show.
    if (tipImageView) tipImageView->removeFromSuperview();
    auto tip = ui::make<ui::ImageView>(frame);
    tip->setImage(image);
    tip->setUserInteractionEnabled(true);
    if (angle) tip->setTransform(ui::AffineTransform::rotation(*angle));
    std::weak_ptr<DevavevReaderVC> weak = self();
    tip->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
        if (auto s = weak.lock()) s->dismissTipImage(g);
    }));
    view()->addSubview(tip);
    tipImageView = tip;
}

void DevavevReaderVC::createTipBarImageView() { showTipImage(platform::Image::named(tipBarImageName()), fullScreen(), std::nullopt); }

void DevavevReaderVC::createTipPortraintImageView() {
    showTipImage(platform::Image::named(tipPortraintImageName(isRightHand())), fullScreen(), std::nullopt);
}

void DevavevReaderVC::createTipLandscapeImageView() {
    // H wide and W high around the screen's centre, turned as the landscape reader is.
    const double w = screenWidth(), h = screenHeight();
    const ui::Rect frame{(w - h) / 2, (h - w) / 2, h, w};
    showTipImage(platform::Image::named(tipLandscapeImageName()), frame, setupInfo ? setupInfo->angle : CurrentReaderSetup::kHalfPi);
}

void DevavevReaderVC::createTipDanmuImageView() {
    if (!setupInfo || !setupInfo->isPortrait()) return;
    if (!isEmptySetting(PListUtils::valueForKey(kDanmuTipKey))) return;
    // A screen the tip was not drawn for gets no tip (and no empty cover that would eat a tap).
    const auto name = danmuTipImageName();
    if (!name) return;
    // A mark not kept only shows the tip again at a later reading.
    (void)PListUtils::setValue(platform::Value(kDanmuTipShown), kDanmuTipKey);
    showTipImage(platform::Image::named(*name), fullScreen(), std::nullopt);
}

void DevavevReaderVC::dismissTipImage(ui::GestureRecognizer& recognizer) {
    ui::View* tapped = recognizer.view();
    if (!tapped) return;
    auto tip = std::static_pointer_cast<ui::View>(tapped->shared_from_this());
    // Touches end with the tap: a second tap during the fade starts nothing.
    tip->setUserInteractionEnabled(false);
    std::weak_ptr<DevavevReaderVC> weak = self();
    ui::View::animateWithDuration(
        kTipFadeDuration, [tip] { tip->setAlpha(0); },
        [weak, tip](bool) {
            tip->removeFromSuperview();
            auto s = weak.lock();
            if (s && s->tipImageView == tip) s->tipImageView.reset();
        });
}

void DevavevReaderVC::showScrollDirecrtionTipImageWithDirection(bool pages) {
    hiddenScrollDirectionTipImage();
    auto cover = ui::make(fullScreen());
    cover->setBackgroundColor(platform::Color::clear());
    const double w = pages ? kHoriTipWidth : kVerTipWidth;
    const double h = pages ? kHoriTipHeight : kVerTipHeight;
    auto picture = ui::make<ui::ImageView>(ui::Rect{0, 0, w, h});
    picture->setImage(platform::Image::named(pages ? "tip_bar_hori" : "tip_bar_ver"));
    picture->setCenter({screenWidth() / 2, screenHeight() / 2});
    cover->addSubview(picture);
    std::weak_ptr<DevavevReaderVC> weak = self();
    auto hide = [weak](ui::GestureRecognizer&) {
        if (auto s = weak.lock()) s->hiddenScrollDirectionTipImage();
    };
    cover->addGestureRecognizer(std::make_shared<ui::PanGestureRecognizer>(hide));
    cover->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(hide));
    view()->addSubview(cover);
    fullScreenView = cover;
}

void DevavevReaderVC::hiddenScrollDirectionTipImage() {
    if (!fullScreenView) return;
    fullScreenView->removeFromSuperview();
    fullScreenView.reset();
}

// --- the panels' part ---

void DevavevReaderVC::rotateLandscapePanel(double angle) {
    if (landscapeSetupView) landscapeSetupView->setTransform(ui::AffineTransform::rotation(angle));
}

void DevavevReaderVC::setHandModeButtonTitle(const std::string& title) {
    if (!portraintSetupView) return;
    if (auto button = portraintSetupView->handModeButton()) button->setTitle(title, ui::ControlStates::Normal);
}
