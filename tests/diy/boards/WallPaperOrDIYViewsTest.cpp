// The board's sizes, banner, cells, praise, post opening and its registry entries.
#include "diy/boards/CircleCollectionCell.h"
#include "diy/boards/WallPaperReusableView.h"
#include "frame/PicturePostRouter.h"
#include "frame/PostTopicRouter.h"
#include "tests/diy/boards/BoardFixture.h"

namespace boardstest {
namespace {

class BoardViewsTest : public BoardFixture {};

TEST_F(BoardViewsTest, ItemHeightsFollowThePictureOrTheDefaultRatio) {
    struct Case {
        double width, height, expected;  // expected height in column widths, plus the strip
        bool strip;
    };
    // Two columns share what remains of 320 points after 30 points of spacing: 145 points each.
    const double w = (320 - 30) / 2.0;
    // A usable size gives width times ratio plus the 30-point strip: 300x600 gives 290 + 30 = 320,
    // and 400x300 gives 108.75 + 30 = 138.75. A zero or negative side falls back to 1.5 widths
    // without the strip, 217.5.
    for (const auto& c : std::vector<Case>{{300, 600, 2, true}, {300, 0, 1.5, false}, {0, 600, 1.5, false},
                                           {0, 0, 1.5, false}, {-5, 10, 1.5, false}, {400, 300, 0.75, true}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        CommunityItem item;
        item.contentImageWidth = c.width;
        item.contentImageHeight = c.height;
        const auto size = WallPaperOrDIYVC::itemSize(item, 320, 2);
        EXPECT_DOUBLE_EQ(size.width, w);
        EXPECT_NEAR(size.height, w * c.expected + (c.strip ? 30 : 0), 1e-3);
    }
    // A record without pictures has no size: the default ratio.
    auto bare = CommunityItem::initWithJsonExcludeKeyWord(Value{{"id", 5}});
    EXPECT_DOUBLE_EQ(WallPaperOrDIYVC::itemSize(*bare, 320, 2).height, w * 1.5);
    // Sizes far outside single precision keep a finite height, no taller than the bound.
    for (const auto& [width, height] : std::vector<std::pair<double, double>>{
             {1e-50, 600}, {1e-50, 1e-50}, {1, 1e300}, {1e-300, 1e300}, {1e300, 1}}) {
        // The fixed six decimals of to_string print 1e-50 and 1e-300 as 0.000000, so tell these
        // cases apart by their order.
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        CommunityItem item;
        item.contentImageWidth = width;
        item.contentImageHeight = height;
        // A float holds neither 1e-50, which rounds to 0, nor 1e300, so a ratio worked out in
        // single precision could turn infinite or not-a-number and break the layout.
        const double h = WallPaperOrDIYVC::itemSize(item, 320, 2).height;
        EXPECT_TRUE(std::isfinite(h));
        EXPECT_GE(h, 0);
        EXPECT_LE(h, w * WallPaperOrDIYVC::kMaxPictureRatio + 30);
    }
}

TEST_F(BoardViewsTest, TheBannerIsAskedOnceAndSizesTheHeader) {
    open(0);
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_EQ(ads[0].groupId, "38");
    EXPECT_EQ(ads[0].platform, "2");
    auto ad = std::make_shared<AdvertiseItem>();
    // These two fields decide where a tap on the banner leads; here they resolve to the detail
    // screen checked below.
    ad->targetmethod = 12;
    ad->targetargument = "88|3|3";
    ads[0].block(std::vector<std::shared_ptr<AdvertiseItem>>{ad}, std::nullopt);
    window->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(screen->layout->headerHeight, 105);
    // Reloads ask for nothing more.
    screen->collectionView->reloadData();
    window->layoutIfNeeded();
    screen->collectionView->reloadData();
    window->layoutIfNeeded();
    // The reloads set up the header again, so an unchanged count shows that the answer is
    // remembered and not fetched anew.
    EXPECT_EQ(ads.size(), 1u);
    auto header = std::dynamic_pointer_cast<WallPaperReusableView>(
        screen->collectionView->supplementaryViewForElementKind(platform::ui::elementKindSectionHeader, {0, 0}));
    ASSERT_TRUE(header);
    // Setting up a reused header must not add a second recognizer, or a single tap would push more
    // than one screen.
    EXPECT_EQ(header->tapRecognizerCount(), 1u);
    EXPECT_EQ(header->advertise, ad);

    // One tap on the banner pushes one screen.
    const auto before = nav->viewControllers().size();
    // The point lies in the middle of the width and 50 points below the 64-point top offset, which
    // is inside the 105-point header.
    platform::ui::Application::shared().tap({160, 64 + 50});
    advance(1.0);
    ASSERT_EQ(nav->viewControllers().size(), before + 1);
    auto opened = std::dynamic_pointer_cast<PlaceholderScreen>(nav->topViewController());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->kind(), ScreenKind::WallPaperDIYDetail);

    // The trend tab has a banner group of its own, empty: a 1-point header.
    nav->popViewControllerAnimated(false);
    // The pop gets time to finish before the tab is tapped.
    advance(0.5);
    screen->trendButton->sendActionsForControlEvents(platform::ui::ControlEvent::TouchUpInside);
    window->layoutIfNeeded();
    ASSERT_EQ(ads.size(), 2u);
    // The group depends on the category: 38 for 0, 27 for 1, and 40 for 2 in the next test.
    EXPECT_EQ(ads[1].groupId, "27");
    ads[1].block(std::vector<std::shared_ptr<AdvertiseItem>>{}, std::nullopt);
    EXPECT_DOUBLE_EQ(screen->layout->headerHeight, 1);
}

TEST_F(BoardViewsTest, AFailedBannerKeepsTheHeaderAndSaysSo) {
    open(2);
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_EQ(ads[0].groupId, "40");
    // No list together with an error text means failure; an empty list without an error is a valid
    // answer.
    ads[0].block(std::nullopt, std::string("网络错误"));
    EXPECT_DOUBLE_EQ(screen->layout->headerHeight, 1);
    EXPECT_EQ(hud(), WallPaperOrDIYVC::kAdNetworkError);
    // The failure is forgotten: the next header asks again, and its answer sizes the banner.
    screen->collectionView->reloadData();
    window->layoutIfNeeded();
    ASSERT_EQ(ads.size(), 2u);
    EXPECT_EQ(ads[1].groupId, "40");
    // A default item is enough, because the 105-point height depends on there being a banner and
    // not on its content.
    ads[1].block(std::vector<std::shared_ptr<AdvertiseItem>>{std::make_shared<AdvertiseItem>()}, std::nullopt);
    window->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(screen->layout->headerHeight, 105);
}

TEST_F(BoardViewsTest, PraiseCountsAreCappedInTheTitleOnly) {
    auto item = post(7);
    item->praisenum = 12000;
    auto cell = platform::ui::make<CircleCollectionCell>();
    cell->configWithItem(item);
    EXPECT_EQ(cell->praiseButton->currentTitle(), "9999");
    // The record keeps the true number, because later praise is counted from it; only the button
    // text stops at 9999. Negative counts are shown as 0.
    EXPECT_EQ(item->praisenum, 12000);
    EXPECT_EQ(CircleCollectionCell::shownPraise(-3), "0");
    EXPECT_EQ(CircleCollectionCell::shownPraise(42), "42");
}

TEST_F(BoardViewsTest, PraiseShowsAtOnceAndAFailureRollsItBack) {
    // Signing in comes first, as a signed-out tap leads to the login screen and sends no praise.
    GlobalUserInfo::sharedInstance().setIsLogin(true);
    open(0);
    auto liked = post(7);
    // The count starts above the title's cap, so the step to 12001 and back can be seen in the
    // record alone. The board holds this same object, so its changes are visible through this
    // pointer.
    liked->praisenum = 12000;
    answerPage(Records{liked, post(8)});
    auto cell = std::dynamic_pointer_cast<CircleCollectionCell>(screen->collectionView->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    cell->praiseButton->sendActionsForControlEvents(platform::ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(liked->ispraised);
    EXPECT_EQ(liked->praisenum, 12001);
    EXPECT_EQ(hud(), "") << "nothing is said before the answer";
    ASSERT_EQ(praises.size(), 1u);
    EXPECT_TRUE(praises[0].like);
    EXPECT_EQ(praises[0].id, "7");
    // An error text means failure, and both the flag and the count must return to their values
    // before the tap.
    praises[0].block(std::string("网络错误"));
    EXPECT_FALSE(liked->ispraised);
    EXPECT_EQ(liked->praisenum, 12000);
    EXPECT_EQ(hud(), WallPaperOrDIYVC::kNetworkError);

    // A success keeps the change.
    clearHud();
    // The second post is used, so the rolled-back one has no part in this half. Its count starts
    // at 0 and ends at 1.
    cell = std::dynamic_pointer_cast<CircleCollectionCell>(screen->collectionView->cellForItemAtIndexPath({0, 1}));
    ASSERT_TRUE(cell);
    cell->praiseButton->sendActionsForControlEvents(platform::ui::ControlEvent::TouchUpInside);
    ASSERT_EQ(praises.size(), 2u);
    // No error text means success. The first call is still in the list, so this one is at index 1.
    praises[1].block(std::nullopt);
    EXPECT_EQ(hud(), "已赞") << "once the server took it";
    EXPECT_TRUE(screen->data[1]->ispraised);
    EXPECT_EQ(screen->data[1]->praisenum, 1);
}

TEST_F(BoardViewsTest, SignedOutPraiseAndPostOpenTheLogin) {
    open(0);
    answerPage(posts(1, 2));
    // The cell's callback is called directly with a fresh cell. While signed out it must leave the
    // record unchanged and send nothing, not even for a moment shown as praised.
    screen->collectionCell(*platform::ui::make<CircleCollectionCell>(), screen->data[0]);
    advance(1.0);
    auto login = std::dynamic_pointer_cast<PlaceholderScreen>(nav->topViewController());
    ASSERT_TRUE(login);
    EXPECT_EQ(login->kind(), ScreenKind::Login);
    EXPECT_TRUE(praises.empty());
    EXPECT_FALSE(screen->data[0]->ispraised);
}

TEST_F(BoardViewsTest, SignedInThePostButtonOpensTheChooserForTheBoardsCommunity) {
    std::vector<std::pair<std::shared_ptr<platform::ui::ViewController>, std::shared_ptr<PostNewTopicRequest>>> shown;
    PostTopicRouter::setShowPostTopicView(
        [&shown](const auto& homeVC, const auto& request) { shown.emplace_back(homeVC, request); });
    GlobalUserInfo::sharedInstance().setIsLogin(true);
    open(1);
    answerPage(posts(1, 2));
    screen->uploadButtonClick();
    // The handler refers to a local vector and the router outlives this test, so it is removed
    // before the ASSERT below can return early.
    PostTopicRouter::setShowPostTopicView({});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, screen);
    EXPECT_EQ(shown[0].second->communityId, board::communityId(1));
    // The request holds the board weakly, so it has to be locked for the comparison and does not
    // keep the board alive.
    EXPECT_EQ(shown[0].second->homeVC.lock(), screen);
}

TEST_F(BoardViewsTest, ATappedPostOpensItsPage) {
    for (int category : {0, 1, 2, 3}) {
        SCOPED_TRACE(category);
        manager().resetForTesting();
        pages.clear();
        open(category);
        answerPage(posts(31, 2));
        screen->collectionViewDidSelectItemAtIndexPath(*screen->collectionView, {0, 1});
        advance(1.0);
        auto page = std::dynamic_pointer_cast<PlaceholderScreen>(nav->topViewController());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->kind(), ScreenKind::WallPaperDIYDetail);
        // Row 1 of posts(31, 2) is post 32, and its id is passed as text. With no post page
        // installed, the registry's placeholder receives these values.
        EXPECT_EQ(page->params(), (Value{{"idValue", "32"}, {"circleWallPaper", board::isWallPaper(category)}}));
        nav->popToRootViewControllerAnimated(false);

        // With the post page in place, the record itself goes there; saving for the wallpapers only.
        std::shared_ptr<CommunityItem> given;
        // Left unset until the page is made, so a page that was not asked for cannot pass as one
        // given false.
        std::optional<bool> offersSaving;
        PicturePostRouter::setPicturePostPage([&](std::shared_ptr<CommunityItem> item, bool circleWallPaper) {
            given = item;
            offersSaving = circleWallPaper;
            return std::make_shared<platform::ui::ViewController>();
        });
        screen->collectionViewDidSelectItemAtIndexPath(*screen->collectionView, {0, 1});
        // The page maker refers to locals of this loop pass, so it is removed as soon as the tap
        // has used it. That also gives the next category the placeholder again.
        PicturePostRouter::setPicturePostPage({});
        EXPECT_EQ(given, screen->data[1]);
        EXPECT_EQ(offersSaving, board::isWallPaper(category));
        nav->popToRootViewControllerAnimated(false);
        screen.reset();
    }
}

TEST_F(BoardViewsTest, TheRegistryMakesTheBoardAndResetsACategory) {
    auto made = std::dynamic_pointer_cast<WallPaperOrDIYVC>(
        ScreenRegistry::makeScreen(ScreenKind::WallPaperOrDIYList, Value{{"category", 2}}));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->category, 2);
    // A number outside 0 to 3, a number given as text and a missing category each yield a
    // placeholder instead of a board.
    for (const auto& bad : {Value{{"category", 7}}, Value{{"category", "2"}}, Value::object()}) {
        EXPECT_TRUE(std::dynamic_pointer_cast<PlaceholderScreen>(ScreenRegistry::makeScreen(ScreenKind::WallPaperOrDIYList, bad)));
    }
    WallPaperOrDIYItem saved;
    saved.currentPage = 5;
    saved.dataList = posts(1, 2);
    manager().updateItemWithNewItem(saved, 3);
    EXPECT_TRUE(manager().needReloadDataForCategory(3));
    EXPECT_TRUE(ScreenRegistry::performAction(ScreenRegistry::kResetWallPaperOrDIYCategory, Value{{"category", 3}}));
    EXPECT_FALSE(manager().needReloadDataForCategory(3));
    // The reset leaves an item in place, back at page 1, so it can still be read for a valid
    // category.
    EXPECT_EQ(manager().itemWithCategory(3)->currentPage, 1u);
    // Categories outside 0 to 3 give null, so a caller with an unchecked category must test the
    // result before using it.
    EXPECT_EQ(manager().itemWithCategory(4), nullptr);
    EXPECT_EQ(manager().itemWithCategory(-1), nullptr);
}

}  // namespace
}  // namespace boardstest
