// The special's page: what it asks for, the two sections and their headers, blocks growing to their
// picture's ratio, failures, taps on comics and blocks, and a record without an id.
#include <gtest/gtest.h>

#include "core/util/ConfigDefine.h"
#include "discovery/specials/SpecialComicCell.h"
#include "discovery/specials/SpecialContentCell.h"
#include "discovery/specials/SpecialDetailReusableView.h"
#include "discovery/specials/SpecialDetailVC.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/discovery/SpecialsFixture.h"

namespace specialstest {
namespace {

namespace ui = platform::ui;

class SpecialDetailVCTest : public SpecialsFixture {
protected:
    std::shared_ptr<SpecialDetailVC> openPage(const Value& record) {
        auto page = std::make_shared<SpecialDetailVC>();
        page->dataModel = BookListModel::initWithJsonExcludeKeyWord(record);
        nav->pushViewController(page, false);
        return page;
    }
    // The waits only prove that both requests went out; settle gives the replies time to be
    // handled, and the forced layout brings frames and cells up to date before a test reads them.
    // The scripts must be in place before this call.
    std::shared_ptr<SpecialDetailVC> openAndLoad(long long id = 5) {
        auto page = openPage({{"specialid", id}, {"name", "热血专题"}});
        EXPECT_TRUE(waitForRequests(kDescPath, 1));
        EXPECT_TRUE(waitForRequests(kComicsPath, 1));
        settle();
        window->layoutIfNeeded();
        return page;
    }
    static std::optional<ui::CollectionViewLayoutAttributes> header(SpecialDetailVC& page, int section) {
        return page.collectionView.lock()->collectionViewLayout()->layoutAttributesForSupplementaryViewOfKind(
            ui::elementKindSectionHeader, {section, 0});
    }
    // Asks the page itself for the header view instead of searching the grid. "(none)" keeps a
    // missing view, or one of another class, apart from a header whose title is empty.
    static std::string headerText(SpecialDetailVC& page, int section) {
        auto grid = page.collectionView.lock();
        auto view = std::dynamic_pointer_cast<SpecialDetailReusableView>(
            page.collectionViewViewForSupplementaryElementOfKind(*grid, ui::elementKindSectionHeader, {section, 0}));
        return view ? view->titleLabel->text() : "(none)";
    }
    // The argument is a text of two numbers with a bar between them when method is 9, such as
    // "21|3"; the description is built from the title, so a cell's text shows which block filled
    // it.
    static Value block(const std::string& title, const std::string& cover, long long method, const std::string& argument) {
        return Value{{"title", title}, {"description", title + "：一段说明文字"}, {"coverurl", cover},
                     {"targetmethod", method}, {"targetargument", argument}};
    }
};

TEST_F(SpecialDetailVCTest, BlocksThenComicsUnderTheirHeaders) {
    const std::string wide = picture("wide", 700, 350);
    scriptBlocks(Value::array({block("第一块", wide, 4, "10001"), block("第二块", "", 9, "21|3")}));
    // The ids mix numbers and a text, and the fourth comic is there to force a second row.
    scriptComics(Value::array({comicRow(10001, "甲"), comicRow("10002", "乙"), comicRow(10003, "丙"), comicRow(10004, "丁")}));
    auto page = openAndLoad();
    EXPECT_EQ(page->navTitle(), "热血专题");

    const auto desc = server.script().lastRequest(kDescPath);
    EXPECT_EQ(desc->method, "GET");
    EXPECT_EQ(desc->param("specialid"), "5");
    const auto comics = server.script().lastRequest(kComicsPath);
    EXPECT_EQ(comics->method, "POST");
    // The id travels as a number in this body, while the page number and size are texts; the GET
    // above carries the same id as query text.
    EXPECT_EQ(comics->body["special"], 5);
    EXPECT_EQ(comics->body["pageno"], "1");
    EXPECT_EQ(comics->body["pagesize"], "30");
    EXPECT_EQ(comics->body["appversionno"], ConfigDefine::appVersionName());

    auto grid = page->collectionView.lock();
    ASSERT_EQ(grid->numberOfItemsInSection(0), 2);
    ASSERT_EQ(grid->numberOfItemsInSection(1), 4);
    EXPECT_DOUBLE_EQ(header(*page, 0)->frame.size.height, 12);
    EXPECT_EQ(headerText(*page, 0), "");
    EXPECT_DOUBLE_EQ(header(*page, 1)->frame.size.height, 30);
    EXPECT_EQ(headerText(*page, 1), "推荐作品");

    // Three comics to a row, inside 10-point margins.
    const double w = (375 - 44) / 3.0;
    // Taking 44 from 375 leaves 331 for three cells, 110.33 each: 20 points go to the margins and
    // 24 to the two gaps. The height is then 110.33 * 1.3 + 25, about 168.43. The third cell must
    // end at 365, which is the right margin.
    auto first = grid->layoutAttributesForItemAtIndexPath({1, 0});
    auto third = grid->layoutAttributesForItemAtIndexPath({1, 2});
    auto fourth = grid->layoutAttributesForItemAtIndexPath({1, 3});
    EXPECT_DOUBLE_EQ(first->frame.size.width, w);
    EXPECT_DOUBLE_EQ(first->frame.size.height, w * 1.3 + 25);
    EXPECT_DOUBLE_EQ(first->frame.origin.x, 10);
    EXPECT_DOUBLE_EQ(third->frame.origin.y, first->frame.origin.y);
    EXPECT_DOUBLE_EQ(third->frame.origin.x + w, 365);
    EXPECT_GT(fourth->frame.origin.y, first->frame.origin.y);

    // The picture arrives: the first block takes the picture's ratio; the second keeps 353 : 210.
    ASSERT_TRUE(runUntil([&] { return page->specialContents[0]->coverImageHeight == 175.5; }, 10));
    settle();
    window->layoutIfNeeded();
    // The cover is 351 wide, 12 points in from each side, so a 700 by 350 picture gives 351 * 350
    // / 700 = 175.5 in place of the placeholder's 208.81 or so. The text starts 5 points below, at
    // 180.5. These attributes are read after a fresh settle and layout because the row's height
    // has changed since the first one.
    auto grown = grid->layoutAttributesForItemAtIndexPath({0, 0});
    EXPECT_DOUBLE_EQ(grown->frame.size.width, 375);
    EXPECT_DOUBLE_EQ(grown->frame.size.height, page->specialContents[0]->cellHeight);
    auto cell = std::dynamic_pointer_cast<SpecialContentCell>(grid->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->contentImageView->frame(), (ui::Rect{12, 0, 351, 175.5}));
    EXPECT_DOUBLE_EQ(cell->contentLabel->y(), 180.5);
    EXPECT_EQ(cell->contentLabel->text(), "第一块：一段说明文字");
    // Compared with a tolerance, since the placeholder's ratio is kept in single precision and the
    // quotient here is not.
    EXPECT_NEAR(page->specialContents[1]->coverImageHeight, 351.0 * 210 / 353, 1e-4);
    auto comic = std::dynamic_pointer_cast<SpecialComicCell>(grid->cellForItemAtIndexPath({1, 1}));
    ASSERT_TRUE(comic);
    EXPECT_EQ(comic->comicNameLabel->text(), "乙");
}

TEST_F(SpecialDetailVCTest, WithoutComicsTheSecondHeaderIsATwoPointStrip) {
    scriptBlocks(Value::array({block("唯一块", "", 4, "10001")}));
    scriptComics(Value::array());
    auto page = openAndLoad();
    auto grid = page->collectionView.lock();
    EXPECT_EQ(grid->numberOfItemsInSection(0), 1);
    EXPECT_EQ(grid->numberOfItemsInSection(1), 0);
    // The header does not vanish with its comics: it shrinks from 30 points to 2 and loses its
    // title. An empty list is no failure either, so no message appears.
    EXPECT_DOUBLE_EQ(header(*page, 1)->frame.size.height, 2);
    EXPECT_EQ(headerText(*page, 1), "");
    EXPECT_TRUE(hudTexts(page->view()).empty());
}

TEST_F(SpecialDetailVCTest, EachFailedRequestSaysSoAndTheOtherSectionStillFills) {
    struct Case {
        bool descFails, comicsFails;
        int blocks, comics, messages;
    };
    // Both requests are independent, so the rows cover either one failing alone and both together;
    // the last number is how many messages must be on the page.
    const std::vector<Case> cases = {{true, false, 0, 2, 1}, {false, true, 1, 0, 1}, {true, true, 0, 0, 2}};
    for (const auto& c : cases) {
        server.script().clear();
        nav->popToRootViewControllerAnimated(false);
        if (c.descFails) scriptFailure(kDescPath);
        else scriptBlocks(Value::array({block("块", "", 4, "1")}));
        if (c.comicsFails) scriptFailure(kComicsPath);
        else scriptComics(Value::array({comicRow(1, "一"), comicRow(2, "二")}));
        auto page = openAndLoad();
        auto grid = page->collectionView.lock();
        EXPECT_EQ(grid->numberOfItemsInSection(0), c.blocks);
        EXPECT_EQ(grid->numberOfItemsInSection(1), c.comics);
        // Two failures must leave two equal messages, one for each request. A spinner without text
        // would add an empty entry, so this also shows that no spinner is left.
        EXPECT_EQ(hudTexts(page->view()), std::vector<std::string>(c.messages, "网络错误,请稍后再试"));
    }
}

TEST_F(SpecialDetailVCTest, ComicsOpenByDecimalIdAndBlocksFollowTheirTarget) {
    scriptBlocks(Value::array({block("去书单", "", 9, "21|3"), block("去专题", "", 9, "2|2")}));
    scriptComics(Value::array({comicRow(10001, "数"), comicRow("10002", "文"), comicRow("abc", "坏"), comicRow(nullptr, "空"),
                               comicRow(1.5, "小数")}));
    auto page = openAndLoad();
    auto grid = page->collectionView.lock();
    // Indexed by the comic's position: the number 10001 and the text "10002" open a page, while
    // "abc", null and 1.5 name no comic.
    const std::vector<std::optional<std::string>> opens = {"10001", "10002", std::nullopt, std::nullopt, std::nullopt};
    for (int i = 0; i < static_cast<int>(opens.size()); ++i) {
        page->collectionViewDidSelectItemAtIndexPath(*grid, {1, i});
        advance(0.5);
        auto detail = topPlaceholder(ScreenKind::ComicDetail);
        EXPECT_EQ(static_cast<bool>(detail), opens[i].has_value()) << i;
        if (detail) {
            EXPECT_EQ(detail->params()["bigBookId"], *opens[i]);
            nav->popViewControllerAnimated(false);
        }
        // Holds in both cases: a refused tap never left the page, and an opened detail has just
        // been popped.
        EXPECT_EQ(nav->topViewController(), page) << i;
    }

    // The target splits at the bar: the first number is the id and the second picks the screen.
    // "21|3" opens book list 21 under the block's title, and "2|2" below opens special 2.
    page->collectionViewDidSelectItemAtIndexPath(*grid, {0, 0});
    advance(0.5);
    auto list = topPlaceholder(ScreenKind::BookListDetail);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->params()["specialid"], 21);
    EXPECT_EQ(list->params()["name"], "去书单");
    nav->popViewControllerAnimated(false);
    page->collectionViewDidSelectItemAtIndexPath(*grid, {0, 1});
    advance(0.5);
    ASSERT_TRUE(topPlaceholder(ScreenKind::SpecialDetail));
    EXPECT_EQ(topPlaceholder(ScreenKind::SpecialDetail)->params()["specialid"], 2);
}

TEST_F(SpecialDetailVCTest, ARecordWithoutAnIdAsksNothingAndShowsEmptySections) {
    // Replies are ready although none should be fetched, so a request sent by mistake would fill
    // the sections and be noticed.
    scriptBlocks(Value::array({block("块", "", 4, "1")}));
    scriptComics(Value::array({comicRow(1, "一")}));
    for (const Value& record : {Value{{"name", "无编号"}}, Value{{"specialid", "abc"}, {"name", "坏编号"}}}) {
        nav->popToRootViewControllerAnimated(false);
        auto page = openPage(record);
        settle();
        window->layoutIfNeeded();
        auto grid = page->collectionView.lock();
        EXPECT_EQ(grid->numberOfItemsInSection(0), 0);
        EXPECT_EQ(grid->numberOfItemsInSection(1), 0);
        EXPECT_DOUBLE_EQ(header(*page, 1)->frame.size.height, 2);
    }
    auto bare = std::make_shared<SpecialDetailVC>();
    nav->pushViewController(bare, false);
    // This page has no record at all. Settling first gives a stray request time to go out; the
    // counts of zero below cover all three pages.
    settle();
    EXPECT_EQ(bare->navTitle(), "");
    EXPECT_EQ(requests(kDescPath), 0);
    EXPECT_EQ(requests(kComicsPath), 0);
}

TEST_F(SpecialDetailVCTest, RowsWithNullsShowEmptyTexts) {
    scriptBlocks(Value::array({Value{{"title", nullptr}, {"description", nullptr}, {"coverurl", nullptr}}}));
    scriptComics(Value::array({Value{{"bigbook_id", 7}, {"bigbook_name", nullptr}, {"coverurl", nullptr}}, Value::object()}));
    auto page = openAndLoad();
    auto grid = page->collectionView.lock();
    // The empty object still counts as a comic, so a row without fields keeps its place in the
    // grid.
    ASSERT_EQ(grid->numberOfItemsInSection(1), 2);
    auto comic = std::dynamic_pointer_cast<SpecialComicCell>(grid->cellForItemAtIndexPath({1, 0}));
    ASSERT_TRUE(comic);
    EXPECT_EQ(comic->comicNameLabel->text(), "");
    auto content = std::dynamic_pointer_cast<SpecialContentCell>(grid->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(content);
    EXPECT_EQ(content->contentLabel->text(), "");
    // A null cover address leaves the block at its placeholder height.
    EXPECT_NEAR(page->specialContents[0]->coverImageHeight, 351.0 * 210 / 353, 1e-4);
}

}  // namespace
}  // namespace specialstest
