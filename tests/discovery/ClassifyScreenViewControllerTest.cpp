// The classification results: the two ways in (the find tab's filter button, an advertisement
// naming a subject), the query and its cache, paging, a new choice, empty and failed pages, and
// taps with and without a network.
#include <gtest/gtest.h>

#include <set>

#include "core/util/M2NoDataView.h"
#include "core/util/ProgressHUD.h"
#include "platform/ui/Label.h"
#include "discovery/classify/ClassifyScreenViewController.h"
#include "tools/apiserver/SampleCatalogue.h"
#include "platform/ui/ImageView.h"
#include "tests/discovery/ClassifyFixture.h"

namespace classifytest {
namespace {

// The query body's keys that carry a choice made in the sheet. The paging and sorting keys
// (pageno, pagesize, sort) are sent without any choice too, so they are left out, and an empty
// result of filterKeysOf means an unfiltered query.
const std::set<std::string> kFilterKeys = {"subject", "area", "progresstype", "sizetype", "update"};

class ClassifyScreenViewControllerTest : public ClassifyFixture {
protected:
    void SetUp() override {
        ClassifyFixture::SetUp();
        registerClassifyScreen();
        // First pages are cached under the subject's id, or under "(null)" when no subject is
        // chosen. Both keys used by these tests are emptied, otherwise a page stored by one test
        // could pass for the result of the next.
        EXPECT_TRUE(CacheManager::deleteObjectForKey("kCachedClassifyScreenDataInfoKey_(null)"));
        EXPECT_TRUE(CacheManager::deleteObjectForKey("kCachedClassifyScreenDataInfoKey_1"));
    }

    // The screen made by the registry, pushed and shown, with its subject list and `queries` first
    // pages answered.
    std::shared_ptr<ClassifyScreenViewController> openScreen(const Value& params, int queries = 1) {
        // The registry is asked by screen kind, as the app's navigation does, and the cast checks
        // that the kind leads to this class.
        auto screen = std::dynamic_pointer_cast<ClassifyScreenViewController>(
            ScreenRegistry::makeScreen(ScreenKind::ClassifyScreen, params));
        EXPECT_TRUE(screen) << "the registry makes the results screen";
        if (!screen) return nullptr;
        nav->pushViewController(screen, false);
        advance(0.5);
        window->layoutIfNeeded();
        // The subject list is waited for before the queries because the screen asks for comics
        // only after the sheet has reported a choice, which it does once that list is handled.
        EXPECT_TRUE(waitForRequests(kSubjectsPath, 1));
        // Zero is for a test in which no query may be sent; waiting for one would then fail.
        if (queries) awaitReplies(kQueryPath, queries);
        settleReplies();
        advance(0.5);
        return screen;
    }
    // The bodies of the queries, in order.
    std::vector<Value> queries() {
        std::vector<Value> bodies;
        for (const auto& request : server.script().requests(kQueryPath)) bodies.push_back(request.body);
        return bodies;
    }
    // Keys only, without their values: a filter sent with an unexpected value still counts as
    // present, so tests check the values separately.
    static std::set<std::string> filterKeysOf(const Value& body) {
        std::set<std::string> keys;
        for (const auto& [key, value] : body.items())
            if (kFilterKeys.count(key)) keys.insert(key);
        return keys;
    }
    // A pull-up past the end, answered.
    void pull(const std::shared_ptr<ClassifyScreenViewController>& screen) {
        // Counted before the footer starts, so that the wait below is for exactly one more
        // request, whether it is answered with a page or a failure.
        const int before = requests(kQueryPath);
        auto footer = screen->booksListTableView()->loadMoreFooter();
        ASSERT_TRUE(footer);
        footer->beginRefreshing();
        awaitReplies(kQueryPath, before + 1);
        // The footer stops a little apart from the reply's arrival. Waiting for it lets tests call
        // pull several times in a row, each time from an idle footer.
        EXPECT_TRUE(runUntil([&] { return !footer->isRefreshing(); }, 5));
    }
    static std::size_t rowsShown(const std::shared_ptr<ClassifyScreenViewController>& screen) {
        return screen->booksListTableView()->curDataArray().size();
    }
    // Gives an empty text when no message is up, so a missing message shows as a failed comparison
    // and not as a null pointer.
    static std::string hud(const std::shared_ptr<ClassifyScreenViewController>& screen) {
        auto box = ProgressHUD::HUDForView(*screen->view());
        return box ? box->detailsLabelText() : std::string();
    }
};

// With neither a subject nor a saved choice, the sheet reports an empty choice, and the query
// holds paging and sorting alone. The numbers travel as text, hence "1" and not 1.
TEST_F(ClassifyScreenViewControllerTest, FirstVisitFromTheFindTabQueriesWithoutFilters) {
    auto screen = openScreen({{"isClassifyBtn", true}});
    ASSERT_TRUE(screen);
    const auto bodies = queries();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["pageno"], "1");
    EXPECT_EQ(bodies[0]["sort"], "0");
    EXPECT_EQ(bodies[0]["pagesize"], "20");
    EXPECT_TRUE(filterKeysOf(bodies[0]).empty()) << bodies[0].dump();
    EXPECT_EQ(screen->navTitle(), "分类筛选");
    EXPECT_EQ(rowsShown(screen), 20u);
    auto cached = CacheManager::cachedObjectForKey("kCachedClassifyScreenDataInfoKey_(null)");
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->size(), 20u);
    EXPECT_FALSE(screen->cscomponentView()->isHidden());
    EXPECT_TRUE(screen->isShowingClassifyComp());
    // The button's image follows the sheet: find_filter_show while it is open, find_filter_close
    // once it is hidden.
    EXPECT_EQ(screen->rightButtonImageName(), "find_filter_show");

    screen->rightButtonPressed();
    // Hiding is animated, and the view counts as hidden only when the animation has ended.
    advance(0.5);
    EXPECT_TRUE(screen->cscomponentView()->isHidden());
    EXPECT_EQ(screen->rightButtonImageName(), "find_filter_close");
}

TEST_F(ClassifyScreenViewControllerTest, AnAdvertisementsSubjectKeepsTheSheetClosed) {
    auto screen = openScreen({{"titleStr", "广告标题"}, {"subjectId", 1}});
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->cscomponentView()->isHidden());
    EXPECT_EQ(screen->rightButtonImageName(), "find_filter_close");
    // The title handed in gives way to the name that the subject list has for id 1.
    EXPECT_EQ(screen->navTitle(), "热血");
    const auto bodies = queries();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["subject"], "1");
    EXPECT_EQ(filterKeysOf(bodies[0]), std::set<std::string>{"subject"});
    EXPECT_TRUE(CacheManager::cachedObjectForKey("kCachedClassifyScreenDataInfoKey_1"));
    // The page is filed under its subject only. Filing it under "(null)" as well would show this
    // subject's comics on the next unfiltered visit.
    EXPECT_FALSE(CacheManager::cachedObjectForKey("kCachedClassifyScreenDataInfoKey_(null)"));
}

TEST_F(ClassifyScreenViewControllerTest, EachRowShowsItsComicsPopularityAndFinishedMarkAsTheServerHasThem) {
    auto screen = openScreen({{"titleStr", "x"}, {"subjectId", 1}});
    ASSERT_TRUE(screen);
    auto table = screen->booksListTableView();
    ASSERT_EQ(rowsShown(screen), 20u);
    int finished = 0;
    for (int row = 0; row < 20; ++row) {
        // itemOfRow finds nothing for a row without a cell, so each row is scrolled into view and
        // laid out before it is read.
        table->scrollToRowAtIndexPath(platform::ui::IndexPath::forRow(row, 0), platform::ui::TableView::ScrollPosition::Top, false);
        window->layoutIfNeeded();
        auto view = itemOfRow(*table, row);
        ASSERT_TRUE(view);
        const Value& item = screen->dataMutableArray()[static_cast<std::size_t>(row)];
        const apiserver::SampleComic* comic = state->catalogue().comic(item.value("bigbook_id", 0LL));
        ASSERT_TRUE(comic) << item.dump();
        SCOPED_TRACE(comic->bigbookid);
        EXPECT_EQ(view->titleLabel->text(), comic->name);
        EXPECT_EQ(view->statusLabel->text(), "人气：" + std::to_string(comic->bigbookview));
        // In the catalogue progresstype 1 is a finished comic; the sheet's parameter of the same
        // name uses "2" for 完结.
        const bool isFinished = comic->progresstype == 1;
        EXPECT_EQ(!view->endView->isHidden(), isFinished);
        finished += isFinished ? 1 : 0;
    }
    // Guards the loop itself: if all twenty comics were alike, a mark that is permanently shown or
    // hidden would pass.
    EXPECT_GT(finished, 0) << "the page holds finished comics";
    EXPECT_LT(finished, 20) << "and running ones";
}

TEST_F(ClassifyScreenViewControllerTest, PagesThenANewChoiceStartsAgainAtTheTop) {
    auto screen = openScreen({{"titleStr", "x"}, {"subjectId", 1}});
    ASSERT_TRUE(screen);
    // Subject 1 holds 54 comics: pages of 20, 20 and 14, then an empty page.
    for (int i = 0; i < 3; ++i) pull(screen);
    // The fourth request brings the empty page. It still counts as a page, so pageNum goes to 4,
    // unlike a failed page, which leaves the counter where it was.
    EXPECT_EQ(pagesAsked(kQueryPath), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(screen->pageNum(), 4) << "an empty page keeps the counter";
    EXPECT_EQ(rowsShown(screen), 54u);
    EXPECT_EQ(screen->dataMutableArray().size(), 54u);

    // Scrolled away first, so that the return to the top can be seen at the end.
    screen->booksListTableView()->setContentOffset({0, 900});
    screen->cscomponentView()->selectedFirstRow(1);
    // Index 2 of 国家 is area "1", since index 0 stands for all and the areas start at index 1. The
    // subject from the opening stays chosen, so both filters are sent.
    screen->cscomponentView()->selectedSecondRow(2);
    // Four pages were asked before, so the new choice's first page is the fifth request.
    awaitReplies(kQueryPath, 5);
    advance(1.0);
    const Value last = queries().back();
    EXPECT_EQ(last["pageno"], "1");
    EXPECT_EQ(last["subject"], "1");
    EXPECT_EQ(last["area"], "1");
    EXPECT_EQ(screen->pageNum(), 1);
    // The 11 comics replace the 54 of the old choice and are not added to them.
    EXPECT_EQ(rowsShown(screen), 11u);
    // The top lies at minus the inset, not at zero, because the content starts below the inset.
    EXPECT_EQ(screen->booksListTableView()->contentOffset().y, -screen->booksListTableView()->contentInset().top);
}

TEST_F(ClassifyScreenViewControllerTest, AFailedFurtherPageIsAskedAgain) {
    auto screen = openScreen({{"isClassifyBtn", true}});
    ASSERT_TRUE(screen);
    // Queued after the screen has opened, so that it answers page 2; queued earlier, it would be
    // used up by page 1.
    enqueueFailure(kQueryPath);
    pull(screen);
    EXPECT_EQ(screen->pageNum(), 1);
    EXPECT_EQ(hud(screen), "网络错误,请稍后再试");
    pull(screen);
    // The failure left pageNum at 1, so the second pull asks for page 2 again and no page is lost:
    // 20 + 20 rows.
    EXPECT_EQ(pagesAsked(kQueryPath), (std::vector<std::string>{"1", "2", "2"}));
    EXPECT_EQ(rowsShown(screen), 40u);
}

// A further page that is no list of comics (the info an object, a text, null or missing; the list
// an object, or of numbers, texts and nulls) adds nothing and is no page: the next pull asks it again.
TEST_F(ClassifyScreenViewControllerTest, AFurtherPageThatIsNoListIsAskedAgain) {
    const std::vector<std::pair<const char*, Value>> cases = {
        {"an object", Value{{"other", 1}}},
        {"a text", Value("none")},
        {"null", Value()},
        {"a list that is an object", Value{{"comicsList", Value{{"a", 1}}}}},
        {"a list of non-records", Value{{"comicsList", Value::array({1, "x", nullptr})}}},
    };
    for (const auto& [what, info] : cases) {
        SCOPED_TRACE(what);
        // Empties the record of requests, so that openScreen's waits and the list of pages asked
        // start afresh in each case.
        server.script().clear();
        nav->popToRootViewControllerAnimated(false);
        auto screen = openScreen({{"isClassifyBtn", true}});
        ASSERT_TRUE(screen);
        enqueueInfo(kQueryPath, info);
        pull(screen);
        EXPECT_EQ(screen->pageNum(), 1);
        EXPECT_EQ(rowsShown(screen), 20u);
        pull(screen);
        EXPECT_EQ(pagesAsked(kQueryPath), (std::vector<std::string>{"1", "2", "2"}));
        EXPECT_EQ(rowsShown(screen), 40u);
    }
}

// A first page without usable comics swaps the table for the placeholder, while a single good
// record among odd elements is enough to keep the table: of 1, "x" and one dictionary, one row is
// left.
TEST_F(ClassifyScreenViewControllerTest, FirstPagesWithoutComicsOrWithOddElements) {
    struct Case {
        const char* what;
        Value info;
        bool noData;
        std::size_t rows;
    };
    const std::vector<Case> cases = {
        {"no comicsList: the placeholder", {{"other", 1}}, true, 0},
        {"an empty comicsList: the placeholder", {{"comicsList", Value::array()}}, true, 0},
        {"elements that are no dictionaries are skipped", {{"comicsList", {1, "x", {{"bigbook_id", 10001}, {"bigbook_name", "甲"}}}}},
         false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.script().clear();
        nav->popToRootViewControllerAnimated(false);
        // Queued before the screen opens, because here the first page itself is the odd one.
        enqueueInfo(kQueryPath, c.info);
        auto screen = openScreen({{"isClassifyBtn", true}});
        ASSERT_TRUE(screen);
        EXPECT_EQ(!screen->noDataView()->isHidden(), c.noData);
        EXPECT_EQ(screen->booksListTableView()->isHidden(), c.noData);
        if (c.noData) {
            EXPECT_EQ(screen->noDataView()->label()->text(), "暂无数据！");
        } else {
            EXPECT_EQ(rowsShown(screen), c.rows);
        }
    }
}

// A sheet whose load fails reports no choice, so no query follows, and the three rows stored
// beforehand under the key for no subject stay on screen below the error message.
TEST_F(ClassifyScreenViewControllerTest, AFailedSubjectListShowsTheCachedPageAndQueriesNothing) {
    EXPECT_TRUE(CacheManager::cacheObject(catalogueRows("缓存", 3), "kCachedClassifyScreenDataInfoKey_(null)"));
    scriptFailure(kSubjectsPath);
    auto screen = openScreen({{"isClassifyBtn", true}}, 0);
    ASSERT_TRUE(screen);
    EXPECT_EQ(rowsShown(screen), 3u);
    EXPECT_EQ(hud(screen), "网络错误,请稍后再试");
    EXPECT_EQ(requests(kQueryPath), 0);
}

TEST_F(ClassifyScreenViewControllerTest, ATapOpensTheComicOnlyWithANetwork) {
    auto screen = openScreen({{"isClassifyBtn", true}});
    ASSERT_TRUE(screen);
    // Taken with the results screen already on the stack, so one more can only be the comic's
    // page.
    const std::size_t depth = stackSize();
    setNetwork(false, 0);
    screen->bookListTableView(*screen->booksListTableView(), platform::ui::IndexPath::forRow(0, 0));
    advance(0.5);
    EXPECT_EQ(stackSize(), depth);
    EXPECT_TRUE(showsText(screen->view(), "网络故障，请检查网络！"));

    // Only the second argument differs from the call above: with 0 the tap ends in a message, with
    // 5 it opens the comic.
    setNetwork(false, 5);
    screen->bookListTableView(*screen->booksListTableView(), platform::ui::IndexPath::forRow(0, 0));
    advance(0.5);
    ASSERT_EQ(stackSize(), depth + 1);
    auto detail = topPlaceholder(ScreenKind::ComicDetail);
    ASSERT_TRUE(detail);
    // The id is a number in the row but is handed to the detail page as text.
    EXPECT_EQ(detail->params()["bigBookId"], std::to_string(screen->dataMutableArray()[0]["bigbook_id"].get<long long>()));
}

}  // namespace
}  // namespace classifytest
