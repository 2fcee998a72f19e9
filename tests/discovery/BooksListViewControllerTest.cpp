// The comic list screen: its paging by mode against scripted replies, the special's cached first
// page, failures and empty pages, a late first page, the return to the top, and the rows' taps.
#include <gtest/gtest.h>

#include "core/net/AdvertiseItem.h"
#include "frame/AdvertisementJumpHelper.h"
#include "tests/discovery/ComicListFixture.h"

namespace comiclisttest {
namespace {

namespace ui = platform::ui;

// Drives the comic list screen through its three modes: 0 shows keyword results handed in by the
// search screen, 1 pages an author's comics by name, 2 pages a special by id and keeps its first
// page in the cache. Tests script replies, open the screen, let the requests be answered and then
// compare the pages asked, the row names, the message and the cache entry. Queued replies are used
// up in order, so they must be in place before the screen opens or a pull asks.
class BooksListViewControllerTest : public ComicListFixture {};

// One reply of a page: rows (a count), a failure, or an info without rows of its own kind.
struct Reply {
    enum class Kind { Rows, Failure, Info } kind = Kind::Rows;
    int rows = 0;
    Value info = Value();
};
Reply rows(int n) { return {Reply::Kind::Rows, n, Value()}; }
Reply failure() { return {Reply::Kind::Failure, 0, Value()}; }
Reply info(Value v) { return {Reply::Kind::Info, 0, std::move(v)}; }

struct PagingCase {
    const char* what;
    int mode;
    int handedIn;              // mode 0: the rows the search screen hands in
    std::vector<Reply> replies;  // the first page's (modes 1 and 2), then one per pull
    int pulls;
    std::vector<std::string> pagesAsked;
    // Counts only pages that brought rows, while the name tags also count the failed or empty
    // replies between them. In mode 1 the replies rows(20), failure(), rows(3) thus show twenty
    // rows tagged p0 and three tagged p2.
    std::vector<int> pageSizesShown;  // rows of each page shown, in order: page i named "p<i>"
    // Judged after the first page and before any pull, so a message raised by a later page is not
    // covered.
    bool noDataShown;
};

// The page number moves on only when a reply counts as a page. An empty comicsList array does
// count, so after page 2 the next pull asks 3. A failure, an empty object or rows that are not
// records do not, and the same page is asked again. A first page without a usable list is likewise
// repeated, as 0 for an author and 1 for a special.
TEST_F(BooksListViewControllerTest, PagesAskedAndRowsShownByMode) {
    const std::vector<PagingCase> cases = {
        {"keyword results: the first pull asks page 1", 0, 3, {rows(2)}, 1, {"1"}, {3, 2}, false},
        {"author: page 0, then 1 and 2", 1, 0, {rows(20), rows(20), rows(4)}, 2, {"0", "1", "2"}, {20, 20, 4}, false},
        {"special: page 1, then 2", 2, 0, {rows(20), rows(20)}, 1, {"1", "2"}, {20, 20}, false},
        {"a failed pull asks the same page again", 1, 0, {rows(20), failure(), rows(3)}, 2, {"0", "1", "1"}, {20, 3}, false},
        {"a failed special pull too", 2, 0, {rows(20), failure(), rows(5)}, 2, {"1", "2", "2"}, {20, 5}, false},
        {"an empty page adds nothing; the next pull asks the next page", 2, 0,
         {rows(20), info({{"comicsList", Value::array()}}), rows(4)}, 2, {"1", "2", "3"}, {20, 4}, false},
        {"an empty reply ends the footer and is no page: the next pull asks it again", 1, 0,
         {rows(20), info(Value::object()), rows(2)}, 2, {"0", "1", "1"}, {20, 2}, false},
        {"rows that are no array: no data on the first page, which is asked again until it comes", 1, 0,
         {info({{"data", {{"items", "x"}}}}), info({{"data", {{"items", {{"a", 1}}}}}}), rows(2)}, 2, {"0", "0", "0"}, {2}, true},
        {"rows that are no records add nothing and are no page", 2, 0,
         {rows(20), info({{"comicsList", Value::array({1, "x", nullptr})}}), rows(3)}, 2, {"1", "2", "2"}, {20, 3}, false},
        {"a special whose list is missing shows no data; the pull asks its first page again", 2, 0,
         {info({{"other", 1}}), rows(3)}, 1, {"1", "1"}, {3}, true},
    };
    for (const PagingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the last case's leftover replies and its logged requests, as pagesAsked is
        // compared with the whole log.
        server.script().clear();
        // The special cases share id 11; a first page stored by one would be on screen when the
        // next opens.
        EXPECT_TRUE(CacheManager::deleteObjectForKey("kCachedBookListDataInfoKey_11"));
        nav->popToRootViewControllerAnimated(false);
        const std::string path = pathOfMode(c.mode);
        // In mode 0 the tag p0 belongs to the handed-in rows, so the scripted replies start at p1,
        // as does the page number asked.
        int page = c.mode == 0 ? 1 : 0;
        for (const Reply& r : c.replies) {
            const std::string tag = "p" + std::to_string(page++);
            if (r.kind == Reply::Kind::Failure) {
                enqueueFailure(path);
            } else {
                enqueueInfo(path, r.kind == Reply::Kind::Rows ? pageInfo(c.mode, rowsOfMode(c.mode, tag, r.rows)) : r.info);
            }
        }
        auto list = openList(c.mode, c.mode == 2 ? "11" : "", "关键词", c.handedIn ? rowsOfMode(c.mode, "p0", c.handedIn) : Value());
        if (c.mode != 0) awaitReplies(path, 1);
        EXPECT_EQ(hudText(list) == BooksListViewController::kNoData, c.noDataShown);
        for (int i = 0; i < c.pulls; ++i) pullUp(list, path);

        EXPECT_EQ(pagesAsked(path), c.pagesAsked);
        // Pages that brought rows, in order; failures and empty pages bring none.
        std::vector<std::string> expected;
        int shownPage = 0;
        page = c.mode == 0 ? 1 : 0;
        std::vector<std::string> tags;
        if (c.mode == 0) tags.push_back("p0");
        // Walks the replies with the same numbering as the queueing loop: the counter advances on
        // each reply, but only a Rows reply leaves a tag, which keeps the tags in step with the
        // sizes.
        for (const Reply& r : c.replies) {
            const std::string tag = "p" + std::to_string(page++);
            if (r.kind == Reply::Kind::Rows) tags.push_back(tag);
        }
        for (int size : c.pageSizesShown) expected = concat(expected, names(tags.at(static_cast<std::size_t>(shownPage++)), size));
        EXPECT_EQ(rowNames(list), expected);
        EXPECT_EQ(list->dataMutableArray().size(), expected.size());
        // Idle, not an end state: a short last page, such as the author's 4 rows after two pages
        // of 20, does not close the list to further pulls.
        EXPECT_EQ(list->booksListTableView()->loadMoreFooter()->state(), ui::LoadMoreFooter::State::Idle);
        EXPECT_TRUE(CacheManager::cachedObjectForKey("kCachedBookListDataInfoKey_").has_value() == false);
    }
}

TEST_F(BooksListViewControllerTest, AFingerPullingUpPastAShortListAsksForTheNextPage) {
    enqueueInfo(kSearchPath, pageInfo(1, searchRows("a", 3)));
    enqueueInfo(kSearchPath, pageInfo(1, searchRows("b", 2)));
    auto list = openList(1, "", "陈晓");
    awaitReplies(kSearchPath, 1);
    // Follows a finger's path through the window, 400 points upwards, where the other tests call
    // pullUp, so the gesture itself has to start the footer.
    window->drag({160, 500}, {160, 100}, 0.2, 4, true);
    awaitReplies(kSearchPath, 2);
    EXPECT_EQ(pagesAsked(kSearchPath), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(rowNames(list), concat(names("a", 3), names("b", 2)));
    EXPECT_FALSE(list->booksListTableView()->loadMoreFooter()->isRefreshing());
}

TEST_F(BooksListViewControllerTest, RequestsCarryTheirParameters) {
    enqueueInfo(kSearchPath, pageInfo(1, searchRows("a", 20)));
    // The "@@" between the two names must travel unchanged into both the request and the title;
    // neither splits or replaces it.
    auto author = openList(1, "", "尾田@@荣一郎");
    awaitReplies(kSearchPath, 1);
    auto first = server.script().lastRequest(kSearchPath);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->method, "GET");
    EXPECT_EQ(first->param("name"), "尾田@@荣一郎");
    EXPECT_EQ(first->param("type"), "2");
    EXPECT_EQ(first->param("psize"), "20");
    EXPECT_EQ(first->param("version"), "2");
    EXPECT_EQ(author->navTitle(), "尾田@@荣一郎");

    enqueueInfo(kSpecialPath, pageInfo(2, catalogueRows("s", 20)));
    openList(2, "11", "排行");
    awaitReplies(kSpecialPath, 1);
    auto special = server.script().lastRequest(kSpecialPath);
    ASSERT_TRUE(special);
    EXPECT_EQ(special->method, "POST");
    EXPECT_TRUE(special->sealed);
    EXPECT_EQ(special->body.value("special", ""), "11");
    EXPECT_EQ(special->body.value("pagesize", ""), "20");
    EXPECT_EQ(special->body.value("pageno", ""), "1");
}

TEST_F(BooksListViewControllerTest, ASpecialShowsItsCachedFirstPageThenTheReplyAndStoresIt) {
    const std::string key = "kCachedBookListDataInfoKey_11";
    EXPECT_TRUE(CacheManager::cacheObject(catalogueRows("cached", 2), key));
    enqueueInfo(kSpecialPath, pageInfo(2, catalogueRows("fresh", 20)), 1.0);
    auto list = openList(2, "11", "排行");
    EXPECT_EQ(rowNames(list), names("cached", 2)) << "before the reply";
    awaitReplies(kSpecialPath, 1);
    ASSERT_TRUE(runUntil([&] { return list->dataMutableArray().size() == 20; }, 5));
    EXPECT_EQ(rowNames(list), names("fresh", 20));
    // The entry is the bare row array, not the reply around it, and is replaced whole: twenty
    // fresh rows and neither of the two cached ones.
    EXPECT_EQ(CacheManager::cachedObjectForKey(key), catalogueRows("fresh", 20));
    EXPECT_EQ(list->pageNum(), 1);
}

// What is on screen and what is stored part ways here. The two cached rows stay visible in each
// case, but a reply without a usable list also deletes the entry, so a later opening has nothing
// to start from. A failure or an empty object leaves the entry, and the empty object raises no
// message.
TEST_F(BooksListViewControllerTest, AFirstPageWithoutRowsOrAFailureKeepsTheCachedRows) {
    struct Case {
        const char* what;
        std::optional<Value> info;  // none: the request fails
        std::string message;
        bool entryKept;
    };
    const std::vector<Case> cases = {
        {"empty list", Value{{"comicsList", Value::array()}}, BooksListViewController::kNoData, false},
        {"no list", Value{{"total", 0}}, BooksListViewController::kNoData, false},
        {"a list that is no array", Value{{"comicsList", {{"a", 1}}}}, BooksListViewController::kNoData, false},
        {"failure", std::nullopt, BooksListViewController::kNetworkError, true},
        {"empty reply", Value::object(), "", true},
    };
    const std::string key = "kCachedBookListDataInfoKey_12";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nav->popToRootViewControllerAnimated(false);
        advance(2);
        EXPECT_TRUE(CacheManager::cacheObject(catalogueRows("cached", 2), key));
        if (c.info) enqueueInfo(kSpecialPath, *c.info); else enqueueFailure(kSpecialPath);
        const int before = requests(kSpecialPath);
        auto list = openList(2, "12", "专题");
        awaitReplies(kSpecialPath, before + 1);
        EXPECT_EQ(hudText(list), c.message);
        EXPECT_EQ(rowNames(list), names("cached", 2));
        EXPECT_EQ(CacheManager::cachedObjectForKey(key).has_value(), c.entryKept);
        EXPECT_EQ(list->pageNum(), 1);
    }
}

// Cached rows let the user pull for page 2 while page 1 is still on its way. Showing the late
// first page then would throw away the five appended rows, so the list keeps its 25 and the late
// rows go only to the cache.
TEST_F(BooksListViewControllerTest, AFirstPageAnsweredAfterAnAppendedPageIsNotShownButCached) {
    const std::string key = "kCachedBookListDataInfoKey_13";
    EXPECT_TRUE(CacheManager::cacheObject(catalogueRows("cached", 20), key));
    enqueueInfo(kSpecialPath, pageInfo(2, catalogueRows("late", 20)), 1.5);
    enqueueInfo(kSpecialPath, pageInfo(2, catalogueRows("second", 5)));
    auto list = openList(2, "13", "专题");
    // Waits for the request alone; waiting for its reply as well would lose the overlap under
    // test.
    ASSERT_TRUE(waitForRequests(kSpecialPath, 1));
    pullUp(list, kSpecialPath);
    EXPECT_EQ(rowNames(list), concat(names("cached", 20), names("second", 5)));
    // The entry turning into the late rows is the sign that the reply has been handled; checking
    // the list any earlier would prove nothing.
    ASSERT_TRUE(runUntil([&] { return CacheManager::cachedObjectForKey(key) == catalogueRows("late", 20); }, 5));
    settle();
    EXPECT_EQ(rowNames(list), concat(names("cached", 20), names("second", 5))) << "the appended rows stay";
    EXPECT_EQ(pagesAsked(kSpecialPath), (std::vector<std::string>{"1", "2"}));
}

// Only the scroll position is reset on return: the offset of 900 becomes 0, while the twenty rows
// stay loaded.
TEST_F(BooksListViewControllerTest, ComingBackScrollsToTheTopAndShowsTheTitle) {
    enqueueInfo(kSpecialPath, pageInfo(2, catalogueRows("s", 20)));
    auto list = openList(2, "14", "今日排行");
    awaitReplies(kSpecialPath, 1);
    auto table = list->booksListTableView();
    EXPECT_EQ(table->frame(), (ui::Rect{0, 64, list->view()->width(), list->view()->height() - 64}));
    table->setContentOffset({0, 900});
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    advance(0.5);
    nav->popViewControllerAnimated(false);
    advance(1.0);
    EXPECT_EQ(table->contentOffset().y, 0);
    EXPECT_EQ(list->navTitle(), "今日排行");
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_EQ(rowNames(list), names("s", 20));
}

// Which field names the comic depends on the mode: bigbook_id for a special, id for author and
// keyword rows, even when a row carries both. A positive number or a string of digits is taken; a
// negative number, null or text with other characters opens nothing.
TEST_F(BooksListViewControllerTest, ATappedRowOpensItsComicByDecimalIdOnly) {
    struct Case {
        int mode;
        Value row;
        std::optional<std::string> opens;
    };
    const std::vector<Case> cases = {
        {2, {{"bigbook_id", 10001}, {"bigbook_name", "a"}, {"id", 5}}, "10001"},
        {2, {{"bigbook_id", "10002"}, {"bigbook_name", "b"}}, "10002"},
        {1, {{"id", "77"}, {"bigbook_id", 3}, {"name", "c"}}, "77"},
        {0, {{"id", 12}, {"name", "d"}}, "12"},
        {0, {{"bigbook_id", 12}, {"name", "e"}}, std::nullopt},
        {1, {{"id", "7a"}, {"name", "f"}}, std::nullopt},
        {2, {{"bigbook_id", -3}, {"bigbook_name", "g"}}, std::nullopt},
        {2, {{"bigbook_id", nullptr}, {"bigbook_name", "h"}}, std::nullopt},
        {2, {{"bigbook_id", "../1"}, {"bigbook_name", "i"}}, std::nullopt},
    };
    // Modes 1 and 2 ask their first page on opening; an empty object leaves the handed-in row
    // where it is, ready for the tap.
    scriptInfo(kSearchPath, Value::object());
    scriptInfo(kSpecialPath, Value::object());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.dump());
        nav->popToRootViewControllerAnimated(false);
        advance(1);
        auto list = openList(c.mode, "15", "列表", Value::array({c.row}));
        settle();
        window->tap({100, 64 + 53});
        advance(0.5);
        auto detail = topPlaceholder(ScreenKind::ComicDetail);
        EXPECT_EQ(static_cast<bool>(detail), c.opens.has_value());
        if (detail && c.opens) {
            EXPECT_EQ(detail->params()["bigBookId"], *c.opens);
        }
        if (!c.opens) {
            EXPECT_EQ(nav->topViewController(), list);
        }
    }
}

TEST_F(BooksListViewControllerTest, ASpecialIdThatIsNoNumberAsksNothing) {
    // Planted under the very key this id would form; the empty list at the end shows that cached
    // rows are not shown for it either.
    EXPECT_TRUE(CacheManager::cacheObject(catalogueRows("x", 2), "kCachedBookListDataInfoKey_1 OR 1"));
    auto list = openList(2, "1 OR 1", "专题");
    settle();
    // The page fails as a refused request would.
    EXPECT_EQ(hudText(list), BooksListViewController::kNetworkError);
    // A pull is refused in the same way: the footer stops, the page number stays at 1 and the
    // request count at 0.
    list->booksListTableView()->loadMoreFooter()->beginRefreshing();
    settle();
    EXPECT_EQ(requests(kSpecialPath), 0);
    EXPECT_TRUE(rowNames(list).empty());
    EXPECT_FALSE(list->booksListTableView()->loadMoreFooter()->isRefreshing());
    EXPECT_EQ(list->pageNum(), 1);
}

TEST_F(BooksListViewControllerTest, AnEmptyHandedInKeywordListSaysNoDataAndAsksNothing) {
    // An empty array, an object and plain text are treated alike: a value that is not an array
    // with rows counts as no result.
    for (const Value& handedIn : {Value::array(), Value::object(), Value("x")}) {
        SCOPED_TRACE(handedIn.dump());
        server.script().clear();
        nav->popToRootViewControllerAnimated(false);
        advance(2);
        auto list = openList(0, "", "无此书", handedIn);
        settle();
        EXPECT_EQ(hudText(list), BooksListViewController::kNoData);
        EXPECT_TRUE(rowNames(list).empty());
        EXPECT_EQ(list->booksListTableView()->numberOfRowsInSection(0), 0);
        EXPECT_EQ(requests(kSearchPath), 0) << "the search screen fetched the first page";
        EXPECT_EQ(list->pageNum(), 0);
    }
}

TEST_F(BooksListViewControllerTest, TheAuthorsNameAndAdvertisementCode3OpenTheRealScreen) {
    // With the real screens registered, the tap and the jump build a BooksListViewController where
    // other tests find a placeholder; the casts below depend on it.
    registerCatalogueScreens();
    registerBooksListScreen();
    scriptInfo(kSearchPath, pageInfo(1, searchRows("作品", 3)));
    auto page = open(cataloguetest::kOneStationComic);
    ASSERT_TRUE(runUntil([&] { return page->bigBookInfo() != nullptr; }, 10));
    page->authorTapped();
    advance(0.5);
    auto author = std::dynamic_pointer_cast<BooksListViewController>(nav->topViewController());
    ASSERT_TRUE(author);
    EXPECT_EQ(author->prePage(), 1);
    EXPECT_EQ(author->titleStr(), page->bigBookInfo()->bigbook_author.value_or("?"));
    awaitReplies(kSearchPath, 1);
    EXPECT_EQ(server.script().lastRequest(kSearchPath)->param("name"), author->titleStr());
    EXPECT_EQ(rowNames(author), names("作品", 3));

    auto item = std::make_shared<AdvertiseItem>();
    // Code 3 takes the argument as the special's id and the item's title as the screen's title,
    // which gives mode 2 with id 11.
    item->targetmethod = 3;
    item->targetargument = "11";
    item->title = "人气榜";
    scriptInfo(kSpecialPath, pageInfo(2, catalogueRows("榜", 4)));
    AdvertisementJumpHelper::advertisementJumpWithItem(item, author);
    advance(0.5);
    auto special = std::dynamic_pointer_cast<BooksListViewController>(nav->topViewController());
    ASSERT_TRUE(special);
    EXPECT_EQ(special->prePage(), 2);
    EXPECT_EQ(special->specialId(), "11");
    awaitReplies(kSpecialPath, 1);
    EXPECT_EQ(rowNames(special), names("榜", 4));
    EXPECT_EQ(special->navTitle(), "人气榜");
}

}  // namespace
}  // namespace comiclisttest
