// The book-lists page: the cached grid and the server's lists, failures and empty replies, the grid
// per device, and where a tapped cover is pushed (through the tab or on the page's own stack).
#include <gtest/gtest.h>

#include "core/store/ComicCacheManager.h"
#include "discovery/bookcity/BookListCell.h"
#include "discovery/bookcity/BookListVC.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Label.h"
#include "tests/discovery/BookCityFixture.h"

namespace bookcitytest {
namespace {

namespace ui = platform::ui;

// Opens the book-lists page in two ways, embedded under the root screen or as a screen of its own,
// and compares it with scripted replies. The cache entry is shared state: a page reads it when
// built and a good reply rewrites it, so tests set or clear it before opening. Replies are
// scripted before opening too, because both open helpers wait for the page's request to be
// answered before they lay out the window.
class BookListVCTest : public BookCityFixture {
protected:
    static Value list(long long id, const std::string& name) {
        return Value{{"specialid", id}, {"name", name}, {"coverurl", ""}, {"description", name + "的介绍"}};
    }
    static std::vector<std::string> names(const std::vector<std::shared_ptr<BookListModel>>& lists) {
        std::vector<std::string> out;
        for (const auto& item : lists) out.push_back(item->name);
        return out;
    }
    static std::vector<std::string> cachedNames() {
        auto entry = ComicCacheManager::cachedBookCityBookList();
        return entry ? names(unarchiveModels<BookListModel>(*entry)) : std::vector<std::string>{};
    }
    // The page embedded under the root screen (the tab's place), its request answered.
    std::shared_ptr<BookListVC> openEmbedded() {
        // Read before the page exists, because the request count runs on through a test: with one
        // request already made, the wait is for a total of two.
        const int before = requests(kSpecialsPath);
        auto page = std::make_shared<BookListVC>();
        page->homeVC = root;
        root->view()->addSubview(page->view());
        EXPECT_TRUE(waitForRequests(kSpecialsPath, before + 1));
        // Replies already sent are handled.
        settleReplies();
        window->layoutIfNeeded();
        return page;
    }
    // The page as a screen of its own, as the advertisement router opens it.
    std::shared_ptr<BookListVC> openOwn() {
        const int before = requests(kSpecialsPath);
        auto page = std::dynamic_pointer_cast<BookListVC>(ScreenRegistry::makeScreen(ScreenKind::BookList, Value::object()));
        EXPECT_TRUE(page);
        // A failed ASSERT can only leave a function that returns void, so the cast is checked with
        // EXPECT and null is returned; callers must test for it.
        if (!page) return nullptr;
        nav->pushViewController(page, false);
        EXPECT_TRUE(waitForRequests(kSpecialsPath, before + 1));
        // Replies already sent are handled.
        settleReplies();
        window->layoutIfNeeded();
        return page;
    }
};

// Lists already cached stay on the page even when a good reply arrives; that reply goes only to
// the cache. With 旧书单 cached and three new lists sent, the grid keeps one item while the entry
// ends with three. Without a cache the reply is shown at once.
TEST_F(BookListVCTest, CachedListsStayAndTheReplyIsStoredForTheNextBuild) {
    enum class Reply { Ok, EmptyList, NoDictionary, Failed };
    struct Case {
        bool cached;
        Reply reply;
        std::vector<std::string> shown, stored;
        // An empty or malformed reply is reported only when nothing is cached, whereas a failed
        // request is reported even with old lists on screen.
        std::vector<std::string> messages;
    };
    const std::vector<std::string> old = {"旧书单"}, fresh = {"新一", "新二", "新三"};
    const std::vector<Case> cases = {
        {false, Reply::Ok, fresh, fresh, {}},
        {true, Reply::Ok, old, fresh, {}},
        {false, Reply::EmptyList, {}, {}, {"很遗憾没有获得数据"}},
        {true, Reply::EmptyList, old, old, {}},
        {false, Reply::NoDictionary, {}, {}, {"很遗憾没有获得数据"}},
        {true, Reply::NoDictionary, old, old, {}},
        {false, Reply::Failed, {}, {}, {"网络错误,请稍后再试"}},
        {true, Reply::Failed, old, old, {"网络错误,请稍后再试"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        // Written on each pass, since the previous case's reply may have replaced the entry; an
        // empty Value stands for no cache.
        ComicCacheManager::cacheBookCityBookList(
            c.cached ? archiveModels(std::vector{BookListModel::initWithJsonExcludeKeyWord(list(1, "旧书单"))}) : Value());
        switch (c.reply) {
            case Reply::Ok:
                scriptInfo(kSpecialsPath, Value{{"specials", Value::array({list(2, "新一"), list(3, "新二"), list(4, "新三")})}});
                break;
            case Reply::EmptyList: scriptInfo(kSpecialsPath, Value{{"specials", Value::array()}}); break;
            case Reply::NoDictionary: scriptInfo(kSpecialsPath, Value::array({1})); break;
            case Reply::Failed: scriptFailure(kSpecialsPath); break;
        }
        auto page = openEmbedded();
        EXPECT_EQ(names(page->bookList), c.shown) << i;
        EXPECT_EQ(page->collectionView()->numberOfItemsInSection(0), static_cast<int>(c.shown.size())) << i;
        EXPECT_EQ(cachedNames(), c.stored) << i;
        EXPECT_EQ(hudTexts(page->view()), c.messages) << i;
        page->view()->removeFromSuperview();
    }
    const auto request = server.script().lastRequest(kSpecialsPath);
    EXPECT_EQ(request->param("retype"), "3");
    EXPECT_EQ(request->param("system"), "2");

    // The next build shows what the last good reply stored.
    ComicCacheManager::cacheBookCityBookList(Value());
    // Two openings with different replies tell cache from reply: the first, with nothing cached,
    // stores 新一; the second is sent 更新 yet must show 新一.
    scriptInfo(kSpecialsPath, Value{{"specials", Value::array({list(2, "新一")})}});
    openEmbedded()->view()->removeFromSuperview();
    scriptInfo(kSpecialsPath, Value{{"specials", Value::array({list(5, "更新")})}});
    auto next = openEmbedded();
    EXPECT_EQ(names(next->bookList), (std::vector<std::string>{"新一"}));
    auto cell = std::dynamic_pointer_cast<BookListCell>(next->collectionView()->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->titleLabel->text(), "新一");
    EXPECT_DOUBLE_EQ(cell->layer().cornerRadius(), 5);
}

TEST_F(BookListVCTest, TheGridAndThePagesPlacePerDevice) {
    struct Case {
        const char* model;
        double width, height;
        int columns;
        double top;
    };
    const std::vector<Case> cases = {{"iPhone", 375, 667, 2, 64}, {"iPhone", 320, 568, 2, 64}, {"iPad", 768, 1024, 4, 74}};
    // Five lists are the least that give the four-column iPad grid a second row, whose first item
    // has index 4.
    scriptInfo(kSpecialsPath, Value{{"specials", Value::array({list(1, "一"), list(2, "二"), list(3, "三"), list(4, "四"), list(5, "五")})}});
    for (const auto& c : cases) {
        useDevice(c.model, c.width, c.height);
        ComicCacheManager::cacheBookCityBookList(Value());
        auto page = openEmbedded();
        // The screen's width less one 12-point gap per column and one more, shared among the
        // columns: (375 - 36) / 2 = 169.5, (320 - 36) / 2 = 142 and (768 - 60) / 4 = 177. An item
        // is 30 points taller than wide, so the iPad's is 177 by 207.
        const double cell = (c.width - 12 * (c.columns + 1)) / c.columns;
        EXPECT_EQ(page->view()->frame(), (ui::Rect{0, c.top, c.width, c.height - 113})) << c.model << c.width;
        auto layout = std::dynamic_pointer_cast<ui::CollectionViewFlowLayout>(page->collectionView()->collectionViewLayout());
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->itemSize, (platform::Size{cell, cell + 30})) << c.width;
        // The last cover of the first row and the first of the second.
        auto lastOfRow = page->collectionView()->layoutAttributesForItemAtIndexPath({0, c.columns - 1});
        auto nextRow = page->collectionView()->layoutAttributesForItemAtIndexPath({0, c.columns});
        ASSERT_TRUE(lastOfRow && nextRow) << c.width;
        // Layout frames are in content coordinates, which the inset does not shift: the first row
        // starts at 0, and on a 375-point screen it ends at 351, leaving 12 points of inset on
        // either side.
        EXPECT_DOUBLE_EQ(lastOfRow->frame.origin.y, 0) << c.width;
        // The row ends at the right inset: 12 points from the screen's edge.
        EXPECT_NEAR(lastOfRow->frame.origin.x + lastOfRow->frame.size.width, c.width - 24, 1e-9) << c.width;
        EXPECT_GT(nextRow->frame.origin.y, 0) << c.width;
        EXPECT_EQ(page->collectionView()->contentInset(), (ui::EdgeInsets{12, 12, 0, 12})) << c.width;
        page->view()->removeFromSuperview();
    }
}

// The same tap must work with and without a tab around the page. Embedded, the page is not on the
// stack itself and the detail still has to land on that of its homeVC; on its own it pushes
// directly.
TEST_F(BookListVCTest, ACoverOpensItsListThroughTheTabOrOnTheOwnStack) {
    scriptInfo(kSpecialsPath, Value{{"specials", Value::array({list(7, "书单七")})}});
    // Embedded: pushed on the tab's stack.
    auto embedded = openEmbedded();
    embedded->collectionViewDidSelectItemAtIndexPath(*embedded->collectionView(), {0, 0});
    advance(0.5);
    auto detail = topPlaceholder(ScreenKind::BookListDetail);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->params()["specialid"], 7);
    EXPECT_EQ(detail->params()["name"], "书单七");
    // Back to the root alone, so that the size of 3 checked at the end is the root, the page and
    // its detail.
    nav->popToRootViewControllerAnimated(false);

    // Its own screen: titled "书单", the grid below the bar, pushed on its own stack.
    auto own = openOwn();
    ASSERT_TRUE(own);
    EXPECT_EQ(own->navTitle(), "书单");
    EXPECT_DOUBLE_EQ(own->collectionView()->frame().origin.y, 64);
    own->collectionViewDidSelectItemAtIndexPath(*own->collectionView(), {0, 0});
    advance(0.5);
    EXPECT_TRUE(topPlaceholder(ScreenKind::BookListDetail));
    EXPECT_EQ(stackSize(), 3u);
}

}  // namespace
}  // namespace bookcitytest
