// The find tab: its grid's geometry per device, the cached entries replaced by the server's list,
// failures and empty lists, the captions' cut, the bar's items, and the screens its search box, its
// filter button and its entries open.
#include <gtest/gtest.h>

#include "core/store/ComicCacheManager.h"
#include "core/util/LargeTouchView.h"
#include "core/util/RoundCornerImageView.h"
#include "discovery/find/FindCollectionCell.h"
#include "discovery/find/FindScreens.h"
#include "discovery/find/VFindVC.h"
#include "platform/net/ImageViewWebCache.h"
#include "frame/PlaceholderScreen.h"
#include "platform/graphics/ImageCodec.h"
#include "frame/ScreenRegistry.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarController.h"
#include "tests/discovery/BookCityFixture.h"

namespace bookcitytest {
namespace {

namespace ui = platform::ui;

// Drives the find tab through its registration, with its entries scripted as the advertisement
// group named here. showTab stops before any reply is taken, so cached entries can be seen alone;
// openTab goes on until the reply has been handled and the grid laid out. The tests compare three
// things that must agree: the tab's items, the cells the grid shows, and the cached list. Several
// tests open the tab more than once, so they pop the old one and reset the cache or the script
// first.
constexpr const char* kFindGroup = "63";

class VFindVCTest : public BookCityFixture {
protected:
    void SetUp() override {
        BookCityFixture::SetUp();
        platform::ImageCodec::installNamedLoader();  // the pictures in resources/
        registerFindScreens();
    }
    void TearDown() override {
        // The loader is shared by the process and would otherwise stay in place for later tests.
        platform::Image::setNamedLoader({});
        BookCityFixture::TearDown();
    }

    // The tab in a tab bar on the navigation stack, selected; its view loaded but no reply taken yet.
    std::shared_ptr<VFindVC> showTab() {
        auto find = std::dynamic_pointer_cast<VFindVC>(TabScreens::makeScreen(TabScreens::kFind));
        EXPECT_TRUE(find);
        if (!find) return nullptr;
        tabs = std::make_shared<ui::TabBarController>();
        tabs->setViewControllers({find});
        nav->pushViewController(tabs, false);
        (void)find->view();
        // Acts as the selection of the tab, here after its view has loaded. The opposite order has
        // a test of its own, SelectingTheTabBeforeItsViewLoadedStillShowsTheSearchBox.
        TabScreens::refreshNavigation(find);
        return find;
    }
    // The same, after the list's reply.
    std::shared_ptr<VFindVC> openTab() {
        // Requests add up over the cases of one test, so the wait is for one more than before.
        // Waiting for a fixed count of 1 would end at once on the second opening.
        const int before = groupRequests(kFindGroup);
        auto find = showTab();
        EXPECT_TRUE(runUntil([&] { return groupRequests(kFindGroup) > before; }, 10));
        // The request being counted does not mean that its reply has been handled; settling lets
        // it reach the items, and the layout then makes the cells.
        settle();
        window->layoutIfNeeded();
        return find;
    }

    static std::vector<std::string> cachedEntryTitles() { return cachedTitles(ComicCacheManager::cachedSearchList()); }
    static std::vector<std::string> shownTitles(const VFindVC& find) { return titles(find.items); }
    // Null when the grid is gone or shows no cell of this type at the item, so callers assert on
    // it first.
    static std::shared_ptr<FindCollectionCell> cell(const VFindVC& find, int item) {
        auto grid = find.collectionView.lock();
        return grid ? std::dynamic_pointer_cast<FindCollectionCell>(grid->cellForItemAtIndexPath({0, item})) : nullptr;
    }

    std::shared_ptr<ui::TabBarController> tabs;
};

TEST_F(VFindVCTest, CellsAreSizedByColumnsOfTheScreenWidth) {
    struct Case {
        std::string model;
        double width, height;
        double cellWidth, cellHeight;
        std::vector<double> rowX;  // the cells of the first row, left to right
    };
    // The widths follow from the 20-point side insets and 25-point gaps. With three columns on 375
    // points: (375 - 40 - 2 * 25) / 3 = 95, and each cell starts 95 + 25 = 120 after the last.
    // With five on 768: (768 - 40 - 4 * 25) / 5 = 125.6. The height adds 30 to the width.
    const std::vector<Case> cases = {
        {"iPhone", 375, 667, 95, 125, {0, 120, 240}},
        {"iPhone", 320, 568, 76 + 2.0 / 3, 106 + 2.0 / 3, {0, 101 + 2.0 / 3, 203 + 1.0 / 3}},
        {"iPad", 768, 1024, 125.6, 155.6, {0, 150.6, 301.2, 451.8, 602.4}},
    };
    // Seven entries fill the first row and start a second one with three columns as well as with
    // five.
    Value entries = Value::array();
    for (int i = 0; i < 7; ++i) entries.push_back(ad(std::to_string(i), "入口" + std::to_string(i)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model + " " + std::to_string(c.width));
        // The device must be set before the tab is made, since its frames and cell size come from
        // the screen.
        useDevice(c.model, c.width, c.height);
        nav->popToRootViewControllerAnimated(false);
        scriptGroup(kFindGroup, entries);
        auto find = openTab();
        ASSERT_TRUE(find);
        EXPECT_NEAR(VFindVC::cellSize().width, c.cellWidth, 1e-9);
        EXPECT_NEAR(VFindVC::cellSize().height, c.cellHeight, 1e-9);
        auto grid = find->collectionView.lock();
        ASSERT_TRUE(grid);
        // The grid leaves 64 points free at the top and 49 at the bottom: on a 667-point screen it
        // is 554 high.
        EXPECT_EQ(grid->frame(), (ui::Rect{0, 64, c.width, c.height - 64 - 49}));
        // The insets lie outside the content's coordinates, which is why the first cell is
        // expected at x = 0 and not at 20.
        EXPECT_EQ(grid->contentInset(), (platform::EdgeInsets{12, 20, 12, 20}));
        for (std::size_t i = 0; i < c.rowX.size(); ++i) {
            auto entry = cell(*find, static_cast<int>(i));
            ASSERT_TRUE(entry) << i;
            // Positions are compared with a tolerance, because widths such as 76 2/3 have no exact
            // binary form.
            EXPECT_NEAR(entry->frame().origin.x, c.rowX[i], 1e-6) << i;
            EXPECT_NEAR(entry->frame().origin.y, 0, 1e-6) << i;
            EXPECT_NEAR(entry->frame().size.width, c.cellWidth, 1e-9);
            EXPECT_NEAR(entry->frame().size.height, c.cellHeight, 1e-9);
            // The picture is square above a 30-point caption.
            EXPECT_NEAR(entry->iconImageView->frame().size.height, c.cellWidth, 1e-9);
            EXPECT_NEAR(entry->titleLabel->frame().origin.y, c.cellWidth, 1e-9);
        }
        // The next entry starts the second row.
        auto next = cell(*find, static_cast<int>(c.rowX.size()));
        ASSERT_TRUE(next);
        // Checks only that the entry lies below the first row; the exact line spacing is left
        // open.
        EXPECT_GT(next->frame().origin.y, c.cellHeight);
        // The last request is the one this case's tab sent, so each device is compared with its
        // own platform value.
        const auto request = server.script().lastRequest(kAdPath);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->param("platformtype"), c.model == "iPad" ? "3" : "2");
    }
}

TEST_F(VFindVCTest, CachedEntriesShowFirstAndTheReplyReplacesThem) {
    // Stored in the archived form in which the tab reads it back, and before the tab is made,
    // since the cache is read while the view loads.
    ComicCacheManager::cacheSearchList(archived(Value::array({ad("1", "旧一"), ad("2", "旧二")})));
    scriptGroup(kFindGroup, Value::array({ad("3", "新一"), ad("4", "新二"), ad("5", "新三")}));
    auto find = showTab();
    ASSERT_TRUE(find);
    // No reply has been taken yet, so these titles can only come from the cache.
    EXPECT_EQ(shownTitles(*find), (std::vector<std::string>{"旧一", "旧二"}));
    EXPECT_EQ(find->collectionView.lock()->numberOfItemsInSection(0), 2);

    ASSERT_TRUE(runUntil([&] { return groupRequests(kFindGroup) == 1; }, 10));
    settle();
    EXPECT_EQ(shownTitles(*find), (std::vector<std::string>{"新一", "新二", "新三"}));
    EXPECT_EQ(find->collectionView.lock()->numberOfItemsInSection(0), 3);
    // The reply must replace the cached list too, or the next opening would show the old entries
    // first.
    EXPECT_EQ(cachedEntryTitles(), (std::vector<std::string>{"新一", "新二", "新三"}));
    auto first = cell(*find, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->titleLabel->text(), "新一");
}

// In all these cases the items and the cache must stay as they were, with or without entries. Only
// a failed request shows a message; an empty or unreadable list is passed over in silence.
TEST_F(VFindVCTest, AFailureOrAnEmptyListKeepsWhatIsShownAndCached) {
    struct Case {
        const char* what;
        bool cached;
        std::function<void()> script;
        std::vector<std::string> hud;
    };
    const std::vector<Case> cases = {
        {"first launch without network", false, [&] { failGroup(kFindGroup); }, {VFindVC::kNetworkError}},
        {"a failure over a cache", true, [&] { failGroup(kFindGroup); }, {VFindVC::kNetworkError}},
        {"an empty list over a cache", true, [&] { scriptGroup(kFindGroup, Value::array()); }, {}},
        {"an empty list without a cache", false, [&] { scriptGroup(kFindGroup, Value::array()); }, {}},
        {"an unreadable list over a cache", true, [&] { scriptGroupInfo(kFindGroup, Value{{"adlistjson", "{"}}); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        nav->popToRootViewControllerAnimated(false);
        // Written in the cases without a cache as well: the empty list clears what the case before
        // left behind.
        ComicCacheManager::cacheSearchList(c.cached ? archived(Value::array({ad("1", "旧一")})) : Value::array());
        c.script();
        auto find = openTab();
        ASSERT_TRUE(find);
        // One expectation serves both the shown and the cached titles, because neither may change.
        const std::vector<std::string> expected = c.cached ? std::vector<std::string>{"旧一"} : std::vector<std::string>{};
        EXPECT_EQ(shownTitles(*find), expected);
        EXPECT_EQ(cachedEntryTitles(), expected);
        EXPECT_EQ(hudTexts(find->view()), c.hud);
    }
    advance(2.0);
}

// The limit counts UTF-16 units, so an emoji takes two. In "😀😀😀" the cut after the fifth unit
// falls inside the third pair; that pair is dropped whole, and the caption keeps two emoji, four
// units long.
TEST_F(VFindVCTest, CaptionsAreCutToFiveUtf16UnitsWithoutSplittingACharacter) {
    struct Case {
        std::string title;
        std::string caption;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"一二三四五", "一二三四五"},
        {"一二三四五六", "一二三四五"},
        {"abcdefgh", "abcde"},
        {"ab😀cd", "ab😀c"},       // six units: the pair fits in the first five
        {"abcd😀", "abcd"},        // the pair would straddle the cut: left out whole
        {"😀😀😀", "😀😀"},
        {"一二😀", "一二😀"},      // four units: whole
    };
    // The cut is checked on its own first, so that a failure here is told apart from one in the
    // grid below.
    for (const auto& c : cases) EXPECT_EQ(FindCollectionCell::captionOf(c.title), c.caption) << c.title;

    // The grid's cells show the cut captions; a cell without a picture keeps the placeholder.
    Value entries = Value::array();
    // Entries keep the order of the cases, so item i of the grid must show the caption of case i.
    for (const auto& c : cases) entries.push_back(ad("1", c.title));
    // Changes only the first entry, which makes cell 0 the one without a picture.
    entries[0]["imageurl"] = "";
    scriptGroup(kFindGroup, entries);
    auto find = openTab();
    ASSERT_TRUE(find);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto entry = cell(*find, static_cast<int>(i));
        ASSERT_TRUE(entry) << i;
        EXPECT_EQ(entry->titleLabel->text(), cases[i].caption) << i;
    }
    auto bare = cell(*find, 0);
    EXPECT_DOUBLE_EQ(bare->iconImageView->cornerRadius(), 10);
    EXPECT_EQ(bare->iconImageView->contentMode(), ui::ContentMode::ScaleAspectFill);
    EXPECT_FALSE(bare->placeHolderImage.isNull());
    // The name shows that the placeholder is the picture from the resources, which the loader
    // installed in the set-up provides.
    EXPECT_EQ(bare->placeHolderImage.name(), "find_placeholder");
    EXPECT_EQ(platform::net::imageURL(*bare->iconImageView), "");
}

TEST_F(VFindVCTest, TheBarCarriesTheFilterButtonAndTheSearchBox) {
    scriptGroup(kFindGroup, Value::array({ad("1", "入口")}));
    auto find = openTab();
    ASSERT_TRUE(find);
    auto& item = tabs->navigationItem();
    ASSERT_TRUE(item.leftBarButtonItem());
    // Compares the objects, not their looks: the bar must hold the very button that the tab keeps.
    EXPECT_EQ(item.leftBarButtonItem(), find->leftBarButtonItem);
    EXPECT_FALSE(item.rightBarButtonItem());
    EXPECT_EQ(item.titleView(), std::static_pointer_cast<ui::View>(find->navEmbbedView));
    EXPECT_EQ(nav->navigationBar().barTintColor(), platform::Color::rgb(231, 55, 12));
    // The button is made once and put back on every selection.
    auto button = item.leftBarButtonItem();
    // Takes the button away, so that the refresh has to put it back.
    item.setLeftBarButtonItem(nullptr);
    find->refreshNavigationV();
    EXPECT_EQ(item.leftBarButtonItem(), button);

    const double width = 375;
    EXPECT_EQ(find->customNavigationView->frame().size, (platform::Size{width - 70, 30}));
    // The centre is given in the holding view's coordinates. The box is 305 wide, so it reaches
    // from -127.5 to 177.5 there, well past the left edge of the view that holds it.
    EXPECT_EQ(find->customNavigationView->center(), (platform::Point{25, 5}));
    bool placeholder = false;
    for (const auto& sub : find->customNavigationView->subviews())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(sub)) placeholder = label->text() == "漫画名 | 作者 ^_^";
    EXPECT_TRUE(placeholder);
}

TEST_F(VFindVCTest, SelectingTheTabBeforeItsViewLoadedStillShowsTheSearchBox) {
    scriptGroup(kFindGroup, Value::array({ad("1", "入口")}));
    auto find = std::dynamic_pointer_cast<VFindVC>(TabScreens::makeScreen(TabScreens::kFind));
    ASSERT_TRUE(find);
    tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({find});
    // Nothing has asked for the view before this call, so the refresh itself must see to it that
    // the search box exists.
    TabScreens::refreshNavigation(find);
    ASSERT_TRUE(find->navEmbbedView);
    EXPECT_EQ(tabs->navigationItem().titleView(), std::static_pointer_cast<ui::View>(find->navEmbbedView));
    EXPECT_EQ(tabs->navigationItem().leftBarButtonItem(), find->leftBarButtonItem);
    // The list is still requested in this order of calls. Waiting for it and settling keeps the
    // reply from arriving after the test has ended.
    ASSERT_TRUE(runUntil([&] { return groupRequests(kFindGroup) == 1; }, 10));
    settle();
}

TEST_F(VFindVCTest, TheSearchBoxAndTheFilterButtonOpenTheirScreens) {
    scriptGroup(kFindGroup, Value::array({ad("1", "入口")}));
    auto find = openTab();
    ASSERT_TRUE(find);
    // A tap on the box's far end (the magnifier), outside the tiny title view that holds it.
    const auto box = find->customNavigationView;
    // Given in the box's own coordinates, (287, 15) on this screen, and converted because the
    // window takes taps in its own.
    const ui::Point magnifier = box->convertPointToView({box->width() - 18, 15}, window.get());
    // A real tap through the window, unlike the direct control events used elsewhere: it shows
    // that touches reach the part of the box outside its holder.
    window->tap(magnifier);
    settle();
    auto search = topPlaceholder(ScreenKind::Search);
    ASSERT_TRUE(search);
    EXPECT_TRUE(search->params().empty());

    // Leaves the search screen first, so that the next screen found on top can only come from the
    // filter button.
    nav->popViewControllerAnimated(false);
    auto button = std::dynamic_pointer_cast<ui::Button>(tabs->navigationItem().leftBarButtonItem()->customView());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->frame().size, (platform::Size{45, 44}));
    button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    settle();
    auto classify = topPlaceholder(ScreenKind::ClassifyScreen);
    ASSERT_TRUE(classify);
    // Compares the whole parameter object, so an extra parameter would fail here too.
    EXPECT_EQ(classify->params(), (Value{{"isClassifyBtn", true}}));
}

TEST_F(VFindVCTest, ATappedEntryFollowsItsTarget) {
    // Replaces the comic detail by a placeholder before any tap, so that the parameters it is
    // opened with can be read.
    ScreenRegistry::registerScreen(ScreenKind::ComicDetail, [](const Value& params) -> std::shared_ptr<ui::ViewController> {
        return std::make_shared<PlaceholderScreen>(ScreenKind::ComicDetail, params);
    });
    // Both entries have method 4 and differ in their argument: only the second is a number that
    // can name a comic.
    scriptGroup(kFindGroup, Value::array({ad("1", "网页", 300, 150, "not a comic", 4), ad("2", "漫画", 300, 150, "10007", 4)}));
    auto find = openTab();
    ASSERT_TRUE(find);
    auto grid = find->collectionView.lock();
    ASSERT_TRUE(grid);
    const std::size_t before = stackSize();
    find->collectionViewDidSelectItemAtIndexPath(*grid, {0, 0});
    settle();
    // The first entry must open no screen at all, so the stack's size is compared and not just its
    // top.
    EXPECT_EQ(stackSize(), before);
    find->collectionViewDidSelectItemAtIndexPath(*grid, {0, 1});
    settle();
    auto detail = topPlaceholder(ScreenKind::ComicDetail);
    ASSERT_TRUE(detail);
    // The id is passed on as the text of the target, not as a number.
    EXPECT_EQ(detail->params()["bigBookId"], "10007");
}

}  // namespace
}  // namespace bookcitytest
