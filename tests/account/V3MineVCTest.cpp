/*
 * Checks the account tab screen by opening it on a navigation stack and comparing its header, rows
 * and bar button with the shared user, the online configuration and the test server. Most tests
 * change the user first and then open the screen or send it viewWillAppear, since that is when the
 * header picks up the change. Actions that push a screen are followed by a step of simulated time
 * before the stack is inspected. Row behaviour is driven through the table's data source and
 * delegate methods, while the separator test renders the view and reads its pixels.
 */
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "account/mine/MineCell.h"
#include "account/mine/MineScreens.h"
#include "account/mine/V3AboutCommicVC.h"
#include "account/mine/V3MineVC.h"
#include "account/mine/V3SoftSetVC.h"
#include "account/mine/VFeedbackVC.h"
#include "account/user/V3LoginVC.h"
#include "account/user/V3UserInfoVC.h"
#include "core/net/NetworkService.h"
#include "core/util/ConfigDefine.h"
#include "frame/TabScreens.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewRenderer.h"
#include "tests/account/LoginFixture.h"
#include "tools/apiserver/SampleCatalogue.h"

namespace {

using minetest::LoginFixture;
namespace ui = platform::ui;

// The fixture keeps its own strong reference to the screen, so it outlives being popped from the
// stack. The subviews used here are weak pointers, which is why each access locks them first.
class V3MineVCTest : public LoginFixture {
protected:
    void openMine() { mine = open<V3MineVC>(); }
    // The extra second gives a push time to finish, so callers can look at the top of the stack
    // straight away.
    void tapHeader() { tap(mine->headerButton.lock()); advance(1); }
    // Publishes the version this build reports as the online value, so the two match whatever the
    // current version is.
    void reviewMode() {
        platform::AnalyticsSDK::setOnlineConfigForTesting({{"appstore_review_version", ConfigDefine::appVersionName()}});
    }
    // Fills in the user's fields directly, with no login request and no login token. That is
    // enough for what the header displays. A test that signs in while the screen is open must send
    // viewWillAppear afterwards.
    void signIn() {
        user().setIsLogin(true);
        user().setUid("10001");
        user().setName("读者001");
        user().setAvatar(server.baseUrl() + "images/avatar/10001.png");
    }
    // An empty result is how the tests recognise that no web address was given to the image view
    // and it shows a local picture.
    std::string avatarURL() const { return platform::net::imageURL(*mine->iconImageView.lock()); }
    std::shared_ptr<V3MineVC> mine;
};

// Runs one screen instance through signed out, signed in and signed out again, so a header that
// was set up just once at load would be caught.
TEST_F(V3MineVCTest, TheHeaderFollowsTheUserEachTimeTheTabAppears) {
    openMine();
    EXPECT_FALSE(mine->isLogin);
    EXPECT_FALSE(mine->loginLabel.lock()->isHidden());
    EXPECT_TRUE(mine->nameLabel.lock()->isHidden());
    EXPECT_EQ(avatarURL(), "");
    EXPECT_EQ(mine->iconImageView.lock()->layer().borderWidth(), 3);

    // Signed in on another screen: shown when the tab comes back into view.
    signIn();
    // The appearance call is made by hand because the user was changed behind the screen's back,
    // without leaving and returning to it.
    mine->viewWillAppear(false);
    EXPECT_TRUE(mine->isLogin);
    EXPECT_TRUE(mine->loginLabel.lock()->isHidden());
    EXPECT_FALSE(mine->nameLabel.lock()->isHidden());
    EXPECT_EQ(mine->nameLabel.lock()->text(), "读者001");
    EXPECT_EQ(avatarURL(), user().avatar());

    // Logging out must also undo the earlier state: the login label comes back and the name is
    // hidden again.
    EXPECT_TRUE(user().logout());
    mine->viewWillAppear(false);
    EXPECT_FALSE(mine->loginLabel.lock()->isHidden());
    EXPECT_TRUE(mine->nameLabel.lock()->isHidden());
}

TEST_F(V3MineVCTest, TheHeaderOpensTheAccountPageOrTheLoginScreen) {
    openMine();
    tapHeader();
    EXPECT_TRUE(std::dynamic_pointer_cast<V3LoginVC>(nav->topViewController()));
    // Popping to the root removes the account screen along with the login screen, so the same
    // instance is pushed again before the signed-in half.
    nav->popToRootViewControllerAnimated(false);
    nav->pushViewController(mine, false);
    signIn();
    mine->viewWillAppear(false);
    tapHeader();
    EXPECT_TRUE(std::dynamic_pointer_cast<V3UserInfoVC>(nav->topViewController()));
}

// Covers the whole path through the login screen, unlike signIn: the token stored at the end comes
// from the server and can therefore be tried in a moderation request.
TEST_F(V3MineVCTest, SigningInFromTheHeaderShowsTheUserOnReturnAndModerationAcceptsTheToken) {
    openMine();
    tapHeader();
    auto login = std::dynamic_pointer_cast<V3LoginVC>(nav->topViewController());
    ASSERT_TRUE(login);
    tap(loginButton(login, V3LoginVC::kTagSinaWeibo));
    ASSERT_TRUE(waitForPop(login)) << toast();
    advance(1);
    // Back on the tab without any call of the test's own: the header shows the stand-in's user.
    EXPECT_EQ(nav->topViewController(), mine);
    EXPECT_TRUE(mine->isLogin);
    EXPECT_TRUE(mine->loginLabel.lock()->isHidden());
    EXPECT_FALSE(mine->nameLabel.lock()->isHidden());
    EXPECT_EQ(mine->nameLabel.lock()->text(), "读者001");
    // The account signed in has to be the catalogue's chief moderator, as the pin requests below
    // depend on that right.
    EXPECT_EQ(user().uid(), std::to_string(state->catalogue().chiefModeratorId()));
    EXPECT_EQ(avatarURL(), user().avatar());

    // A pin and its undo with the stored token; another token is refused.
    const std::string stored = user().loginToken();
    // The stored token is copied before the loop because each pass overwrites the user's token.
    // The refused case comes last: pin with the stored token, unpin with it, then pin with another
    // token.
    for (const auto& [pin, token, accepted] : {std::tuple{true, stored, true}, std::tuple{false, stored, true},
                                               std::tuple{true, std::string("other"), false}}) {
        user().setLoginToken(token);
        bool answered = false;
        std::optional<std::string> failure;
        NetworkService::clickaddTopOrCancel(pin, apiserver::SampleCatalogue::kFirstTopicId, 2, 1,
                                            [&](const platform::Value&, const std::optional<std::string>& error) {
                                                answered = true;
                                                failure = error;
                                            });
        // The callback writes to locals of this pass, so the loop waits for the answer before it
        // goes on.
        ASSERT_TRUE(runUntil([&] { return answered; }, 10));
        // No failure text means the request was accepted. For the wrong token a text is present,
        // so the left side is false and equals the expected false.
        EXPECT_EQ(!failure, accepted) << token << " " << failure.value_or("");
    }
}

TEST_F(V3MineVCTest, OnlyAWebAvatarAddressIsLoadedOtherwiseThePlaceholderShows) {
    signIn();
    const std::string web = user().avatar();
    // Pairs a stored avatar with the address expected on the image view. A file address, a script
    // address and an empty string all end in no address.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {web, web},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"", ""},
    };
    for (const auto& [avatar, loaded] : cases) {
        SCOPED_TRACE(avatar);
        user().setAvatar(avatar);
        // A new screen is opened for each avatar, so no case can inherit the picture loaded by the
        // one before.
        openMine();
        EXPECT_EQ(avatarURL(), loaded);
        if (loaded.empty()) {
            // A signed-in user without a usable avatar gets this picture; the signed-out check
            // after the loop expects a different one.
            EXPECT_EQ(mine->iconImageView.lock()->image().name(), "mine_icon_big_sel");
        }
        nav->popToRootViewControllerAnimated(false);
    }
    EXPECT_TRUE(user().logout());
    openMine();
    EXPECT_EQ(avatarURL(), "");
    EXPECT_EQ(mine->iconImageView.lock()->image().name(), "mine_icon_big_nor");
}

// Even a signed-in user with a web avatar gets no picture and no account page here, though the
// name is still displayed.
TEST_F(V3MineVCTest, InReviewModeTheHeaderIsInertAndLoadsNoAvatar) {
    reviewMode();
    // Signed in goes first, so the second pass also shows that logging out hides the name in this
    // mode.
    for (bool signedIn : {true, false}) {
        SCOPED_TRACE(signedIn);
        if (signedIn) signIn();
        else EXPECT_TRUE(user().logout());
        openMine();
        EXPECT_EQ(mine->nameLabel.lock()->isHidden(), !signedIn);
        EXPECT_EQ(avatarURL(), "");
        // The depth is taken after opening and compared after the tap, so a push of whatever
        // screen would show up.
        const auto depth = nav->viewControllers().size();
        tapHeader();
        EXPECT_EQ(nav->viewControllers().size(), depth);
        nav->popToRootViewControllerAnimated(false);
    }
}

// Calls the table's methods directly, so no row has to be laid out or hit by a touch.
TEST_F(V3MineVCTest, RowsAreTwoSectionsAndEachRowOpensItsScreen) {
    openMine();
    auto& table = *mine->tableView;
    ASSERT_EQ(mine->numberOfSectionsInTableView(table), 2);
    EXPECT_EQ(mine->tableViewNumberOfRowsInSection(table, 0), 2);
    EXPECT_EQ(mine->tableViewNumberOfRowsInSection(table, 1), 1);
    // The first section's footer makes the 10 point gap between the sections; the last section has
    // none.
    EXPECT_EQ(mine->tableViewHeightForFooterInSection(table, 0), 10);
    EXPECT_EQ(mine->tableViewHeightForFooterInSection(table, 1), 0);
    // forRow takes the row first and the section second, so this is the second row of the first
    // section.
    auto cell = std::dynamic_pointer_cast<MineCell>(mine->tableViewCellForRowAtIndexPath(table, ui::IndexPath::forRow(1, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->titleLabel.lock()->text(), "求书&反馈");
    cell->setHighlighted(true);
    EXPECT_EQ(cell->myContentView.lock()->backgroundColor(), platform::Color::rgb(224, 224, 224));
    cell->setHighlighted(false);
    EXPECT_EQ(cell->myContentView.lock()->backgroundColor(), platform::Color::white());

    mine->tableViewDidSelectRowAtIndexPath(table, ui::IndexPath::forRow(1, 0));
    advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<VFeedbackVC>(nav->topViewController()));
    nav->popViewControllerAnimated(false);
    mine->tableViewDidSelectRowAtIndexPath(table, ui::IndexPath::forRow(0, 1));
    advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<V3AboutCommicVC>(nav->topViewController()));
}

// The rows end the list: under the last one the screen's grey shows, with no separator lines
// drawn across it for rows that are not there.
TEST_F(V3MineVCTest, NoLinesAreDrawnUnderTheLastRow) {
    openMine();
    auto& table = *mine->tableView;
    table.layoutIfNeeded();
    const platform::Image shot = ui::ViewRenderer::render(*mine->view(), 1);
    // Three rows of 44 points and the footer of 10 put the end of the list 142 points below the
    // header. Rendering at scale 1 lets points be used as pixel positions.
    const double lastRowBottom = table.frame().y() + mine->headerView->frame().height() + 3 * 44 + 10;
    // One column close to the right edge is sampled, where a separator running to the edge would
    // cross it.
    const int right = shot.pixelWidth() - 2;
    const platform::Color grey = platform::Color::rgb(248, 248, 248);
    int drawn = 0;
    // Starts two pixels below the last row, so its own bottom edge is not counted, and stops at
    // the end of the table.
    for (int y = static_cast<int>(lastRowBottom) + 2; y < static_cast<int>(table.frame().maxY()); ++y)
        if (shot.colorAt(right, y) != grey) ++drawn;
    EXPECT_EQ(drawn, 0) << "pixel rows under the last row that are not the screen's grey";
}

TEST_F(V3MineVCTest, TheShareRowSharesTheTextWithTheOnlineLinkOrTheDefault) {
    const std::string prefix = "报告大王！发现看漫画神器-Pellivar，满满全是真(bī)爱(gé)！下载请戳：";
    openMine();
    auto& table = *mine->tableView;
    mine->tableViewDidSelectRowAtIndexPath(table, ui::IndexPath::forRow(0, 0));
    auto requests = ShareSDK::shareRequests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string text = requests.back().content.content;
    // Searching backwards from position 0 can match just at the start, so this asserts that the
    // text begins with the prefix.
    ASSERT_EQ(text.rfind(prefix, 0), 0u) << text;
    EXPECT_GT(text.size(), prefix.size());  // the default link
    // The first share is answered before the row is tapped again, so the second request does not
    // meet an open one.
    ShareSDK::answerShare(ShareSDK::kTypeSinaWeibo, ShareSDK::kStateCancel);
    settle();

    // The link is set between the two taps on the same screen, so it has to be read when the row
    // is tapped, not when the screen opens.
    platform::AnalyticsSDK::setOnlineConfigForTesting({{"shareSDKshareUrl", "https://example.org/app"}});
    mine->tableViewDidSelectRowAtIndexPath(table, ui::IndexPath::forRow(0, 0));
    requests = ShareSDK::shareRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests.back().content.content, prefix + "https://example.org/app");
}

TEST_F(V3MineVCTest, AsATabItPutsOnlyTheSettingsButtonOnTheSharedBar) {
    registerMineScreens();
    auto screen = std::dynamic_pointer_cast<V3MineVC>(TabScreens::makeScreen(TabScreens::kMine));
    ASSERT_TRUE(screen);
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({std::make_shared<ui::ViewController>(), screen});
    // The tab controller is what sits on the navigation stack, so its navigation item is the one
    // the bar shows and the tabs have to share.
    nav->pushViewController(tabs, false);
    advance(0.5);
    // Another tab left a title, a title view and a left item.
    auto& item = tabs->navigationItem();
    item.setTitle("书城");
    item.setTitleView(ui::make<ui::View>(ui::Rect{0, 0, 10, 10}));
    item.setLeftBarButtonItem(ui::BarButtonItem::withCustomView(ui::make<ui::Button>(ui::Rect{0, 0, 40, 40})));
    // The screen is the second tab, so its view is asked for here before the bar is refreshed.
    screen->view();
    screen->refreshNavigationV();
    EXPECT_EQ(item.title(), "");
    EXPECT_FALSE(item.titleView());
    EXPECT_FALSE(item.leftBarButtonItem());
    auto right = item.rightBarButtonItem();
    ASSERT_TRUE(right);
    auto button = std::dynamic_pointer_cast<ui::Button>(right->customView());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->frame().size, (platform::Size{40, 40}));
    // The tap also has to be recorded as an event, which is looked for below among everything
    // recorded so far.
    tap(button);
    advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<V3SoftSetVC>(nav->topViewController()));
    bool counted = false;
    for (const auto& e : platform::AnalyticsSDK::recordedEvents())
        counted |= e.eventId == "home_click" && e.label == std::optional<std::string>("设置");
    EXPECT_TRUE(counted);
}

}  // namespace
