// The specials screens against the stand-in server's own lists: the specials it recommends, a
// special's blocks with their generated pictures and its first page of comics, and a book list
// whose comics go on the shelf through the stand-in's comic detail.
#include <gtest/gtest.h>

#include "core/store/ComicCacheManager.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "discovery/specials/BookListDetailCell.h"
#include "discovery/specials/BookListDetailVC.h"
#include "discovery/specials/SpecialDetailVC.h"
#include "discovery/specials/SpecialListVC.h"
#include "discovery/specials/SpecialsScreens.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "tests/discovery/SpecialsFixture.h"
#include "tools/apiserver/LaunchActions.h"

namespace specialstest {
namespace {

namespace ui = platform::ui;

class StandInSpecialsTest : public SpecialsFixture {
protected:
    void SetUp() override {
        SpecialsFixture::SetUp();
        apiserver::installLaunchActions(server, state);
        registerSpecialsScreens();
    }
};

TEST_F(StandInSpecialsTest, TheListShowsTheFiveSpecialsAndTheirPagesLoad) {
    auto list = std::make_shared<SpecialListVC>();
    nav->pushViewController(list, false);
    ASSERT_TRUE(runUntil([&] { return !list->items.empty(); }, 10));
    std::vector<long long> ids;
    for (const auto& item : list->items) ids.push_back(item->specialid);
    EXPECT_EQ(ids, (std::vector<long long>{1, 2, 3, 4, 5}));
    for (const auto& item : list->items) {
        EXPECT_FALSE(item->name.empty());
        EXPECT_FALSE(item->coverurl.empty());
    }
    ASSERT_TRUE(ComicCacheManager::cachedBookCitySpecialBigBookInfo());
    EXPECT_EQ(unarchiveModels<BookListModel>(*ComicCacheManager::cachedBookCitySpecialBigBookInfo()).size(), 5u);

    // Special 1: its blocks, the first a 700 × 350 picture, and the first 30 of its 65 comics.
    window->layoutIfNeeded();
    list->collectionViewDidSelectItemAtIndexPath(*list->collectionView.lock(), {0, 0});
    advance(0.5);
    auto page = std::dynamic_pointer_cast<SpecialDetailVC>(nav->topViewController());
    ASSERT_TRUE(page);
    ASSERT_TRUE(runUntil([&] { return !page->specialContents.empty() && !page->specialComics.empty(); }, 10));
    EXPECT_GE(page->specialContents.size(), 2u);
    EXPECT_LE(page->specialContents.size(), 3u);
    EXPECT_EQ(page->specialComics.size(), 30u);
    for (const auto& comic : page->specialComics) {
        EXPECT_TRUE(comic->bigbookIdText());
        EXPECT_FALSE(comic->bigbook_name.empty());
    }
    ASSERT_TRUE(runUntil([&] { return page->specialContents[0]->coverImageHeight == 175.5; }, 10));
    EXPECT_EQ(page->specialContents[0]->coverImage.size().width, 700);

    // Its blocks lead where their targets say: a comic, a special or book list, or a comic list.
    std::set<long long> methods;
    for (const auto& block : page->specialContents) methods.insert(block->targetmethod);
    for (long long method : methods) EXPECT_TRUE(method == 4 || method == 9 || method == 3) << method;
}

TEST_F(StandInSpecialsTest, ABookListShowsThirtyComicsAndPutsOneOnTheShelf) {
    auto page = std::make_shared<BookListDetailVC>();
    page->setBookListModel(BookListModel::initWithJsonExcludeKeyWord({{"specialid", 21}, {"name", "书单"}}));
    nav->pushViewController(page, false);
    ASSERT_TRUE(runUntil([&] { return page->items.size() == 30; }, 10));
    settle();
    auto table = page->tableView.lock();
    EXPECT_EQ(table->numberOfSections(), 30);
    // The header comes with its own reply, which may land after the comics'.
    ASSERT_TRUE(runUntil([&] { return static_cast<bool>(page->headerViewModel); }, 10));
    auto header = std::dynamic_pointer_cast<ui::ImageView>(table->tableHeaderView());
    ASSERT_TRUE(header);

    window->layoutIfNeeded();
    const auto id = page->items[0]->bigbookIdValue();
    ASSERT_TRUE(id);
    ASSERT_FALSE(DBOperator_bigbook_info::queryBigbookInfoWithId(*id));
    auto cell = std::dynamic_pointer_cast<BookListDetailCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    cell->collectButton->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(runUntil([&] { return DBOperator_bigbook_info::queryBigBookIsCollectedWithId(*id); }, 10));
    EXPECT_EQ(row(*id)["bigbook_name"], page->items[0]->bigbook_name);
    window->layoutIfNeeded();
    EXPECT_TRUE(std::dynamic_pointer_cast<BookListDetailCell>(table->cellForRowAtIndexPath({0, 0}))->collectButton->isSelected());
    EXPECT_EQ(toast(), BookListDetailVC::kCollected);
}

}  // namespace
}  // namespace specialstest
