// The reading screen as the host of its control panels: showing and hiding them, the actions of
// their buttons (share, save, brightness, feedback, circle, pre-read), the pre-read alerts, the
// brightness slider and the bullet-comment composer.
#include <cstdio>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/util/AlbumSaveMessage.h"
#include "core/util/SettingsKeys.h"
#include "core/util/Tool.h"
#include "core/util/UIControlBlock.h"
#include "core/util/UIViewConstraint.h"
#include "frame/CircleListJumpHelper.h"
#include "frame/ScreenRegistry.h"
#include "frame/ShareSDKHelper.h"
#include "platform/device/Device.h"
#include "platform/device/PhotoAlbum.h"
#include "platform/device/Screen.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Slider.h"
#include "reader/danmaku/DanMaKuHelper.h"
#include "reader/danmaku/DanMuSendView.h"
#include "reader/danmaku/DanmuInfoButton.h"
#include "reader/panels/LandscapeSetupView.h"
#include "reader/panels/PortraintSetupView.h"
#include "reader/screen/DevavevReaderVC.h"
#include "reader/screen/ReaderScreenShared.h"
#include "reader/state/CurrentBookReadManager.h"
#include "reader/views/DirureLandscapeCollectionCell.h"
#include "reader/views/DirurePortraintCell.h"
#include "reader/views/VelkBarTypeReader.h"
#include "reader/views/VelkLandscapeReader.h"
#include "reader/views/VelkProtraintReader.h"

namespace ui = platform::ui;

namespace {

using reader_screen::manager;

// True when the system version is lower than `major` (compared as a version number: "10.0" is not
// lower than "8.0").
bool systemVersionBelow(int major) {
    // Reading an int stops at the first dot, so "10.0" gives 10 and "7.1.2" gives 7. Text that
    // does not begin with a number counts as not lower.
    std::istringstream in(platform::Device::systemVersion());
    int first = 0;
    if (!(in >> first)) return false;
    return first < major;
}

// Runs `action` on the screen when the control is tapped, while the screen lives.
void onTap(const std::shared_ptr<ui::Button>& button, const std::weak_ptr<DevavevReaderVC>& weak,
           void (*action)(DevavevReaderVC&)) {
    // A panel layout may lack a button; its action is then simply not wired.
    if (!button) return;
    // The locked pointer keeps the screen alive until the action returns, even when the action
    // pops it off the navigation stack. The action is a plain function pointer, so it can capture
    // nothing and receives the screen as its argument.
    handleControlEvent(*button, ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
        if (auto screen = weak.lock()) action(*screen);
    });
}

std::string preReadOfferMessage(double size) {
    // snprintf cuts a longer text at 255 characters and still ends it with a terminator.
    char text[256];
    std::snprintf(text, sizeof text, DevavevReaderVC::kPreReadFormat, size);
    return text;
}

}  // namespace

// --- showing and hiding ---

void DevavevReaderVC::showPortraintSetupView() {
    // The bullet comments stand still while this panel is open; hiddenPortraintSetupView starts
    // them again.
    if (danMaKuHelper) danMaKuHelper->pauseDanMaKu();
    if (danmuInfoButton) danmuInfoButton->changeToFrameSetupViewShow();
    // At most one of the two panels is kept. The other is taken out of the view tree as well as
    // released, since the tree holds its own reference, and it is built anew when the orientation
    // changes back.
    if (landscapeSetupView) {
        landscapeSetupView->removeFromSuperview();
        landscapeSetupView.reset();
    }
    if (portraintSetupView) {
        portraintSetupView->setHidden(false);
    } else {
        portraintSetupView = PortraintSetupView::createWithXib();
        if (!portraintSetupView) return;
        const auto screen = platform::Screen::bounds();
        portraintSetupView->setFrame({0, 0, screen.width, screen.height});
        // The bullet-comment button has to stay above the panel to remain visible and tappable.
        // Inserting below it works only among siblings, hence the check that the button lies
        // directly in the screen's view; otherwise the panel goes on top.
        if (danmuInfoButton && danmuInfoButton->superviewPtr() == view().get())
            view()->insertSubviewBelow(portraintSetupView, danmuInfoButton.get());
        else
            view()->addSubview(portraintSetupView);
        // Handlers are wired once, when the panel is created. A panel that was only hidden keeps
        // them, so wiring on each show would run every action several times.
        portraintSetupViewButtonAction();
    }
    // Done on each show, because the chapter may have changed while the panel was hidden.
    portraintSetupView->refreshCurrentBookPartInfo();
}

void DevavevReaderVC::hiddenPortraintSetupView() {
    // Undoes the steps of showPortraintSetupView but keeps the panel object, so the next show only
    // has to unhide it.
    if (danmuInfoButton) danmuInfoButton->changeToFrameSetupViewHidden();
    if (portraintSetupView) portraintSetupView->setHidden(true);
    if (danMaKuHelper) danMaKuHelper->resumeDanMaku();
}

void DevavevReaderVC::showLandscapeSetupView() {
    if (portraintSetupView) {
        portraintSetupView->removeFromSuperview();
        portraintSetupView.reset();
    }
    if (landscapeSetupView) {
        landscapeSetupView->setHidden(false);
    } else {
        landscapeSetupView = LandscapeSetupView::createWithXib();
        if (!landscapeSetupView) return;
        // Without this the constraints derived from the panel's initial frame would conflict with
        // the four set below.
        landscapeSetupView->setTranslatesAutoresizingMaskIntoConstraints(false);
        view()->addSubview(landscapeSetupView);
        landscapeSetupViewButtonAction();
        // A box as wide as the screen is high, centred on the screen, then turned a quarter.
        const auto screen = platform::Screen::bounds();
        // On a 375 by 667 screen the sides get -146 and the top and bottom 146, which makes the
        // box 667 wide and 375 high. Turned about its centre, it covers the screen exactly.
        const double w = screen.width, h = screen.height;
        // Below system version 8 all four insets are 0, so the box keeps the size of the view
        // before the turn.
        const bool old = systemVersionBelow(8);
        setConstraintTop(*landscapeSetupView, old ? 0 : (h - w) / 2);
        setConstraintLeading(*landscapeSetupView, old ? 0 : (w - h) / 2);
        setConstraintTrail(*landscapeSetupView, old ? 0 : (w - h) / 2);
        setConstraintBottom(*landscapeSetupView, old ? 0 : (h - w) / 2);
        // The constraints are resolved into a frame before the turn, so that the rotation applies
        // to a box that already has its final size and centre.
        view()->setNeedsLayout();
        view()->layoutIfNeeded();
        landscapeSetupView->setTransform(ui::AffineTransform::rotation(CurrentReaderSetup::kHalfPi));
    }
    landscapeSetupView->refreshCurrentBookPartInfo();
}

void DevavevReaderVC::hiddenLandscapeSetupView() {
    // The landscape panel does not pause the bullet comments when shown, so hiding it has nothing
    // to resume.
    if (landscapeSetupView) landscapeSetupView->setHidden(true);
}

// --- the panels' buttons ---

void DevavevReaderVC::portraintSetupViewButtonAction() {
    auto panel = portraintSetupView;
    if (!panel) return;
    // The screen owns the panel and the panel owns its handlers. They hold the screen weakly,
    // because a strong reference would close a cycle and keep both alive after the reader is left.
    std::weak_ptr<DevavevReaderVC> weak = self();
    panel->setHiddenBlock([weak] {
        if (auto screen = weak.lock()) screen->hiddenPortraintSetupView();
    });
    onTap(panel->quitReaderButton(), weak, [](DevavevReaderVC& s) {
        if (auto nav = s.navigationController()) nav->popViewControllerAnimated(true);
    });
    // Sharing needs no hide call here: shareCurrentPage closes the panel of the current
    // orientation itself, on both of its paths.
    onTap(panel->shareButton(), weak, [](DevavevReaderVC& s) { s.shareCurrentPage(); });
    // The brightness view is shared by both orientations. The landscape action leaves it turned,
    // so the upright transform is set again before it is shown, and it is brought forward because
    // panels are added to the same view.
    onTap(panel->brightnessButton(), weak, [](DevavevReaderVC& s) {
        s.hiddenPortraintSetupView();
        if (!s.brightnessView) return;
        s.brightnessView->setTransform(ui::AffineTransform::identity());
        s.brightnessView->setHidden(false);
        s.view()->bringSubviewToFront(s.brightnessView.get());
    });
    onTap(panel->feedbackButton(), weak, [](DevavevReaderVC& s) {
        s.hiddenPortraintSetupView();
        if (auto nav = s.navigationController())
            nav->pushViewController(ScreenRegistry::makeScreen(ScreenKind::Feedback, platform::Value::object()), true);
    });
    // The panel closes first, so that the alert or message of preReadButtonClick appears over the
    // page.
    onTap(panel->preReadButton(), weak, [](DevavevReaderVC& s) {
        s.hiddenPortraintSetupView();
        s.preReadButtonClick();
    });
    // Saving leaves the panel open; the outcome arrives later as a message.
    onTap(panel->savePhotoButton(), weak, [](DevavevReaderVC& s) { s.saveCurrentPage(); });
    onTap(panel->circleButton(), weak, [](DevavevReaderVC& s) {
        s.hiddenPortraintSetupView();
        // Without book info the jump is made with comic id 0.
        CircleListJumpHelper::circleListJumpWithBigBookId(s.bookInfo ? s.bookInfo->bigBookId : 0, s.self());
        platform::AnalyticsSDK::event(kCircleEvent, kCircleEventLabel);
    });
    onTap(panel->handModeButton(), weak, [](DevavevReaderVC& s) { s.handModeButtonClick(); });
    onTap(panel->scrollDirectionButton(), weak, [](DevavevReaderVC& s) { s.scrollDirectionButtonClick(); });
    onTap(panel->landscapeButton(), weak, [](DevavevReaderVC& s) { s.landscapeButtonClick(); });
}

void DevavevReaderVC::landscapeSetupViewButtonAction() {
    auto panel = landscapeSetupView;
    if (!panel) return;
    // Held weakly for the same reason as in the portrait panel: the handlers live inside an object
    // the screen owns.
    std::weak_ptr<DevavevReaderVC> weak = self();
    panel->setHiddenBlock([weak] {
        if (auto screen = weak.lock()) screen->hiddenLandscapeSetupView();
    });
    onTap(panel->quitReaderButton(), weak, [](DevavevReaderVC& s) {
        if (auto nav = s.navigationController()) nav->popViewControllerAnimated(true);
    });
    onTap(panel->shareButton(), weak, [](DevavevReaderVC& s) { s.shareCurrentPage(); });
    onTap(panel->brightnessButton(), weak, [](DevavevReaderVC& s) {
        s.hiddenLandscapeSetupView();
        if (!s.brightnessView) return;
        // The slider follows the angle the reader is turned to; with no setup record it takes the
        // same quarter turn as the panel.
        const double angle = s.setupInfo ? s.setupInfo->angle : CurrentReaderSetup::kHalfPi;
        s.brightnessView->setTransform(ui::AffineTransform::rotation(angle));
        s.brightnessView->setHidden(false);
        s.view()->bringSubviewToFront(s.brightnessView.get());
    });
    onTap(panel->feedbackButton(), weak, [](DevavevReaderVC& s) {
        s.hiddenLandscapeSetupView();
        if (auto nav = s.navigationController())
            nav->pushViewController(ScreenRegistry::makeScreen(ScreenKind::Feedback, platform::Value::object()), true);
    });
    onTap(panel->preReadButton(), weak, [](DevavevReaderVC& s) {
        s.hiddenLandscapeSetupView();
        s.preReadButtonClick();
    });
    onTap(panel->savePhotoButton(), weak, [](DevavevReaderVC& s) { s.saveCurrentPage(); });
    onTap(panel->circleButton(), weak, [](DevavevReaderVC& s) {
        s.hiddenLandscapeSetupView();
        CircleListJumpHelper::circleListJumpWithBigBookId(s.bookInfo ? s.bookInfo->bigBookId : 0, s.self());
        platform::AnalyticsSDK::event(kCircleEvent, kCircleEventLabel);
    });
    onTap(panel->portraintButton(), weak, [](DevavevReaderVC& s) { s.portraintButtonClick(); });
    // The panel is hidden before the tip picture is created, so the two do not overlap.
    onTap(panel->tipButton(), weak, [](DevavevReaderVC& s) {
        s.hiddenLandscapeSetupView();
        s.createTipLandscapeImageView();
    });
}

void DevavevReaderVC::createButtonAction() {
    std::weak_ptr<DevavevReaderVC> weak = self();
    if (auto slider = brightnessSlider.lock()) {
        // The handler works on the control it is handed and captures nothing, so it needs neither
        // the screen nor a reference back to the slider. Each change of value goes straight to the
        // system brightness.
        handleControlEvent(*slider, ui::ControlEvent::ValueChanged, [](ui::Control& control) {
            if (auto* s = dynamic_cast<ui::Slider*>(&control)) platform::Screen::setBrightness(s->value());
        });
    }
    if (danmuInfoButton) {
        handleControlEvent(*danmuInfoButton, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto screen = weak.lock()) screen->sendDanmu();
        });
    }
}

// --- the page's picture: share and save ---

platform::Image DevavevReaderVC::currentPageImage() const {
    // An empty image stands for every failure: no setup record, no reader view, no cell at the
    // index path, or a cell without a picture. Callers therefore test isNull instead of looking
    // for a cause.
    if (!setupInfo) return {};
    // The reader to ask depends on the orientation first and then on the portrait show type, where
    // 1 selects the bar reader. The index path is the same member in all three cases.
    if (!setupInfo->isPortrait()) {
        auto cell = landscapeReader ? landscapeReader->cellForItemAtIndexPath(endDeceleIndexPath) : nullptr;
        return cell ? cell->displayImage() : platform::Image();
    }
    if (setupInfo->portraintShowType == 1) {
        auto cell = barReader ? barReader->cellForItemAtIndexPath(endDeceleIndexPath) : nullptr;
        return cell ? cell->displayImage() : platform::Image();
    }
    auto cell = portraintReader ? portraintReader->cellForIndexPath(endDeceleIndexPath) : nullptr;
    return cell ? cell->displayImage() : platform::Image();
}

void DevavevReaderVC::shareCurrentPage() {
    // A missing setup record counts as portrait. The value is taken once, so the hide step below
    // closes the panel that matches it.
    const bool portrait = !setupInfo || setupInfo->isPortrait();
    auto hide = [this, portrait] {
        if (portrait) hiddenPortraintSetupView();
        else hiddenLandscapeSetupView();
    };
    const platform::Image picture = currentPageImage();
    // A page still loading has no picture to edit: the person is told so and the panel closes
    // without opening the editor.
    if (picture.isNull()) {
        toast(kShareNotLoadedMessage);
        hide();
        return;
    }
    // The position is found by comparing object addresses. With two screens beneath this one the
    // index is 2; without a navigation controller, or when the screen is not on the stack, it
    // stays 0.
    long navIndex = 0;
    if (auto nav = navigationController()) {
        const auto& stack = nav->viewControllers();
        for (std::size_t i = 0; i < stack.size(); ++i)
            if (stack[i].get() == this) navIndex = static_cast<long>(i);
    }
    hide();
    // The editor gets this screen twice: as the host to open over and, weakly, as the delegate
    // that receives the finished picture in diyActivity.
    if (auto editor = DiyShareEditor::shared())
        editor->editForSharing(self(), picture, navIndex, std::weak_ptr<DiyShareEditorDelegate>(self()));
}

void DevavevReaderVC::diyActivity(ui::ViewController& editor, const platform::Image& didCutImage) {
    // Without book info or a name the sheet is given an empty text.
    const std::string name = bookInfo ? bookInfo->currentBookName.value_or("") : std::string();
    ShareSDKHelper::shareToFriend(editor.view(), didCutImage, name);
}

void DevavevReaderVC::saveCurrentPage() {
    const platform::Image picture = currentPageImage();
    // A page without a picture ends the save here, with no message.
    if (picture.isNull()) return;
    saveImageToAlbumWithImage(picture);
}

void DevavevReaderVC::saveImageToAlbumWithImage(const platform::Image& image) {
    auto bytes = platform::ImageCodec::encodePNG(image);
    // An encoding failure takes the same way out as an album failure, so the message is chosen in
    // one place.
    if (!bytes) {
        imageSavedToPhotosAlbum(image, std::string("The picture could not be encoded."));
        return;
    }
    // The album may answer after the reader has been closed. The weak reference then makes the
    // answer go unreported and does not prolong the screen's life.
    std::weak_ptr<DevavevReaderVC> weak = self();
    platform::PhotoAlbum::savePicture(std::move(*bytes), "png",
                                      [weak, image](const std::optional<std::string>& error) {
                                          if (auto screen = weak.lock()) screen->imageSavedToPhotosAlbum(image, error);
                                      });
}

void DevavevReaderVC::imageSavedToPhotosAlbum(const platform::Image&,
                                              const std::optional<std::string>& didFinishSavingWithError) {
    toast(AlbumSaveMessage::text(didFinishSavingWithError, kAlbumSavedMessage, kAlbumRefusedMessage));
}

// --- pre-read ---

void DevavevReaderVC::currentManagerAndPreReadEradaZize(CurrentBookReadManager&, double size) {
    // Written as a negated comparison so that a size that is not a number is refused along with
    // zero and negative ones. An alert already open also blocks the offer, which keeps the screen
    // to one pre-read alert at a time.
    if (!(size > 0) || preReadAlertView) return;
    auto alert = ui::AlertView::create(kPreReadTitle, preReadOfferMessage(size),
                                       std::weak_ptr<ui::AlertViewDelegate>(self()), std::string(kPreReadCancel),
                                       {kPreReadConfirm});
    alert->setTag(kOfferAlertTag);
    preReadAlertView = alert;
    alert->show();
}

void DevavevReaderVC::preReadButtonClick() {
    // The refusals run in order: an open alert, a list that needs no page requests, the newest
    // chapter, and last a size of nothing to fetch. The size is computed only when the cheaper
    // checks have passed.
    if (preReadAlertView) return;
    auto& m = manager();
    if (bookInfo && bookInfo->isPureLocalReader()) {
        toast(kNoPreReadMessage);
        return;
    }
    if (m.isCurrentPartLastPart()) {
        toast(kLastPartPreReadMessage);
        return;
    }
    const double size = m.preReadBookPartsSize();
    if (!(size > 0)) {
        toast(kNoPreReadMessage);
        return;
    }
    std::shared_ptr<ui::AlertView> alert;
    // An offer accepted earlier is not made again. The person gets a one-button reminder, whose
    // own tag keeps alertViewClickedButtonAtIndex from changing the stored answer.
    if (m.preReadStatus() == CurrentBookReadManager::kPreReadAccepted) {
        alert = ui::AlertView::create(kPreReadDoneTitle, kPreReadDoneMessage, std::weak_ptr<ui::AlertViewDelegate>(self()),
                                      std::string(kPreReadDoneButton));
        alert->setTag(kReminderAlertTag);
    } else {
        alert = ui::AlertView::create(kPreReadTitle, preReadOfferMessage(size),
                                      std::weak_ptr<ui::AlertViewDelegate>(self()), std::string(kPreReadCancel),
                                      {kPreReadConfirm});
        alert->setTag(kButtonOfferAlertTag);
    }
    preReadAlertView = alert;
    alert->show();
}

void DevavevReaderVC::alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) {
    // Only the two offers carry an answer. Accepting starts no download here: the status is
    // stored, and the manager's quitBookReader acts on it when the reading ends.
    if (alertView.tag() == kOfferAlertTag || alertView.tag() == kButtonOfferAlertTag) {
        manager().setPreReadStatus(buttonIndex == alertView.cancelButtonIndex() ? CurrentBookReadManager::kPreReadDeclined
                                                                               : CurrentBookReadManager::kPreReadAccepted);
    }
    // Cleared for every alert, the reminder included; while it is set, both pre-read methods
    // return without showing another.
    preReadAlertView.reset();
}

// --- the bullet-comment composer ---

void DevavevReaderVC::sendDanmu() {
    auto composer = DanMuSendView::createWithXib();
    if (!composer) return;
    composer->homeVC = self();
    view()->addSubview(composer);
    // There is no entry when the chapter's page list is not cached, the page lies outside it or
    // its entry is no dictionary. The composer then gets a null value and still opens.
    const auto entry = manager().getDanmuInfoWithIndxPath(endDeceleIndexPath);
    composer->setDanmuInfo(entry ? *entry : platform::Value());
    std::weak_ptr<DevavevReaderVC> weak = self();
    // The composer can outlive the screen, so both of its blocks lock a weak reference first.
    // After a successful send the new comment is handed to the helper directly, without loading
    // the page's comments again.
    composer->sendEndBlock = [weak](const nlohmann::json& info) {
        auto screen = weak.lock();
        if (!screen) return;
        if (screen->danmuInfoButton) screen->danmuInfoButton->danmuSendSuccess();
        if (screen->danMaKuHelper) screen->danMaKuHelper->showDanMaKuWithInfo(info);
    };
    composer->pauseDanMuFunctionBlock = [weak] {
        auto screen = weak.lock();
        if (!screen) return;
        // The old setting is read before the new one is written, and the branch below goes by the
        // old one: on before means switch off now.
        const bool wasOn = Tool::isOpenDanMu();
        // Not stored (a full disk): the bullet comments stay as they are, as stored.
        if (!Tool::setUserDefaultsWithKey(kUserDefaultsKey_danmuSet, !wasOn)) return;
        if (wasOn) {
            if (screen->danmuInfoButton) screen->danmuInfoButton->pauseDanmuFunction();
            if (screen->danMaKuHelper) screen->danMaKuHelper->cancelDanMaKu();
        } else {
            if (screen->danmuInfoButton) screen->danmuInfoButton->openDanmuFunction();
            // Switching on fetches the comments through refreshDanmu, since cancelDanMaKu ended
            // the ones that were running.
            screen->refreshDanmu();
        }
    };
}
