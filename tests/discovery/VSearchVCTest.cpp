// The search screen: its two sections laid out from the history and the hot words, the search
// opening the comic list or the no-result page, the suggestions with replies out of order, the
// clear button and the failures.
#include <gtest/gtest.h>

#include "core/store/ComicCacheManager.h"
#include "core/util/ProgressHUD.h"
#include "platform/runtime/Clock.h"
#include "tests/discovery/SearchFixture.h"

namespace searchtest {
namespace {

namespace ui = platform::ui;

// Drives a VSearchVC in the fixture's navigation controller against a scripted server, then reads
// the outcome from the views, the stored history and the requests that arrived. Replies are queued
// before the action that asks for them, since the request can go out as soon as a key or button is
// pressed. Request counts run on through a whole test, so a second wait on the same path asks for
// a higher number. Positions are in points: the first visible section starts at 84, and the hot
// section follows the history when there is one.
class VSearchVCTest : public SearchFixture {
protected:
    // Records the words as searched one second apart, oldest first.
    static void recordHistory(const std::vector<std::string>& words) {
        // A failed ASSERT leaves this helper but not the calling test, because gtest returns from
        // the function the macro stands in; that is also why the helper has to return void.
        for (const auto& w : words) {
            ASSERT_TRUE(DBOperator_search_history::insertSearchHistoryWithKeyword(w, VSearchVC::kKeyType));
            // Moving the clock after each insert gives the words different times, so that newest
            // first is a definite order.
            advance(1.0);
        }
    }
};

TEST_F(VSearchVCTest, FirstVisitHidesTheHistoryAndTheHotSectionGrowsWhenItsWordsArrive) {
    Value envelope = {{"code", 200}, {"code_msg", "成功"}, {"info", hotWords({"星辰", "樱花", "机甲"})}};
    auto delayed = apiserver::ServerReply::json(envelope);
    // Late enough that the first look comes before the words, even on a loaded machine.
    delayed.delaySeconds = 5;
    // The reply takes five seconds and the first checks run after half a second, so they see the
    // screen without words. The later wait allows 60 seconds because the moment the reply lands is
    // not fixed.
    server.script().enqueueReply(kHotPath, delayed);
    // Goes through the registry with empty parameters, so the test also covers that the Search
    // kind yields a VSearchVC; a wrong type makes the cast null and stops the test.
    auto screen = std::dynamic_pointer_cast<VSearchVC>(ScreenRegistry::makeScreen(ScreenKind::Search, Value::object()));
    ASSERT_TRUE(screen);
    nav->pushViewController(screen, false);
    advance(0.5);

    // A hidden history takes no room: the hot section stands at 84, the place the history would
    // have.
    EXPECT_TRUE(screen->historySearchView.lock()->isHidden());
    EXPECT_EQ(screen->hotSearchView.lock()->y(), 84);
    EXPECT_EQ(screen->hotSearchView.lock()->height(), 45) << "no hot words yet";
    EXPECT_TRUE(screen->searchTextField->isEditing()) << "the keyboard comes up once the screen has appeared";
    EXPECT_FALSE(screen->maskView.lock()->isHidden()) << "the mask covers the sections while the keyboard is up";

    ASSERT_TRUE(runUntil([&] { return !wordsOn(screen->hotButtonsView).empty(); }, 60));
    EXPECT_EQ(wordsOn(screen->hotButtonsView), (std::vector<std::string>{"星辰", "樱花", "机甲"}));
    EXPECT_EQ(screen->hotSearchView.lock()->y(), 84);
    EXPECT_EQ(screen->hotSearchView.lock()->height(), 200);
    // The cache holds the bare hotWordsList array, not the info object around it. The test of
    // failed fetches fills the cache in the same form.
    EXPECT_EQ(ComicCacheManager::cachedSearchHistoryDateInfo(), hotWords({"星辰", "樱花", "机甲"})["hotWordsList"]);
}

// The word flow breaks lines on the 375-point screen: words of four wide characters (68 points at
// 17) fit four to a line; a word wider than the screen has a line of its own.
TEST_F(VSearchVCTest, TheHistoryIsAsHighAsItsLinesAndPushesTheHotSectionDown) {
    struct Case {
        std::vector<std::string> words;  // oldest first, shown newest first
        double height;
    };
    // Twenty-three characters at 17 points each make 391 points, wider than the 375 of the screen.
    const std::string tooWide = "一二三四五六七八九十一二三四五六七八九十一二三";
    const std::vector<std::string> nine = {"甲乙丙丁", "戊己庚辛", "壬癸子丑", "寅卯辰巳", "午未申酉",
                                           "戌亥天地", "玄黄宇宙", "洪荒日月", "盈昃辰宿"};
    // One line gives 67 points and each further line adds 35. Five words break as 4 + 1, two
    // lines, so 67 + 35 = 102; nine break as 4 + 4 + 1, three lines, so 137. The wide word also
    // makes three lines out of three words, because nothing can share its line.
    const std::vector<Case> cases = {
        {{"甲乙丙丁"}, 67},
        {{nine.begin(), nine.begin() + 4}, 67},
        {{nine.begin(), nine.begin() + 5}, 102},
        {nine, 137},
        // Newest first: the short word, then the wide one on its own line, then the next line.
        {{"甲乙丙丁", tooWide, "戊己庚辛"}, 137},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.size());
        // Words left from the previous case would add lines and spoil the height.
        ASSERT_TRUE(DBOperator_search_history::deleteSearchHistory());
        recordHistory(c.words);
        auto screen = openSearch();
        std::vector<std::string> newestFirst(c.words.rbegin(), c.words.rend());
        EXPECT_EQ(wordsOn(screen->historyButtonsView), newestFirst);
        EXPECT_FALSE(screen->historySearchView.lock()->isHidden());
        EXPECT_EQ(screen->historySearchView.lock()->y(), 84);
        // The height the screen keeps and the height of the view are checked separately, and the
        // hot section must agree with both: for five words it starts at 84 + 102 = 186.
        EXPECT_EQ(screen->heightOfHistorySearch, c.height);
        EXPECT_EQ(screen->historySearchView.lock()->height(), c.height);
        EXPECT_EQ(screen->hotSearchView.lock()->y(), 84 + c.height);
        // Leaving the screen lets the next case open a new one, which lays itself out from the
        // history recorded for that case.
        nav->popViewControllerAnimated(false);
        advance(0.5);
    }
}

TEST_F(VSearchVCTest, ASearchOpensTheListWhenTheServerCountsResultsAndTheNoResultPageOtherwise) {
    const Value rows = comiclisttest::ComicListFixture::searchRows("星辰", 3);
    struct Case {
        const char* label;
        Value data;
        bool list;
    };
    // The count alone decides, as a number or as text. The last two cases carry the same three
    // rows and still lead to the no-result page, so the presence of items must not be used as a
    // substitute for the count.
    const std::vector<Case> cases = {
        {"a count", {{"totalcount", 3}, {"items", rows}}, true},
        {"a count as text", {{"totalcount", "25"}, {"items", rows}}, true},
        {"a count of 0 with items", {{"totalcount", 0}, {"items", rows}}, false},
        {"no count with items", {{"items", rows}}, false},
    };
    // One screen serves all the cases, so each search after the first starts from a screen that
    // has been returned to, with the old word still in its field.
    auto screen = openSearch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        enqueueInfo(kSearchPath, Value{{"data", c.data}});
        search(screen, "星辰");
        const auto request = server.script().lastRequest(kSearchPath);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->param("name"), "星辰");
        EXPECT_EQ(request->param("type"), "2");
        EXPECT_EQ(request->param("pindex"), "0");
        EXPECT_EQ(request->param("psize"), "20");
        EXPECT_EQ(request->param("version"), "2");
        if (c.list) {
            auto list = std::dynamic_pointer_cast<BooksListViewController>(nav->topViewController());
            ASSERT_TRUE(list);
            // The list starts from page 0, the same page the request asked for as pindex, and
            // shows the rows of that first reply.
            EXPECT_EQ(list->prePage(), 0);
            EXPECT_EQ(list->titleStr(), "星辰");
            EXPECT_EQ(rowNames(list), names("星辰", 3));
        } else {
            auto none = std::dynamic_pointer_cast<FindNoResultVC>(nav->topViewController());
            ASSERT_TRUE(none);
            EXPECT_EQ(none->titleStr(), "星辰");
        }
        // The suggestions and the keyboard must be gone by the time the next page is up, or they
        // would still be there on the way back.
        EXPECT_TRUE(screen->tableView->isHidden());
        EXPECT_FALSE(screen->searchTextField->isEditing());

        nav->popViewControllerAnimated(false);
        advance(0.5);
        ASSERT_EQ(nav->topViewController(), screen);
        EXPECT_EQ(screen->searchTextField->text(), "星辰") << "the old text stays in the field";
        EXPECT_TRUE(screen->tableView->isHidden());
        // The same word is searched in all four cases, yet one button is expected: repeating a
        // search does not add a second entry.
        EXPECT_EQ(wordsOn(screen->historyButtonsView), std::vector<std::string>{"星辰"}) << "history refreshed";
    }
    const auto events = platform::AnalyticsSDK::recordedEvents();
    ASSERT_FALSE(events.empty());
    // Only the last event is compared, which belongs to a search without a count; the event is
    // therefore recorded for searches that find nothing too.
    EXPECT_EQ(events.back().eventId, "search");
    EXPECT_EQ(events.back().attributes, (std::map<std::string, std::string>{{"title", "星辰"}}));
}

TEST_F(VSearchVCTest, ARepeatedWordMovesToTheFrontWithoutADuplicate) {
    auto screen = openSearch();
    // The fourth search repeats the first word. Without the move the order would be 机甲, 樱花, 星辰;
    // with it 星辰 comes first and the other two keep their order.
    for (const char* word : {"星辰", "樱花", "机甲", "星辰"}) {
        enqueueInfo(kSearchPath, Value{{"data", {{"totalcount", 0}}}});
        search(screen, word);
        nav->popViewControllerAnimated(false);
        advance(1.0);
    }
    EXPECT_EQ(wordsOn(screen->historyButtonsView), (std::vector<std::string>{"星辰", "机甲", "樱花"}));
    // The stored words are compared as well as the buttons, since a duplicate could be dropped in
    // the display and still be in the database.
    EXPECT_EQ(historyWords(), (std::vector<std::string>{"星辰", "机甲", "樱花"}));
}

TEST_F(VSearchVCTest, ReturnOnAnEmptyFieldShowsAToastAndSendsNothing) {
    auto screen = openSearch();
    screen->searchTextField->pressReturn();
    // Settling first gives a request sent by mistake the chance to show up in the count of zero.
    settle();
    EXPECT_EQ(toastText(), VSearchVC::kEmptyText);
    EXPECT_EQ(requests(kSearchPath), 0);
    EXPECT_TRUE(historyWords().empty());
}

TEST_F(VSearchVCTest, AWordButtonSearchesOnTouchDownEvenWhenTheFingerSlidesOff) {
    auto screen = openSearch();
    // The mask lies over the sections while the keyboard is up, so the keyboard has to go before a
    // touch can reach a word.
    screen->searchTextField->resignFirstResponder();
    advance(0.5);
    auto hot = screen->hotButtonsView.lock();
    ASSERT_FALSE(hot->subviews().empty());
    auto first = hot->subviews().front();
    // Touches are given in window coordinates, so the centre is converted from the button's own.
    const ui::Point centre = first->convertPointToView({first->width() / 2, first->height() / 2}, window.get());
    enqueueInfo(kSearchPath, Value{{"data", {{"totalcount", 0}}}});
    const int finger = window->touchDown(centre);
    // The finger ends 200 points below the button. A button that waited for the release inside it
    // would send no search, and the wait for the reply would fail.
    window->touchMove(finger, {centre.x, centre.y + 200});
    window->touchUp(finger);
    awaitReplies(kSearchPath, 1);
    EXPECT_EQ(server.script().lastRequest(kSearchPath)->param("name"), "星辰");
}

TEST_F(VSearchVCTest, AFailedSearchHidesTheSpinnerShowsTheMessageAndKeepsTheKeyword) {
    auto screen = openSearch();
    enqueueFailure(kSearchPath);
    // The steps are done one by one here because the spinner has to be seen between the return key
    // and the reply.
    typeText(screen, "星辰");
    screen->searchTextField->pressReturn();
    EXPECT_TRUE(ProgressHUD::HUDForView(*screen->tableView)) << "the spinner shows while the search is out";
    awaitReplies(kSearchPath, 1);
    advance(0.5);
    EXPECT_FALSE(ProgressHUD::HUDForView(*screen->tableView));
    EXPECT_EQ(hudText(screen), VSearchVC::kNetworkError);
    EXPECT_EQ(nav->topViewController(), screen);
    // The word is kept although the search failed, so it can be picked from the history for
    // another try.
    EXPECT_EQ(historyWords(), std::vector<std::string>{"星辰"});
    // With the half second above, two seconds have passed since the reply, beyond the 1.2 the
    // message lasts.
    advance(1.5);
    EXPECT_EQ(hudText(screen), "") << "the message goes after 1.2 s";
}

TEST_F(VSearchVCTest, ASlowReplyForAnEarlierTextChangesNothing) {
    auto screen = openSearch();
    // The first text's answer is held at the server until the second's has been shown.
    enqueueInfo(kSuggestPath, suggestions({"星之海", "流星"}), testsupport::kHeld);
    // Replies are handed out in the order they were queued, so the held one must go to 星 and this
    // one to 星辰.
    enqueueInfo(kSuggestPath, suggestions({"星辰变"}));
    typeText(screen, "星");
    // Waiting until the first request is at the server fixes that pairing; typing on at once could
    // let the second request take the held reply.
    ASSERT_TRUE(waitForRequests(kSuggestPath, 1));
    screen->searchTextField->insertText("辰");
    EXPECT_FALSE(screen->tableView->isHidden());
    ASSERT_TRUE(waitForRequests(kSuggestPath, 2));
    ASSERT_TRUE(runUntil([&] { return suggestionNames(screen) == std::vector<std::string>{"星辰变"}; }, 60));
    EXPECT_TRUE(testsupport::releaseHeld(server.script())) << "a request never ended";  // the slow reply arrives
    // The late answer holds two names, 星之海 and 流星. If the screen took whichever reply came last,
    // they would now replace the row for the current text.
    EXPECT_EQ(suggestionNames(screen), std::vector<std::string>{"星辰变"});
    std::vector<std::string> asked;
    for (const auto& r : server.script().requests(kSuggestPath)) asked.push_back(r.param("name") + "/" + r.param("type"));
    EXPECT_EQ(asked, (std::vector<std::string>{"星/2", "星辰/2"}));

    // A row shows the name and a tap searches it.
    window->layoutIfNeeded();
    auto cell = screen->tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textLabel()->text(), "星辰变");
    enqueueInfo(kSearchPath, Value{{"data", {{"totalcount", 0}}}});
    screen->tableViewDidSelectRowAtIndexPath(*screen->tableView, ui::IndexPath::forRow(0, 0));
    awaitReplies(kSearchPath, 1);
    EXPECT_EQ(server.script().lastRequest(kSearchPath)->param("name"), "星辰变");
}

TEST_F(VSearchVCTest, SuggestionFailuresKeepTheRowsAndOddElementsAreSkipped) {
    auto screen = openSearch();
    // Five elements go in and two come out: the bare string, the name that is a number and the
    // object without a name are passed over, and the valid one after them is still shown.
    enqueueInfo(kSuggestPath, Value{{"data", {{"items", Value::array({Value{{"name", "星辰"}}, Value("裸字"), Value{{"name", 7}},
                                                                       Value{{"title", "无名"}}, Value{{"name", "星河"}}})}}}});
    typeText(screen, "星");
    awaitReplies(kSuggestPath, 1);
    EXPECT_EQ(suggestionNames(screen), (std::vector<std::string>{"星辰", "星河"}));

    enqueueFailure(kSuggestPath);
    screen->searchTextField->insertText("辰");
    // The count includes the request for 星, so 2 means the failed one has ended.
    awaitReplies(kSuggestPath, 2);
    EXPECT_EQ(hudText(screen), VSearchVC::kNetworkError);
    EXPECT_EQ(suggestionNames(screen), (std::vector<std::string>{"星辰", "星河"}));

    // Emptying the field hides the table and asks nothing.
    screen->searchTextField->setText("星");
    screen->searchTextField->deleteBackward();
    EXPECT_TRUE(screen->tableView->isHidden());
    settle();
    // Still the two requests from above: neither setting the text from code nor emptying the field
    // has asked for suggestions.
    EXPECT_EQ(requests(kSuggestPath), 2);
}

TEST_F(VSearchVCTest, TheClearButtonEmptiesTheHistoryOrSaysWhyNot) {
    // Without history.
    auto screen = openSearch();
    screen->clearHistoryButton.lock()->sendActionsForControlEvents(ui::ControlEvent::TouchDown);
    EXPECT_EQ(toastText(), VSearchVC::kNoHistory);

    // A database that refuses the delete keeps the history.
    nav->popViewControllerAnimated(false);
    advance(0.5);
    // The words are recorded before the screen opens, and the trigger needs them too: it fires per
    // deleted row, so on an empty table the delete would succeed.
    recordHistory({"星辰", "樱花"});
    ASSERT_TRUE(DB::instance().executeUpdate(
        "create trigger keep_history before delete on search_history begin select raise(abort, 'kept'); end"));
    screen = openSearch();
    screen->clearHistoryButton.lock()->sendActionsForControlEvents(ui::ControlEvent::TouchDown);
    EXPECT_EQ(toastText(), VSearchVC::kDeleteFailed);
    EXPECT_EQ(wordsOn(screen->historyButtonsView), (std::vector<std::string>{"樱花", "星辰"}));
    // Two words fit on one line, so the hot section stays 67 points lower, as before the attempt.
    EXPECT_EQ(screen->hotSearchView.lock()->y(), 84 + 67);

    // Once it can, both sections are laid out again.
    ASSERT_TRUE(DB::instance().executeUpdate("drop trigger keep_history"));
    // The same screen is used again, which shows that the failed attempt leaves the button
    // working.
    screen->clearHistoryButton.lock()->sendActionsForControlEvents(ui::ControlEvent::TouchDown);
    EXPECT_TRUE(screen->historySearchView.lock()->isHidden());
    EXPECT_TRUE(wordsOn(screen->historyButtonsView).empty());
    EXPECT_EQ(screen->hotSearchView.lock()->y(), 84);
    EXPECT_TRUE(historyWords().empty());
}

TEST_F(VSearchVCTest, HotWordsThatCannotBeFetchedComeFromTheCacheOrCollapseTheSection) {
    struct Case {
        const char* label;
        Value cached;
        std::vector<std::string> shown;
        std::string message;
        double height;
    };
    // Cached words replace the failed fetch without a message. A cache whose elements all lack a
    // usable keyword counts as empty, so it gives the message and the collapsed height of 45 as
    // well.
    const std::vector<Case> cases = {
        {"cached words", hotWords({"樱花", "侦探"})["hotWordsList"], {"樱花", "侦探"}, "", 200},
        {"nothing cached", Value(), {}, VSearchVC::kNoHotWords, 45},
        {"only odd elements cached", Value::array({Value("樱花"), Value{{"keyword", 3}}}), {}, VSearchVC::kNoHotWords, 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The cached hot words are removed by this key; a null in the table stands for having no
        // entry, not for storing a null.
        if (c.cached.is_null()) EXPECT_TRUE(CacheManager::deleteObjectForKey("search_history"));
        else ComicCacheManager::cachedSearchDateInfo(c.cached);
        scriptFailure(kHotPath);
        // Earlier cases have already asked on this path, so the wait is for one more than the
        // present count.
        const int before = requests(kHotPath);
        auto screen = std::make_shared<VSearchVC>();
        nav->pushViewController(screen, false);
        awaitReplies(kHotPath, before + 1);
        EXPECT_EQ(wordsOn(screen->hotButtonsView), c.shown);
        EXPECT_EQ(hudText(screen), c.message);
        EXPECT_EQ(screen->hotSearchView.lock()->height(), c.height);
        nav->popViewControllerAnimated(false);
        // Long enough for the 1.2 second message to go, so the next case reads its own.
        advance(2.0);
    }
}

TEST_F(VSearchVCTest, TheBackButtonPutsTheKeyboardAwayAndPops) {
    auto screen = openSearch();
    ASSERT_TRUE(screen->searchTextField->isEditing());
    auto item = screen->navigationItem().leftBarButtonItem();
    ASSERT_TRUE(item);
    auto back = std::dynamic_pointer_cast<ui::Control>(item->customView());
    ASSERT_TRUE(back);
    back->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    advance(0.5);
    // The local pointer keeps the screen alive after the pop, so its field and mask can still be
    // examined.
    EXPECT_FALSE(screen->searchTextField->isEditing());
    EXPECT_TRUE(screen->maskView.lock()->isHidden());
    EXPECT_EQ(nav->topViewController(), root);
}

}  // namespace
}  // namespace searchtest
