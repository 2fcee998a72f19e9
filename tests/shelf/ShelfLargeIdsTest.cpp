// Comic ids beyond 32 bits on the shelf: the row keeps the whole id, opens that comic's detail page,
// opens its circle when it has one (of an id as large), and otherwise reads on in the reader.
#include <gtest/gtest.h>

#include "core/store/BigBook.h"
#include "core/store/DB.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "tests/shelf/ShelfFixture.h"

namespace shelftest {
namespace {

class ShelfLargeIdsTest : public ShelfFixture {
protected:
    void SetUp() override {
        ShelfFixture::SetUp();
        scriptInfo("/comic/getproad", Value{{"adlistjson", "[]"}});
    }
};

TEST_F(ShelfLargeIdsTest, AComicOfAnIdBeyond32BitsShowsAndOpensUnderItsWholeId) {
    constexpr long long k2To32 = 1LL << 32;
    struct Case {
        const char* name;
        long long id;
    } cases[] = {
        {"just past 2^31", (1LL << 31) + 5},
        {"2^32, whose lower 32 bits are all zero", k2To32},
        {"just past 2^32", k2To32 + 7},
        {"past 2^40", (1LL << 40) + 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BigBook book;
        book.bigbook_id = c.id;
        book.bigbook_name = "大漫画";
        book.communitysectionid = k2To32 + 1;
        ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(book));
        ASSERT_TRUE(DBOperator_bigbook_info::addCollectBigBookInfo2BookShelf(c.id));
        openShelf();
        EXPECT_EQ(shownIds(), std::vector<long long>{c.id});

        lists()->tableViewDidSelectRowAtIndexPath(table(), ui::IndexPath::forRow(0, 0));
        advance(0.5);
        auto detail = topPlaceholder(ScreenKind::ComicDetail);
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->params()["bigBookId"], std::to_string(c.id));
        nav->popViewControllerAnimated(false);
        advance(0.5);

        auto cell = cellAt<HistoryCell>(0);
        ASSERT_TRUE(cell);
        cell->readBtn->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        advance(0.5);
        EXPECT_EQ(circles, std::vector<long long>{c.id});

        // Without a circle, reading goes on in the reader at the chapter and page last read, of a
        // station book whose id is as large.
        ASSERT_TRUE(DB::instance().executeUpdate("update bigbook_info set communitysectionid=0 where bigbook_id=?", {c.id}));
        const long long bookId = c.id + 9;
        markRead(c.id, bookId, 3);
        cell->readBtn->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        advance(0.5);
        auto reader = topPlaceholder(ScreenKind::BookReader);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->params()["bigBookId"], c.id);
        EXPECT_EQ(reader->params()["bookId"], std::to_string(bookId));
        EXPECT_EQ(reader->params()["bookPart"]["part_id"], std::to_string(bookId * 1000 + 1));
        EXPECT_EQ(reader->params()["pageNum"], 3);

        circles.clear();
        nav->popToRootViewControllerAnimated(false);
        advance(0.5);
        ASSERT_TRUE(DBOperator_bigbook_info::deleteAllCollect());
    }
}

}  // namespace
}  // namespace shelftest
