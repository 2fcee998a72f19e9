// The book list's page: its rows, its header picture, the shelf button with and without a stored
// comic, failures, presses that overlap, the row reloaded on return, and bad input.
#include <gtest/gtest.h>

#include "core/store/DBOperator_bigbook_info.h"
#include "discovery/specials/BookListDetailCell.h"
#include "discovery/specials/BookListDetailVC.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "tools/apiserver/SealedEnvelope.h"
#include "tests/discovery/SpecialsFixture.h"

namespace specialstest {
namespace {

namespace ui = platform::ui;

// The replies are scripted first, then openAndLoad shows the page, then press and cellAt work on
// its rows. Each comic has a section of its own, so a comic is named by its section and the row is
// 0 throughout.
class BookListDetailVCTest : public SpecialsFixture {
protected:
    // The model is set before the push, so the page already knows its list when its view appears.
    std::shared_ptr<BookListDetailVC> openPage(const Value& record) {
        auto page = std::make_shared<BookListDetailVC>();
        page->setBookListModel(BookListModel::initWithJsonExcludeKeyWord(record));
        nav->pushViewController(page, false);
        return page;
    }
    // Waits for an absolute count of one request on each path. A test that loads the page a second
    // time must clear the server's script first, or both waits are met by the earlier requests.
    std::shared_ptr<BookListDetailVC> openAndLoad() {
        auto page = openPage({{"specialid", 21}, {"name", "周末书单"}});
        EXPECT_TRUE(waitForRequests(kDescPath, 1));
        EXPECT_TRUE(waitForRequests(kComicsPath, 1));
        settle();
        window->layoutIfNeeded();
        return page;
    }
    // The row is scrolled into view and laid out first, because a table only keeps cells for the
    // rows on show. This moves the table's offset, and the result is null when there is no such
    // cell or it is of another type, so callers check it.
    static std::shared_ptr<BookListDetailCell> cellAt(BookListDetailVC& page, int section) {
        auto table = page.tableView.lock();
        table->scrollToRowAtIndexPath({section, 0}, ui::TableView::ScrollPosition::Top, false);
        table->layoutIfNeeded();
        return std::dynamic_pointer_cast<BookListDetailCell>(table->cellForRowAtIndexPath({section, 0}));
    }
    // Sends the event straight to the button of a freshly fetched cell. A failed assertion here
    // leaves only this helper, and the test goes on after it.
    static void press(BookListDetailVC& page, int section) {
        auto cell = cellAt(page, section);
        ASSERT_TRUE(cell);
        cell->collectButton->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    }
    // A stored comic row with its local fields set.
    static void store(long long id, bool history, long long readBook) {
        // Fields not set here keep the defaults of BigBook. The name differs from the one
        // enqueueDetail sends, which lets a test tell whether a row was later overwritten by the
        // server's data.
        BigBook book;
        book.bigbook_id = id;
        book.bigbook_name = "存过的";
        book.ishistory = history;
        book.read_bookid = readBook;
        ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(book));
    }
    // The next "comicsdetail_v2" reply, for the comic, held back for `delay` seconds.
    void enqueueDetail(long long id, double delay) {
        Value info = {{"comicsdetail", Value::array({Value{{"bigbook_id", id}, {"bigbook_name", "远方的"}}})}};
        Value envelope = {{"code", 200}, {"code_msg", "成功"}};
        // Only the info part is sealed, with the fixture's key and iv; the code and its message
        // stay readable around it, in the form the page expects of a reply.
        envelope["info"] = apiserver::SealedEnvelope::seal(info.dump(), kKey, kIv);
        auto reply = apiserver::ServerReply::json(envelope);
        reply.delaySeconds = delay;
        // Queued as a single reply, so it has to be in place before the press that asks for it.
        server.script().enqueueReply(kDetailPath, reply);
    }
};

// An ongoing comic names its latest chapter, or says 连载中 when that text is empty. A finished one
// ignores the chapter: 第9话 is sent for 四 and yet 已完结 is shown.
TEST_F(BookListDetailVCTest, RowsShowTheComicAndItsPublicationState) {
    const platform::Color red = platform::Color::rgb(231, 55, 12), green = platform::Color::rgb(59, 205, 94);
    struct Case {
        Value comic;
        std::string tip;
        platform::Color colour;
    };
    // Removing the key checks the default: a comic that does not give its state counts as
    // finished, like a progresstype of 0.
    Value missingState = comicRow(3, "三");
    missingState.erase("progresstype");
    const std::vector<Case> cases = {
        {comicRow(1, "一", 1, "第9话"), "更新到：第9话", red},
        {comicRow(2, "二", 1, ""), "连载中", red},
        {comicRow(4, "四", 0, "第9话"), "已完结", green},
        {missingState, "已完结", green},
    };
    Value rows = Value::array();
    // Rows are added in the order of the cases, so case i is section i in the loop below.
    for (const auto& c : cases) rows.push_back(c.comic);
    scriptBlocks(Value::array());
    scriptComics(rows);
    auto page = openAndLoad();
    EXPECT_EQ(page->navTitle(), "周末书单");
    for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
        auto cell = cellAt(*page, i);
        ASSERT_TRUE(cell) << i;
        EXPECT_EQ(cell->tipMesgLabel->text(), cases[i].tip) << i;
        EXPECT_EQ(cell->tipMesgLabel->textColor(), cases[i].colour) << i;
        EXPECT_EQ(cell->levelLabel->text(), "人气：1200") << i;
        // The author is built from the comic's name by the fixture, so each row has its own text
        // and a cell reused from another row would be noticed.
        EXPECT_EQ(cell->authorNameLabel->text(), "作者" + cases[i].comic["bigbook_name"].get<std::string>()) << i;
        EXPECT_FALSE(cell->collectButton->isSelected()) << i;
    }
}

// The gap of 10 lies between sections: the second row starts 10 points after the first one's 110
// have ended. The picture stands above them all as the table's header view.
TEST_F(BookListDetailVCTest, ThirtyComicsAreThirtySectionsTenPointsApartUnderTheHeaderPicture) {
    const std::string header = picture("header", 720, 380);
    // Only the first block feeds the header. The second has an address that is not usable, and it
    // must not replace the first.
    scriptBlocks(Value::array({Value{{"coverurl", header}, {"description", "不显示"}}, Value{{"coverurl", "x"}}}));
    Value rows = Value::array();
    for (int i = 0; i < 30; ++i) rows.push_back(comicRow(100 + i, "第" + std::to_string(i)));
    scriptComics(rows);
    auto page = openAndLoad();
    auto table = page->tableView.lock();
    EXPECT_EQ(table->numberOfSections(), 30);
    const auto first = table->rectForRowAtIndexPath({0, 0});
    const auto second = table->rectForRowAtIndexPath({1, 0});
    EXPECT_DOUBLE_EQ(first.size.height, 110);
    EXPECT_DOUBLE_EQ(second.origin.y - (first.origin.y + first.size.height), 10);
    // The page size goes out as text, not as a number, so the comparison is with a string.
    EXPECT_EQ(server.script().lastRequest(kComicsPath)->body["pagesize"], "30");

    // From here on this name hides the fixture's picture helper, which was last needed at the top
    // of the test.
    auto picture = std::dynamic_pointer_cast<ui::ImageView>(table->tableHeaderView());
    ASSERT_TRUE(picture);
    // The frame takes the full width of 375 and keeps the proportions of 720 × 380, which gives a
    // height of about 197.9.
    EXPECT_EQ(picture->frame(), (ui::Rect{0, 0, 375, 375 * 380 / 720.0}));
    EXPECT_EQ(picture->contentMode(), ui::ContentMode::ScaleAspectFit);
    EXPECT_EQ(page->headerViewModel->coverurl, header);
    // The picture itself arrives later than the list, so it is waited for; its width of 720 tells
    // the real picture from an empty image.
    ASSERT_TRUE(runUntil([&] { return picture->image().size().width == 720; }, 10));
}

TEST_F(BookListDetailVCTest, AStoredComicIsCollectedAndUncollectedWithoutARequest) {
    // The row exists but is not collected. That is what makes the press a purely local change:
    // everything needed is already in the database.
    store(kOneStationComic, false, 0);
    scriptBlocks(Value::array());
    scriptComics(Value::array({comicRow(kOneStationComic, "甲")}));
    auto page = openAndLoad();
    press(*page, 0);
    EXPECT_TRUE(DBOperator_bigbook_info::queryBigBookIsCollectedWithId(kOneStationComic));
    EXPECT_EQ(toast(), BookListDetailVC::kCollected);
    EXPECT_TRUE(cellAt(*page, 0)->collectButton->isSelected());
    // The page remembers which row was pressed last.
    EXPECT_EQ(page->indexPathOfCollecting, (ui::IndexPath{0, 0}));

    press(*page, 0);
    EXPECT_FALSE(DBOperator_bigbook_info::queryBigBookIsCollectedWithId(kOneStationComic));
    EXPECT_EQ(toast(), "已从书架删除");
    EXPECT_FALSE(cellAt(*page, 0)->collectButton->isSelected());
    // Given time to settle before counting, so that a request sent late would still be seen.
    settle();
    EXPECT_EQ(requests(kDetailPath), 0);
    advance(1.0);
    EXPECT_TRUE(hudTexts(page->view()).empty());
}

TEST_F(BookListDetailVCTest, AComicWithoutARowIsFetchedStoredAndCollected) {
    scriptBlocks(Value::array());
    scriptComics(Value::array({comicRow(kThreeStationComic, "乙")}));
    auto page = openAndLoad();
    // Checks the precondition: with a row left in the database the press would take the local path
    // and no request would follow.
    ASSERT_FALSE(DBOperator_bigbook_info::queryBigbookInfoWithId(kThreeStationComic));
    press(*page, 0);
    // Read directly after the press, before any reply is handled, so this is the loading message.
    EXPECT_EQ(hudTexts(page->view()).size(), 1u);
    ASSERT_TRUE(waitForRequests(kDetailPath, 1));
    EXPECT_EQ(server.script().lastRequest(kDetailPath)->body["bigbookid"], std::to_string(kThreeStationComic));
    // The row is written only once the reply has been handled, so the database is polled; having
    // seen the request is not enough.
    ASSERT_TRUE(runUntil([] { return DBOperator_bigbook_info::queryBigBookIsCollectedWithId(kThreeStationComic); }, 10));
    EXPECT_TRUE(DBOperator_bigbook_info::queryBigbookInfoWithId(kThreeStationComic));
    EXPECT_TRUE(cellAt(*page, 0)->collectButton->isSelected());
    EXPECT_EQ(toast(), "添加书架成功请点击书架查看");
    advance(1.0);
    EXPECT_TRUE(hudTexts(page->view()).empty());
}

// Two ways to fail: a request that fails gives the network message, while a good reply with no
// comic in it gives no toast at all. Neither may store a row, select the button or leave the
// loading message up.
TEST_F(BookListDetailVCTest, AFailedFetchSaysSoAndLeavesTheButton) {
    struct Case {
        std::function<void()> script;
        std::string toast;
    };
    const std::vector<Case> cases = {
        {[&] { scriptFailure(kDetailPath); }, "网络错误,请稍后再试"},
        {[&] { scriptInfo(kDetailPath, Value{{"comicsdetail", Value::array()}}); }, ""},
    };
    for (const auto& c : cases) {
        // Resets the scripts and the request counts, so that waiting for one request means one in
        // this case. It also means that every reply has to be scripted again below.
        server.script().clear();
        nav->popToRootViewControllerAnimated(false);
        // Removes a toast left by the previous case. The second case expects an empty toast and
        // would otherwise read the first one's network message.
        if (auto label = std::dynamic_pointer_cast<ui::Label>(window->subviews().back())) label->removeFromSuperview();
        scriptBlocks(Value::array());
        scriptComics(Value::array({comicRow(kThreeStationComic, "乙")}));
        c.script();
        auto page = openAndLoad();
        press(*page, 0);
        ASSERT_TRUE(waitForRequests(kDetailPath, 1));
        settle();
        advance(1.0);
        EXPECT_EQ(toast(), c.toast);
        EXPECT_TRUE(hudTexts(page->view()).empty());
        EXPECT_FALSE(cellAt(*page, 0)->collectButton->isSelected());
        EXPECT_FALSE(DBOperator_bigbook_info::queryBigbookInfoWithId(kThreeStationComic));
    }
}

TEST_F(BookListDetailVCTest, ARowNamingNoComicCannotGoOnTheShelf) {
    scriptBlocks(Value::array());
    // The id x1 is no number, so there is nothing to look up or to ask the server for: the press
    // fails on the spot without a request.
    scriptComics(Value::array({comicRow("x1", "坏")}));
    auto page = openAndLoad();
    press(*page, 0);
    settle();
    EXPECT_EQ(toast(), BookListDetailVC::kCollectFailed);
    // Pins the wording itself, since the line above would pass with any text in the constant.
    // STREQ compares the characters of the two C strings.
    EXPECT_STREQ(BookListDetailVC::kCollectFailed, "加入收藏失败，请重试");
    EXPECT_FALSE(cellAt(*page, 0)->collectButton->isSelected());
    EXPECT_EQ(requests(kDetailPath), 0);
    advance(1.0);
    EXPECT_TRUE(hudTexts(page->view()).empty()) << "the loading message goes away";
}

// The answer to the first press arrives after the second press has been handled. It must still act
// on the first comic and not on whichever row was pressed last.
TEST_F(BookListDetailVCTest, OverlappingPressesEachActOnTheirOwnComic) {
    // The first comic has no row and its fetch is slow; the second is stored and changes at once.
    store(kThreeStationComic, false, 0);
    // The delay of one second keeps the first fetch open long enough for the second press and the
    // database change below to come in between.
    enqueueDetail(kOneStationComic, 1.0);
    scriptBlocks(Value::array());
    scriptComics(Value::array({comicRow(kOneStationComic, "甲"), comicRow(kThreeStationComic, "乙")}));
    auto page = openAndLoad();
    press(*page, 0);
    // Makes sure the first fetch is really on its way before the second button is pressed;
    // otherwise the presses might not overlap.
    ASSERT_TRUE(waitForRequests(kDetailPath, 1));
    press(*page, 1);
    EXPECT_TRUE(DBOperator_bigbook_info::queryBigBookIsCollectedWithId(kThreeStationComic));
    // Meanwhile the first comic was read elsewhere: its row appears with local fields.
    store(kOneStationComic, true, 200001);

    ASSERT_TRUE(runUntil([] { return DBOperator_bigbook_info::queryBigBookIsCollectedWithId(kOneStationComic); }, 10));
    EXPECT_TRUE(DBOperator_bigbook_info::queryBigBookIsCollectedWithId(kThreeStationComic));
    // The late reply has to merge with the row that appeared meanwhile. The history flag and the
    // reading position 200001 survive, while the name becomes the server's 远方的 in place of 存过的.
    const Value stored = row(kOneStationComic);
    auto kept = BigBook::bookWithDictionary(stored);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->ishistory);
    EXPECT_EQ(kept->read_bookid, 200001);
    EXPECT_EQ(stored["bigbook_name"], "远方的");
    EXPECT_TRUE(cellAt(*page, 0)->collectButton->isSelected());
    EXPECT_TRUE(cellAt(*page, 1)->collectButton->isSelected());
}

TEST_F(BookListDetailVCTest, ATapOpensTheComicByDecimalIdAndItsRowReloadsOnReturn) {
    store(kOneStationComic, false, 0);
    scriptBlocks(Value::array());
    scriptComics(Value::array({comicRow(kOneStationComic, "甲"), comicRow("x1", "坏")}));
    auto page = openAndLoad();
    auto table = page->tableView.lock();
    // The rectangle is in the table's content, so the tap adds 64 to reach window coordinates and
    // takes off the scroll offset; the further 50 lands well inside the 110-point row. This is the
    // row without a usable id, and it must open nothing.
    window->tap({100, table->rectForRowAtIndexPath({1, 0}).origin.y + 64 + 50 - table->contentOffset().y});
    advance(0.5);
    EXPECT_EQ(nav->topViewController(), page);
    window->tap({100, table->rectForRowAtIndexPath({0, 0}).origin.y + 64 + 50 - table->contentOffset().y});
    advance(0.5);
    auto detail = topPlaceholder(ScreenKind::ComicDetail);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->params()["bigBookId"], std::to_string(kOneStationComic));
    // The selection stays while the comic's page is open, which still marks the row to be
    // refreshed on return.
    EXPECT_EQ(table->indexPathForSelectedRow(), (ui::IndexPath{0, 0}));

    // Collected on the comic's page: the button shows it once the list is back.
    ASSERT_TRUE(DBOperator_bigbook_info::addCollectBigBookInfo2BookShelf(kOneStationComic));
    nav->popViewControllerAnimated(false);
    advance(0.5);
    // The change was made in the database behind the list's back, so a button showing it proves
    // that the row was read again on return.
    EXPECT_TRUE(cellAt(*page, 0)->collectButton->isSelected());
}

TEST_F(BookListDetailVCTest, BadInputShowsNothingAndAsksNothingWithoutAnId) {
    scriptBlocks(Value::array());
    // The list comes as a dictionary where an array is expected. It counts as no rows and must not
    // be walked as if its values were comics.
    scriptInfo(kComicsPath, Value{{"comicsList", Value{{"a", 1}}}});
    auto page = openAndLoad();
    EXPECT_EQ(page->tableView.lock()->numberOfSections(), 0);
    EXPECT_FALSE(page->tableView.lock()->tableHeaderView());

    // The page above has already made both requests, so without this the zero counts below could
    // not hold.
    server.script().clear();
    // A record with a name but no specialid: the page opens empty and sends neither request.
    auto bare = openPage({{"name", "无编号"}});
    settle();
    EXPECT_EQ(bare->tableView.lock()->numberOfSections(), 0);
    EXPECT_EQ(requests(kDescPath), 0);
    EXPECT_EQ(requests(kComicsPath), 0);
}

}  // namespace
}  // namespace specialstest
