// Comic ids beyond 32 bits through the download screens: the download list opens the comic's own
// chapter screen, which lists the comic's own chapters and opens one of them in the reader, even
// with a comic stored whose id has the same lower 32 bits.
#include <cstdint>

#include <gtest/gtest.h>

#include "core/store/DB.h"
#include "frame/PlaceholderScreen.h"
#include "library/screens/VDownloadDetailCell.h"
#include "library/screens/VDownloadDetailViewController.h"
#include "library/screens/VDownloadTableViewController.h"
#include "library/screens/VDownloadViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "tests/library/screens/ScreenHostFixture.h"

namespace screenstest {
namespace {

namespace ui = platform::ui;

class LargeComicIdsTest : public ScreenHostFixture {
protected:
    // A tap in the middle of a view, through the window.
    void tapView(const std::shared_ptr<ui::View>& view) {
        ASSERT_TRUE(view);
        window->layoutIfNeeded();
        const auto box = view->convertRectToView(view->bounds(), nullptr);
        window->tap({box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2});
        advance(0.1);
        window->layoutIfNeeded();
    }
    static std::shared_ptr<ui::TableViewCell> cellOf(ui::TableView& table, int row) {
        return table.cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
    }
};

TEST_F(LargeComicIdsTest, TheDownloadScreensOpenTheComicOfTheWholeId) {
    constexpr long long k2To31 = 1LL << 31, k2To32 = 1LL << 32;
    struct Case {
        const char* name;
        long long book;
    } cases[] = {
        {"just past 2^31", k2To31 + 5},
        {"just past 2^32", k2To32 + 7},
        {"past 2^40", (1LL << 40) + 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The comic, with two finished chapters, and the comic whose id is its lower 32 bits (for an
        // id past 2^32).
        seedRows(c.book, {11, 12}, 6);
        nameBook(c.book, "大");
        const long long twin = static_cast<long long>(static_cast<std::uint32_t>(c.book));
        if (twin != c.book) {
            seedRows(twin, {21}, 6);
            nameBook(twin, "小");
        }
        const long long bigBook = c.book + k2To32;
        ASSERT_TRUE(DB::instance().executeUpdate(
            "insert into bigbook_source_info(book_id, bigbook_id, source_name) values(?, ?, ?)", {c.book, bigBook, "站"}));

        auto list = std::make_shared<VDownloadViewController>();
        list->jumpBlock = [this](std::shared_ptr<ui::ViewController> screen) { host(screen); };
        nav->setNavigationBarHidden(true);
        host(list);
        int row = -1;
        for (std::size_t i = 0; i < list->downloadDataArr().size(); ++i)
            if (list->downloadDataArr()[i]->bookID == c.book) row = static_cast<int>(i);
        ASSERT_GE(row, 0);
        tapView(cellOf(*list->tableView(), row));

        auto chapters = std::dynamic_pointer_cast<VDownloadDetailViewController>(nav->topViewController());
        ASSERT_TRUE(chapters);
        EXPECT_EQ(chapters->bookID, c.book);
        auto detail = chapters->detailTableController;
        std::vector<long long> parts;
        for (const auto& part : detail->downloadDataArr()) parts.push_back(part->partID);
        EXPECT_EQ(parts, (std::vector<long long>{11, 12}));

        auto cell = std::dynamic_pointer_cast<VDownloadDetailCell>(cellOf(*detail->tableView(), 0));
        ASSERT_TRUE(cell);
        tapView(cell->btnOper);
        auto reader = std::dynamic_pointer_cast<PlaceholderScreen>(nav->topViewController());
        ASSERT_TRUE(reader && reader->kind() == ScreenKind::BookReader);
        EXPECT_EQ(reader->params()["bookId"], std::to_string(c.book));
        EXPECT_EQ(reader->params()["bigBookId"], bigBook);
        EXPECT_EQ(reader->params()["bookPart"]["part_id"], "11");

        nav->popToRootViewControllerAnimated(false);
        advance(1.0);
        ASSERT_TRUE(DB::instance().executeUpdate("delete from book_download_table", {}));
        ASSERT_TRUE(DB::instance().executeUpdate("delete from part_download_table", {}));
    }
}

}  // namespace
}  // namespace screenstest
