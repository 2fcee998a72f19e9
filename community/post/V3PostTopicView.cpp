/*
 * Leads a new post to the right composer. The community and circle ids pick the way in: straight
 * to the comic picker, straight to the picture sheet, or to a panel with three kinds. The chosen
 * kind is written as discusstype into the shared request before the next screen gets it. A picture
 * travels from the sheet through camera or album to pictureChosen, which opens the upload page or
 * the crop step. The chooser is the delegate of the sheet and the pickers, so it stays in the
 * window, hidden, while they are in use.
 */
#include "community/post/V3PostTopicView.h"

#include <algorithm>

#include "community/post/ComposerStyle.h"
#include "community/post/PostPictureRouter.h"
#include "community/post/PostTopicVC.h"
#include "community/post/SearchBookVC.h"
#include "core/net/PostNewTopicRequest.h"
#include "core/util/UIControlBlock.h"
#include "core/util/ViewUtils.h"
#include "platform/device/Screen.h"
#include "platform/foundation/DecimalText.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui = platform::ui;
using platform::Color;

const Color V3PostTopicView::kPictureSheetTitleColor = Color::rgb(225, 121, 0);

namespace {

// A missing id or one that is no number counts as 0, which matches none of the special circles and
// so leads to the ordinary panel.
long long decimal(const std::optional<std::string>& text) {
    return text ? platform::decimalValue(*text).value_or(0) : 0;
}

std::shared_ptr<ui::Window> applicationWindow() {
    auto delegate = ui::Application::shared().delegate();
    return delegate ? delegate->window() : nullptr;
}

// Null when the screen is gone or stands in no navigation stack; callers then push nothing.
std::shared_ptr<ui::NavigationController> navigationOf(const std::weak_ptr<ui::ViewController>& screen) {
    auto s = screen.lock();
    return s ? s->navigationController() : nullptr;
}

// Opens the comic picker in its default mode for the post.
void pushComicPicker(const std::weak_ptr<ui::ViewController>& home, std::shared_ptr<PostNewTopicRequest> request) {
    auto nav = navigationOf(home);
    if (!nav) return;
    auto picker = std::make_shared<SearchBookVC>();
    picker->setRequest(std::move(request));
    nav->pushViewController(picker, true);
}

}  // namespace

V3PostTopicView::V3PostTopicView() = default;

// Works only once a shared_ptr owns the chooser, which is why createWithXib calls buildPanel after
// make_shared and the constructor does not.
std::shared_ptr<V3PostTopicView> V3PostTopicView::self() {
    return std::static_pointer_cast<V3PostTopicView>(shared_from_this());
}

// Returns a separate list, so a caller can remove choosers from the window while walking it.
std::vector<std::shared_ptr<V3PostTopicView>> V3PostTopicView::choosersInWindow() {
    std::vector<std::shared_ptr<V3PostTopicView>> out;
    if (auto window = applicationWindow()) {
        for (const auto& sub : window->subviews()) {
            if (auto chooser = std::dynamic_pointer_cast<V3PostTopicView>(sub)) out.push_back(chooser);
        }
    }
    return out;
}

void V3PostTopicView::showPostTopicViewWithHomeVc(const std::shared_ptr<ui::ViewController>& homeVC,
                                                  std::shared_ptr<PostNewTopicRequest> postTopicRequest) {
    if (!homeVC || !postTopicRequest) return;
    const long long c = decimal(postTopicRequest->communityId);
    const long long s = decimal(postTopicRequest->communitysectionid);
    // Both ids have to match: 2 and 2 skip the panel, while 2 and 5 still show it.
    if (c == 2 && s == 2) {
        platform::AnalyticsSDK::event(kEventId, kBookReviewLabel);
        postTopicRequest->discusstype = "1";
        pushComicPicker(homeVC, std::move(postTopicRequest));
        return;
    }
    auto window = applicationWindow();
    // Leaves before the request is touched, so discusstype keeps its old value when there is no
    // window.
    if (!window) return;
    // True for 3 with 3 and 4 with 4, false for a mix such as 3 with 4.
    const bool board = (c == 3 && s == 3) || (c == 4 && s == 4);
    auto chooser = createWithXib(homeVC, postTopicRequest);
    // In these circles the chooser is never seen; it is there to receive the callbacks of the
    // sheet and the pickers.
    chooser->setHidden(board);
    // Has to run before addSubview below, since afterwards the search would find the new chooser
    // too and remove it. It keeps repeated calls from stacking choosers.
    for (const auto& earlier : choosersInWindow()) earlier->removeFromSuperview();
    const auto screen = platform::Screen::bounds();
    chooser->setFrame({0, 0, screen.width, screen.height});
    window->addSubview(chooser);
    window->bringSubviewToFront(chooser.get());
    if (board) {
        platform::AnalyticsSDK::event(kEventId, kDoodleLabel);
        // A picture post always goes out with its kind.
        postTopicRequest->discusstype = "2";
        chooser->showPictureSourceSheet();
    }
}

std::shared_ptr<V3PostTopicView> V3PostTopicView::createWithXib(const std::shared_ptr<ui::ViewController>& homeVC,
                                                                std::shared_ptr<PostNewTopicRequest> postTopicRequest) {
    auto chooser = std::make_shared<V3PostTopicView>();
    // homeVC is held weakly, so an open chooser does not keep the screen alive; each use locks it
    // again. The request is shared, so the caller sees the discusstype written later.
    chooser->homeVC = homeVC;
    chooser->postTopicRequest = std::move(postTopicRequest);
    chooser->buildPanel();
    return chooser;
}

// The panel: a dimmed screen with the three kinds side by side above the cancel button.
void V3PostTopicView::buildPanel() {
    const auto screen = platform::Screen::bounds();
    const double W = screen.width, H = screen.height;
    setFrame({0, 0, W, H});
    setBackgroundColor(Color{1, 1, 1, 0.95});
    // One entry per button: action is the method a tap calls, outlet the member that is to
    // remember the button.
    struct Kind {
        platform::Image image;
        const char* title;
        void (V3PostTopicView::*action)();
        std::weak_ptr<ui::Button>* outlet;
        long tag;
    };
    const Kind kinds[] = {{platform::Image::named("v3_post_topic_pic"), "图文", &V3PostTopicView::picButtonTapped, &picButton, kPicButtonTag},
                          {platform::Image::named("v3_post_topic_book"), "书评", &V3PostTopicView::bookReviewButtonTapped, &bookReviewButton, kBookReviewButtonTag},
                          {platform::Image::named("v3_post_topic_diy"), "涂鸦", &V3PostTopicView::diyButtonTapped, &diyButton, kDiyButtonTag}};
    // Three buttons share the width with four equal gaps. For W = 375 the gap is (375 - 210) / 4 =
    // 41.25, which puts the buttons at 41.25, 152.5 and 263.75.
    const double side = 70, gap = (W - 3 * side) / 4, top = H - 240;
    std::weak_ptr<V3PostTopicView> weak = self();
    for (int i = 0; i < 3; ++i) {
        const Kind& kind = kinds[i];
        const double x = gap + i * (side + gap);
        auto button = ui::make<ui::Button>(ui::Button::Type::Custom);
        button->setFrame({x, top, side, side});
        button->setTag(kind.tag);
        button->setImage(kind.image, ui::ControlStates::Normal);
        // Copied out because kinds ends with this function while the handler lives on with the
        // button.
        auto action = kind.action;
        // The capture is weak because the chooser owns the button. The locked pointer then keeps
        // the chooser alive through an action that takes it out of the window.
        handleControlEvent(*button, ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
            if (auto s = weak.lock()) ((*s).*action)();
        });
        addSubview(button);
        *kind.outlet = button;
        // The title is 10 points wider than the button on either side, which keeps it centred
        // under the picture.
        auto title = ui::make<ui::Label>(ui::Rect{x - 10, top + side + 8, side + 20, 20});
        title->setText(kind.title);
        title->setFont(platform::Font::systemFontOfSize(14));
        title->setTextColor(Color::rgb(53, 53, 53));
        title->setTextAlignment(ui::TextAlignment::Center);
        addSubview(title);
    }
    auto cancel = ui::make<ui::Button>(ui::Button::Type::Custom);
    cancel->setFrame({0, H - 50, W, 50});
    cancel->setTitle("取消", ui::ControlStates::Normal);
    cancel->setTitleColor(Color::rgb(120, 120, 120), ui::ControlStates::Normal);
    cancel->setBackgroundColor(Color::rgb(245, 245, 245));
    handleControlEvent(*cancel, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock()) s->cancelButtonTapped();
    });
    addSubview(cancel);
    cancelButton = cancel;
}

void V3PostTopicView::picButtonTapped() {
    platform::AnalyticsSDK::event(kEventId, kPictureTextLabel);
    if (postTopicRequest) postTopicRequest->discusstype = "0";
    // The push is skipped when home or its navigation controller is gone; the chooser closes in
    // either case.
    if (auto nav = navigationOf(homeVC)) nav->pushViewController(std::make_shared<PostTopicVC>(postTopicRequest), true);
    removeFromSuperview();
}

void V3PostTopicView::bookReviewButtonTapped() {
    platform::AnalyticsSDK::event(kEventId, kBookReviewLabel);
    if (postTopicRequest) postTopicRequest->discusstype = "1";
    pushComicPicker(homeVC, postTopicRequest);
    removeFromSuperview();
}

void V3PostTopicView::diyButtonTapped() {
    platform::AnalyticsSDK::event(kEventId, kDoodleLabel);
    if (postTopicRequest) postTopicRequest->discusstype = "2";
    // Hidden, not removed as for the other two kinds: the chooser still has to answer the sheet
    // and the picker that follow.
    setHidden(true);
    showPictureSourceSheet();
}

void V3PostTopicView::showPictureSourceSheet() {
    auto home = homeVC.lock();
    if (!home) return;
    auto sheet = std::make_shared<ui::ActionSheet>("", std::static_pointer_cast<ui::ActionSheetDelegate>(self()),
                                                   std::string("取消"), std::string("相册"),
                                                   std::vector<std::string>{"拍照"});
    sheet->setButtonTitleColor(kPictureSheetTitleColor);
    // Shown in home's view, because the chooser is hidden by now and would hide anything placed
    // inside it.
    sheet->showInView(home->view());
}

// Acts after the sheet has gone, so a picker is presented with no sheet in its way. Cancel and any
// other index end the attempt and remove the chooser.
void V3PostTopicView::actionSheetDidDismissWithButtonIndex(ui::ActionSheet&, int buttonIndex) {
    switch (buttonIndex) {
    case kAlbumButton: openAlbum(); break;
    case kCameraButton: openCamera(); break;
    default: removeFromSuperview(); break;
    }
}

void V3PostTopicView::openCamera() {
    auto home = homeVC.lock();
    if (!home) return;
    auto picker = std::make_shared<ui::ImagePickerController>();
    picker->setSourceType(ui::ImagePickerController::SourceType::Camera);
    // Editing has to stay on: the callback reads only the edited image and reports kNoPicture
    // without it.
    picker->setAllowsEditing(true);
    picker->setDelegate(std::static_pointer_cast<ui::ImagePickerControllerDelegate>(self()));
    home->presentViewController(picker, true);
}

void V3PostTopicView::openAlbum() {
    auto home = homeVC.lock();
    if (!home) return;
    auto picker = std::make_shared<ui::AlbumPickerController>();
    picker->setAllowsMultipleSelection(true);
    picker->setMinimumNumberOfSelection(1);
    // Minimum and maximum together allow exactly one picture, which is why the callback looks at
    // the first asset alone.
    picker->setMaximumNumberOfSelection(1);
    picker->setDelegate(std::static_pointer_cast<ui::AlbumPickerControllerDelegate>(self()));
    // The album picker is wrapped in a navigation controller of its own, apart from home's stack.
    home->presentViewController(ui::NavigationController::withRoot(picker), true);
}

void V3PostTopicView::imagePickerController(ui::ImagePickerController&, const ui::ImagePickerMediaInfo& info) {
    auto home = homeVC.lock();
    // The picker is dismissed before anything else, so that a crop or upload page is not pushed
    // underneath it.
    if (home) home->dismissViewControllerAnimated(false);
    const auto edited = info.find(ui::ImagePickerController::kEditedImage);
    // A missing entry and a null image are treated alike.
    if (edited == info.end() || edited->second.isNull()) {
        ViewUtils::showToast(kNoPicture);
        return;
    }
    // Only camera pictures take this step; an album picture goes straight to pictureChosen.
    composer::keepInPhotoAlbum(edited->second);
    pictureChosen(edited->second);
}

void V3PostTopicView::imagePickerControllerDidCancel(ui::ImagePickerController&) {
    if (auto home = homeVC.lock()) home->dismissViewControllerAnimated(false);
    removeFromSuperview();
}

void V3PostTopicView::assetPickerController(ui::AlbumPickerController&, const std::vector<ui::AlbumAsset>& assets) {
    if (auto home = homeVC.lock()) home->dismissViewControllerAnimated(false);
    if (assets.empty()) {
        ViewUtils::showToast(kNoPicture);
        return;
    }
    // The chooser stays in the window (hidden) while the picture decodes off the main loop.
    auto keep = self();
    ui::AlbumAsset::loadFullResolutionImages({assets.front()}, [keep](std::vector<platform::ImageCodec::Result> results) {
        // One asset was asked for, so only the first result matters; no result and a failed decode
        // both end in the toast.
        if (results.empty() || !results.front().ok()) {
            ViewUtils::showToast(kNoPicture);
            return;
        }
        keep->pictureChosen(results.front().image);
    });
}

void V3PostTopicView::assetPickerControllerDidCancel(ui::AlbumPickerController&) {
    if (auto home = homeVC.lock()) home->dismissViewControllerAnimated(false);
    removeFromSuperview();
}

// The community id alone decides here, whatever the circle: community 3 goes straight to the
// upload page, while a picture for 4 with 4 goes through the crop step.
void V3PostTopicView::pictureChosen(const platform::Image& image) {
    if (postTopicRequest && decimal(postTopicRequest->communityId) == 3) {
        uploadTopicWithImage(image);
        return;
    }
    auto nav = navigationOf(homeVC);
    auto home = homeVC.lock();
    if (!nav || !home) return;
    const auto& stack = nav->viewControllers();
    // Home's position in the stack, counted from 0: with one screen below it, home gives 1. If
    // home is not itself in the stack, the result is the stack's size.
    const long navIndex = static_cast<long>(std::find(stack.begin(), stack.end(), home) - stack.begin());
    // A null crop step pushes nothing.
    if (auto crop = PostPictureRouter::cropStep(image, postTopicRequest, navIndex)) nav->pushViewController(crop, false);
}

void V3PostTopicView::uploadTopicWithImage(const platform::Image& image) {
    auto nav = navigationOf(homeVC);
    if (!nav) return;
    std::weak_ptr<V3PostTopicView> weak = self();
    // The chooser stays in the window until the page runs this callback. The weak capture means
    // the page does not keep it alive, and a chooser already gone is simply skipped.
    auto page = PostPictureRouter::uploadPage(postTopicRequest, image, [weak] {
        if (auto s = weak.lock()) s->removeFromSuperview();
    });
    if (page) nav->pushViewController(page, true);
}
