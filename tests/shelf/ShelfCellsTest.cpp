// The shelf's cells: the cover grid's row and cover views, the list row and the recommendation row.
#include <gtest/gtest.h>

#include "core/util/RoundCornerImageView.h"
#include "library/shelf/BookShelfStyleCell.h"
#include "library/shelf/BookShelfStyleCellItemView.h"
#include "library/shelf/HistoryCell.h"
#include "library/shelf/SpecialDetailCell.h"
#include "library/shelf/SpecialDetailCellItem.h"
#include "platform/device/Device.h"
#include "platform/device/Screen.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/sdk/NativeAdLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace ui = platform::ui;
using platform::Value;
using Item = std::shared_ptr<BookShelfBookItem>;

// Builds the shelf's cells directly, without a shelf screen or a server, and checks what they show
// and which blocks they call. Items come from comic() and ownAd() or are filled in by hand;
// gridRow() puts a grid row into a window, so that a tap at centreOf() a view takes the same path
// as a finger. Cover sizes and counts depend on the screen and the device model, which are shared
// by the whole process: a test sets them before it builds a cell, and TearDown() puts them back.
class ShelfCellsTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        platform::ImageCodec::installNamedLoader();  // pictures keep the names asked for
    }
    // The picture loader, screen, device model and native ad reports are static, so values left
    // here would reach the next test. The base class, set up first, is taken down last.
    void TearDown() override {
        platform::Image::setNamedLoader({});
        platform::Screen::reset();
        platform::Device::resetForTesting();
        platform::NativeAdLoader::resetForTesting();
        PlatformTest::TearDown();
    }

    static Item comic(long long id, long long updateCount = 0) {
        auto item = BookShelfBookItem::comicItemWithRow(
            Value{{"bigbook_id", std::to_string(id)}, {"bigbook_name", "漫画" + std::to_string(id)}, {"updatecount", updateCount}});
        return item;
    }
    // Gives one of the shelf's own advertisements; the badge test turns such an item into a native
    // one by changing its type and attaching a loader and a record.
    static Item ownAd(long long id) {
        return BookShelfBookItem::AdItemWithDic(Value{{"id", id}, {"title", "推荐"}, {"cornermark", "热门"}, {"targetargument", "1"}});
    }

    // A grid row, shown in a window so that taps reach it.
    std::shared_ptr<BookShelfStyleCell> gridRow(const std::vector<Item>& items, bool editMode, long firstIndex = 0) {
        auto cell = BookShelfStyleCell::initWithStyle(ui::TableViewCell::Style::Default, "BookShelfStyleCell");
        const auto screen = platform::Screen::bounds();
        cell->setFrame(ui::Rect{0, 0, screen.width, 200});
        // The window is kept in the fixture, not in a local, because the tests send their taps
        // through it after this method has returned.
        window = std::make_shared<ui::Window>(ui::Rect{0, 0, screen.width, screen.height});
        window->makeKeyAndVisible();
        window->addSubview(cell);
        // The mode goes in before the fill, and the refills in the tests keep that order, so
        // setCell() works on a row that already has its mode.
        cell->setIsSelectDelete(editMode);
        // The first argument becomes the row's tag, which the long press later hands to the delete
        // block as its index.
        cell->setCell(firstIndex, items, 1);
        window->layoutIfNeeded();
        return cell;
    }
    // Converting to a null view gives window coordinates, which tap() and longPress() take. The
    // result holds only after a layout pass, so measure again after a refill.
    static ui::Point centreOf(const std::shared_ptr<ui::View>& view) {
        const auto frame = view->convertRectToView(view->bounds(), nullptr);
        return {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
    }

    std::shared_ptr<ui::Window> window;
};

TEST_F(ShelfCellsTest, GridCoversOnANarrowPhoneAreNinetyByOneHundredSeventeenAndAShortRowHidesTheRest) {
    platform::Screen::setBounds(320, 568);
    auto cell = gridRow({comic(1), comic(2)}, false, 6);
    EXPECT_EQ(cell->tag(), 6);
    // The row has its three covers even for two items; the spare one is hidden, not left out, so
    // itemView(2) can still be asked for its size.
    for (int i = 0; i < 3; ++i) {
        auto view = cell->itemView(i);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->tag(), 200 + i);
        EXPECT_DOUBLE_EQ(view->width(), 90);
        EXPECT_DOUBLE_EQ(view->height(), 117);
        EXPECT_EQ(view->isHidden(), i == 2) << i;
    }
    // Gap (320 - 270 - 30) / 4 = 5: covers at 20, 115, 210.
    EXPECT_DOUBLE_EQ(cell->itemView(0)->x(), 20);
    // The first cover starts at 15 + 5 = 20 and each next one lies 90 + 5 further on, so the third
    // is at 20 + 2 × 95 = 210 and ends at 300, again 20 from the edge.
    EXPECT_DOUBLE_EQ(cell->itemView(2)->x(), 210);
}

TEST_F(ShelfCellsTest, AnIpadRowHoldsFourCoversOneHundredSixtyWide) {
    platform::Device::setModel("iPad");
    platform::Screen::setBounds(768, 1024);
    auto cell = gridRow({comic(1)}, false);
    // The fourth cover exists though the row has one item, and an index past the last cover gives
    // null.
    ASSERT_TRUE(cell->itemView(3));
    EXPECT_FALSE(cell->itemView(4));
    EXPECT_DOUBLE_EQ(cell->itemView(3)->width(), 160);
}

TEST_F(ShelfCellsTest, GridCoversShowTheirKindBadgeAndFillMode) {
    auto loader = platform::NativeAdLoader::create("app", "shelf");
    auto native = ownAd(7);
    // The item is built as an own advertisement and then changed: the type makes it native, the
    // loader and record supply what is reported for it.
    native->itemType = BookShelfBookItem::kTypeNativeAd;
    native->nativeAd = loader;
    native->gdtAdItem = std::make_shared<platform::NativeAdRecord>(Value{{"title", "原生"}, {"desc", "d"}, {"icon", ""}});
    auto cell = gridRow({comic(1, 0), comic(2, 3), native}, false);
    struct Case {
        int index;
        bool cornerHidden;
        bool badgeHidden;
        ui::ContentMode mode;
    } cases[] = {
        {0, true, true, ui::ContentMode::ScaleToFill},
        {1, true, false, ui::ContentMode::ScaleToFill},
        {2, false, true, ui::ContentMode::ScaleAspectFill},
    };
    // The badge follows the update count: 0 hides it and 3 shows it. The advertisement has no
    // count but a corner mark, and it is the one whose picture is fitted by ScaleAspectFill.
    for (const auto& c : cases) {
        auto view = cell->itemView(c.index);
        EXPECT_EQ(view->adLable->isHidden(), c.cornerHidden) << c.index;
        EXPECT_EQ(view->updateImage->isHidden(), c.badgeHidden) << c.index;
        EXPECT_EQ(view->coverImage->contentMode(), c.mode) << c.index;
    }
    // The title comes from the item itself; the record's own title, 原生, is not read by the cover.
    EXPECT_EQ(cell->itemView(2)->titleLabel->text(), "推荐");
    // The native ad's data is attached to the cover showing it.
    bool attached = false;
    // The report holds its view weakly, so lock() is needed to compare it. Record and view must
    // both match, which ties the exposure to this very cover.
    for (const auto& report : platform::NativeAdLoader::reports())
        if (report.kind == platform::NativeAdLoader::Report::Kind::Exposure && report.record == native->gdtAdItem &&
            report.view.lock() == cell->itemView(2))
            attached = true;
    EXPECT_TRUE(attached);
}

// An advertisement's cover shows its corner mark in the orange corner label; one without a corner
// mark shows no label at all, not an empty orange box (drawn: the corner's pixels).
TEST_F(ShelfCellsTest, AnAdvertisementsCornerShowsItsMarkOrNothing) {
    for (const bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "marked" : "no mark");
        auto ad = ownAd(7);
        if (!marked) ad->cornerMark.clear();
        auto cell = gridRow({ad}, false);
        auto view = cell->itemView(0);
        // Drawn at scale 2, so each point covers two pixels; the point coordinates below are
        // doubled to find the pixel.
        const auto picture = ui::ViewRenderer::render(*view, 2);
        // The corner label's middle, in the cover's top right corner, away from its text.
        const auto corner = view->adLable->convertRectToView(view->adLable->bounds(), view.get());
        const auto colour = picture.colorAt(static_cast<int>((corner.x() + 3) * 2), static_cast<int>((corner.y() + 10) * 2));
        // The green range does the sorting: white has green at 1 and fails, as does pure red with
        // green at 0, so neither a blank corner nor a red one passes as orange.
        const bool orange = colour.red > 0.9 && colour.green > 0.2 && colour.green < 0.45 && colour.blue < 0.2;
        EXPECT_EQ(orange, marked) << colour.red << " " << colour.green << " " << colour.blue;
        EXPECT_EQ(view->adLable->text(), marked ? "热门" : "");
    }
}

TEST_F(ShelfCellsTest, TapsReportTheComicTheAdvertisementOrTheEditModeMark) {
    auto ad = ownAd(9);
    ad->ADItem = std::make_shared<AdvertiseItem>();
    ad->ADItem->identifer = "9";
    auto cell = gridRow({comic(41), ad}, false);
    std::vector<std::string> tapped;
    std::vector<std::string> ads;
    cell->itemTapBlock = [&](const std::string& id) { tapped.push_back(id); };
    cell->ADBlock = [&](const std::shared_ptr<AdvertiseItem>& item) { ads.push_back(item ? item->identifer : "none"); };
    // The two taps take different ways out: a comic reports its id as text through itemTapBlock,
    // an advertisement hands its ADItem to ADBlock.
    window->tap(centreOf(cell->itemView(0)->coverImage));
    window->tap(centreOf(cell->itemView(1)->coverImage));
    EXPECT_EQ(tapped, std::vector<std::string>{"41"});
    EXPECT_EQ(ads, std::vector<std::string>{"9"});

    // Refilled in edit mode: the overlay takes the picture's tap; the check button reports once.
    std::vector<Item> marked;
    cell->editModeSelectBlock = [&](const Item& item) { marked.push_back(item); };
    cell->setIsSelectDelete(true);
    cell->setCell(0, cell->items(), 1);
    window->layoutIfNeeded();
    // The same point as before the refill, but the overlay now lies above the picture, so
    // editModeSelectBlock is called and tapped stays at one entry.
    window->tap(centreOf(cell->itemView(0)->coverImage));
    window->tap(centreOf(cell->itemView(0)->selectBtn));
    EXPECT_EQ(tapped.size(), 1u);
    ASSERT_EQ(marked.size(), 2u);
    EXPECT_FALSE(cell->items()[0]->checked);  // marked by the first tap, unmarked by the second
    EXPECT_TRUE(cell->selectArray.empty());
}

TEST_F(ShelfCellsTest, LeavingEditModeClearsTheMarksOnScreenButNotTheItemsFlagsAndARefilledMarkedItemUnmarks) {
    auto first = comic(1);
    auto second = comic(2);
    auto cell = gridRow({first, second}, true);
    window->tap(centreOf(cell->itemView(0)->editModeCoverView));
    EXPECT_TRUE(first->checked);
    // The mark is kept in three places that a tap changes together: the item's checked flag, the
    // button's picture and the row's selectArray.
    EXPECT_EQ(cell->itemView(0)->selectBtn->imageForState(ui::ControlStates::Normal).name(), "shelf_checked");
    EXPECT_EQ(cell->selectArray.size(), 1u);

    cell->setIsSelectDelete(false);
    cell->setCell(0, {first, second}, 1);
    EXPECT_TRUE(cell->itemView(0)->editModeCoverView->isHidden());
    EXPECT_EQ(cell->itemView(0)->selectBtn->imageForState(ui::ControlStates::Normal).name(), "shelf_unchecked");
    // The flag belongs to the item and outlives the mode, so whoever needs a fresh selection has
    // to clear it on the items.
    EXPECT_TRUE(first->checked);

    // Back in edit mode after a refill: the item shows its mark, and a tap takes it off.
    cell->setIsSelectDelete(true);
    cell->setCell(0, {first, second}, 1);
    window->layoutIfNeeded();
    // A refill does not rebuild selectArray from the flags, so the array is empty while the first
    // item is still checked.
    EXPECT_TRUE(cell->selectArray.empty());
    window->tap(centreOf(cell->itemView(0)->editModeCoverView));
    // The tap goes by the item's flag, not by selectArray; going by the empty array would have
    // marked the item a second time.
    EXPECT_FALSE(first->checked);
    EXPECT_TRUE(cell->selectArray.empty());
}

TEST_F(ShelfCellsTest, ALongPressOnAnAdvertisementCoverReachesTheDeleteBlockWithTheRowsTag) {
    auto ad = ownAd(5);
    auto cell = gridRow({comic(1), ad}, false, 3);
    std::vector<std::pair<Item, long>> deletes;
    cell->deleteBlock = [&](const Item& item, long index) { deletes.emplace_back(item, index); };
    window->longPress(centreOf(cell->itemView(1)), 0.6);
    EXPECT_TRUE(deletes.empty());  // shorter than 0.7 s
    window->longPress(centreOf(cell->itemView(1)), 0.8);
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0].first, ad);
    // The index is the row's tag, 3, and not the cover's place in the row, 1; the item tells which
    // cover was pressed.
    EXPECT_EQ(deletes[0].second, 3);
}

TEST_F(ShelfCellsTest, AListRowShowsReadingStateBadgeColourAndItsButtonAsTheItemAsks) {
    // Type 0 is a comic and 1 an advertisement. A read part of 未看 counts as never read, just like
    // an empty one: no 看到 prefix and no button. An empty update part gives 获取最近更新失败. Edit mode
    // wins over both rules for the button: it shows for unread comics and advertisements too, with
    // the delete picture even where circle is 5.
    struct Case {
        const char* name;
        int type;
        std::string readPart;
        std::string updatePart;
        long long updateCount;
        long long circle;
        bool editMode;
        std::string readText;
        std::string updateText;
        bool buttonHidden;
        std::string buttonImage;
        bool badgeHidden;
    } cases[] = {
        {"read comic", 0, "第3话", "第9话", 0, 0, false, "看到：第3话", "第9话", false, "shelf_continue_read", true},
        {"never read", 0, "", "第9话", 0, 0, false, "未看", "第9话", true, "shelf_continue_read", true},
        {"read mark 未看", 0, "未看", "", 2, 0, false, "未看", "获取最近更新失败", true, "shelf_continue_read", false},
        {"circle", 0, "第1话", "第2话", 1, 5, false, "看到：第1话", "第2话", false, "book_shelf_circle", false},
        {"edit mode, unread", 0, "", "第2话", 0, 5, true, "未看", "第2话", false, "book_shelf_delete", true},
        {"advertisement", 1, "", "", 0, 0, false, "", "广告语", true, "shelf_continue_read", true},
        {"advertisement in edit mode", 1, "", "", 0, 0, true, "", "广告语", false, "book_shelf_delete", true},
    };
    for (const auto& c : cases) {
        // A new cell for each case, so that nothing a former case hid or coloured can carry over.
        auto cell = HistoryCell::createWithXib();
        ASSERT_TRUE(cell);
        auto item = std::make_shared<BookShelfBookItem>();
        item->itemType = c.type;
        item->bigBookId = 77;
        item->readPartName = c.readPart;
        item->updatePartName = c.updatePart;
        item->updateCount = c.updateCount;
        item->communitySectionId = c.circle;
        // Comics get the advertisement texts as well, so their cases also prove that a comic row
        // does not show them.
        item->adDescription = "广告语";
        item->cornerMark = "热门";
        cell->setIsEditMode(c.editMode);
        cell->contentItem(item, ui::IndexPath::forRow(0, 0), 0);
        if (c.type == 0) EXPECT_EQ(cell->readTitleLabel->text(), c.readText) << c.name;
        else EXPECT_TRUE(cell->readTitleLabel->isHidden()) << c.name;
        EXPECT_EQ(cell->updataLabel->text(), c.updateText) << c.name;
        EXPECT_EQ(cell->readBtn->isHidden(), c.buttonHidden) << c.name;
        // The picture is set even where the button is hidden, so it is checked for every case.
        EXPECT_EQ(cell->readBtn->backgroundImageForState(ui::ControlStates::Normal).name(), c.buttonImage) << c.name;
        EXPECT_EQ(cell->updateNewImageView->isHidden(), c.badgeHidden) << c.name;
        EXPECT_EQ(cell->adTitleLabel->isHidden(), c.type == 0) << c.name;
        // From one update on the label's colour drops to alpha 0.8; with none it stays at 1.0.
        const auto colour = cell->updataLabel->textColor();
        EXPECT_EQ(colour.alpha, c.updateCount >= 1 ? 0.8 : 1.0) << c.name;
    }
}

TEST_F(ShelfCellsTest, AListRowsButtonReportsTheComicIdAndTheEditMode) {
    auto cell = HistoryCell::createWithXib();
    auto item = std::make_shared<BookShelfBookItem>();
    item->bigBookId = 12345;
    item->readPartName = "第1话";
    std::vector<std::pair<std::string, bool>> clicks;
    cell->buttonClickBlock = [&](const std::string& id, bool edit) { clicks.emplace_back(id, edit); };
    cell->contentItem(item, ui::IndexPath::forRow(0, 0), 1);
    cell->readBtn->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    cell->setIsEditMode(true);
    cell->contentItem(item, ui::IndexPath::forRow(0, 0), 1);
    cell->readBtn->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    // The row was filled twice and pressed once after each fill. If a refill added a second
    // handler, the second press would report twice and make three clicks.
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0], std::make_pair(std::string("12345"), false));
    EXPECT_EQ(clicks[1], std::make_pair(std::string("12345"), true));
}

// A phone row has three tiles that share the width left after 50 points, (375 - 50) / 3 or about
// 108.3 each; an iPad row has four, each 150 wide.
TEST_F(ShelfCellsTest, ARecommendationRowShowsOneTilePerComicAndIgnoresAComicWithoutId) {
    struct Case {
        const char* name;
        std::string model;
        double width;
        std::size_t given;
        std::size_t tiles;
        double tileWidth;
    } cases[] = {
        {"phone, two comics", "iPhone", 375, 2, 3, (375.0 - 50) / 3},
        {"phone, none", "iPhone", 375, 0, 3, (375.0 - 50) / 3},
        {"iPad", "iPad", 1024, 3, 4, 150},
    };
    for (const auto& c : cases) {
        platform::Device::setModel(c.model);
        platform::Screen::setBounds(c.width, 768);
        auto cell = SpecialDetailCell::initWithStyle(ui::TableViewCell::Style::Default, "SpecialDetailCell");
        std::vector<Value> comics;
        for (std::size_t i = 0; i < c.given; ++i)
            comics.push_back(Value{{"bigbook_id", 100 + static_cast<long long>(i)}, {"bigbook_name", "推荐"}, {"coverurl", ""}});
        cell->setCell(3, comics);
        EXPECT_EQ(cell->tag(), 3) << c.name;
        for (std::size_t i = 0; i < c.tiles; ++i) {
            auto tile = cell->tile(static_cast<int>(i));
            ASSERT_TRUE(tile) << c.name;
            // Tiles without a comic are hidden but exist: with two comics on a phone only tile 2
            // is hidden, with none all three are.
            EXPECT_EQ(tile->isHidden(), i >= c.given) << c.name << " " << i;
            EXPECT_DOUBLE_EQ(tile->width(), c.tileWidth) << c.name;
        }
        // The index just past the last tile gives null, which proves that the row has no more than
        // the expected number.
        EXPECT_FALSE(cell->tile(static_cast<int>(c.tiles))) << c.name;
    }
}

TEST_F(ShelfCellsTest, ARecommendationTapOpensItsComicOnlyWhenItHasAnId) {
    auto cell = SpecialDetailCell::initWithStyle(ui::TableViewCell::Style::Default, "SpecialDetailCell");
    const auto screen = platform::Screen::bounds();
    cell->setFrame(ui::Rect{0, 0, screen.width, 200});
    window = std::make_shared<ui::Window>(ui::Rect{0, 0, screen.width, screen.height});
    window->makeKeyAndVisible();
    window->addSubview(cell);
    std::vector<std::string> opened;
    cell->skipBlock = [&](const std::string& id) { opened.push_back(id); };
    // The first comic has a numeric id, which comes back as text; the second has a name but no id,
    // so its tap has nothing to open.
    cell->setCell(0, {Value{{"bigbook_id", 10003}, {"bigbook_name", "甲"}}, Value{{"bigbook_name", "无编号"}}});
    // Filled twice: a tap still reports once.
    cell->setCell(0, {Value{{"bigbook_id", 10003}, {"bigbook_name", "甲"}}, Value{{"bigbook_name", "无编号"}}});
    window->layoutIfNeeded();
    window->tap(centreOf(cell->tile(0)->coverImage));
    window->tap(centreOf(cell->tile(1)->coverImage));
    // One entry proves two things: the second fill added no further tap handler, and the comic
    // without an id did not call skipBlock.
    EXPECT_EQ(opened, std::vector<std::string>{"10003"});
}

}  // namespace
