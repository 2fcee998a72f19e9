// The reader's end page against the stand-in server: the "gltj_v2" body it sends for the stored
// comic and the shelf, the grid it builds from the reply (subject comics first; malformed lists
// and entries add nothing), its sizes on a phone and an iPad, the advertisement header, the error
// text, the two ways out (book city, a comic's detail page) and its registration.
#include <gtest/gtest.h>

#include "core/store/DBOperator_bigbook_info.h"
#include "core/util/ValuePath.h"
#include "frame/AppDelegate.h"
#include "frame/TabBarVC.h"
#include "platform/device/Device.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "core/util/ProgressHUD.h"
#include "reader/panels/DevaveVoMoreComicCell.h"
#include "reader/panels/DevaveVoMoreFastOptionCell.h"
#include "reader/panels/DevaveVoMorePartVC.h"
#include "tests/catalogue/DetailPageFixture.h"
#include "tests/support/RefusingPort.h"

namespace {

namespace ui = platform::ui;
using apiserver::SampleCatalogue;

constexpr const char* kRecommendPath = "/comic/gltj_v2";
constexpr const char* kAdPath = "/comic/getproad";
// The comic push() opens unless a test names another; tests that need an author or subject store a
// row under this id first.
constexpr long long kComic = SampleCatalogue::kFirstComicId + 2;

// The reading screen's side: counts the quits and the stack they saw.
struct RecordingHost : ReaderEndPageHost {
    // Set by the fixture to its own navigation controller. Without it a quit is still recorded,
    // with a stack size of 0.
    std::shared_ptr<ui::NavigationController> nav;
    std::vector<std::size_t> stackAtQuit;
    // The size is taken at the moment of the call, so a test can tell a quit made before the stack
    // was popped from one made after.
    void quitReader() override { stackAtQuit.push_back(nav ? nav->viewControllers().size() : 0); }
};

// Builds the stack the end page lives on, tab bar then reading screen, and pushes the page as its
// third screen. Tests script the server's replies first, then call push(), then inspect the page,
// its grid and the last request.
class EndPageTest : public cataloguetest::DetailPageFixture {
protected:
    void SetUp() override {
        // Device model and screen size are static state, so they are set before the base fixture
        // and the screens are built.
        platform::Device::setModel("iPhone");
        platform::Screen::setBounds(320, 568);
        DetailPageFixture::SetUp();
        // The frame: the tab bar at the root of the stack, the reading screen above it.
        tabs = std::make_shared<TabBarVC>();
        std::vector<std::shared_ptr<ui::ViewController>> screens;
        // Four empty tabs are enough: the ways out select index 1, which must exist.
        for (int i = 0; i < 4; ++i) screens.push_back(std::make_shared<ui::ViewController>());
        tabs->setViewControllers(screens);
        nav = ui::NavigationController::withRoot(tabs);
        window->setRootViewController(nav);
        appDelegate = std::make_shared<AppDelegate>();
        appDelegate->setWindow(window);
        appDelegate->tabBarVC = tabs;
        appDelegate->nav = nav;
        ui::Application::shared().setDelegate(appDelegate);
        // Starting on tab 0 makes a later selectedIndex of 1 proof that the page switched tabs.
        tabs->switchToIndex(0);
        reader = std::make_shared<ui::ViewController>();
        nav->pushViewController(reader, false);
        host = std::make_shared<RecordingHost>();
        host->nav = nav;
        // Has to run before push(), which gets the page from the registry; for a kind or
        // parameters it can't serve, the registry gives a placeholder.
        registerReaderEndPage();
    }
    void TearDown() override {
        // One test installs the loader for the real pictures; clearing it here keeps those out of
        // later tests.
        platform::Image::setNamedLoader({});
        page.reset();
        host.reset();
        reader.reset();
        appDelegate.reset();
        tabs.reset();
        DetailPageFixture::TearDown();
        // The size test ends with the model set to iPad, which would change the layout of whatever
        // runs next.
        platform::Device::setModel("iPhone");
    }

    // The end page for the comic, made through the registry as the reading screen makes it, pushed
    // and laid out once the reply with the recommendations (and the advertisements) has come.
    std::shared_ptr<DevaveVoMorePartVC> push(long long id = kComic) {
        // The counts are taken before the push, so the waits below are for one request more than
        // before. That lets a test push several pages in a loop without mistaking an earlier
        // page's request for the new one.
        const int recommendations = requests(kRecommendPath), ads = requests(kAdPath);
        auto screen = ScreenRegistry::makeScreen(ScreenKind::ReaderEndPage, platform::Value{{"bigBookId", id}});
        // The host is handed over before the page is shown. A placeholder is no ReaderEndPage, so
        // the cast gives null and this step is skipped.
        if (auto endPage = std::dynamic_pointer_cast<ReaderEndPage>(screen)) endPage->setHomeVC(host);
        nav->pushViewController(screen, false);
        EXPECT_TRUE(waitForRequests(kRecommendPath, recommendations + 1));
        EXPECT_TRUE(waitForRequests(kAdPath, ads + 1));
        // The waits above only prove that the requests were made; the replies still have to be
        // handled before the grid is laid out and read.
        settleReplies();
        window->layoutIfNeeded();
        // Null when the registry made some other screen, which is why callers assert on page
        // before using it.
        page = std::dynamic_pointer_cast<DevaveVoMorePartVC>(screen);
        return page;
    }

    // The page holds its grid weakly, so this can be null even with a page, and is null after
    // page.reset(). Calls that chain on it need a live page.
    std::shared_ptr<ui::CollectionView> grid() const { return page ? page->collectionView.lock() : nullptr; }

    platform::Value recommendationBody() {
        auto request = server.script().lastRequest(kRecommendPath);
        // With no request recorded this gives an empty value, so a comparison fails cleanly
        // instead of reading through nothing.
        return request ? request->body : platform::Value();
    }

    static std::vector<std::string> idsOf(const std::vector<platform::Value>& items) {
        std::vector<std::string> out;
        // An entry without an id shows up as "?" in the compared list rather than vanishing, so a
        // wrongly kept entry is visible in the failure.
        for (const auto& item : items) out.push_back(strValue(item, "bigbook_id", "?"));
        return out;
    }

    static platform::Value comicEntry(const std::string& id) {
        // The cover address can't be reached on purpose: tests compare the address a cell was
        // given, not a loaded picture.
        return {{"bigbook_id", id}, {"bigbook_name", "推荐" + id}, {"coverurl", testsupport::unreachableAddress("cover/" + id + ".png")}};
    }

    // Stores a comic row with this author and subject.
    static void store(long long id, const std::optional<std::string>& author, const std::string& subject = "热血") {
        BigBook book;
        book.bigbook_id = id;
        book.bigbook_name = "漫画" + std::to_string(id);
        book.bigbook_author = author;
        book.subject_name = subject;
        // A fatal assertion in a helper returns from the helper only. The test is marked failed
        // but carries on after the call.
        ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(book));
    }

    std::vector<std::string> hudTexts() const {
        std::vector<std::string> texts;
        // Looks only at direct subviews of the page's view, and returns one text for each HUD
        // found, so two errors at once count as two.
        for (const auto& sub : page->view()->subviews())
            if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(sub)) texts.push_back(hud->detailsLabelText());
        return texts;
    }

    std::shared_ptr<TabBarVC> tabs;
    std::shared_ptr<AppDelegate> appDelegate;
    std::shared_ptr<ui::ViewController> reader;
    std::shared_ptr<RecordingHost> host;
    std::shared_ptr<DevaveVoMorePartVC> page;
};

TEST_F(EndPageTest, TheRequestCarriesTheShelfAndTheStoredComicsAuthorAndSubject) {
    struct Case {
        const char* what;
        std::optional<std::string> author;  // nothing: the comic has no stored row
        std::vector<long long> shelf;       // collected in this order (the newest is listed first)
        platform::Value authorname;
        std::string subjectname;
    };
    // The author is trimmed at both ends, ideographic space and tab included, then split at each
    // single space. Two spaces in a row therefore leave an empty string between the names. A comic
    // without a row sends an empty array and an empty subject.
    const std::vector<Case> cases = {
        {"empty shelf, one word", "鸟山明", {}, {"鸟山明"}, "热血"},
        {"two words", "尾田 荣一郎", {10007}, {"尾田", "荣一郎"}, "热血"},
        {"two spaces between", "尾田  荣一郎", {10007, 10009}, {"尾田", "", "荣一郎"}, "热血"},
        {"spaces around are trimmed", "\u3000 苏北 夏南\t ", {}, {"苏北", "夏南"}, "热血"},
        {"no stored row", std::nullopt, {10009}, platform::Value::array(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases share one database. Without these two deletions the author and shelf of one case
        // would leak into the next, and the last case would still find a row.
        EXPECT_TRUE(DBOperator_bigbook_info::deleteHitoryAndCollectTableWithBigBookID(kComic));
        EXPECT_TRUE(DBOperator_bigbook_info::deleteAllCollect());
        if (c.author) store(kComic, c.author);
        for (long long id : c.shelf) {
            // Shelf comics get a different author, so a request that took its author from the
            // shelf would fail the comparison.
            store(id, "某人");
            ASSERT_TRUE(DBOperator_bigbook_info::addCollectBigBookInfo2BookShelf(id));
            // Moves the clock between additions so that each has its own time; otherwise newest
            // first would not be a defined order.
            advance(1);
        }
        push();
        ASSERT_TRUE(page);
        platform::Value shelf = platform::Value::array();
        // Reversed because the newest comes first, and as strings: a shelf filled with 10007 then
        // 10009 is expected as "10009", "10007".
        for (auto it = c.shelf.rbegin(); it != c.shelf.rend(); ++it) shelf.push_back(std::to_string(*it));
        const platform::Value expected{{"bigbookid", shelf}, {"authorname", c.authorname}, {"subjectname", c.subjectname}};
        EXPECT_EQ(recommendationBody(), expected);
        // Takes the page off the stack and then drops the fixture's reference, so the next case
        // starts from tabs and reader again.
        nav->popViewControllerAnimated(false);
        page.reset();
    }
}

TEST_F(EndPageTest, SubjectComicsComeBeforeTopOnesAndEntriesWithoutAComicAreLeftOut) {
    using V = platform::Value;
    struct Case {
        const char* what;
        V info;
        std::vector<std::string> ids;
    };
    // In the mixed case the number 7 is kept and reads as "7", while "12a", an entry with no id,
    // the bare text "8" and the null are dropped. A missing or empty cover is no reason to drop an
    // entry, so 7 and 10 stay.
    const std::vector<Case> cases = {
        {"both lists", V{{"topBigBooks", V::array({comicEntry("3"), comicEntry("4")})},
                         {"subjectBigBooks", V::array({comicEntry("1"), comicEntry("2")})}},
         {"1", "2", "3", "4"}},
        {"only the top list", V{{"topBigBooks", V::array({comicEntry("3")})}}, {"3"}},
        {"lists that are no arrays", V{{"subjectBigBooks", "1"}, {"topBigBooks", V{{"0", comicEntry("3")}}}}, {}},
        {"entries without an id or a decimal id; those without a cover stay",
         V{{"subjectBigBooks", V::array({V{{"bigbook_name", "无号"}, {"coverurl", testsupport::unreachableAddress("c.png")}},
                                         V{{"bigbook_id", "12a"}, {"coverurl", testsupport::unreachableAddress("c.png")}},
                                         V{{"bigbook_id", 7}, {"bigbook_name", "无图"}}, "8", nullptr, comicEntry("9")})},
           {"topBigBooks", V::array({V{{"bigbook_id", 10}, {"coverurl", ""}}, V{{"bigbook_id", 11}, {"coverurl", testsupport::unreachableAddress("11.png")}}})}},
         {"7", "9", "10", "11"}},
        {"an empty dictionary", V::object(), {}},
        {"a list in place of the dictionary", V::array({comicEntry("5")}), {}},
        {"a text", "subjectBigBooks", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The reply must be in place before push(), since the page asks for it on being shown.
        scriptInfo(kRecommendPath, c.info);
        push();
        ASSERT_TRUE(page);
        EXPECT_EQ(idsOf(page->comicItems), c.ids);
        // Section 1 holds the comics and must match comicItems one for one; section 0 is the
        // single quick-option cell.
        EXPECT_EQ(grid()->numberOfItemsInSection(1), static_cast<int>(c.ids.size()));
        // The quick-option cell shows whatever came.
        EXPECT_EQ(grid()->numberOfItemsInSection(0), 1);
        // A malformed reply counts as an empty one, not as a failure, so no error text may appear.
        EXPECT_TRUE(hudTexts().empty());
        nav->popViewControllerAnimated(false);
        page.reset();
    }
}

TEST_F(EndPageTest, ACellShowsTheComicsNameAndCover) {
    scriptInfo(kRecommendPath, platform::Value{{"subjectBigBooks", platform::Value::array({comicEntry("21")})}});
    push();
    // Index paths are section then item, so {1, 0} is the first comic. The cast doubles as a check
    // of the cell's class.
    auto cell = std::dynamic_pointer_cast<DevaveVoMoreComicCell>(grid()->cellForItemAtIndexPath({1, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->comicTitleLabel.lock()->text(), "推荐21");
    EXPECT_EQ(platform::net::imageURL(*cell->comicImageView.lock()), testsupport::unreachableAddress("cover/21.png"));
    EXPECT_EQ(cell->layer().cornerRadius(), 5);
}

TEST_F(EndPageTest, AComicWithoutACoverShowsThePlaceholderCover) {
    using V = platform::Value;
    // Needed because the check below compares the image's name, so the placeholder must really
    // load.
    platform::ImageCodec::installNamedLoader();  // the pictures in resources/
    scriptInfo(kRecommendPath, V{{"subjectBigBooks", V::array({V{{"bigbook_id", 7}, {"bigbook_name", "无图"}},
                                                               V{{"bigbook_id", "8"}, {"bigbook_name", "空图"}, {"coverurl", ""}}})}});
    push();
    ASSERT_TRUE(page);
    ASSERT_EQ(grid()->numberOfItemsInSection(1), 2);
    // Item 0 has no cover key at all and item 1 has an empty one; both must end at the same
    // placeholder.
    for (int item : {0, 1}) {
        SCOPED_TRACE(item);
        auto cell = std::dynamic_pointer_cast<DevaveVoMoreComicCell>(grid()->cellForItemAtIndexPath({1, item}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->comicTitleLabel.lock()->text(), item == 0 ? "无图" : "空图");
        EXPECT_EQ(cell->comicImageView.lock()->image().name(), "place_hold_img_v");
    }
}

TEST_F(EndPageTest, TheStandInsRecommendationsFillTheGridAndTheHeaderGetsItsAdvertisements) {
    // The stored subject is taken from the catalogue's own comic, so the server has comics that
    // match what the page sends.
    store(kComic, "作者", SampleCatalogue().comic(kComic)->keyword);
    push();
    ASSERT_TRUE(page);
    ASSERT_FALSE(page->comicItems.empty());
    // The subject's comics lead.
    const std::string subject = SampleCatalogue().comic(kComic)->keyword;
    const SampleCatalogue catalogue;
    // The front entry is safe to read because the list was asserted non-empty. Its id is looked up
    // in the catalogue to prove that it shares the stored comic's subject.
    EXPECT_EQ(catalogue.comic(std::stoll(idsOf(page->comicItems).front()))->keyword, subject);
    EXPECT_EQ(page->navTitle(), "没有更多章节了^_^");
    EXPECT_EQ(recommendationBody()["subjectname"], subject);
    auto last = server.script().lastRequest(kAdPath);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->param("adgroupid"), "53");
    EXPECT_EQ(last->param("platformtype"), "2");

    // The header holds the page's own list, the same object at every reload.
    ASSERT_TRUE(page->adItems && !page->adItems->empty());
    auto header = std::dynamic_pointer_cast<DevaveVoMoreAdHeaderView>(
        grid()->supplementaryViewForElementKind(ui::elementKindSectionHeader, {0, 0}));
    ASSERT_TRUE(header);
    // Compares pointers, not contents: a copy with equal advertisements would fail.
    EXPECT_EQ(header->adItems(), page->adItems);
    EXPECT_EQ(header->homeVC(), page);
    // Held across the reload to be compared with the carousel the header has afterwards.
    auto carousel = header->adCollectionView();
    grid()->reloadData();
    window->layoutIfNeeded();
    // The header is fetched again because a reload may supply another view; the checks must hold
    // for whichever one is now in the grid.
    header = std::dynamic_pointer_cast<DevaveVoMoreAdHeaderView>(
        grid()->supplementaryViewForElementKind(ui::elementKindSectionHeader, {0, 0}));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->adItems(), page->adItems);
    EXPECT_EQ(header->adCollectionView(), carousel);  // the same list builds no second carousel
}

TEST_F(EndPageTest, ComicCellsAndTheHeaderAreSizedForTheDevice) {
    struct Case {
        const char* model;
        double width, height;
        double cellWidth, cellHeight, headerHeight;
        int perRow;
    };
    // Cells fill the width between margins of 12. On the phone 3 x 90.67 = 272 of the 296 points
    // leaves two gaps of 12; on the iPad 5 x 132.8 = 664 of 744 leaves four gaps of 20. Both
    // heights equal 1.3 times the width plus 20.
    const Case cases[] = {{"iPhone", 320, 568, 90.67, 137.87, 160, 3}, {"iPad", 768, 1024, 132.8, 192.64, 294, 5}};
    platform::Value many = platform::Value::array();
    // Seven comics overflow a row of three and a row of five, so both devices have a second row to
    // measure.
    for (int i = 1; i <= 7; ++i) many.push_back(comicEntry(std::to_string(i)));
    scriptInfo(kRecommendPath, platform::Value{{"topBigBooks", many}});
    // No advertisements: the header keeps its height without them.
    scriptInfo(kAdPath, platform::Value{{"adlistjson", "[]"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        platform::Device::setModel(c.model);
        // Screen and window are resized together, before the page is made, so that the page is
        // built and laid out at one size.
        platform::Screen::setBounds(c.width, c.height);
        window->setFrame({0, 0, c.width, c.height});
        push();
        ASSERT_TRUE(page);
        auto first = grid()->layoutAttributesForItemAtIndexPath({1, 0});
        ASSERT_TRUE(first);
        EXPECT_NEAR(first->frame.size.width, c.cellWidth, 0.01);
        EXPECT_NEAR(first->frame.size.height, c.cellHeight, 0.01);
        EXPECT_NEAR(first->frame.origin.x, 12, 0.01);
        // A row holds perRow comics; the next one starts a row 5 points lower.
        auto lastInRow = grid()->layoutAttributesForItemAtIndexPath({1, c.perRow - 1});
        // Items count from 0, so index perRow is the first comic of the second row. On the phone
        // it starts 137.87 + 5 = 142.87 points below the first.
        auto nextRow = grid()->layoutAttributesForItemAtIndexPath({1, c.perRow});
        ASSERT_TRUE(lastInRow && nextRow);
        EXPECT_EQ(lastInRow->frame.origin.y, first->frame.origin.y);
        EXPECT_NEAR(lastInRow->frame.origin.x + lastInRow->frame.size.width, c.width - 12, 0.01);
        EXPECT_NEAR(nextRow->frame.origin.y, first->frame.origin.y + c.cellHeight + 5, 0.01);
        auto option = grid()->layoutAttributesForItemAtIndexPath({0, 0});
        ASSERT_TRUE(option);
        EXPECT_EQ(option->frame.size, (platform::Size{c.width, 140}));
        auto header = grid()->supplementaryViewForElementKind(ui::elementKindSectionHeader, {0, 0});
        ASSERT_TRUE(header);
        EXPECT_EQ(header->frame().size, (platform::Size{c.width, c.headerHeight}));
        // With no advertisements the page has no list at all, not an empty one.
        EXPECT_FALSE(page->adItems);
        nav->popViewControllerAnimated(false);
        page.reset();
    }
}

TEST_F(EndPageTest, EitherRequestFailingShowsTheErrorAndLeavesThePageUsable) {
    struct Case {
        const char* what;
        bool recommendFails, adFails;
        std::size_t huds;
    };
    const Case cases[] = {{"recommendations", true, false, 1}, {"advertisements", false, true, 1}, {"both", true, true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the failures scripted by the previous case. A request not scripted to fail gets
        // the server's ordinary reply.
        server.script().clear();
        if (c.recommendFails) scriptFailure(kRecommendPath);
        if (c.adFails) scriptFailure(kAdPath);
        push();
        ASSERT_TRUE(page);
        // Each failed request puts up its own text, so when both fail the same message is expected
        // twice.
        EXPECT_EQ(hudTexts(), std::vector<std::string>(c.huds, "网络错误,请稍后再试"));
        // A failure of the advertisements alone must not cost the page its comics.
        EXPECT_EQ(page->comicItems.empty(), c.recommendFails);
        // The quick-option cell must exist even when both requests fail, since its button is a way
        // out of the page.
        EXPECT_TRUE(grid()->cellForItemAtIndexPath({0, 0}));
        advance(1.5);  // the text goes after 1.2 s
        EXPECT_TRUE(hudTexts().empty());
        nav->popViewControllerAnimated(false);
        page.reset();
    }
}

TEST_F(EndPageTest, TheBookCityButtonQuitsTheReaderAndShowsTheBookCity) {
    push();
    auto option = std::dynamic_pointer_cast<DevaveVoMoreFastOptionCell>(grid()->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(option);
    EXPECT_EQ(option->bookCityButton->titleForState(ui::ControlStates::Normal), "  回书城");
    EXPECT_TRUE(showsText(option, "没有更多章节了哟 O(∩_∩)O~~"));
    EXPECT_TRUE(showsText(option, "您可能感兴趣的："));
    // A tap on the cell beside the button does nothing.
    grid()->cellTapped(option.get());
    EXPECT_TRUE(host->stackAtQuit.empty());
    // Tabs, reader and end page: a tap on the bare cell has moved nothing.
    EXPECT_EQ(stackSize(), 3u);

    // Watches the page without keeping it alive. The test still holds the cell, so the page can
    // only expire below if the cell and its button don't own it.
    std::weak_ptr<DevaveVoMorePartVC> weak = page;
    page.reset();
    // Fires the button's action directly, so the outcome doesn't depend on where the button sits.
    option->bookCityButton->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    // The reader quits while the end page is still over it, then the stack returns to the tabs.
    EXPECT_EQ(host->stackAtQuit, std::vector<std::size_t>{3});
    EXPECT_EQ(stackSize(), 1u);
    EXPECT_EQ(nav->topViewController(), tabs);
    EXPECT_EQ(tabs->selectedIndex(), 1);
    advance(1);
    // Checked after the clock has moved on, when the popped page must have been released by
    // everyone.
    EXPECT_TRUE(weak.expired());
}

TEST_F(EndPageTest, AComicOpensItsDetailPageOverTheBookCity) {
    scriptInfo(kRecommendPath, platform::Value{{"topBigBooks", platform::Value::array({comicEntry("10005"), comicEntry("10006")})}});
    push();
    // Picks the second comic, so a page that always opened the first would be caught by the id
    // check at the end.
    auto cell = grid()->cellForItemAtIndexPath({1, 1});
    ASSERT_TRUE(cell);
    grid()->cellTapped(cell.get());
    EXPECT_EQ(host->stackAtQuit, std::vector<std::size_t>{3});
    EXPECT_EQ(tabs->selectedIndex(), 1);
    advance(1);
    // Reader and end page are both gone: the detail page lies directly on the tabs, so going back
    // from it leads to the book city. The clock is moved first because the stack is only expected
    // to be complete after that.
    ASSERT_EQ(stackSize(), 2u);
    EXPECT_EQ(nav->viewControllers().front(), tabs);
    auto detail = topPlaceholder(ScreenKind::ComicDetail);
    // The detail page is stood in for by a placeholder, which keeps the parameters it was made
    // with; the id arrives as the string from the reply.
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->params()["bigBookId"], "10006");
}

TEST_F(EndPageTest, WithTheReadingScreenGoneTheWaysOutStillWork) {
    scriptInfo(kRecommendPath, platform::Value{{"topBigBooks", platform::Value::array({comicEntry("10005")})}});
    push();
    // Drops the fixture's host before the tap. From here on host is null, so only the resulting
    // stack can be checked.
    host.reset();
    grid()->cellTapped(grid()->cellForItemAtIndexPath({1, 0}).get());
    advance(1);
    EXPECT_EQ(stackSize(), 2u);
    EXPECT_TRUE(topPlaceholder(ScreenKind::ComicDetail));
}

TEST_F(EndPageTest, TheBackSwipeIsOffOnlyWhileThePageShows) {
    // The recognizer belongs to the navigation controller, which all its screens share. A page
    // that left it off would disable the swipe for the reader too.
    auto swipe = nav->interactivePopGestureRecognizer();
    ASSERT_TRUE(swipe);
    push();
    EXPECT_FALSE(swipe->isEnabled());
    // The back button returns to the reader, which stays on the stack.
    page->leftNavigationBarItemPressed(nullptr);
    // Gives the pop time to finish before the top screen and the swipe are read.
    advance(1);
    EXPECT_EQ(nav->topViewController(), reader);
    EXPECT_TRUE(swipe->isEnabled());
    // Going back is not a way out of the reader, so the host must not have been told to quit.
    EXPECT_TRUE(host->stackAtQuit.empty());
}

TEST_F(EndPageTest, TheRegistryMakesThePageOnlyForAComicId) {
    using V = platform::Value;
    struct Case {
        V params;
        std::optional<long long> id;
    };
    // A positive number and its decimal text are both accepted. Text with anything after the
    // digits, a negative number, null, a missing key and parameters that are no dictionary are
    // refused.
    const std::vector<Case> cases = {{V{{"bigBookId", 10001}}, 10001},      {V{{"bigBookId", "10002"}}, 10002},
                                     {V{{"bigBookId", "10002;x"}}, std::nullopt}, {V{{"bigBookId", -3}}, std::nullopt},
                                     {V{{"bigBookId", nullptr}}, std::nullopt}, {V::object(), std::nullopt},
                                     {V::array({10001}), std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params.dump());
        // The screen is made but not pushed, so this looks at the registry's decision alone.
        auto screen = ScreenRegistry::makeScreen(ScreenKind::ReaderEndPage, c.params);
        auto made = std::dynamic_pointer_cast<DevaveVoMorePartVC>(screen);
        EXPECT_EQ(made != nullptr, c.id.has_value());
        if (made) {
            // The id is kept as a number even when it came as text: "10002" gives 10002.
            EXPECT_EQ(made->bigBookId, *c.id);
        } else {
            // Refused parameters give a placeholder rather than null, so the caller still has a
            // screen to show.
            EXPECT_TRUE(std::dynamic_pointer_cast<PlaceholderScreen>(screen));
        }
    }
    EXPECT_STREQ(ScreenRegistry::kindName(ScreenKind::ReaderEndPage), "ReaderEndPage");
}

}  // namespace
