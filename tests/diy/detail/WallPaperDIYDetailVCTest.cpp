// The picture post page's upper half against the stand-in server: how it opens, its header heights,
// the big picture, the liker row, praise and saving, and bad records and pictures.
#include "platform/ui/LoadMoreFooter.h"
#include "tests/diy/detail/DetailFixture.h"

#include "community/detail/CircleDownloadImageVC.h"
#include "platform/device/PhotoAlbum.h"
#include "platform/net/ImageDownloader.h"

namespace detailtest {
namespace {

class WallPaperDIYDetailVCTest : public DetailFixture {};

TEST_F(WallPaperDIYDetailVCTest, TheRouterHandsOverThePostAndTheRegistryOpensByIdOnlyForADecimalId) {
    auto post = boardPost(0);
    ASSERT_TRUE(post);
    // By the record: no post request, the save button for a wallpaper post.
    auto page = open(post, true);
    EXPECT_EQ(page->passItem, post);
    EXPECT_EQ(page->item(), post);
    EXPECT_EQ(count(kPostInfo), 0);
    EXPECT_FALSE(page->saveButton()->isHidden());
    EXPECT_EQ(page->discussUserId(), std::to_string(post->userid));
    ASSERT_TRUE(repliesArrived(*page));
    EXPECT_EQ(receivedParams(kPraiseList).value("discussid", Value()), Value(std::to_string(post->identifer)));
    nav->popViewControllerAnimated(false);

    // By id: nothing shows until the post arrives; a DIY flag hides the save button.
    auto byId = std::dynamic_pointer_cast<WallPaperDIYDetailVC>(ScreenRegistry::makeScreen(
        ScreenKind::WallPaperDIYDetail, {{"idValue", std::to_string(post->identifer)}, {"circleWallPaper", false}}));
    ASSERT_TRUE(byId);
    push(byId);
    ASSERT_TRUE(runUntil([&] { return byId->item() != nullptr; }, 10));
    EXPECT_EQ(count(kPostInfo), 1);
    EXPECT_EQ(byId->item()->identifer, post->identifer);
    EXPECT_NE(byId->item(), post);
    EXPECT_TRUE(byId->saveButton()->isHidden());
    // Once its post came, the page asks for its likers: that request is counted before the next
    // page's, however late it comes on a loaded machine.
    ASSERT_TRUE(runUntil([&] { return count(kPraiseList) >= 2; }, 60));
    nav->popViewControllerAnimated(false);

    // A failed post request: the message, and no likers or replies asked for.
    scriptReply(kPostInfo, kFailure);
    const int likerRequests = count(kPraiseList);
    auto failed = std::dynamic_pointer_cast<WallPaperDIYDetailVC>(
        ScreenRegistry::makeScreen(ScreenKind::WallPaperDIYDetail, {{"idValue", std::to_string(post->identifer)}}));
    push(failed);
    EXPECT_TRUE(shows(*failed, WallPaperDIYDetailVC::kPostLoadFailed));
    EXPECT_EQ(count(kPraiseList), likerRequests);
    EXPECT_FALSE(failed->item());
    nav->popViewControllerAnimated(false);

    // An id that is not decimal asks for nothing at all.
    for (const std::string bad : {"12a", "", "-5", "1 2", "0x10"}) {
        SCOPED_TRACE(bad);
        auto screen = std::dynamic_pointer_cast<WallPaperDIYDetailVC>(
            ScreenRegistry::makeScreen(ScreenKind::WallPaperDIYDetail, {{"idValue", bad}, {"circleWallPaper", true}}));
        ASSERT_TRUE(screen);
        auto sent = sentFromNow();
        push(screen);
        EXPECT_EQ(sent.settledCount(), 0);
        nav->popViewControllerAnimated(false);
    }
}

TEST_F(WallPaperDIYDetailVCTest, TheHeaderIsThePictureAnd94AndGrowsBy70WithLikersAnd114WithoutReplies) {
    auto post = boardPost(0);
    ASSERT_TRUE(post);
    const double picture = 1280.0 / 720.0 * 375.0;
    struct Case {
        int likerCount;
        bool replies;
        double height;
    };
    for (const Case c : {Case{0, true, picture + 94}, Case{3, true, picture + 94 + 70}, Case{0, false, picture + 94 + 114},
                         Case{2, false, picture + 94 + 70 + 114}}) {
        SCOPED_TRACE(std::to_string(c.likerCount) + (c.replies ? " with replies" : " without replies"));
        scriptReply(kPraiseList, ok(likers(c.likerCount)));
        scriptReply(kReplyList, ok(c.replies ? Value::array({reply(1, 1), reply(2, 2)}) : Value::array()));
        auto page = open(post);
        ASSERT_TRUE(repliesArrived(*page));
        ASSERT_TRUE(pictureArrived(*page));
        settleReplies();
        EXPECT_NEAR(page->imageHeight(), picture, 0.01);
        EXPECT_NEAR(page->headerViewHeight(), c.height, 0.01);
        EXPECT_NEAR(page->hearderView()->height(), c.height, 0.01);
        EXPECT_EQ(page->tableView()->tableHeaderView(), page->hearderView());
        EXPECT_EQ(page->hearderView()->praiseBgContainer->isHidden(), c.likerCount == 0);
        EXPECT_EQ(page->hearderView()->safaBgContainer->isHidden(), c.replies);
        EXPECT_EQ(page->tableView()->loadMoreFooter()->isHidden(), !c.replies);
        nav->popViewControllerAnimated(false);
    }
}

TEST_F(WallPaperDIYDetailVCTest, TheLikerRowPlacesAvatarsWhileTheyFitTheScreen) {
    auto post = boardPost(0);
    ASSERT_TRUE(post);
    for (const auto& [screenWidth, likerCount, shown] :
         std::vector<std::tuple<double, int, std::size_t>>{{375, 12, 9}, {375, 3, 3}, {320, 20, 8}}) {
        SCOPED_TRACE(std::to_string(screenWidth) + " " + std::to_string(likerCount));
        closeWindow();
        openWindow(screenWidth, 667);
        scriptReply(kPraiseList, ok(likers(likerCount)));
        post->ispraised = false;  // the reader is not among the likers
        auto page = open(post);
        ASSERT_TRUE(repliesArrived(*page));
        auto header = page->hearderView();
        ASSERT_EQ(header->avatarCount(), shown);
        const auto& avatars = header->praiseAvatarContainer->subviews();
        EXPECT_EQ(avatars.front()->frame(), (ui::Rect{11, 0, 31, 31}));
        EXPECT_EQ(avatars.back()->x(), 11 + 38.0 * static_cast<double>(shown - 1));
        EXPECT_LE(avatars.back()->x() + 38, screenWidth);
        EXPECT_EQ(header->praiseCount->text(), std::to_string(post->praisenum) + "个人喜欢了：");
        nav->popViewControllerAnimated(false);
    }
}

TEST_F(WallPaperDIYDetailVCTest, LikingAPostNobodyLikedAndTakingBackTheOnlyLike) {
    std::shared_ptr<CommunityItem> post;
    for (int category = 0; category < 4 && !post; ++category)
        post = boardPost(category, [](const CommunityItem& p) { return p.praisenum == 0 && !p.ispraised; });
    ASSERT_TRUE(post) << "a board post nobody liked";
    auto page = open(post);
    ASSERT_TRUE(repliesArrived(*page));
    const double base = page->headerViewHeight();
    ASSERT_TRUE(page->hearderView()->praiseBgContainer->isHidden());

    // The liker block opens at once with the reader alone; then the request goes.
    server.script().delayNext(kPraise, 0.3);
    page->praiseButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(page->praised());
    EXPECT_TRUE(page->praiseButton()->isSelected());
    EXPECT_FALSE(page->hearderView()->praiseBgContainer->isHidden());
    EXPECT_EQ(page->hearderView()->avatarCount(), 1u);
    EXPECT_NEAR(page->headerViewHeight(), base + 70, 0.01);
    EXPECT_EQ(post->praisenum, 1);
    EXPECT_EQ(page->hearderView()->praiseCount->text(), "1个人喜欢了：");
    EXPECT_EQ(hud(*page), "") << "nothing is said before the answer";
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].info, (Value{{"isLiked", true}, {"itemId", std::to_string(post->identifer)}}));
    ASSERT_TRUE(runUntil([&] { return count(kPraise) == 1; }, 5));
    EXPECT_EQ(receivedParams(kPraise).value("discussid", Value()), Value(std::to_string(post->identifer)));
    // The likers come again, with the reader first.
    ASSERT_TRUE(runUntil([&] { return !page->userLikeArray().empty(); }, 10));
    EXPECT_EQ(page->hearderView()->avatarCount(), 1u);
    EXPECT_EQ(hud(*page), WallPaperDIYDetailVC::kPraised) << "once the server took it";

    // Taking the only like back closes the block at once.
    advance(2);
    posted.clear();
    page->praiseButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_FALSE(page->praised());
    EXPECT_TRUE(page->hearderView()->praiseBgContainer->isHidden());
    EXPECT_NEAR(page->headerViewHeight(), base, 0.01);
    EXPECT_EQ(post->praisenum, 0);
    EXPECT_EQ(hud(*page), "") << "nothing is said before the answer";
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].info, (Value{{"isLiked", false}, {"itemId", std::to_string(post->identifer)}}));
    ASSERT_TRUE(runUntil([&] { return count(kPraise) == 2; }, 5));
    settleReplies();
    EXPECT_EQ(hud(*page), WallPaperDIYDetailVC::kPraiseCancelled) << "once the server took it";

    // A refused praise is taken back whole, and the lists are told the opposite.
    advance(2);
    posted.clear();
    scriptReply(kPraise, kFailure);
    page->praiseButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(runUntil([&] { return posted.size() == 2; }, 10));
    EXPECT_EQ(posted[1].info, (Value{{"isLiked", false}, {"itemId", std::to_string(post->identifer)}}));
    EXPECT_FALSE(page->praised());
    EXPECT_FALSE(post->ispraised);
    EXPECT_FALSE(page->praiseButton()->isSelected());
    EXPECT_EQ(post->praisenum, 0);
    EXPECT_TRUE(page->hearderView()->praiseBgContainer->isHidden());
    EXPECT_NEAR(page->headerViewHeight(), base, 0.01);
    EXPECT_EQ(hud(*page), "") << "a praise the server did not take is not said to be made";

    // Signed out, praise opens the login.
    GlobalUserInfo::sharedInstance().setIsLogin(false);
    page->praiseButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    runUntil([&] { return nav->topViewController() != page; }, 10);
    EXPECT_NE(nav->topViewController(), page);
}

TEST_F(WallPaperDIYDetailVCTest, SavingCountsADownloadOnlyOnceThePictureIsInTheAlbum) {
    auto post = boardPost(0);
    ASSERT_TRUE(post);
    const std::string picturePath = post->contentImageBigUrl.substr(server.baseUrl().size() - 1);
    holdNext(picturePath);
    auto page = open(post);
    // Before the picture has come (it is held at the server) there is nothing to save.
    page->saveButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(hud(*page), WallPaperDIYDetailVC::kPictureNotReady);
    releaseHeld();
    ASSERT_TRUE(pictureArrived(*page));
    const long long before = page->downloadnum();
    EXPECT_EQ(page->hearderView()->downloadCount->text(), "下载量：" + std::to_string(before));

    // Twice: two pictures, two reports, the count up by two.
    for (int n = 1; n <= 2; ++n) {
        advance(2);
        page->saveButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        ASSERT_TRUE(shows(*page, WallPaperDIYDetailVC::kSaved));
        ASSERT_TRUE(runUntil([&] { return count(kPraise) == n; }, 5));
        EXPECT_EQ(page->downloadnum(), before + n);
    }
    EXPECT_EQ(platform::PhotoAlbum::savedPictures().size(), 2u);
    EXPECT_EQ(page->hearderView()->downloadCount->text(), "下载量：" + std::to_string(before + 2));
    EXPECT_EQ(receivedParams(kPraise).value("discusstype", Value()), Value("3"));
    EXPECT_EQ(post->downloadnum, before + 2);

    // A refused album: the message, nothing counted, nothing reported.
    advance(2);
    platform::PhotoAlbum::setAccessGranted(false);
    page->saveButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(shows(*page, WallPaperDIYDetailVC::kSaveFailed));
    settleReplies(0.3);
    EXPECT_EQ(page->downloadnum(), before + 2);
    EXPECT_EQ(count(kPraise), 2);
    platform::PhotoAlbum::setAccessGranted(true);

    // A refused report takes the count back, on the label too: it shows what the server counted.
    advance(2);
    scriptReply(kPraise, kFailure);
    page->saveButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(runUntil([&] { return count(kPraise) == 3; }, 5));
    settleReplies();
    EXPECT_EQ(page->downloadnum(), before + 2);
    EXPECT_EQ(page->hearderView()->downloadCount->text(), "下载量：" + std::to_string(before + 2));
}

TEST_F(WallPaperDIYDetailVCTest, APictureOfAnotherSizeResizesTheHeaderAndATapOpensTheViewer) {
    const std::string base = server.baseUrl();
    server.script().setReply("/pictures/wide.jpg", apiserver::ServerReply::text(posttest::jpeg(400, 300)));
    auto post = CommunityItem::initWithJsonExcludeKeyWord(
        Value{{"id", 4343}, {"userid", 5}, {"content", "宽图"},
              {"picurls", Value::array({Value{{"width", 300}, {"height", 600}, {"bigpicture", base + "pictures/wide.jpg"}}})}});
    scriptReply(kPraiseList, ok(likers(2)));
    const int likerRequests = count(kPraiseList);
    auto page = open(post);
    ASSERT_TRUE(pictureArrived(*page));
    // The stated 300 × 600 gave 750 points; the picture itself is 400 × 300.
    ASSERT_TRUE(runUntil([&] { return count(kPraiseList) == likerRequests + 2; }, 10)) << "the likers come again";
    settleReplies();
    EXPECT_NEAR(page->imageHeight(), 375 * 0.75, 0.01);
    EXPECT_NEAR(page->headerViewHeight(), 375 * 0.75 + 94 + 70 + 114, 0.01);  // likers, no replies
    EXPECT_EQ(page->hearderView()->bigPicture->contentMode(), ui::ContentMode::ScaleAspectFill);

    // While the reply keyboard is up a tap on the picture only puts it away; then it opens the viewer.
    page->replyButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(page->keyboardShow());
    page->tapBigImageEvent();
    settle(0.5);
    EXPECT_FALSE(page->keyboardShow());
    EXPECT_EQ(nav->topViewController(), page);
    page->tapBigImageEvent();
    runUntil([&] { return std::dynamic_pointer_cast<CircleDownloadImageVC>(nav->topViewController()) != nullptr; }, 10);
    auto viewer = std::dynamic_pointer_cast<CircleDownloadImageVC>(nav->topViewController());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->communityName, "宽图");
    EXPECT_EQ(viewer->downloadImage.size().width, 400);
}

TEST_F(WallPaperDIYDetailVCTest, ButtonWidthsFollowTheScreenAndThePostKind) {
    auto post = boardPost(2);
    ASSERT_TRUE(post);
    struct Case {
        double width, height;
        bool wallpaper;
        double button, margin;
    };
    for (const Case c : {Case{375, 667, true, 90, 30}, Case{375, 667, false, 120, 40}, Case{414, 736, true, 102, 27},
                         Case{320, 568, false, 90, 45}}) {
        SCOPED_TRACE(std::to_string(c.width) + (c.wallpaper ? " wallpaper" : " DIY"));
        closeWindow();
        openWindow(c.width, c.height);
        auto page = open(post, c.wallpaper);
        EXPECT_EQ(page->praiseButton()->frame().origin.x, c.margin);
        EXPECT_EQ(page->praiseButton()->width(), c.button);
        EXPECT_EQ(page->replyButton()->frame().maxX(), c.width - c.margin);
        EXPECT_EQ(page->saveButton()->isHidden(), !c.wallpaper);
        nav->popViewControllerAnimated(false);
    }
}

TEST_F(WallPaperDIYDetailVCTest, BadRecordsAndPicturesShowWhatTheyCanAndBreakNothing) {
    const std::string base = server.baseUrl();
    auto record = [&](const Value& picurls, const std::string& content = "x") {
        auto post = CommunityItem::initWithJsonExcludeKeyWord(Value{{"id", 4242}, {"userid", 5}, {"content", content},
                                                                     {"praisenum", 0}, {"picurls", picurls}});
        return post;
    };
    scriptReply(kPraiseList, ok(Value::array()));
    scriptReply(kReplyList, ok(Value::array({reply(1, 1)})));

    // No pictures: no picture asked for, the header 94 high.
    {
        auto sent = sentFromNow();
        auto page = open(record(Value()));
        ASSERT_TRUE(repliesArrived(*page));
        EXPECT_EQ(page->imageHeight(), 0);
        EXPECT_NEAR(page->headerViewHeight(), 94, 0.01);
        EXPECT_EQ(sent.settledCount(0), 3);  // likers, rights, replies
        nav->popViewControllerAnimated(false);
    }
    // A width of 0: 1.5 widths high; a picture that is no web address is never fetched.
    {
        auto sent = sentFromNow();
        auto page = open(record(Value::array({Value{{"width", 0}, {"height", 300}, {"bigpicture", "file:///etc/passwd"}}})));
        ASSERT_TRUE(repliesArrived(*page));
        EXPECT_NEAR(page->imageHeight(), 375 * 1.5, 0.01);
        EXPECT_EQ(sent.settledCount(0), 3);
        EXPECT_EQ(platform::net::ImageDownloader::shared().pendingCount(), 0u);
        nav->popViewControllerAnimated(false);
    }
    // A body that makes no picture: the message, no picture, the stated size kept.
    {
        server.script().setReply("/broken/big.jpg", apiserver::ServerReply::text("not a picture"));
        auto page = open(record(Value::array({Value{{"width", 300}, {"height", 600}, {"bigpicture", base + "broken/big.jpg"}}})));
        EXPECT_TRUE(shows(*page, WallPaperDIYDetailVC::kPictureFailed));
        EXPECT_TRUE(page->hearderView()->bigPicture->image().isNull());
        EXPECT_NEAR(page->imageHeight(), 750, 0.01);
        nav->popViewControllerAnimated(false);
    }
    // A picture over the cap is dropped quietly.
    {
        server.script().setReply("/big/huge.jpg", apiserver::ServerReply::text(posttest::jpeg(400, 300)));
        auto page = std::dynamic_pointer_cast<WallPaperDIYDetailVC>(PostPictureRouter::picturePostPage(
            record(Value::array({Value{{"width", 400}, {"height", 300}, {"bigpicture", base + "big/huge.jpg"}}})), true));
        page->maxPictureBytes = 100;
        push(page);
        ASSERT_TRUE(runUntil([&] { return count("/big/huge.jpg") == 1; }, 5));
        settleReplies(0.5);  // the answer is handled, and nothing shows after it
        EXPECT_TRUE(page->hearderView()->bigPicture->image().isNull());
        EXPECT_EQ(hud(*page), "");
        nav->popViewControllerAnimated(false);
    }
    // A page gone before its picture: the answer finds nothing.
    {
        holdNext("/big/late.jpg");
        server.script().setReply("/big/late.jpg", apiserver::ServerReply::text(posttest::jpeg(40, 30)));
        std::weak_ptr<WallPaperDIYDetailVC> gone;
        {
            auto page = open(record(Value::array({Value{{"width", 40}, {"height", 30}, {"bigpicture", base + "big/late.jpg"}}})));
            gone = page;
            nav->popViewControllerAnimated(false);
        }
        ASSERT_TRUE(runUntil([&] { return count("/big/late.jpg") == 1; }, kAnswerBound));
        releaseHeld();
        advance(5);
        runUntil([&] { return gone.expired(); }, 10);
        EXPECT_TRUE(gone.expired());
    }
    // Markup, an emoji and 10,000 characters come back as plain text.
    {
        const std::string text = "<b>粗</b>&amp;" + posttest::kEmoji + std::string(10000, 'a');
        auto post = record(Value(), text);
        auto page = open(post);
        EXPECT_EQ(page->hearderView()->topic->text(), text);
        EXPECT_EQ(post->content, text);
        nav->popViewControllerAnimated(false);
    }
}

}  // namespace
}  // namespace detailtest
