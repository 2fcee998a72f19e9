// The specials list: cache first, the server's list stored for the next visit, the grid's geometry
// per device, failures, and a tap opening the special's page.
#include <gtest/gtest.h>

#include "core/store/ComicCacheManager.h"
#include "discovery/specials/SpecialDetailVC.h"
#include "discovery/specials/SpecialListCollectionViewCell.h"
#include "discovery/specials/SpecialListVC.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "tests/discovery/SpecialsFixture.h"

namespace specialstest {
namespace {

namespace ui = platform::ui;

// Opens the specials list as a user would and compares three things after each visit: the records
// it shows, the records in the cache, and the messages on its view. Replies and cache contents
// must be set before the list is pushed, since the visit takes both from there. With an empty
// cache the reply is shown and stored; with a filled one the cached records stay on screen and the
// reply is only stored. The remaining tests cover card geometry by device model and the tap that
// leads to a special's page.
class SpecialListVCTest : public SpecialsFixture {
protected:
    static Value special(long long id, const std::string& name) {
        return Value{{"specialid", id}, {"name", name}, {"coverurl", ""}, {"description", name + "的介绍"}, {"position", id}};
    }
    void scriptSpecials(const Value& list) { scriptInfo(kSpecialsPath, Value{{"specials", list}}); }

    // A new list pushed; its reply handled.
    std::shared_ptr<SpecialListVC> openList() {
        // A test may open the list several times, so the wait is for one request more than were
        // counted before the push, not for a fixed total.
        const int before = requests(kSpecialsPath);
        auto list = std::make_shared<SpecialListVC>();
        nav->pushViewController(list, false);
        EXPECT_TRUE(waitForRequests(kSpecialsPath, before + 1));
        settle();
        window->layoutIfNeeded();
        return list;
    }
    static std::vector<std::string> names(const SpecialListVC& list) {
        std::vector<std::string> out;
        for (const auto& item : list.items) out.push_back(item->name);
        return out;
    }
    // Reads the stored archive afresh each time, independent of any open list; an empty cache
    // gives no names.
    static std::vector<std::string> cachedNames() {
        std::vector<std::string> out;
        if (auto cached = ComicCacheManager::cachedBookCitySpecialBigBookInfo()) {
            for (const auto& item : unarchiveModels<BookListModel>(*cached)) out.push_back(item->name);
        }
        return out;
    }
};

TEST_F(SpecialListVCTest, AFirstVisitShowsTheRepliedSpecialsAndCachesThem) {
    scriptSpecials(Value::array({special(1, "热血"), special(2, "恋爱")}));
    auto list = openList();
    EXPECT_EQ(list->navTitle(), "专题");
    const auto request = server.script().lastRequest(kSpecialsPath);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "GET");
    EXPECT_EQ(request->param("retype"), "2");
    EXPECT_EQ(request->param("system"), "2");

    EXPECT_EQ(names(*list), (std::vector<std::string>{"热血", "恋爱"}));
    // The record keeps the reply's "description" under content.
    EXPECT_EQ(list->items[0]->content, "热血的介绍");
    EXPECT_EQ(cachedNames(), (std::vector<std::string>{"热血", "恋爱"}));
    auto grid = list->collectionView.lock();
    ASSERT_TRUE(grid);
    auto card = std::dynamic_pointer_cast<SpecialListCollectionViewCell>(grid->cellForItemAtIndexPath({0, 1}));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->titleLabel->text(), "恋爱");
    EXPECT_DOUBLE_EQ(card->layer().cornerRadius(), 5);
}

TEST_F(SpecialListVCTest, CachedSpecialsStayAndTheReplyShowsOnTheNextVisit) {
    // Stored before the list opens, in the same archived form that cachedNames reads back.
    ComicCacheManager::cachedBookCitySpecialBigBook(
        archiveModels(std::vector{BookListModel::initWithJsonExcludeKeyWord(special(1, "旧专题"))}));
    scriptSpecials(Value::array({special(3, "新一"), special(4, "新二")}));
    auto first = openList();
    // The cache already holds the new names here, yet the open list keeps the old one.
    EXPECT_EQ(names(*first), (std::vector<std::string>{"旧专题"}));
    EXPECT_EQ(first->collectionView.lock()->numberOfItemsInSection(0), 1);
    EXPECT_EQ(cachedNames(), (std::vector<std::string>{"新一", "新二"}));

    // An empty or missing list, or a failure, leaves the cache alone; a failure says so.
    struct Case {
        std::function<void()> script;
        std::vector<std::string> hud;
    };
    // The first three replies succeed but hold no usable list: an empty one, a text in its place,
    // and an array where a dictionary is expected. They pass without a message; only the failed
    // request shows one.
    const std::vector<Case> cases = {
        {[&] { scriptSpecials(Value::array()); }, {}},
        {[&] { scriptInfo(kSpecialsPath, Value{{"specials", "x"}}); }, {}},
        {[&] { scriptInfo(kSpecialsPath, Value::array()); }, {}},
        {[&] { scriptFailure(kSpecialsPath); }, {SpecialListVC::kNetworkError}},
    };
    for (const auto& c : cases) {
        nav->popToRootViewControllerAnimated(false);
        c.script();
        auto again = openList();
        // These names can only come from the cache the first visit left, as no reply in this loop
        // carries them. The last check shows the round did not overwrite it, so the next round
        // starts from the same state.
        EXPECT_EQ(names(*again), (std::vector<std::string>{"新一", "新二"}));
        EXPECT_EQ(hudTexts(again->view()), c.hud);
        EXPECT_EQ(cachedNames(), (std::vector<std::string>{"新一", "新二"}));
    }
}

TEST_F(SpecialListVCTest, AFailedFirstVisitLeavesTheGridEmpty) {
    scriptFailure(kSpecialsPath);
    auto list = openList();
    EXPECT_TRUE(list->items.empty());
    EXPECT_EQ(hudTexts(list->view()), std::vector<std::string>{"网络错误,请稍后再试"});
    // The message is not permanent: two seconds later it must be gone.
    advance(2.0);
    EXPECT_TRUE(hudTexts(list->view()).empty());
}

TEST_F(SpecialListVCTest, TwoCardsShareARowOnAnIPadOneFillsItElsewhere) {
    struct Case {
        std::string model;
        double width;
        int perRow;
    };
    // Only the model name changes; the screen stays 375 points wide. An iPhone card loses two
    // 9-point insets: 357 wide and 357 * 346 / 714 = 173 high. On an iPad a 9-point gap is taken
    // off too, so each card is (375 - 27) / 2 = 174 wide and about 84.3 high.
    const std::vector<Case> cases = {{"iPhone", 375 - 18, 1}, {"iPad", (375 - 27) / 2.0, 2}};
    for (const auto& c : cases) {
        // Set before the list is built so its layout sees the model; the fixture's TearDown resets
        // the device.
        platform::Device::setModel(c.model);
        nav->popToRootViewControllerAnimated(false);
        scriptSpecials(Value::array({special(1, "一"), special(2, "二"), special(3, "三")}));
        auto list = openList();
        auto grid = list->collectionView.lock();
        auto a = grid->layoutAttributesForItemAtIndexPath({0, 0});
        auto b = grid->layoutAttributesForItemAtIndexPath({0, 1});
        ASSERT_TRUE(a && b) << c.model;
        EXPECT_DOUBLE_EQ(a->frame.size.width, c.width) << c.model;
        EXPECT_DOUBLE_EQ(a->frame.size.height, c.width * 346 / 714) << c.model;
        // Equal tops mean the two cards share a row, which must hold exactly when two fit.
        EXPECT_EQ(a->frame.origin.y == b->frame.origin.y, c.perRow == 2) << c.model;
        EXPECT_EQ(grid->contentInset(), (platform::EdgeInsets{9, 9, 9, 9}));
    }
}

TEST_F(SpecialListVCTest, ATapOpensTheSpecialsPageWithItsRecord) {
    scriptSpecials(Value::array({special(1, "热血"), special(2, "恋爱")}));
    // The tap opens a real detail page that sends its own requests, so they need replies as well.
    scriptBlocks(Value::array());
    scriptComics(Value::array());
    auto list = openList();
    list->collectionViewDidSelectItemAtIndexPath(*list->collectionView.lock(), {0, 1});
    advance(0.5);
    auto page = std::dynamic_pointer_cast<SpecialDetailVC>(nav->topViewController());
    ASSERT_TRUE(page);
    // The page receives the list's own record, and the id it then asks for comes from that record.
    EXPECT_EQ(page->dataModel, list->items[1]);
    EXPECT_TRUE(waitForRequests(kDescPath, 1));
    EXPECT_EQ(server.script().lastRequest(kDescPath)->param("specialid"), "2");
}

}  // namespace
}  // namespace specialstest
