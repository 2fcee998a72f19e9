// The post-type chooser: where each target leads, the picture source sheet, the pickers' answers
// and the router slots that take the picked picture on.
#include "community/post/V3PostTopicView.h"

#include <cmath>

#include "community/post/PostScreens.h"
#include "community/post/PostTopicVC.h"
#include "community/post/SearchBookVC.h"
#include "platform/ui/AlbumPickerController.h"
#include "frame/PostTopicRouter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewRenderer.h"
#include "tests/community/PostFixture.h"

namespace posttest {
namespace {

// Either id may be left out, and a missing circle is its own case: community 3 with circle 3 goes
// straight to the picture sheet, community 3 without a circle shows the panel.
std::shared_ptr<PostNewTopicRequest> post(std::optional<std::string> community, std::optional<std::string> circle) {
    auto request = std::make_shared<PostNewTopicRequest>();
    request->communityId = std::move(community);
    request->communitysectionid = std::move(circle);
    return request;
}

// The helpers look up the chooser, the sheet and the picker afresh on each call and give null when
// there is none, so a check made after a cancel sees the present state.
class V3PostTopicViewTest : public PostFixture {
protected:
    // Hands back the very request given to the chooser, so a test can later read the discusstype
    // written into it and compare it by pointer with what a screen holds. The half second runs
    // before the return, so checks see the screen after the opening.
    std::shared_ptr<PostNewTopicRequest> open(std::optional<std::string> community, std::optional<std::string> circle) {
        auto request = post(std::move(community), std::move(circle));
        V3PostTopicView::showPostTopicViewWithHomeVc(home, request);
        advance(0.5);
        return request;
    }
    // A hidden chooser is found as well: while the picture sheet is up the chooser stays in the
    // window with isHidden set, so callers that care must ask for that too.
    std::shared_ptr<V3PostTopicView> chooser() const {
        auto all = V3PostTopicView::choosersInWindow();
        return all.empty() ? nullptr : all.front();
    }
    static std::shared_ptr<ui::ActionSheet> sheet() {
        auto sheets = ui::ActionSheet::visibleSheets();
        return sheets.empty() ? nullptr : sheets.front();
    }
    // Finds a picker presented either by itself, as the camera's is, or as the top of a navigation
    // controller, as the album's is. With nothing presented both casts give null, and so does the
    // method.
    template <class Picker>
    std::shared_ptr<Picker> presented() const {
        auto shown = home->presentedViewController();
        if (auto picker = std::dynamic_pointer_cast<Picker>(shown)) return picker;
        auto inNav = std::dynamic_pointer_cast<ui::NavigationController>(shown);
        return inNav ? std::dynamic_pointer_cast<Picker>(inNav->topViewController()) : nullptr;
    }
    static void tap(const std::weak_ptr<ui::Button>& button) {
        button.lock()->sendActionsForControlEvents(ui::ControlEvent::TouchDown | ui::ControlEvent::TouchUpInside);
    }
};

TEST_F(V3PostTopicViewTest, ACircleListsPostButtonOpensTheChooserOnceThePostingScreensAreRegistered) {
    // The router keeps its slot in static state, so it is emptied first; a handler already set
    // there would make the call below return true.
    PostTopicRouter::setShowPostTopicView({});
    EXPECT_FALSE(PostTopicRouter::showPostTopicViewWithHomeVc(home, post("1", "0")));
    registerPostScreens();
    EXPECT_TRUE(PostTopicRouter::showPostTopicViewWithHomeVc(home, post("1", "0")));
    advance(0.5);
    ASSERT_TRUE(chooser());
    EXPECT_FALSE(chooser()->isHidden());
    PostTopicRouter::setShowPostTopicView({});
}

TEST_F(V3PostTopicViewTest, EachTargetLeadsWhereItsCircleSays) {
    struct Case {
        std::optional<std::string> community, circle;
        bool straightToPicker;             // no chooser, the comic picker pushed
        bool panelShown;                   // a visible chooser in the window
        bool sheetOnly;                    // a hidden chooser and the source sheet
        std::optional<std::string> kind;   // discusstype afterwards
        std::vector<std::string> labels;
    };
    // The pair decides, not either id alone: 4/4 goes straight to the sheet while 4/3 shows the
    // panel, and 2/2 pushes the comic picker while 2/57 shows the panel. Where the panel shows,
    // the kind stays unset and no label is logged, because the user has not chosen yet.
    const std::vector<Case> cases = {
        {"2", "2", true, false, false, "1", {"发书评贴"}},
        {"2", "57", false, true, false, std::nullopt, {}},
        {"3", std::nullopt, false, true, false, std::nullopt, {}},
        {"1", std::nullopt, false, true, false, std::nullopt, {}},
        {"3", "3", false, false, true, "2", {"发涂鸦帖"}},
        {"4", "4", false, false, true, "2", {"发涂鸦帖"}},
        {"4", "3", false, true, false, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.community.value_or("-") + "/" + c.circle.value_or("-"));
        // The cases share one fixture, so the labels of the case before must go or they would be
        // compared with this one's.
        platform::AnalyticsSDK::resetForTesting();
        auto request = open(c.community, c.circle);
        EXPECT_EQ(static_cast<bool>(top<SearchBookVC>()), c.straightToPicker);
        if (auto picker = top<SearchBookVC>()) {
            EXPECT_EQ(picker->type, 0);
            EXPECT_EQ(picker->request, request);
        }
        auto shown = chooser();
        EXPECT_EQ(shown && !shown->isHidden(), c.panelShown);
        EXPECT_EQ(shown && shown->isHidden(), c.sheetOnly);
        EXPECT_EQ(static_cast<bool>(sheet()), c.sheetOnly);
        if (auto s = sheet()) {
            EXPECT_EQ(s->buttonTitleAtIndex(0), "相册");
            EXPECT_EQ(s->buttonTitleAtIndex(1), "拍照");
            EXPECT_EQ(s->buttonTitleAtIndex(2), "取消");
            EXPECT_EQ(s->shownInView(), home->view());
        }
        if (shown && c.panelShown) {
            EXPECT_EQ(shown->frame(), (ui::Rect{0, 0, 375, 667}));
            EXPECT_TRUE(shown->picButton.lock() && shown->bookReviewButton.lock() && shown->diyButton.lock());
        }
        EXPECT_EQ(request->discusstype, c.kind);
        EXPECT_EQ(analyticsLabels(), c.labels);
        // Clean up: cancel whatever is open and return to the home screen.
        if (auto s = sheet()) s->tapButtonAtIndex(V3PostTopicView::kCancelButton);
        // Covers a visible panel, and a hidden chooser if the sheet's cancel has not taken it away
        // yet; after the comic picker there is none to find.
        if (auto left = chooser()) left->cancelButtonTapped();
        nav->popToRootViewControllerAnimated(false);
        advance(0.5);
        EXPECT_FALSE(chooser());
    }
}

TEST_F(V3PostTopicViewTest, ThePanelsButtonsSetTheKindAndOpenTheirScreens) {
    auto request = open("2", "57");
    tap(chooser()->picButton);
    advance(0.5);
    auto composer = top<PostTopicVC>();
    ASSERT_TRUE(composer);
    // Compared by pointer: the composer must work on the same request object, not a copy, so that
    // the kind set by the button reaches it.
    EXPECT_EQ(composer->postTopicRequest, request);
    EXPECT_EQ(request->discusstype, "0");
    EXPECT_FALSE(chooser());

    nav->popToRootViewControllerAnimated(false);
    request = open("2", "57");
    tap(chooser()->bookReviewButton);
    advance(0.5);
    ASSERT_TRUE(top<SearchBookVC>());
    EXPECT_EQ(request->discusstype, "1");
    EXPECT_FALSE(chooser());

    nav->popToRootViewControllerAnimated(false);
    request = open("2", "57");
    tap(chooser()->diyButton);
    // Unlike the other two buttons, this one keeps its chooser, only hidden, while the sheet waits
    // for an answer. There is no advance before the check, so both changes must happen within the
    // tap.
    ASSERT_TRUE(chooser());
    EXPECT_TRUE(chooser()->isHidden());
    EXPECT_TRUE(sheet());
    EXPECT_EQ(request->discusstype, "2");
    EXPECT_EQ(analyticsLabels(), (std::vector<std::string>{"发图文帖", "发书评贴", "发涂鸦帖"}));
}

TEST_F(V3PostTopicViewTest, ThePictureSheetsTitlesAreDrawnInOrange) {
    open("2", "57");
    tap(chooser()->diyButton);
    auto shown = sheet();
    ASSERT_TRUE(shown);
    std::vector<std::string> titles;
    for (int i = 0; i < shown->numberOfButtons(); ++i) titles.push_back(shown->buttonTitleAtIndex(i));
    EXPECT_EQ(titles, (std::vector<std::string>{"相册", "拍照", "取消"}));

    // Each row's title as the screen shows it: orange ink, none of the system's red or blue.
    const platform::Image screen = ui::ViewRenderer::renderScreen(2);
    const auto bounds = platform::Screen::bounds();
    // 0.06 is about 15 steps of 255 in each channel. Orange and red differ by 62 steps in green,
    // so no pixel can count as both.
    auto close = [](const platform::Color& a, const platform::Color& b) {
        return std::abs(a.red - b.red) < 0.06 && std::abs(a.green - b.green) < 0.06 && std::abs(a.blue - b.blue) < 0.06;
    };
    const platform::Color orange = platform::Color::rgb(225, 121, 0), red = platform::Color::rgb(255, 59, 48),
                          blue = platform::Color::rgb(0, 122, 255);
    // The cancel row 8 points above the screen's edge; the group of the other two 8 points above it.
    const double rowTops[] = {bounds.height - 8 - 57, bounds.height - 8 - 57 - 8 - 57, bounds.height - 8 - 57 - 8 - 2 * 57};
    // The tops are in points, from the bottom row up: on a screen 667 high the cancel row starts
    // at 602, the camera row at 537 and the album row at 480.
    for (double top : rowTops) {
        SCOPED_TRACE(top);
        int inked = 0, system = 0;
        // Pixels are twice the points. For the row at 602 this scans y from 1234 to 1287, a band
        // that leaves out the row's edges, and 80 points of width around the middle, where the
        // title sits.
        for (int y = int((top + 15) * 2); y < int((top + 42) * 2); ++y)
            for (int x = int((bounds.width / 2 - 40) * 2); x < int((bounds.width / 2 + 40) * 2); ++x) {
                const platform::Color c = screen.colorAt(x, y);
                inked += close(c, orange);
                system += close(c, red) || close(c, blue);
            }
        // A lower bound, not an exact count, because blended pixels at a letter's edge can fall
        // outside the tolerance.
        EXPECT_GT(inked, 10);
        EXPECT_EQ(system, 0);
    }
}

TEST_F(V3PostTopicViewTest, OpeningTwiceLeavesOneChooser) {
    open("1", std::nullopt);
    open("2", "57");
    ASSERT_EQ(V3PostTopicView::choosersInWindow().size(), 1u);
    EXPECT_EQ(chooser()->postTopicRequest->communitysectionid, "57");
}

TEST_F(V3PostTopicViewTest, EveryCancelLeavesNoChooser) {
    fillAlbum({{40, 30}});
    ui::ImagePickerController::setCameraPicture(platform::ImageCodec::decode(jpeg(30, 40)).image);
    const std::vector<std::string> ways = {"panel", "sheet", "camera", "album"};
    for (const auto& way : ways) {
        SCOPED_TRACE(way);
        // Circle 9 brings up the visible panel for its own cancel button; circle 4 goes straight
        // to the sheet, from which the other three ways start.
        open("4", way == "panel" ? std::optional<std::string>("9") : std::optional<std::string>("4"));
        ASSERT_TRUE(chooser());
        if (way == "panel") chooser()->cancelButtonTapped();
        if (way == "sheet") sheet()->tapButtonAtIndex(V3PostTopicView::kCancelButton);
        if (way == "camera") {
            sheet()->tapButtonAtIndex(V3PostTopicView::kCameraButton);
            advance(0.5);
            ASSERT_TRUE(presented<ui::ImagePickerController>());
            presented<ui::ImagePickerController>()->cancel();
        }
        if (way == "album") {
            sheet()->tapButtonAtIndex(V3PostTopicView::kAlbumButton);
            advance(0.5);
            auto picker = presented<ui::AlbumPickerController>();
            ASSERT_TRUE(picker);
            EXPECT_EQ(picker->title(), "相簿");
            EXPECT_EQ(picker->minimumNumberOfSelection(), 1u);
            EXPECT_EQ(picker->maximumNumberOfSelection(), 1u);
            picker->cancel();
        }
        advance(0.5);
        EXPECT_FALSE(chooser());
        EXPECT_FALSE(home->presentedViewController());
        EXPECT_TRUE(routed.empty());
    }
}

TEST_F(V3PostTopicViewTest, APickedPictureGoesToTheUploadPageForWallpapersElseToTheCropStep) {
    // Each source has its own width, so the width that reaches the router tells where the picture
    // came from: 64 for the album's first, 30 for the camera, and 32 if the wrong album entry were
    // taken.
    fillAlbum({{64, 48}, {32, 24}});
    ui::ImagePickerController::setCameraPicture(platform::ImageCodec::decode(jpeg(30, 40)).image);
    // The home screen sits second on the stack: the editor returns to position 1.
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    auto second = nav->topViewController();
    struct Case {
        std::optional<std::string> community, circle;
        bool camera;
        std::string slot;
        int width;
    };
    const std::vector<Case> cases = {
        {"3", "3", false, "upload", 64},
        {"3", std::nullopt, true, "upload", 30},
        {"4", "4", true, "crop", 30},
        {"4", "4", false, "crop", 64},
        {"2", "57", false, "crop", 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.community.value_or("-") + "/" + c.circle.value_or("-") + (c.camera ? " camera" : " album"));
        routed.clear();
        auto request = post(c.community, c.circle);
        V3PostTopicView::showPostTopicViewWithHomeVc(second, request);
        advance(0.5);
        // Community 3 without a circle and 2/57 open the visible panel, so the diy button is
        // pressed to reach the sheet; 3/3 and 4/4 are there already.
        if (!sheet()) chooser()->diyButtonTapped();
        ASSERT_TRUE(sheet());
        const auto albumBefore = platform::PhotoAlbum::savedPictures().size();
        if (c.camera) {
            sheet()->tapButtonAtIndex(V3PostTopicView::kCameraButton);
            advance(0.5);
            auto picker = std::dynamic_pointer_cast<ui::ImagePickerController>(second->presentedViewController());
            ASSERT_TRUE(picker);
            EXPECT_TRUE(picker->allowsEditing());
            picker->takePicture();
        } else {
            sheet()->tapButtonAtIndex(V3PostTopicView::kAlbumButton);
            advance(0.5);
            auto inNav = std::dynamic_pointer_cast<ui::NavigationController>(second->presentedViewController());
            ASSERT_TRUE(inNav);
            std::dynamic_pointer_cast<ui::AlbumPickerController>(inNav->topViewController())->pickAssetsAtIndexes({0});
        }
        ASSERT_TRUE(runUntil([&] { return !routed.empty(); }, 10));
        advance(0.5);
        EXPECT_EQ(routed.front().slot, c.slot);
        EXPECT_EQ(routed.front().request, request);
        EXPECT_EQ(routed.front().image.pixelWidth(), c.width);
        EXPECT_EQ(request->discusstype, "2");
        EXPECT_FALSE(second->presentedViewController());
        if (c.slot == "crop") EXPECT_EQ(routed.front().navIndex, 1);
        // The camera's picture is kept in the album (saved on a background queue); an album's pick
        // adds nothing.
        const auto albumAfter = albumBefore + (c.camera ? 1 : 0);
        // The wait ends as soon as the count is reached; the equality after it then catches a
        // count that went past it.
        EXPECT_TRUE(runUntil([&] { return platform::PhotoAlbum::savedPictures().size() >= albumAfter; }, 60));
        EXPECT_EQ(platform::PhotoAlbum::savedPictures().size(), albumAfter);
        if (c.slot == "upload") {
            // On the upload way the chooser outlives the hand-over and goes only when
            // finishedUpload is called.
            ASSERT_TRUE(chooser());
            routed.front().finishedUpload();
            EXPECT_FALSE(chooser());
        }
        // Not to the root: the second screen has to stay on the stack, since the next case
        // presents from it.
        nav->popToViewController(second.get(), false);
        advance(0.5);
    }
}

// A JPEG whose frame header claims a size over the pixel budget (8000 × 8000).
std::string oversizedJpeg() {
    std::string bytes = jpeg(16, 16);
    const auto sof = bytes.find("\xFF\xC0");
    if (sof == std::string::npos) return bytes;
    // In a baseline JPEG the marker FF C0 is followed by two length bytes and one precision byte,
    // so the height starts at offset 5 and the width at 7, each two bytes with the high one first.
    // 8000 is 0x1F40, so 0x1F and then 0x40 are written. The picture data stays that of 16 by 16.
    for (std::size_t at : {sof + 5, sof + 7}) {
        bytes[at] = static_cast<char>(8000 >> 8);
        bytes[at + 1] = static_cast<char>(8000 & 0xFF);
    }
    return bytes;
}

TEST_F(V3PostTopicViewTest, AnUnreadablePhotoShowsTheToastAndGoesNowhere) {
    const std::string whole = jpeg(64, 48);
    const std::pair<const char*, std::string> cases[] = {{"not a picture", "not a picture"},
                                                         {"truncated JPEG", whole.substr(0, whole.size() / 2)},
                                                         {"JPEG over the pixel budget", oversizedJpeg()}};
    // The album's picker, and the camera's picker on a device without a camera (it shows the album).
    for (const bool cameraButton : {false, true}) {
        for (const auto& [name, bytes] : cases) {
            SCOPED_TRACE(std::string(name) + (cameraButton ? " through the camera button" : " from the album"));
            // Empties the album, so the broken file added next is the one at index 0 that both
            // pickers choose.
            platform::PhotoAlbum::resetForTesting();
            addBrokenAlbumFile(bytes);
            open("4", "4");
            sheet()->tapButtonAtIndex(cameraButton ? V3PostTopicView::kCameraButton : V3PostTopicView::kAlbumButton);
            advance(0.5);
            if (cameraButton) {
                auto picker = presented<ui::ImagePickerController>();
                ASSERT_TRUE(picker);
                picker->pickImageAtIndex(0);
            } else {
                auto picker = presented<ui::AlbumPickerController>();
                ASSERT_TRUE(picker);
                picker->pickAssetsAtIndexes({0});
            }
            // The failure arrives some time after the pick, so the toast is awaited; by then the
            // picker must be gone and the home screen on top.
            ASSERT_TRUE(runUntil([&] { return toast() == "获取图片失败，请稍后再试"; }, 10));
            EXPECT_TRUE(routed.empty());
            EXPECT_EQ(nav->topViewController(), home);
            EXPECT_FALSE(home->presentedViewController());
            // Lets this toast run out, or the next case's wait would be met at once by the old
            // message.
            advance(5);
            runUntil([&] { return toast().empty(); }, 2);
            // A chooser still in the window after the failure is taken out by hand, so the next
            // open starts with none.
            if (chooser()) chooser()->removeFromSuperview();
        }
    }
}

}  // namespace
}  // namespace posttest
