/*
 * Runs the shared work of a composer: collecting photos, checking the form, sending it and
 * leaving. Pictures from the camera and the album both end in addPhotoToPhotoViewWithImage, and
 * the photo strip itself is the store: the count and the JPEG data are read back from it. A post
 * goes through preparePost, then send, whose answer arrives in finishSending. The subclass names
 * the views to freeze during an import or a post; the end of an import and a failed post thaw
 * them.
 */
#include "community/post/PhotoComposerVC.h"

#include <algorithm>

#include "community/post/ComposerStyle.h"
#include "community/post/PhotoStrip.h"
#include "community/post/PostHome.h"
#include "community/post/PublishItem.h"
#include "community/post/PhotoThumbnailView.h"
#include "core/net/CommunityNetworkHelper.h"
#include "core/net/PostNewTopicRequest.h"
#include "core/store/GlobalUserInfo.h"
#include "core/util/UIControlBlock.h"
#include "core/util/ViewUtils.h"
#include "frame/ScreenRegistry.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PictureWait.h"

namespace ui = platform::ui;
using platform::Color;

void PhotoComposerVC::setRightNavigationBarItem() {
    std::weak_ptr<PhotoComposerVC> weak = std::static_pointer_cast<PhotoComposerVC>(shared_from_this());
    // The action holds the composer weakly, because the composer itself keeps the button that
    // fires it.
    auto item = composer::installPublishItem(*this, [weak] {
        if (auto s = weak.lock()) s->publish();
    });
    rightButton = std::move(item.button);
    activityView = std::move(item.spinner);
}

std::size_t PhotoComposerVC::numberOfPhotos() const {
    // The strip is held weakly; without one the count is 0 and publishPhotos gives an empty list.
    auto strip = photosView.lock();
    return strip ? PhotoStrip::count(*strip) : 0;
}

bool PhotoComposerVC::isNumberOfPhotosArrivedMax() const { return numberOfPhotos() >= PhotoStrip::kMaxPhotos; }

bool PhotoComposerVC::mayAddPhotos() {
    if (isNumberOfPhotosArrivedMax()) {
        ViewUtils::showToast(kTooManyPhotos);
        return false;
    }
    view()->endEditing(true);
    return true;
}

void PhotoComposerVC::openSystemPhotoAlbum() {
    if (!mayAddPhotos()) return;
    auto picker = std::make_shared<ui::AlbumPickerController>();
    picker->setAllowsMultipleSelection(true);
    // The picker may take just what still fits: with four photos in a strip of six it allows two.
    // mayAddPhotos has ruled out a full strip, so the difference stays above zero.
    picker->setMaximumNumberOfSelection(PhotoStrip::kMaxPhotos - numberOfPhotos());
    // Two casts are needed: the shared pointer is first brought to this class, which is the one
    // that knows the delegate base.
    picker->setDelegate(std::static_pointer_cast<ui::AlbumPickerControllerDelegate>(
        std::static_pointer_cast<PhotoComposerVC>(shared_from_this())));
    presentViewController(ui::NavigationController::withRoot(picker), true);
}

void PhotoComposerVC::openSystemCarmera() {
    if (!mayAddPhotos()) return;
    auto picker = std::make_shared<ui::ImagePickerController>();
    picker->setAllowsEditing(true);
    picker->setSourceType(ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerController::SourceType::Camera)
                              ? ui::ImagePickerController::SourceType::Camera
                              : ui::ImagePickerController::SourceType::PhotoLibrary);
    picker->setDelegate(std::static_pointer_cast<ui::ImagePickerControllerDelegate>(
        std::static_pointer_cast<PhotoComposerVC>(shared_from_this())));
    presentViewController(picker, true);
}

void PhotoComposerVC::addPhotoToPhotoViewWithImage(const platform::Image& image) {
    auto strip = photosView.lock();
    if (!strip || image.isNull()) return;
    auto thumbnail = makeThumbnail(image);
    // The strip may refuse the thumbnail; the delete handler is attached only to one it took.
    if (!PhotoStrip::add(*strip, thumbnail, platform::Screen::bounds().width)) return;
    std::weak_ptr<PhotoComposerVC> weak = std::static_pointer_cast<PhotoComposerVC>(shared_from_this());
    handleControlEvent(*thumbnail->removeButton(), ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
        // The tag is read at the tap, not when the photo was added, so the button's current tag
        // decides which photo goes.
        if (auto s = weak.lock()) s->removePhotoFromPhotoViewWithSender(sender.tag());
    });
}

void PhotoComposerVC::removePhotoFromPhotoViewWithSender(long tag) {
    if (auto strip = photosView.lock()) PhotoStrip::remove(*strip, tag);
}

std::vector<std::string> PhotoComposerVC::publishPhotos() const {
    auto strip = photosView.lock();
    return strip ? PhotoStrip::jpegData(*strip) : std::vector<std::string>{};
}

void PhotoComposerVC::imagePickerController(ui::ImagePickerController&, const ui::ImagePickerMediaInfo& info) {
    const auto edited = info.find(ui::ImagePickerController::kEditedImage);
    // Only the edited picture is taken, which is why the picker is opened with editing allowed;
    // without one the picker just closes.
    if (edited != info.end() && !edited->second.isNull()) {
        addPhotoToPhotoViewWithImage(edited->second);
        composer::keepInPhotoAlbum(edited->second);
    }
    dismissViewControllerAnimated(true);
}

void PhotoComposerVC::imagePickerControllerDidCancel(ui::ImagePickerController&) { dismissViewControllerAnimated(true); }

void PhotoComposerVC::assetPickerControllerDidCancel(ui::AlbumPickerController&) { dismissViewControllerAnimated(true); }

void PhotoComposerVC::assetPickerController(ui::AlbumPickerController&, const std::vector<ui::AlbumAsset>& assets) {
    dismissViewControllerAnimated(true);
    if (assets.empty()) return;
    if (auto frozen = importFrozenView()) frozen->setUserInteractionEnabled(false);
    const double W = platform::Screen::bounds().width;
    auto box = ui::make<ui::View>(ui::Rect{W / 2 - 20, 320 - 20, 40, 40});
    box->setBackgroundColor(Color::rgb(128, 128, 128));
    auto spinner = ui::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorView::Style::WhiteLarge);
    spinner->setFrame({1.5, 1.5, 37, 37});
    box->addSubview(spinner);
    spinner->startAnimating();
    view()->addSubview(box);
    // Held weakly: isImportingPhotos turns false by itself once the view tree and the callback
    // have let go of the box.
    loadingBox_ = box;
    // The conversion keeps the composer until the pictures are added.
    auto self = std::static_pointer_cast<PhotoComposerVC>(shared_from_this());
    // The box waits for the pictures until they are added.
    auto wait = ui::PictureWait::begin(box);
    ui::AlbumAsset::loadFullResolutionImages(assets, [self, box, spinner, wait](std::vector<platform::ImageCodec::Result> results) {
        wait->end();
        spinner->stopAnimating();
        box->removeFromSuperview();
        std::vector<platform::Image> images;
        for (auto& r : results) {
            // Failed conversions are dropped and the rest keep their order: good, bad, good leaves
            // two photos.
            if (r.ok()) images.push_back(std::move(r.image));
        }
        self->addConvertedPhotos(images);
    });
}

void PhotoComposerVC::addConvertedPhotos(const std::vector<platform::Image>& images) {
    for (const auto& image : images) addPhotoToPhotoViewWithImage(image);
    // Runs even when no picture survived, so the form does not stay frozen.
    if (auto frozen = importFrozenView()) frozen->setUserInteractionEnabled(true);
}

std::optional<std::vector<std::string>> PhotoComposerVC::preparePost(const std::string& title, const std::string& text) {
    view()->endEditing(true);
    // Login comes first, so photos are not encoded for a post that cannot go; without a navigation
    // controller the post is still stopped, just with no screen pushed.
    if (!GlobalUserInfo::sharedInstance().isLogin()) {
        if (auto nav = navigationController())
            nav->pushViewController(ScreenRegistry::makeScreen(ScreenKind::Login, platform::Value::object()), true);
        return std::nullopt;
    }
    auto photos = publishPhotos();
    // One filled part is enough: a photo alone passes. An empty list returned below means a post
    // without photos, while nullopt means stop.
    if (title.empty() && text.empty() && photos.empty()) {
        ViewUtils::showToast(kEmptyPost);
        return std::nullopt;
    }
    return photos;
}

void PhotoComposerVC::send(std::shared_ptr<PostNewTopicRequest> request) {
    // The flag blocks a second post until finishSending clears it, whatever the button shows.
    if (sending_ || !request) return;
    sending_ = true;
    if (rightButton) rightButton->setHidden(true);
    if (activityView) activityView->startAnimating();
    if (auto frozen = sendingFrozenView()) frozen->setUserInteractionEnabled(false);
    std::weak_ptr<PhotoComposerVC> weak = std::static_pointer_cast<PhotoComposerVC>(shared_from_this());
    // The callback keeps the request alive for leaveAfterPosting but not the composer; an answer
    // that comes after the composer is gone is dropped.
    CommunityNetworkHelper::postTopicWithRequest(*request, [weak, request](const platform::Value& result,
                                                                           const std::optional<std::string>&) {
        if (auto s = weak.lock()) s->finishSending(!result.is_null(), request);
    });
}

void PhotoComposerVC::finishSending(bool posted, const std::shared_ptr<PostNewTopicRequest>& request) {
    sending_ = false;
    // On success the spinner, the hidden button and the frozen form are left as they are, since
    // the composer is on its way out; a failure restores them for another try.
    if (posted) {
        ViewUtils::showToast(kPosted);
        leaveAfterPosting(*request);
        return;
    }
    if (activityView) activityView->stopAnimating();
    if (auto frozen = sendingFrozenView()) frozen->setUserInteractionEnabled(true);
    if (rightButton) rightButton->setHidden(false);
    ViewUtils::showToast(kPostFailed);
}

void PhotoComposerVC::leaveAfterPosting(const PostNewTopicRequest& request) { returnToHome(request, true); }

void PhotoComposerVC::returnToHome(const PostNewTopicRequest& request, bool animated) {
    composer::returnToHome(*this, request, animated);
}
