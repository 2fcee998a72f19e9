// The chapter download chooser: tiles marked by the download tables, picking, select all, sorting,
// the operation bar's text, the confirmations and the hand-over to the download manager against
// the stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "catalogue/PushHelper.h"
#include "core/store/BigBook.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "library/screens/VDetailDownloadCell.h"
#include "library/screens/VDetailDownloadVC.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "tests/library/screens/ScreenHostFixture.h"

namespace screenstest {
namespace {

namespace ui = platform::ui;

// The comic and the book carry different ids on purpose. kComic travels as bigBookId and finds the
// comic's own row, kBook travels as bookId and finds the chapter rows, so a row stored under the
// wrong id is missing from the queries below.
constexpr long long kComic = 7001;
constexpr long long kBook = 8101;

// Input for one tile. The optional fields let a test leave out an id, name, url or version. Tests
// fill it by position, so the order id, number, size, name must stay; url and version come last
// because their defaults suit most chapters.
struct Chapter {
    std::optional<std::string> id;
    long long number = 0;
    float size = 0;
    std::optional<std::string> name;
    std::optional<std::string> url = std::string("http://source.example/c");
    std::optional<std::string> version = std::string("4");
};

// The id doubles as chapter number and name: 5 gives "5", 5 and "第5话", so number order and id
// order agree. With the default size, two picks add up to 3.00M.
Chapter chapterNo(long long id, float size = 1.5f) {
    return {std::to_string(id), id, size, "第" + std::to_string(id) + "话"};
}

// A test describes chapters, opens the screen on them with open(), acts through taps on the window
// with tapTile() and press(), answers the count question with confirm(), then reads both the
// screen and the download table. Row checks go to the table itself, so a screen that merely looks
// right does not pass them.
class VDetailDownloadVCTest : public ScreenHostFixture {
protected:
    // The detail page's parameters for these chapters, through its own chapter dictionaries.
    static Value paramsFor(const std::vector<Chapter>& chapters) {
        Value list = Value::array();
        for (const Chapter& c : chapters) {
            BookPart part;
            part.part_id = c.id;
            part.partnumber = c.number;
            part.partsize = c.size;
            part.partName = c.name;
            part.partUrl = c.url;
            part.partVersion = c.version;
            // Stored with the chapter's row at the hand-over, where it is read back as totalPage.
            part.totalpage = 3;
            list.push_back(PushHelper::bookPartDictionary(part));
        }
        // The list keeps the order given here, and that is the order the tiles first show.
        // updatePartName ends up in the comic's row once chapters are handed over.
        return {{"bookPartList", list}, {"bigBookId", kComic},       {"bookId", kBook},
                {"bookName", "示例漫画"}, {"sourceName", "示例站"}, {"partVersion", "4"},
                {"updatePartName", "第9话"}};
    }

    // SetUp empties the screen registry, so the screen has to be registered before it can be made;
    // repeating this within a test is harmless to the cases that open several screens. A gtest
    // ASSERT cannot be used in a function that returns a value, so failure comes back as null and
    // callers assert on the result.
    std::shared_ptr<VDetailDownloadVC> open(const std::vector<Chapter>& chapters) {
        registerDetailDownloadScreen();
        auto screen = std::dynamic_pointer_cast<VDetailDownloadVC>(
            ScreenRegistry::makeScreen(ScreenKind::DetailDownload, paramsFor(chapters)));
        EXPECT_TRUE(screen);
        if (screen) host(screen);
        return screen;
    }

    // The item is a position in the order now shown, not a chapter id: with three chapters
    // reversed, item 2 is chapter 1. Layout runs first so that the lookup follows any change still
    // waiting for it.
    std::shared_ptr<VDetailDownloadCell> tile(const VDetailDownloadVC& screen, int item) {
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<VDetailDownloadCell>(
            screen.collectionView->cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0)));
    }
    void tapTile(const VDetailDownloadVC& screen, int item) {
        auto cell = tile(screen, item);
        ASSERT_TRUE(cell);
        // A null target view gives window coordinates, which is what window->tap() takes. Going
        // through the window means that whatever covers the tile would get the tap instead.
        const auto box = cell->convertRectToView(cell->bounds(), nullptr);
        window->tap({box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2});
        advance(0.05);
    }
    // Meant for buttons that are on show, since the tap goes to a place on the window and not to
    // the button. A failed ASSERT here leaves only this helper; the calling test carries on.
    void press(const std::shared_ptr<ui::Button>& button) {
        ASSERT_TRUE(button);
        const auto box = button->convertRectToView(button->bounds(), nullptr);
        window->tap({box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2});
        advance(0.05);
    }
    static std::vector<std::string> tileNames(const VDetailDownloadVC& screen) {
        std::vector<std::string> names;
        for (const auto& part : screen.dataArray()) names.push_back(part->partName.value_or("?"));
        return names;
    }
    // Picks come in the order they were made, not in list order, and "-" marks a chapter without
    // an id.
    static std::vector<std::string> pickedIds(const VDetailDownloadVC& screen) {
        std::vector<std::string> ids;
        for (const auto& part : screen.selectedPartsArray()) ids.push_back(part->part_id.value_or("-"));
        return ids;
    }
    static std::shared_ptr<ui::AlertView> alertTagged(long tag) {
        for (const auto& alert : ui::AlertView::visibleAlerts())
            if (alert->tag() == tag) return alert;
        return nullptr;
    }
    // Confirms the pick count alert and lets the hand-over step run.
    void confirm() {
        // Must follow a press on startDownload with at least one pick, or there is no such alert.
        // Asking the alert for its first other button keeps this independent of where the cancel
        // button sits.
        auto alert = alertTagged(VDetailDownloadVC::kConfirmAlertTag);
        ASSERT_TRUE(alert);
        alert->tapButtonAtIndex(alert->firstOtherButtonIndex());
        advance(0.05);
    }
    // Rows count whatever their status and whoever wrote them, so seeded chapters appear next to
    // handed-over ones. Sorting makes the result independent of the query's order.
    static std::vector<long long> queuedIds(long long book) {
        std::vector<long long> ids;
        for (const auto& part : DBOperator_part_download_table::queryDownloadPartsByBookID(book)) ids.push_back(part.partID);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

// The text depends on the sizes alone, so no screen is opened. The sum moves to G only above 1024:
// 512.25 + 512.25 = 1024.5, and divided by 1024 that prints as 1.00G, while 1000 + 1048 = 2048
// gives 2.00G.
TEST_F(VDetailDownloadVCTest, OperationBarTextCountsOrAddsUpThePicks) {
    const struct {
        std::vector<float> sizes;
        const char* text;
    } cases[] = {
        {{}, "请选择需下载的章节！"},
        {{0, 5, 7}, "共选择3章"},             // the first size is 0: the count
        {{2.5f, 0, 100}, "共下载2.50M"},      // a 0 after others ends the sum there
        {{1024}, "共下载1024.00M"},           // exactly 1024 stays in M
        {{512.25f, 512.25f}, "共下载1.00G"},  // 1024.5 goes to G
        {{1000, 1048}, "共下载2.00G"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VDetailDownloadVC::operationBarText(c.sizes), c.text);
    }
}

// Checked outranks status: both checked rows are red, even the one with status 6, and a finger on
// the tile changes neither. An unchecked tile with status 6 likewise ignores the finger.
TEST_F(VDetailDownloadVCTest, TileLookFollowsStatusThenCheckedAndHighlightOnlyOnFreeTiles) {
    const struct {
        int status;
        bool checked;
        const char* look;
        bool whiteCaption;
        const char* highlighted;  // while a finger is on the tile
        const char* afterHighlight;
    } cases[] = {
        {7, false, "vdetail_cellbg_white", false, "vdetail_cellbg_gray", "vdetail_cellbg_white"},
        {6, false, "vdetail_cellbg_orange", true, "vdetail_cellbg_orange", "vdetail_cellbg_orange"},
        {0, false, "vdetail_cellbg_orange", true, "vdetail_cellbg_gray", "vdetail_cellbg_white"},
        {3, false, "vdetail_cellbg_orange", true, "vdetail_cellbg_gray", "vdetail_cellbg_white"},
        {7, true, "vdetail_cellbg_red", true, "vdetail_cellbg_red", "vdetail_cellbg_red"},
        {6, true, "vdetail_cellbg_red", true, "vdetail_cellbg_red", "vdetail_cellbg_red"},
    };
    for (const auto& c : cases) {
        // Status and flag packed into one number to name the failing case: status 6 and checked
        // traces as 61.
        SCOPED_TRACE(c.status * 10 + c.checked);
        VDetailDownloadCell cell;
        cell.setupCellWithTitle("第1话", c.status, c.checked);
        EXPECT_EQ(cell.caption->text(), "第1话");
        EXPECT_EQ(cell.cellBgImageView->image().name(), c.look);
        EXPECT_EQ(cell.cellBgImageView->image().capInsets(), (platform::EdgeInsets{0, 8, 0, 8}));
        EXPECT_EQ(cell.caption->textColor() == platform::Color::white(), c.whiteCaption);
        // Highlighting is switched on and off again on the same cell, because the look after the
        // finger lifts is decided anew and not simply restored from a saved picture.
        cell.setHighlighted(true);
        EXPECT_EQ(cell.cellBgImageView->image().name(), c.highlighted);
        cell.setHighlighted(false);
        EXPECT_EQ(cell.cellBgImageView->image().name(), c.afterHighlight);
    }
    // Unchecking alone keeps the red look until the tile is set up again.
    VDetailDownloadCell cell;
    cell.setupCellWithTitle("第2话", 7, true);
    cell.setChecked(false);
    EXPECT_EQ(cell.cellBgImageView->image().name(), "vdetail_cellbg_red");
    cell.setupCellWithTitle("第2话", 7, false);
    EXPECT_EQ(cell.cellBgImageView->image().name(), "vdetail_cellbg_white");
}

// Select all hides when the number of queued chapters equals the number of chapters, which is why
// the empty list hides it too.
TEST_F(VDetailDownloadVCTest, TilesShowWhatIsAlreadyQueuedAndSelectAllHidesWhenNothingIsLeft) {
    const struct {
        std::vector<long long> chapters;
        std::vector<long long> rows;
        bool chooseAllHidden;
    } cases[] = {
        {{1, 2, 3}, {1, 2, 3}, true},  // every chapter queued already
        {{}, {}, true},                // an empty list: 0 equals 0
        {{1, 2, 3}, {2}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chapters.size() * 10 + c.rows.size());
        // The cases share one database, so rows left by the case before would mark tiles of this
        // one.
        EXPECT_TRUE(DB::instance().executeUpdate("delete from part_download_table", {}));
        if (!c.rows.empty()) seedRows(kBook, c.rows);
        std::vector<Chapter> chapters;
        for (long long id : c.chapters) chapters.push_back(chapterNo(id));
        auto screen = open(chapters);
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->chooseAll->isHidden(), c.chooseAllHidden);
        EXPECT_EQ(screen->collectionView->numberOfItemsInSection(0), static_cast<int>(c.chapters.size()));
        EXPECT_TRUE(showsText(screen->view(), "来源：示例站"));
        for (std::size_t i = 0; i < c.chapters.size(); ++i) {
            auto cell = tile(*screen, static_cast<int>(i));
            ASSERT_TRUE(cell);
            // The tile's status is not the row's. seedRows writes rows with status 0 here, yet
            // their tiles report 6: a chapter that has a row shows as queued, and 7 stands for one
            // without a row.
            const bool queued = std::count(c.rows.begin(), c.rows.end(), c.chapters[i]) > 0;
            EXPECT_EQ(cell->status(), queued ? 6 : 7);
            EXPECT_EQ(cell->cellBgImageView->image().name(), queued ? "vdetail_cellbg_orange" : "vdetail_cellbg_white");
        }
        // Takes the screen off the stack and lets the pop finish, so the next case's screen starts
        // from the root again.
        nav->popToRootViewControllerAnimated(false);
        advance(0.1);
    }
}

TEST_F(VDetailDownloadVCTest, TappingAQueuedTileOnlyToastsAndAFreeOnePicksAndUnpicks) {
    seedRows(kBook, {1});
    auto screen = open({chapterNo(1), chapterNo(2, 3.25f), chapterNo(3, 1.0f)});
    ASSERT_TRUE(screen);

    tapTile(*screen, 0);
    EXPECT_TRUE(showsText(window, VDetailDownloadVC::kAlreadyQueued));
    EXPECT_TRUE(screen->selectedPartsArray().empty());
    EXPECT_EQ(screen->selectedCount(), 0);

    // Chapter 3 is tapped before chapter 2 to show that picks keep tapping order. Their sizes give
    // 1.0 + 3.25 = 4.25M; taking chapter 3 back leaves 3.25M.
    tapTile(*screen, 2);
    tapTile(*screen, 1);
    EXPECT_EQ(pickedIds(*screen), (std::vector<std::string>{"3", "2"}));
    EXPECT_EQ(screen->selectedCount(), 2);
    EXPECT_TRUE(tile(*screen, 1)->checked());
    EXPECT_EQ(tile(*screen, 1)->cellBgImageView->image().name(), "vdetail_cellbg_red");
    EXPECT_EQ(screen->downloadLabel->text(), "共下载4.25M");

    tapTile(*screen, 2);
    EXPECT_EQ(pickedIds(*screen), (std::vector<std::string>{"2"}));
    EXPECT_EQ(screen->selectedCount(), 1);
    EXPECT_EQ(tile(*screen, 2)->cellBgImageView->image().name(), "vdetail_cellbg_white");
    EXPECT_EQ(screen->downloadLabel->text(), "共下载3.25M");
}

TEST_F(VDetailDownloadVCTest, SortingTwiceRestoresTheOrderAndKeepsThePicks) {
    // Recorded events outlive a single test, so they are cleared before the screen opens. The
    // final count of 2 matches the two presses on the sort button and leaves no room for events
    // from opening or picking.
    platform::AnalyticsSDK::resetForTesting();
    auto screen = open({chapterNo(1), chapterNo(2), chapterNo(3)});
    ASSERT_TRUE(screen);
    tapTile(*screen, 0);
    // The button's title names the order the next press will give, not the current one: with the
    // list reversed it reads "顺序", and back in the first order it reads "逆序".
    press(screen->sortButton);
    EXPECT_EQ(tileNames(*screen), (std::vector<std::string>{"第3话", "第2话", "第1话"}));
    EXPECT_EQ(screen->sortButton->titleForState(ui::ControlStates::Normal), "顺序");
    EXPECT_EQ(screen->sortButton->imageForState(ui::ControlStates::Normal).name(), "comicDetail_sortList_down");
    EXPECT_TRUE(tile(*screen, 2)->checked());  // chapter 1, now last
    press(screen->sortButton);
    EXPECT_EQ(tileNames(*screen), (std::vector<std::string>{"第1话", "第2话", "第3话"}));
    EXPECT_EQ(screen->sortButton->titleForState(ui::ControlStates::Normal), "逆序");
    EXPECT_EQ(screen->sortButton->imageForState(ui::ControlStates::Normal).name(), "comicDetail_sortList_up");
    EXPECT_EQ(pickedIds(*screen), (std::vector<std::string>{"1"}));
    EXPECT_TRUE(tile(*screen, 0)->checked());
    EXPECT_EQ(platform::AnalyticsSDK::recordedEvents().size(), 2u);
}

TEST_F(VDetailDownloadVCTest, SelectAllPicksTheFreeChaptersAndHidesAfterTheirHandOver) {
    seedRows(kBook, {2});
    auto screen = open({chapterNo(1), chapterNo(2), chapterNo(3)});
    ASSERT_TRUE(screen);
    press(screen->chooseAll);
    EXPECT_EQ(pickedIds(*screen), (std::vector<std::string>{"1", "3"}));
    // Select all sets the running count to the whole list, 3, although chapter 2 is already queued
    // and only two chapters become picks. The bar's text and the question work from the picks
    // instead: 1.5 + 1.5 = 3.00M, and two chapters.
    EXPECT_EQ(screen->selectedCount(), 3);
    EXPECT_EQ(screen->chooseAll->titleForState(ui::ControlStates::Normal), "取消");
    EXPECT_EQ(screen->downloadLabel->text(), "共下载3.00M");

    press(screen->startDownload);
    auto alert = alertSaying("您选择了2章，确定要继续下载吗？");
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Pellivar");
    confirm();
    EXPECT_TRUE(screen->chooseAll->isHidden());
    EXPECT_TRUE(screen->chooseAll->isSelected());  // keeps its state and title
    EXPECT_EQ(screen->chooseAll->titleForState(ui::ControlStates::Normal), "取消");
    EXPECT_TRUE(screen->selectedPartsArray().empty());
    EXPECT_EQ(screen->downloadLabel->text(), "请选择需下载的章节！");
    EXPECT_EQ(queuedIds(kBook), (std::vector<long long>{1, 2, 3}));
    // The tiles turn to queued as soon as the hand-over is done; nothing here waits for a download
    // to finish.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(tile(*screen, i)->status(), 6);

    // Select all toggled off (the button is hidden now, so through its action) clears the running
    // count.
    screen->chooseAllClick();
    EXPECT_EQ(screen->selectedCount(), 0);
    EXPECT_EQ(screen->chooseAll->titleForState(ui::ControlStates::Normal), "全选");
}

// Rows the database refuses to store (as on a full disk): no success message, the chapters whose
// rows were not stored stay picked and the select-all button stays, so that a second start
// queues them once rows are taken again.
TEST_F(VDetailDownloadVCTest, PicksWhoseRowsCannotBeStoredStayPickedWithoutTheSuccessMessage) {
    const struct {
        const char* name;
        const char* refuse;  // the statement that makes the database refuse, and its undoing
        const char* allow;
        std::vector<int> queuedTiles;
        std::vector<std::string> stillPicked;
        std::string bar;
    } cases[] = {
        {"no writes at all", "pragma query_only=1", "pragma query_only=0", {}, {"1", "2"}, "共下载3.00M"},
        // The comic's row and its chapters' rows are stored together or not at all: one refused
        // row queues none of them.
        {"the second chapter's row refused",
         "create temp trigger refuse_row before insert on part_download_table when new.part_id=2 "
         "begin select raise(abort, 'no room'); end",
         "drop trigger refuse_row", {}, {"1", "2"}, "共下载3.00M"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second start of the case before stored both chapters; with those rows still there,
        // select all would be hidden and nothing could be picked.
        EXPECT_TRUE(DB::instance().executeUpdate("delete from part_download_table", {}));
        auto screen = open({chapterNo(1), chapterNo(2)});
        ASSERT_TRUE(screen);
        press(screen->chooseAll);
        press(screen->startDownload);
        ASSERT_TRUE(DB::instance().executeUpdate(c.refuse));
        confirm();
        // Nothing between refusing and allowing can end the test early, so the connection is not
        // left refusing writes for whatever follows.
        ASSERT_TRUE(DB::instance().executeUpdate(c.allow));
        EXPECT_FALSE(showsText(window, VDetailDownloadVC::kQueuedToast));
        EXPECT_EQ(pickedIds(*screen), c.stillPicked);
        EXPECT_EQ(screen->downloadLabel->text(), c.bar);
        EXPECT_FALSE(screen->chooseAll->isHidden());
        for (int item = 0; item < 2; ++item) {
            const bool queued = std::count(c.queuedTiles.begin(), c.queuedTiles.end(), item) > 0;
            EXPECT_EQ(tile(*screen, item)->status(), queued ? 6 : 7) << item;
            // A tile is either queued or still picked, never both and never neither, so no chapter
            // gets lost when storing fails.
            EXPECT_EQ(tile(*screen, item)->checked(), !queued) << item;
        }

        // Started again once rows are taken: every chapter queued, the message, select-all gone.
        press(screen->startDownload);
        confirm();
        EXPECT_TRUE(showsText(window, VDetailDownloadVC::kQueuedToast));
        EXPECT_TRUE(screen->selectedPartsArray().empty());
        EXPECT_TRUE(screen->chooseAll->isHidden());
        EXPECT_EQ(queuedIds(kBook), (std::vector<long long>{1, 2}));
        nav->popToRootViewControllerAnimated(false);
        // Longer than the usual 0.1 because the success toast lies over the window and outlives
        // the screen. Still there in the next case, it would break the check that no such message
        // is shown.
        advance(5);
    }
}

TEST_F(VDetailDownloadVCTest, HandOverQueuesThePicksInChapterOrderWithTheirDefaults) {
    // The comic's row is stored up front, since the hand-over's update name is read back from it
    // below.
    BigBook comic;
    comic.bigbook_id = kComic;
    comic.bigbook_name = "示例漫画";
    ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(comic));

    // Five chapters, each but the first lacking something: one has no url and an empty version,
    // one no id, one an id that is not a number, one no name. The chapter numbered 7 also stands
    // before 5, so list order differs from number order.
    Chapter bare = chapterNo(5, 2.0f);
    bare.url.reset();
    bare.version = std::string();
    Chapter noId{std::nullopt, 9, 0, "无编号"};
    Chapter textId{std::string("x1"), 8, 0, "坏编号"};
    Chapter nameless{std::string("12"), 12, 0, std::nullopt};
    auto screen = open({chapterNo(7, 1.234f), bare, noId, textId, nameless});
    ASSERT_TRUE(screen);
    // Chapters without ids or names are shown like the others.
    EXPECT_EQ(tile(*screen, 2)->caption->text(), "无编号");
    EXPECT_EQ(tile(*screen, 4)->caption->text(), "");
    // Tapped as 7, 12, the one without an id, "x1", then 5. Neither this order nor the list's is
    // ascending, so the later 5, 7, 12 can only come from sorting at the hand-over.
    for (int item : {0, 4, 2, 3, 1}) tapTile(*screen, item);
    // Chapters without a usable id can still be picked; they drop out only when rows are written.
    EXPECT_EQ(screen->selectedPartsArray().size(), 5u);

    press(screen->startDownload);
    confirm();
    EXPECT_TRUE(showsText(window, VDetailDownloadVC::kQueuedToast));
    EXPECT_EQ(DBOperator_bigbook_info::queryUpdatePartNameWithBigBookId(kComic), "第9话");

    const auto rows = DBOperator_part_download_table::queryDownloadPartsByBookID(kBook);
    ASSERT_EQ(queuedIds(kBook), (std::vector<long long>{5, 7, 12}));  // none without a decimal id
    for (const auto& row : rows) {
        SCOPED_TRACE(row.partID);
        // Both values are dereferenced below, so a missing one has to end the test here.
        ASSERT_TRUE(row.partUrl && row.partVersion);
        if (row.partID == 5) {
            EXPECT_EQ(*row.partUrl, "null");
            EXPECT_EQ(*row.partVersion, "1");
            EXPECT_EQ(row.totalSize, "2.00");
        } else if (row.partID == 7) {
            EXPECT_EQ(*row.partUrl, "http://source.example/c");
            EXPECT_EQ(*row.partVersion, "4");
            // Sizes are stored as text with two decimals: 1.234 becomes "1.23".
            EXPECT_EQ(row.totalSize, "1.23");
            EXPECT_EQ(row.partName, "第7话");
            EXPECT_EQ(row.totalPage, 3);
        }
    }
    // The page lists are asked for in chapter-number order and every chapter finishes.
    ASSERT_TRUE(waitUntilIdle());
    std::vector<std::string> asked;
    for (const auto& request : seenLists()) asked.push_back(request.body.value("partid", ""));
    // Ascending by number and not by text, where "12" would come before "5".
    EXPECT_EQ(asked, (std::vector<std::string>{"5", "7", "12"}));
    // This 6 is the row's own status, a finished download, unlike the tile's 6 that already shows
    // for a queued chapter.
    for (long long part : {5, 7, 12}) EXPECT_EQ(partStatus(kBook, part), 6);
}

TEST_F(VDetailDownloadVCTest, ConfirmationsOnMobileDataFollowTheWifiOnlySetting) {
    const struct {
        bool wifiOnly;
        int network;
        bool asksAgain;
    } cases[] = {
        {false, 2, false},  // mobile data, setting off: straight to the hand-over
        {true, 5, false},   // Wi-Fi
        {true, 3, true},
    };
    // Each case gets a fresh chapter id, because rows of earlier cases stay in the table and a
    // chapter queued before could not be picked again.
    long long next = 1;
    for (const auto& c : cases) {
        // Network type plus 10 when the setting is on, so the cases trace as 2, 15 and 13.
        SCOPED_TRACE(c.network + (c.wifiOnly ? 10 : 0));
        setNetwork(c.wifiOnly, c.network);
        const long long id = next++;
        auto screen = open({chapterNo(id)});
        ASSERT_TRUE(screen);
        tapTile(*screen, 0);
        press(screen->startDownload);
        confirm();
        // By its tag: the download manager asks the same on its own when the network changes.
        auto second = alertTagged(VDetailDownloadVC::kMobileDataAlertTag);
        EXPECT_EQ(second != nullptr, c.asksAgain);
        if (second) {
            EXPECT_EQ(second->message(), "当前为非WiFi网络，继续下载将消耗流量。是否继续下载？");
            // Declining the second question stores nothing and keeps the pick, so the start button
            // can be pressed again at once.
            second->tapButtonAtIndex(second->cancelButtonIndex());
            advance(0.05);
            EXPECT_EQ(pickedIds(*screen), (std::vector<std::string>{std::to_string(id)}));
            // In the case that gets here the id is 3 and next is 4, so fewer than 3 rows means
            // just those of the two earlier cases.
            EXPECT_TRUE(DBOperator_part_download_table::queryDownloadPartsByBookID(kBook).size() < static_cast<std::size_t>(next - 1));
            press(screen->startDownload);
            // A new start begins with the count question again; the earlier yes is not remembered.
            confirm();
            second = alertTagged(VDetailDownloadVC::kMobileDataAlertTag);
            ASSERT_TRUE(second);
            second->tapButtonAtIndex(1);
            advance(0.05);
        }
        EXPECT_TRUE(screen->selectedPartsArray().empty());
        EXPECT_EQ(tile(*screen, 0)->status(), 6);
        nav->popToRootViewControllerAnimated(false);
        advance(0.1);
    }
}

// Two ways out without a hand-over: with no picks there is a single button to dismiss, and with
// picks, cancelling leaves them and the table as they were.
TEST_F(VDetailDownloadVCTest, StartWithoutPicksOnlyExplainsAndCancelKeepsThePicks) {
    auto screen = open({chapterNo(1)});
    ASSERT_TRUE(screen);
    press(screen->startDownload);
    auto alert = alertSaying("您还没有选择需下载的漫画喔！");
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "我知道了");
    EXPECT_EQ(alert->numberOfButtons(), 1);
    alert->tapButtonAtIndex(0);
    advance(0.05);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());

    tapTile(*screen, 0);
    press(screen->startDownload);
    auto ask = alertTagged(VDetailDownloadVC::kConfirmAlertTag);
    ASSERT_TRUE(ask);
    ask->tapButtonAtIndex(ask->cancelButtonIndex());
    advance(0.05);
    EXPECT_EQ(pickedIds(*screen), (std::vector<std::string>{"1"}));
    EXPECT_TRUE(queuedIds(kBook).empty());
}

TEST_F(VDetailDownloadVCTest, ChaptersQueuedElsewhereShowAsQueuedWhenTheScreenAppearsAgain) {
    auto screen = open({chapterNo(1), chapterNo(2)});
    ASSERT_TRUE(screen);
    EXPECT_EQ(tile(*screen, 1)->status(), 7);
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    advance(0.1);
    // The row is written straight into the table with no task behind it, so the tile can only
    // change because the screen reads the table again when it reappears.
    seedRows(kBook, {2});
    nav->popViewControllerAnimated(false);
    advance(0.1);
    EXPECT_EQ(tile(*screen, 1)->status(), 6);
    EXPECT_EQ(tile(*screen, 0)->status(), 7);
}

// A picked chapter queued elsewhere while the chooser was covered (the reader's pre-read) is no
// longer a pick when the chooser shows again: a start hands over only the chapter still free, and
// the running download of the other is not set back.
TEST_F(VDetailDownloadVCTest, APickQueuedElsewhereMeanwhileIsNoLongerPicked) {
    auto screen = open({chapterNo(1), chapterNo(2)});
    ASSERT_TRUE(screen);
    tapTile(*screen, 0);
    tapTile(*screen, 1);
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    advance(0.1);
    // Status 3 and not the default 0, so that a second hand-over of this chapter, which would
    // write its row afresh, shows up as a changed status at the end.
    seedRows(kBook, {2}, 3);
    nav->popViewControllerAnimated(false);
    advance(0.1);
    EXPECT_EQ(pickedIds(*screen), (std::vector<std::string>{"1"}));
    // Only chapter 1's 1.5 is left in the sum; the bar is worked out again together with the
    // picks.
    EXPECT_EQ(screen->downloadLabel->text(), "共下载1.50M");
    EXPECT_FALSE(tile(*screen, 1)->checked());

    press(screen->startDownload);
    ASSERT_TRUE(alertSaying("您选择了1章，确定要继续下载吗？"));
    confirm();
    EXPECT_EQ(partStatus(kBook, 2), 3) << "the running chapter keeps its status";
}

}  // namespace
}  // namespace screenstest
