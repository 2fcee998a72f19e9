/*
 * Shares a picture through the share helper and checks what arrives at the ShareSDK test double,
 * under its three call shapes: a last argument of 1, of 0, or none. The tests read the request
 * back from shareRequests(), and those that care about the outcome play the user's part with
 * answerShare(). The alert is looked up after drain(), once the answer has been worked through.
 * What the helper reads from its surroundings, such as installed applications, online parameters
 * and the device, has to be set before the call that depends on it.
 */
#include <tuple>

#include "core/util/ViewUtils.h"
#include "frame/AGViewDelegate.h"
#include "frame/ServiceKeys.h"
#include "frame/ShareSDKHelper.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "tests/frame/FrameTestFixture.h"

namespace {

namespace ui = platform::ui;
using frametest::FrameTest;
using platform::ShareSDK;

struct InstallCase {
    bool weChat;
    bool qq;
    std::vector<int> list;
};

class ShareListTest : public FrameTest, public ::testing::WithParamInterface<InstallCase> {};

// The list is compared in two places, as shareTypeList() returns it and as it stands in the
// recorded request, so a request built from some other list would fail even with a correct
// shareTypeList().
TEST_P(ShareListTest, PlatformsFollowTheInstalledApplications) {
    platform::WeChatSDK::setInstalled(GetParam().weChat);
    platform::QQSDK::setInstalled(GetParam().qq);
    EXPECT_EQ(ShareSDKHelper::shareTypeList(), GetParam().list);
    ShareSDKHelper::shareToFriend(window, platform::Image::filled(platform::Color::white(), {10, 10}), "t", 0);
    ASSERT_EQ(ShareSDK::shareRequests().size(), 1u);
    EXPECT_EQ(ShareSDK::shareRequests()[0].shareList, GetParam().list);
}

// Vectors compare in order, so these cases fix the sequence as well as the members. Taking QQ away
// drops 6 and 24 from the full list, taking WeChat away drops 23 and 22, and 1 stays even when
// neither is installed.
INSTANTIATE_TEST_SUITE_P(Installs, ShareListTest,
                         ::testing::Values(InstallCase{true, true, {6, 23, 1, 24, 22}}, InstallCase{false, true, {6, 1, 24}},
                                           InstallCase{true, false, {23, 1, 22}}, InstallCase{false, false, {1}}));

TEST_F(FrameTest, ShareLinkIsTheOnlineParameterElseTheDefaultSetting) {
    const std::string fallback = ServiceKeys::text(ServiceKeys::kShareSDK, "defaultShareLink");
    // Were the default empty, the comparison after the empty online parameter would pass even if
    // that empty value had been returned as it is.
    ASSERT_FALSE(fallback.empty());
    EXPECT_EQ(ShareSDKHelper::shareLink(), fallback);
    // A parameter that is present but empty has to count as missing, otherwise shares would go out
    // without a link.
    platform::AnalyticsSDK::setOnlineConfigForTesting({{"shareSDKshareUrl", ""}});
    EXPECT_EQ(ShareSDKHelper::shareLink(), fallback);
    platform::AnalyticsSDK::setOnlineConfigForTesting({{"shareSDKshareUrl", "https://share.example.com/d"}});
    EXPECT_EQ(ShareSDKHelper::shareLink(), "https://share.example.com/d");

    // Without the last argument the text is taken as a book's name: it is set between 《 and 》 in a
    // fixed sentence and the link is appended. With 1 the text goes out unchanged, as the next
    // test shows.
    ShareSDKHelper::shareToFriend(window, platform::Image::filled(platform::Color::white(), {8, 8}), "海贼王");
    auto content = ShareSDK::shareRequests().back().content;
    EXPECT_EQ(content.url, "https://share.example.com/d");
    EXPECT_EQ(content.content, "报告大王！在Pellivar发现神作《海贼王》，满满全是真(bī)爱(gé)！下载请戳：https://share.example.com/d");
}

TEST_F(FrameTest, DetailPageShareSendsAHalfQualityJpegAndEndsWithTheBrandAlert) {
    ShareSDKHelper::shareToFriend(window, platform::Image::filled(platform::Color::rgb(200, 10, 10), {16, 16}), "分享文字", 1);
    auto request = ShareSDK::shareRequests().at(0);
    EXPECT_EQ(request.content.content, "分享文字");
    EXPECT_EQ(request.content.defaultContent, "分享文字");
    EXPECT_EQ(request.content.description, "分享文字");
    EXPECT_EQ(request.content.title, "Pellivar-漫画阅读神器");
    EXPECT_EQ(request.content.mediaType, 2);
    EXPECT_EQ(request.content.image.kind, platform::ShareImage::Kind::JPEG);
    EXPECT_DOUBLE_EQ(request.content.image.quality, 0.5);
    // FF D8 is the marker that opens a JPEG stream, so this looks at the encoded bytes themselves
    // and not just at the kind the request declares.
    EXPECT_EQ(request.content.image.bytes.substr(0, 2), std::string("\xFF\xD8"));
    EXPECT_TRUE(request.statusBarTips);
    EXPECT_EQ(request.authOptions.authViewStyle, 2);
    EXPECT_TRUE(request.authOptions.autoAuth);
    EXPECT_FALSE(request.authOptions.allowCallback);
    EXPECT_TRUE(request.authOptions.powerByHidden);
    // The request refers to the delegate weakly. lock() would give null if nothing else kept the
    // delegate alive, and the comparison would then fail.
    EXPECT_EQ(request.authOptions.viewDelegate.lock(), appDelegate->viewDelegate());
    EXPECT_EQ(request.shareOptions.title, "内容分享");
    EXPECT_TRUE(request.shareOptions.qqButtonHidden && request.shareOptions.wxSessionButtonHidden &&
                request.shareOptions.wxTimelineButtonHidden);
    EXPECT_FALSE(request.shareOptions.showKeyboardOnAppear);
    EXPECT_EQ(request.shareOptions.shareViewDelegate.lock(), appDelegate->viewDelegate());

    ASSERT_TRUE(ShareSDK::answerShare(ShareSDK::kTypeSinaWeibo, ShareSDK::kStateSuccess));
    drain();
    auto alert = ui::AlertView::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Pellivar");
    EXPECT_EQ(alert->message(), "分享成功");
}

TEST_F(FrameTest, MineTabShareSendsAPng) {
    ShareSDKHelper::shareToFriend(window, platform::Image::filled(platform::Color::white(), {4, 4}), "文字", 0);
    auto image = ShareSDK::shareRequests().at(0).content.image;
    EXPECT_EQ(image.kind, platform::ShareImage::Kind::PNG);
    // A PNG file starts with the byte 0x89 followed by the letters PNG, hence the three characters
    // from position 1.
    EXPECT_EQ(image.bytes.substr(1, 3), "PNG");
}

TEST_F(FrameTest, ReaderShareSendsTheStrongestJpegAndEndsWithAnOkAlert) {
    ShareSDKHelper::shareToFriend(window, platform::Image::filled(platform::Color::white(), {4, 4}), "火影");
    auto request = ShareSDK::shareRequests().at(0);
    EXPECT_EQ(request.content.mediaType, 1);
    // Quality runs from 0 to 1 and 0 compresses hardest; the share with 1 above uses 0.5.
    EXPECT_DOUBLE_EQ(request.content.image.quality, 0.0);
    ShareSDK::answerShare(ShareSDK::kTypeQZone, ShareSDK::kStateSuccess);
    drain();
    auto alert = ui::AlertView::topAlert();
    ASSERT_TRUE(alert);
    // Here the result is the alert's title and the message stays empty, whereas the share with 1
    // puts the brand in the title and the result in the message.
    EXPECT_EQ(alert->title(), "分享成功");
    EXPECT_EQ(alert->message(), "");
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
}

TEST_F(FrameTest, FailedShareShowsTheErrorAndOtherStatesShowNothing) {
    // Both values go through the same two answers. On failure they must give the same alert,
    // although their success alerts may differ.
    for (int flag : {1, 0}) {
        ShareSDKHelper::shareToFriend(window, platform::Image(), "文字", flag);
        ShareSDK::answerShare(ShareSDK::kTypeQQFriend, ShareSDK::kStateCancel);
        drain();
        EXPECT_EQ(ui::AlertView::topAlert(), nullptr);
        ShareSDKHelper::shareToFriend(window, platform::Image(), "文字", flag);
        ShareSDK::answerShare(ShareSDK::kTypeQQFriend, ShareSDK::kStateFail, ShareSDK::Error{-6004, "尚未授权"});
        drain();
        auto alert = ui::AlertView::topAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "分享失败");
        EXPECT_EQ(alert->message(), "失败描述：尚未授权");
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
        // Takes the alert down. Left standing, it would be found by the next pass, which expects
        // no alert after its cancelled share.
        alert->tapButtonAtIndex(0);
    }
}

TEST_F(FrameTest, TabletPopoverAnchors) {
    platform::Device::setModel("iPad");
    platform::Screen::setBounds(768, 1024);
    auto picture = platform::Image::filled(platform::Color::white(), {4, 4});
    ShareSDKHelper::shareToFriend(window, picture, "t", 1);
    ShareSDKHelper::shareToFriend(window, picture, "t", 0);
    ShareSDKHelper::shareToFriend(window, picture, "书名");
    auto requests = ShareSDK::shareRequests();
    using Arrow = platform::ShareContainer::Arrow;
    // Folds the rectangle and the arrow into one tuple so that a single comparison covers all five
    // values.
    auto rect = [](const ShareSDK::ShareRequest& r) {
        return std::make_tuple(r.container.x, r.container.y, r.container.width, r.container.height, r.container.arrow);
    };
    EXPECT_EQ(rect(requests[0]), std::make_tuple(518.0, 974.0, 300.0, 200.0, Arrow::Down));
    // The x of 234 centres a 300 wide rectangle on the 768 wide screen: (768 - 300) / 2. Writing
    // 1024.0 keeps the division in floating point; 1024 / 3 would give 341 and fail the exact
    // comparison. The y of 392 in the next check equals 1024 / 2 - 120.
    EXPECT_EQ(rect(requests[1]), std::make_tuple(234.0, 1024.0 / 3 - 120, 300.0, 200.0, Arrow::Up));
    EXPECT_EQ(rect(requests[2]), std::make_tuple(234.0, 392.0, 300.0, 200.0, Arrow::Up));
    EXPECT_EQ(requests[0].container.anchorView.lock(), window);
}

TEST_F(FrameTest, SharingScreensGetTheApplicationsLook) {
    auto screen = std::make_shared<ui::ViewController>();
    screen->setTitle("授权");
    auto close = ui::make<ui::Button>(ui::Rect{0, 0, 40, 30});
    auto closeItem = ui::BarButtonItem::withCustomView(close);
    // Starts from a width other than 0, so the 0 expected below proves that the delegate changed
    // it.
    closeItem->setWidth(40);
    screen->navigationItem().setLeftBarButtonItems({closeItem});
    // The screen needs its navigation controller before the delegate is called, because the
    // background is read from that controller's bar afterwards.
    auto sdkNav = ui::NavigationController::withRoot(screen);

    appDelegate->viewDelegate()->viewOnWillDisplay(*screen, ShareSDK::kTypeSinaWeibo);
    EXPECT_DOUBLE_EQ(closeItem->width(), 0);
    EXPECT_EQ(close->titleColorForState(ui::ControlStates::Normal), platform::Color::black());
    auto title = std::dynamic_pointer_cast<ui::Label>(screen->navigationItem().titleView());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "授权");
    EXPECT_EQ(title->font(), platform::Font::boldSystemFontOfSize(18));
    EXPECT_EQ(title->textColor(), platform::Color::black());
    auto background = sdkNav->navigationBar().backgroundImageForBarMetrics();
    EXPECT_EQ(background.size().width, 320);
    EXPECT_EQ(background.size().height, 64);
}

}  // namespace
