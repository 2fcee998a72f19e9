// The circle topic list's actions against the stand-in server: the inline reply from a topic's
// reply button (the bar rising with the keyboard, the refused empty text, a failure keeping the
// text, an accepted reply reloading the list from page 1), where the reply messages show on a
// 480-point screen, and collecting a review's comic from the list.
#include <gtest/gtest.h>

#include "community/circle/ReplyView.h"
#include "community/circle/TopicComicCollector.h"
#include "community/circle/TopicReplyBar.h"
#include "community/circle/VBookDiscussCell.h"
#include "community/circle/VBookDiscussVC.h"
#include "community/detail/DiscussDetailScreens.h"
#include "community/detail/VBookDiscussDetailVC.h"
#include "community/detail/VDiscussAdministrationV.h"
#include "core/store/BigBook.h"
#include "core/store/DB.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/util/ValuePath.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ImageView.h"
#include "tests/community/PostFixture.h"

namespace discussactionstest {
namespace {

using platform::Value;
namespace ui = platform::ui;

// The tests script answers, count requests and read back parameters by these paths, so they have
// to match what the screens ask for.
constexpr const char* kList = "/comic/getdiscusslist_v2";
constexpr const char* kAddReply = "/comic_v2/addreply";
constexpr const char* kDetail = "/comic_v2/comicsdetail_v2";
const Value kFailure = Value{{"code", 500}, {"code_msg", "x"}};

// PostFixture brings the server, the window and the navigation controller. The helpers added here
// work the list through its own controls and read the messages back from the views, so the tests
// see what a reader would see.
class VBookDiscussVCActionsTest : public posttest::PostFixture {
protected:
    void SetUp() override {
        PostFixture::SetUp();
        // The keyboard is one shared object. Left up by an earlier test, it would spoil the
        // visibility checks made here.
        ui::Keyboard::shared().resetForTesting();
    }

    // The general discussion circle, its first page loaded.
    std::shared_ptr<VBookDiscussVC> openGeneralCircle() {
        auto screen = std::make_shared<VBookDiscussVC>();
        // Set before the push, because the list the screen asks for follows from this item.
        screen->circleItem.communityid = 1;
        nav->pushViewController(screen, false);
        // The result of the wait is not checked, so a test that needs a certain number of rows
        // asserts it itself.
        runUntil([&] { return !screen->dataInfoArray().empty(); }, 10);
        settleReplies();
        return screen;
    }
    // Each topic is its own section with a single row 0, so the section number is the topic's
    // index in dataInfoArray. The cell comes from the screen's data source method, and is null if
    // it is of another type.
    static std::shared_ptr<VBookDiscussCell> cell(VBookDiscussVC& screen, int section) {
        return std::dynamic_pointer_cast<VBookDiscussCell>(
            screen.tableViewCellForRowAtIndexPath(*screen.myTableView(), {section, 0}));
    }
    // Sends the event straight to the button. No touch is hit-tested, so it works whatever lies
    // over the row.
    static void tapReply(VBookDiscussVC& screen, int section) {
        cell(screen, section)->postsIssueBtn->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    }
    static void send(TopicReplyBar& bar, const std::string& text) {
        bar.replyView()->textView()->setText(text);
        bar.replyView()->sendButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    }
    // Empty when there is no HUD or it is no longer showing. The details line wins over the main
    // line, because a message may stand in either: on the second window the reply text is the main
    // line.
    static std::string hudIn(const ui::View& view) {
        auto h = ProgressHUD::HUDForView(view);
        if (!h || !h->isShowing()) return {};
        return h->detailsLabelText().empty() ? h->labelText() : h->detailsLabelText();
    }
    // Waits for exactly this text, since the answer comes back later than the tap. An earlier
    // message still on show does not satisfy it.
    static bool shows(const ui::View& view, const std::string& text) {
        return runUntil([&] { return hudIn(view) == text; }, 10);
    }
    // Opening a screen already asks for the list, so callers compare with a number taken
    // beforehand instead of expecting a fixed total.
    int count(const std::string& path) { return server.script().requestCount(path); }
};

TEST_F(VBookDiscussVCActionsTest, AReplyRisesWithTheKeyboardAndAnAcceptedOneReloadsPageOne) {
    auto screen = openGeneralCircle();
    // The reply goes to the second row, so that a bar which took the first topic regardless would
    // be noticed.
    ASSERT_GE(screen->dataInfoArray().size(), 2u);
    auto bar = screen->replyBar();
    ASSERT_TRUE(bar);
    const double height = platform::Screen::bounds().height;
    auto input = bar->replyView();
    // At rest the bar's top edge lies on the screen's bottom edge, just out of sight.
    EXPECT_EQ(input->frame().origin.y, height);
    EXPECT_TRUE(bar->coverView()->isHidden());

    // Two pages down: the accepted reply must bring the list back to page 1.
    screen->myTableView()->loadMoreFooter()->beginRefreshing();
    // A page holds at most 20 topics, so more than 20 rows means that page 2 was appended.
    ASSERT_TRUE(runUntil([&] { return screen->dataInfoArray().size() > 20; }, 10));
    ASSERT_EQ(screen->pageNum(), 2);

    // The text left from before is gone when the keyboard rises again.
    input->textView()->setText("上次的");
    // Holds the topic itself and not its index: the accepted reply replaces the list, and the ids
    // sent are compared with this record afterwards.
    const auto target = screen->dataInfoArray()[1];
    tapReply(*screen, 1);
    EXPECT_TRUE(bar->keyboardShow());
    EXPECT_FALSE(bar->coverView()->isHidden());
    EXPECT_EQ(input->textView()->text(), "");
    advance(0.5);
    // The bar's top edge when up: screen height less keyboard less the bar's own height, which
    // leaves its lower edge resting on the keyboard.
    const double risen = height - ui::Keyboard::shared().defaultHeight() - ReplyView::kHeight;
    // The wait's result is ignored on purpose: if the bar stops elsewhere, the check that follows
    // reports the position it reached.
    runUntil([&] { return input->frame().origin.y == risen; }, 10);
    EXPECT_EQ(input->frame().origin.y, risen);
    EXPECT_EQ(bar->target(), target);

    // The empty text is refused; nothing goes out.
    {
        // Watches from this point on, and the block ends the watch before the next replies go out.
        auto sent = sentFromNow({kAddReply});
        send(*bar, "");
        EXPECT_EQ(hudIn(*screen->view()), TopicReplyBar::kEmptyReply);
        EXPECT_EQ(sent.settledCount(), 0);
    }

    // A failure keeps the keyboard, the text and the send button.
    advance(2);
    scriptReply(kAddReply, kFailure);
    send(*bar, "留着");
    ASSERT_TRUE(shows(*screen->view(), TopicReplyBar::kReplyFailed));
    EXPECT_TRUE(bar->keyboardShow());
    EXPECT_EQ(input->textView()->text(), "留着");
    // Together these mean the reader can try again at once. The send button is hidden while a
    // reply is out, so it has to come back after a failure.
    EXPECT_FALSE(input->sendButton()->isHidden());
    EXPECT_FALSE(input->activityView()->isAnimating());
    // Otherwise the scripted failure would answer the next reply too.
    server.script().clearReply(kAddReply);

    // Spaces are a reply: sent as typed, to the topic and its author.
    advance(2);
    // Taken before the send, because the reload follows as soon as the reply is accepted.
    const int lists = count(kList);
    send(*bar, "   ");
    EXPECT_TRUE(input->sendButton()->isHidden());
    ASSERT_TRUE(shows(*screen->view(), TopicReplyBar::kReplied));
    const auto params = receivedParams(kAddReply);
    EXPECT_EQ(params.value("content", Value()), Value("   "));
    // The ids travel as strings, so the topic's numbers are turned into text before they are
    // compared.
    EXPECT_EQ(params.value("discussid", Value()), Value(std::to_string(target->identifer)));
    EXPECT_EQ(params.value("replyuserid", Value()), Value(std::to_string(target->userid)));
    EXPECT_EQ(params.value("isdiscussreplay", Value()), Value("1"));
    EXPECT_FALSE(bar->keyboardShow());
    EXPECT_TRUE(bar->coverView()->isHidden());
    EXPECT_EQ(screen->pageNum(), 1);
    // Exactly one more request, although two pages were loaded: the reload asks for page 1 and not
    // for each page again. Waiting for rows as well makes sure its answer has been applied.
    ASSERT_TRUE(runUntil([&] { return count(kList) == lists + 1 && !screen->dataInfoArray().empty(); }, 10));
    EXPECT_EQ(receivedParams(kList).value("pageno", Value()), Value("1"));
    EXPECT_LE(screen->dataInfoArray().size(), 20u) << "page 1 alone, the second page dropped";
}

TEST_F(VBookDiscussVCActionsTest, TheCoverPutsTheKeyboardAwayAndASignedOutReplyOpensTheLogin) {
    auto screen = openGeneralCircle();
    auto bar = screen->replyBar();
    tapReply(*screen, 0);
    ASSERT_TRUE(bar->keyboardShow());
    // A real touch on the window, unlike tapReply, so it has to land on the cover, clear of the
    // bar and the keyboard.
    window->tap({100, 200});
    EXPECT_FALSE(bar->keyboardShow());
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_TRUE(bar->coverView()->isHidden());

    // Signing out halfway shows the same button on the same row choosing the login over the
    // keyboard.
    GlobalUserInfo::sharedInstance().setIsLogin(false);
    tapReply(*screen, 0);
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    runUntil([&] { return top<PlaceholderScreen>() != nullptr; }, 10);
    auto login = top<PlaceholderScreen>();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->kind(), ScreenKind::Login);
}

// On a 480-point screen the reply messages show on the application's second window, the one that
// comes with the keyboard; without one they show in the screen's view. Elsewhere, in the screen's view.
TEST_F(VBookDiscussVCActionsTest, WhereTheReplyMessagesShowByScreenAndWindows) {
    // secondWindow is what the case sets up, onSecondWindow where the message is expected. They
    // differ in the 568-point case: a second window alone does not move the messages.
    struct Case {
        const char* what;
        double height;
        bool secondWindow;
        bool onSecondWindow;
    };
    const Case cases[] = {
        {"480 points with a second window", 480, true, true},
        {"480 points, one window", 480, false, false},
        {"568 points with a second window", 568, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The height decides where messages go, so each case gets a window of its own. Closing the
        // previous one first keeps the count of two windows below exact.
        closeWindow();
        openWindow(320, c.height);
        std::shared_ptr<ui::Window> second;
        if (c.secondWindow) {
            second = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, c.height});
            second->setHidden(false);
            ASSERT_EQ(ui::Application::shared().windows().size(), 2u);
        }
        auto screen = openGeneralCircle();
        auto bar = screen->replyBar();
        tapReply(*screen, 0);
        const ui::View& where = c.onSecondWindow ? static_cast<const ui::View&>(*second) : *screen->view();
        // When the message belongs in the screen's view, the main window itself is the place to be
        // empty, which catches a HUD hung one level too high.
        const ui::View& notThere = c.onSecondWindow ? static_cast<const ui::View&>(*screen->view()) : *window;
        send(*bar, "");
        EXPECT_EQ(hudIn(where), TopicReplyBar::kEmptyReply);
        EXPECT_EQ(hudIn(notThere), "");
        if (c.onSecondWindow) {
            auto hud = ProgressHUD::HUDForView(where);
            ASSERT_TRUE(hud);
            EXPECT_EQ(hud->labelText(), TopicReplyBar::kEmptyReply) << "the text is the main line";
            // Time for the message, its fade and a margin of 0.1 seconds.
            advance(1.0 + ProgressHUD::kFadeSeconds + 0.1);
            EXPECT_FALSE(ProgressHUD::HUDForView(where)) << "removed from its window once hidden";
        }
        advance(2);
        send(*bar, "好看！" + posttest::kEmoji);
        ASSERT_TRUE(shows(where, TopicReplyBar::kReplied));
        // Hidden before the next case opens its windows, so that it is not taken for one of them.
        if (second) second->setHidden(true);
        nav->popToRootViewControllerAnimated(false);
    }
}

// The topic page sends only its empty-text message above the keyboard; its answers show in the page.
TEST_F(VBookDiscussVCActionsTest, TheTopicPageShowsOnlyTheEmptyTextOnTheSecondWindow) {
    closeWindow();
    openWindow(320, 480);
    auto second = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 480});
    second->setHidden(false);
    // The list is opened to get a topic the server knows; the reply sent further down needs one to
    // be accepted.
    auto list = openGeneralCircle();
    ASSERT_FALSE(list->dataInfoArray().empty());
    auto page = std::make_shared<VBookDiscussDetailVC>();
    page->communityInfoItem = list->dataInfoArray().front();
    nav->pushViewController(page, false);
    settleReplies();
    page->tapReplyBtn();
    page->replyView()->textView()->setText("");
    page->replyView()->sendButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(hudIn(*second), TopicReplyBar::kEmptyReply);
    // Lets the empty-text message run out, so that whatever the second window showed after the
    // next send could come from that answer alone.
    advance(2);
    page->replyView()->textView()->setText("楼上说得对");
    page->replyView()->sendButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(shows(*page->view(), TopicReplyBar::kReplied));
    EXPECT_EQ(hudIn(*second), "");
    second->setHidden(true);
}

// Marks made on a topic's page (pin, boutique) show on its row once the list shows again.
TEST_F(VBookDiscussVCActionsTest, MarksMadeOnTheTopicPageShowOnItsRowAfterGoingBack) {
    // Without the registration a tapped row opens a placeholder, and the cast to the topic page
    // would give null.
    registerDiscussDetailScreens();
    // Pin and boutique are moderator actions, so the account has to be one that is offered them.
    signIn(state->catalogue().chiefModeratorId(), "token-chief");
    openSealedChannel();
    auto list = openGeneralCircle();
    const auto& topics = list->dataInfoArray();
    // Passes over topics already pinned (toptype 2) or in the boutique (isgood 1), where a mark
    // would prove nothing. With row 0 pinned and row 1 in the boutique, row becomes 2.
    std::size_t row = 0;
    while (row < topics.size() && (topics[row]->toptype == 2 || topics[row]->isgood == 1)) ++row;
    ASSERT_LT(row, 3u) << "an unmarked topic on the first screen";
    auto table = list->myTableView();
    // Looks the cell up again on each call, because the table may give the row another cell after
    // a reload. It asks the table, not the data source, so the row has to be on screen.
    auto rowCell = [&] { return std::dynamic_pointer_cast<VBookDiscussCell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, int(row)))); };
    ASSERT_TRUE(rowCell());
    ASSERT_TRUE(rowCell()->titleAddTopImageView->isHidden());
    ASSERT_TRUE(rowCell()->titleAddCreamImageView->isHidden());

    list->tableViewDidSelectRowAtIndexPath(*table, ui::IndexPath::forRow(0, int(row)));
    auto page = std::dynamic_pointer_cast<VBookDiscussDetailVC>(nav->topViewController());
    ASSERT_TRUE(page);
    // The entries the account may use arrive after the page has opened, and the panel is of no use
    // before that.
    ASSERT_TRUE(runUntil([&] { return page->userAdminArray().size() == 3; }, 10));
    auto panel = page->customAdminView();
    // The panel is opened anew for each mark, and the entry turning selected is the sign that the
    // mark was taken before the next one starts.
    for (auto entry : {panel->topBtn(), panel->addCcreamBtn()}) {
        advance(2);
        page->tapAdminBtn(*page->reportBtn());
        ASSERT_FALSE(panel->isHidden());
        panel->clickBtn(*entry);
        ASSERT_TRUE(runUntil([&] { return entry->isSelected(); }, 10));
    }
    nav->popViewControllerAnimated(false);
    advance(0.5);
    // Lays the list out again after the pop, so that the cell examined is the one now displayed.
    window->layoutIfNeeded();
    ASSERT_EQ(nav->topViewController(), list);
    auto cell = rowCell();
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->titleAddTopImageView->isHidden()) << "the pin shows";
    EXPECT_FALSE(cell->titleAddCreamImageView->isHidden()) << "the boutique mark shows";
}

TEST_F(VBookDiscussVCActionsTest, CollectingAReviewsComicFromTheList) {
    auto screen = openGeneralCircle();
    const auto& comics = state->catalogue().comics();
    ASSERT_GE(comics.size(), 2u);
    // A record with nothing but the comic's number: the block works from the item it is given, not
    // from the topic of the cell it was taken from.
    auto review = [](long long comic) {
        auto item = std::make_shared<CommunityItem>();
        item->bigbookid = comic;
        return item;
    };
    auto collect = cell(*screen, 0)->collectBlock;
    ASSERT_TRUE(collect);

    // On the shelf already: "已收藏" and no request.
    const long long shelvedId = comics[0].bigbookid;
    BigBook shelved;
    shelved.bigbook_id = shelvedId;
    shelved.bigbook_name = "架上的";
    ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(shelved));
    // Storing the comic does not put it on the shelf. A comic that is merely stored is still
    // collected, as the late-answer test shows.
    ASSERT_TRUE(DBOperator_bigbook_info::addCollectBigBookInfo2BookShelf(shelvedId));
    {
        auto sent = sentFromNow({kDetail});
        collect(review(shelvedId));
        EXPECT_EQ(hudIn(*screen->view()), TopicComicCollector::kAlreadyCollected);
        EXPECT_EQ(sent.settledCount(), 0);
    }

    // Not stored: fetched, stored and collected.
    advance(2);
    const long long fresh = comics[1].bigbookid;
    // Makes sure the row found at the end can come from nothing but this collect.
    ASSERT_FALSE(DBOperator_bigbook_info::queryBigbookInfoWithId(fresh));
    collect(review(fresh));
    ASSERT_TRUE(shows(*screen->view(), TopicComicCollector::kCollected));
    EXPECT_TRUE(DBOperator_bigbook_info::queryBigBookIsCollectedWithId(fresh));
}

// The comic's record answers after the reader moved on (another station read): the
// row written keeps what the reader stored while the request was out, not what it held when the
// request left.
TEST_F(VBookDiscussVCActionsTest, ACollectAnsweredLateKeepsWhatTheReaderStoredMeanwhile) {
    const auto& comics = state->catalogue().comics();
    ASSERT_GE(comics.size(), 3u);
    const long long id = comics[2].bigbookid;
    // The comic is stored as read, at 11, but not on the shelf, so collecting it still goes to the
    // server.
    BigBook read;
    read.bigbook_id = id;
    read.bigbook_name = "读过的";
    read.ishistory = true;
    read.read_bookid = 11;
    read.updatedate = "2026-01-01 10:00:00";
    ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(read));

    std::string shown;
    // Called without a screen: the message goes to this function, and a non-empty text is the sign
    // that the collect has finished.
    TopicComicCollector::collectComicOfTopic(id, 1.2, [&](const std::string& text, double) { shown = text; });
    // While the request is out, the reader reads the comic at another station.
    ASSERT_TRUE(DB::instance().executeUpdate("update bigbook_info set read_bookid=?, updatetime=? where bigbook_id=?",
                                             {22LL, std::string("2026-01-02 11:00:00"), id}));
    // The waiting starts here, after the row was changed to 22, so the answer is handled with the
    // newer reading already in place.
    ASSERT_TRUE(runUntil([&] { return !shown.empty(); }, 10));
    EXPECT_EQ(shown, TopicComicCollector::kCollected);
    const auto row = DBOperator_bigbook_info::queryBigbookInfoWithId(id);
    ASSERT_TRUE(row);
    // 22 and not 11: writing back a copy of the row taken when the request left would undo the
    // later reading. The history mark has to survive as well.
    EXPECT_EQ(intValue(*row, "read_bookid"), 22);
    EXPECT_EQ(intValue(*row, "ishistory"), 1);
    EXPECT_TRUE(DBOperator_bigbook_info::queryBigBookIsCollectedWithId(id));
}

}  // namespace
}  // namespace discussactionstest
