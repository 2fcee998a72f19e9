// The comic picker: its three modes, searching as the user types, further pages, and replies that
// arrive late, against the stand-in's "searchbookauthor_v2".
#include "community/post/SearchBookVC.h"

#include "community/post/PostBookComment.h"
#include "community/post/SearchBookCell.h"
#include "platform/net/HttpClient.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "tests/community/PostFixture.h"

namespace posttest {
namespace {

using apiserver::SampleCatalogue;
constexpr const char* kSearch = "/comic/searchbookauthor_v2";

class SearchBookVCTest : public PostFixture {
protected:
    // Mode, name and request are set before the push, because showing the picker is what starts
    // its work: in mode two it searches bookName at once. The shared member is replaced each time,
    // so the helpers act on the picker opened last.
    std::shared_ptr<SearchBookVC> openPicker(long type, std::string bookName = {}) {
        picker = std::make_shared<SearchBookVC>();
        picker->type = type;
        picker->bookName = std::move(bookName);
        picker->setRequest(std::make_shared<PostNewTopicRequest>());
        nav->pushViewController(picker, false);
        advance(0.5);
        window->layoutIfNeeded();
        return picker;
    }
    // Types the text as the keyboard would (an edit event per change) and waits until its reply has
    // been handled (a reply held at the server stays on its way).
    void typeText(const std::string& text, bool wait = true) {
        auto& http = platform::net::HttpClient::shared();
        auto field = picker->searchField.lock();
        // Both counts are taken before the edit event, since the search may start while the event
        // is being handled and would then be missed.
        const int before = searches();
        // A reply held at the server stays in flight, so the wait cannot be for zero. With one
        // held, this is 1, and the wait ends when the new search has come and gone and the count
        // is back at 1.
        const auto held = http.requestsInFlight();
        field->setText(text);
        field->sendActionsForControlEvents(ui::ControlEvent::EditingChanged);
        // An emptied field sends no search, so waiting for one would only run into the time limit
        // and fail.
        if (wait && !text.empty()) {
            EXPECT_TRUE(runUntil([&] { return searches() > before; }, kAnswerBound)) << "no search for " << text;
            EXPECT_TRUE(runUntil([&] { return http.requestsInFlight() <= held; }, kAnswerBound)) << text << " was never answered";
        }
    }
    // Types a keyword whose reply the server holds back until releaseHeld(), and waits until the
    // server has that search in hand, so that the hold goes to it and not to the next.
    void typeSlowKeyword(const std::string& text) {
        const int before = searches();
        // The hold is set before typing, as it applies to the next search. typeText() is told not
        // to wait, because the reply cannot arrive until it is released.
        holdNext(kSearch);
        typeText(text, false);
        ASSERT_TRUE(runUntil([&] { return searches() > before; }, kAnswerBound));
    }
    int searches() { return server.script().requestCount(kSearch); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& item : picker->dataSource()) out.push_back(item->name);
        return out;
    }
    // Calls the table's delegate method directly instead of tapping, so the row need not be
    // visible. The time allowed afterwards lets a push or pop finish before the test looks at the
    // top screen.
    void selectRow(int row) {
        auto table = picker->tableView.lock();
        picker->tableViewDidSelectRowAtIndexPath(*table, ui::IndexPath{0, row});
        advance(0.5);
    }

    std::shared_ptr<SearchBookVC> picker;
};

TEST_F(SearchBookVCTest, PickingModesStartEmptyWithTheKeyboardUp) {
    // Starts watching before either picker opens, so the one check at the end covers both modes.
    auto sent = sentFromNow({kSearch});
    for (long type : {0L, 1L}) {
        openPicker(type);
        EXPECT_EQ(picker->navigationItem().title(), "选择书籍");
        EXPECT_EQ(window->firstResponder(), picker->searchField.lock());
        EXPECT_TRUE(picker->dataSource().empty());
        EXPECT_EQ(picker->containerView.lock()->frame().y(), 64);
        nav->popToRootViewControllerAnimated(false);
    }
    EXPECT_EQ(sent.settledCount(0.2), 0);
}

TEST_F(SearchBookVCTest, TypingSearchesFromPageZeroAndAnEmptiedFieldEmptiesTheList) {
    openPicker(0);
    typeText("C++");
    EXPECT_EQ(names(), (std::vector<std::string>{SampleCatalogue::kPlusPlusComicName}));
    auto sent = server.script().lastRequest(kSearch);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->query.at("name"), "C++");
    EXPECT_EQ(sent->query.at("pindex"), "0");
    EXPECT_EQ(sent->query.at("psize"), "10");
    EXPECT_EQ(sent->query.at("type"), "2");
    auto table = picker->tableView.lock();
    auto cell = std::dynamic_pointer_cast<SearchBookCell>(
        picker->tableViewCellForRowAtIndexPath(*table, ui::IndexPath{0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->bookNameLabel->text(), SampleCatalogue::kPlusPlusComicName);
    // rfind with position 0 can match only at the very start, so this tests that the text begins
    // with the prefix, whatever number follows it.
    EXPECT_EQ(cell->bookPraise->text().rfind("人气：", 0), 0u);
    EXPECT_EQ(picker->tableViewHeightForRowAtIndexPath(*table, ui::IndexPath{0, 0}), 81);

    // A fresh watch, so that the search for "C++" above is not counted against the emptied field.
    auto emptied = sentFromNow({kSearch});
    typeText("");
    EXPECT_TRUE(picker->dataSource().empty());
    EXPECT_EQ(emptied.settledCount(0.2), 0);
}

TEST_F(SearchBookVCTest, KeywordsReachTheServerAsTyped) {
    openPicker(0);
    // These characters have a meaning in a query string or are often escaped. Sent raw, "A&B"
    // would be cut to "A" at the ampersand, and the plus signs of "C++" could be read as spaces.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"A&B", SampleCatalogue::kAmpersandComicName},
        {"Rock'n", SampleCatalogue::kApostropheComicName},
        {"C++", SampleCatalogue::kPlusPlusComicName},
    };
    for (const auto& [keyword, name] : cases) {
        SCOPED_TRACE(keyword);
        typeText(keyword);
        EXPECT_EQ(server.script().lastRequest(kSearch)->query.at("name"), keyword);
        EXPECT_EQ(names(), (std::vector<std::string>{name}));
    }
    // Only the keyword the server received is checked here. The list would prove little, since a
    // search without matches leaves the previous rows in place.
    typeText("a=b");
    EXPECT_EQ(server.script().lastRequest(kSearch)->query.at("name"), "a=b");
}

TEST_F(SearchBookVCTest, AFirstPageWithoutMatchesKeepsTheListAndAnEmptyFurtherPageSaysSo) {
    openPicker(0);
    typeText("C++");
    // The longer keyword matches no comic, so the one row still shown comes from the search before
    // it.
    typeText("C++没有这本");
    EXPECT_EQ(names(), (std::vector<std::string>{SampleCatalogue::kPlusPlusComicName}));
    picker->loadMore();
    ASSERT_TRUE(runUntil([&] { return message() == "没有更多了"; }, 10));
    // The first page is 0, so one pull brings the index to 1, and it stays there although that
    // page was empty.
    EXPECT_EQ(picker->pageIndex(), 1);
}

TEST_F(SearchBookVCTest, ModeTwoSearchesItsNameAtOnceAndItsPullAsksPageOne) {
    openPicker(2, SampleCatalogue::kPagingWord);
    EXPECT_EQ(picker->navigationItem().title(), SampleCatalogue::kPagingWord);
    EXPECT_EQ(picker->searchField.lock()->text(), SampleCatalogue::kPagingWord);
    // Nothing is typed in this test: the rows come from the search the picker makes by itself. Ten
    // is a full page, so a further one can follow.
    ASSERT_TRUE(runUntil([&] { return picker->dataSource().size() == 10; }, 10));
    picker->loadMore();
    // A page holds at most ten comics, so more than ten rows means the second page was added to
    // the first and did not replace it.
    ASSERT_TRUE(runUntil([&] { return picker->dataSource().size() > 10; }, 10));
    auto sent = server.script().lastRequest(kSearch);
    EXPECT_EQ(sent->query.at("name"), SampleCatalogue::kPagingWord);
    EXPECT_EQ(sent->query.at("pindex"), "1");
    // A tapped comic opens its detail page.
    const std::string id = picker->dataSource().front()->bookId;
    selectRow(0);
    auto detail = top<PlaceholderScreen>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->kind(), ScreenKind::ComicDetail);
    EXPECT_EQ(detail->params()["bigBookId"], id);
}

TEST_F(SearchBookVCTest, ALateReplyForAnOlderKeywordNeverReplacesTheNewerList) {
    openPicker(0);
    typeSlowKeyword("A&B");
    // The reply for "A&B" is still held and counts as in flight, so this waits for the reply to
    // "C++" alone.
    typeText("C++");
    EXPECT_EQ(names(), (std::vector<std::string>{SampleCatalogue::kPlusPlusComicName}));
    releaseHeld();  // the first keyword's reply lands now
    EXPECT_EQ(names(), (std::vector<std::string>{SampleCatalogue::kPlusPlusComicName}));
    // Nor does one arriving after the field was emptied.
    typeSlowKeyword("A&B");
    // Empties the list while the second search is still held. If its late reply were accepted, the
    // row for "A&B" would appear in a list whose field is blank.
    typeText("");
    releaseHeld();
    EXPECT_TRUE(picker->dataSource().empty());
}

TEST_F(SearchBookVCTest, AFailureSaysSoAndKeepsTheList) {
    openPicker(0);
    typeText("C++");
    // Set only after the first search has filled the list, since with failEvery at 1 every later
    // request to this path fails.
    server.script().setFaults("/comic/searchbookauthor_v2", {.failEvery = 1});
    // This keyword has a match of its own, so a reply wrongly taken as a success would change the
    // row checked below.
    typeText("A&B");
    ASSERT_TRUE(runUntil([&] { return message() == "网络错误，请稍后再试"; }, 10));
    EXPECT_EQ(names(), (std::vector<std::string>{SampleCatalogue::kPlusPlusComicName}));
}

TEST_F(SearchBookVCTest, ModeOneSendsTheNameAndPops) {
    // An extra screen between the root and the picker, so the last check can tell a pop by one
    // from a return to the root.
    auto under = std::make_shared<ui::ViewController>();
    nav->pushViewController(under, false);
    openPicker(1);
    typeText("C++");
    std::vector<Value> infos;
    // Listens before the row is chosen, as the name is sent during the selection. A notification
    // without user info is recorded as an empty value, so it still counts.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        "kGetBookNameNotification", [&](const platform::Notification& n) { infos.push_back(n.userInfo ? *n.userInfo : Value()); });
    selectRow(0);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0], (Value{{"BookName", SampleCatalogue::kPlusPlusComicName}}));
    EXPECT_EQ(nav->topViewController(), under);
}

TEST_F(SearchBookVCTest, ModeZeroOpensTheReviewComposerWithTheComicAndThePost) {
    openPicker(0);
    typeText("C++");
    selectRow(0);
    auto composer = top<PostBookComment>();
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->item->name, SampleCatalogue::kPlusPlusComicName);
    EXPECT_EQ(composer->item->bookId, std::to_string(SampleCatalogue::kPlusPlusComicId));
    // Compares pointers: the composer must carry on with the picker's own request object, not with
    // an equal copy.
    EXPECT_EQ(composer->request, picker->request);
}

}  // namespace
}  // namespace posttest
