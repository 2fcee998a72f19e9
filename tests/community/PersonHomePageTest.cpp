/*
 * Drives a user's home page against the test server: its scrolling header, its two lists in a
 * sideways pager, and the buttons that put a listed comic on the reader's own shelf. The header
 * tests set scroll offsets directly and read back positions and alphas after the clock has
 * advanced. The collecting tests sign in, tap a row's button, then compare four things: the stored
 * row, the requests sent, the message shown and the button's picture. Requests arrive
 * asynchronously, so a test waits for the expected ones and lets the page settle before it counts
 * them. A count of zero means something only after that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "catalogue/ComicDetailManager.h"
#include "community/person/PersonCollectComicCell.h"
#include "community/person/PersonScreens.h"
#include "community/person/PersonSelectView.h"
#include "core/net/CircleReplyItem.h"
#include "core/net/PersonCollectModel.h"
#include "core/store/DB.h"
#include "core/util/ValuePath.h"
#include "frame/CircleListJumpHelper.h"
#include "platform/ui/Label.h"
#include "platform/sdk/PushSDK.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "tests/community/PersonPageFixture.h"

namespace ui = platform::ui;

namespace persontest {
namespace {

// The text colour of the selected tab, used to read which page the strip marks.
const platform::Color kPageRed = platform::Color::rgb(255, 0, 0);
// Sent when a comic joins the shelf, so its count tells whether a tap collected anything.
constexpr const char* kSyncPath = "/comic/bigbookcollectadd";
// Sent when collecting also joins the comic's circle, which needs a circle id other than zero.
constexpr const char* kCirclePath = "/comic/communitysectioncollect";
constexpr const char* kListPath = "/comic/bigbookcollectlist";

class PersonHomePageTest : public PersonPageFixture {};

// The list rests at offset -301. The header moves one for one with the scroll, while the tab strip
// below it stops at 64 once the offset reaches -109. Pulling the list down beyond its rest
// enlarges the header instead.
TEST_F(PersonHomePageTest, HeaderStripBarAndStretchFollowTheList) {
    open(topicBy(PersonPageSeed::kEmptyShelfUserId));
    struct Row {
        double offset, headerY, selectY, barAlpha, titleAlpha, scale, shift;
    };
    // shift: the upward move in the scaled space (the transform's ty divided by the scale).
    const double grown = 50 + 128 - 38.4 + 192;  // centre, less the shift, plus the half height at 1.5
    // The title fades in as (offset + 236) / 127, held between 0 and 1: at -200 that is 36 / 127.
    // The rows at -111.6 and -111.54 lie on either side of 0.98 of that fade, where the bar jumps
    // from 0 to 1 with nothing in between. The last row pulls 50 past the rest.
    const std::vector<Row> rows = {
        {-301, 0, 256, 0, 0, 1, 0},
        {-200, -101, 155, 0, (36.0) / 127, 1, 0},
        {-111.6, -189.4, 66.6, 0, 124.4 / 127, 1, 0},
        {-111.54, -189.46, 66.54, 1, 124.46 / 127, 1, 0},
        {-109, -192, 64, 1, 1, 1, 0},
        {-40, -261, 64, 1, 1, 1, 0},
        {-351, 50, grown, 0, 0, 1.5, 25.6},
    };
    for (const auto& row : rows) {
        page->collectTableView->setContentOffset({0, row.offset});
        advance(0.1);
        SCOPED_TRACE(row.offset);
        const auto t = page->topView->transform();
        // The centre is read instead of the frame, because scaling changes the frame but not the
        // centre; 128 is half the header's height of 256.
        EXPECT_NEAR(page->topView->center().y - 128, row.headerY, 1e-6);
        EXPECT_NEAR(page->selectView->frame().origin.y, row.selectY, 1e-6);
        EXPECT_NEAR(page->naviView->alpha(), row.barAlpha, 1e-9);
        EXPECT_NEAR(page->titleLabel->alpha(), row.titleAlpha, 1e-9);
        EXPECT_NEAR(t.d, row.scale, 1e-9);
        // The translation is stored after scaling, so dividing by the scale gives the move in the
        // header's own points: 38.4 / 1.5 = 25.6.
        EXPECT_NEAR(-t.ty / t.d, row.shift, 1e-9);
    }
    EXPECT_EQ(page->titleLabel->text(), "作者的主页");
}

// The WCAG contrast ratio of two opaque colours.
double contrast(const platform::Color& a, const platform::Color& b) {
    auto luminance = [](const platform::Color& c) {
        // Undoes the sRGB gamma, since luminance is a weighted sum of linear channel values.
        auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * lin(c.red) + 0.7152 * lin(c.green) + 0.0722 * lin(c.blue);
    };
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Black on
    // white gives 1.05 / 0.05 = 21, equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The offsets go from rest to docked and back, so the arrow has to change its tint in both
// directions. 4.5 is the WCAG minimum for normal text.
TEST_F(PersonHomePageTest, TheBackArrowStaysVisibleOnTheDockedBar) {
    open(topicBy(PersonPageSeed::kEmptyShelfUserId));
    auto arrow = page->backBtn->imageView();
    // Only a template image is painted in the tint; for another kind the tint compared below would
    // say nothing about the arrow on screen.
    ASSERT_EQ(arrow->image().renderingMode(), platform::Image::RenderingMode::AlwaysTemplate) << "drawn in its tint";
    for (const double offset : {-301.0, -40.0, -301.0}) {
        SCOPED_TRACE(offset);
        page->collectTableView->setContentOffset({0, offset});
        advance(0.1);
        const bool docked = page->naviView->alpha() == 1;
        EXPECT_EQ(docked, offset == -40.0);
        if (docked) {
            EXPECT_GE(contrast(arrow->tintColor(), page->naviView->backgroundColor()), 4.5);
        } else {
            EXPECT_EQ(arrow->tintColor(), platform::Color::white()) << "white over the user card";
        }
    }
}

// Both lists share one header, so the one not being dragged copies the offset up to -109, where
// the strip docks, and stays there. Dragging to -20 therefore leaves the other at -109 and not at
// -20.
TEST_F(PersonHomePageTest, TheOtherListFollowsAndRestsDockedWhileTheDraggedOneKeepsItsOffset) {
    open(topicBy(PersonPageSeed::kEmptyShelfUserId));
    // Makes the second list directly, without paging to it, so both exist before the first scroll.
    page->setupTopicView();
    window->layoutIfNeeded();
    settle();
    page->collectTableView->setContentOffset({0, -200});
    EXPECT_DOUBLE_EQ(page->topicTableView->contentOffset().y, -200);
    page->collectTableView->setContentOffset({0, -250});
    EXPECT_DOUBLE_EQ(page->topicTableView->contentOffset().y, -250);
    page->collectTableView->setContentOffset({0, -20});
    EXPECT_DOUBLE_EQ(page->topicTableView->contentOffset().y, -109);
    EXPECT_DOUBLE_EQ(page->collectTableView->contentOffset().y, -20);
    // Switching lists: the header stays docked.
    page->topicTableView->setContentOffset({0, -100});
    EXPECT_DOUBLE_EQ(page->selectView->frame().origin.y, 64);
    EXPECT_DOUBLE_EQ(page->collectTableView->contentOffset().y, -109);
}

// A page is 320 wide, so the half lies at 160. Coming from the left, 160 already marks page 1;
// coming from the right, 161 still marks it and 160 marks page 0. The direction of the last move
// decides at the exact half.
TEST_F(PersonHomePageTest, PagerMarksPagesFromHalfAndMakesTheTopicsListOnce) {
    open(topicBy(PersonPageSeed::kEmptyShelfUserId));
    auto& pager = *page->backgroundScrollView;
    auto marked = [this] { return page->selectView->lbls[1]->textColor() == kPageRed ? 1 : 0; };
    pager.setContentOffset({150, 0});
    EXPECT_EQ(marked(), 0);
    EXPECT_FALSE(page->topicTableView);
    pager.setContentOffset({160, 0});
    EXPECT_EQ(marked(), 1);
    ASSERT_TRUE(page->topicTableView);
    // Kept to compare by identity at the end: scrolling back and forth and tapping a tab must not
    // build a second topics list.
    auto made = page->topicTableView;
    pager.setContentOffset({170, 0});
    pager.setContentOffset({161, 0});  // moving left, above half: still page 1
    EXPECT_EQ(marked(), 1);
    pager.setContentOffset({160, 0});
    EXPECT_EQ(marked(), 0);
    // A tab tap scrolls, animated, and keeps the one list.
    page->selectView->tapAtX(250);
    EXPECT_DOUBLE_EQ(pager.contentOffset().x, 160);  // not there yet
    advance(1.0);
    EXPECT_DOUBLE_EQ(pager.contentOffset().x, 320);
    EXPECT_EQ(page->topicTableView, made);
}

// An empty answer and a failed request must look different: the first shows the picture and no
// message, the second the message and no picture.
TEST_F(PersonHomePageTest, EmptyShelfShowsThePictureAndAFailureTheMessage) {
    open(topicBy(PersonPageSeed::kEmptyShelfUserId));
    EXPECT_FALSE(page->collectNoDataImgView->isHidden());
    EXPECT_EQ(page->collectNoDataImgView->frame(), (ui::Rect{10, 100, 300, 100}));
    EXPECT_TRUE(hudTexts().empty());

    // Must be scripted before the page opens, as opening already sends the list request.
    scriptFailure(kListPath);
    open(topicBy(PersonPageSeed::kShelfUserId));
    EXPECT_TRUE(page->collectNoDataImgView->isHidden());
    EXPECT_EQ(hudTexts(), std::vector<std::string>{"网络错误,请稍后再试"});
}

// When both a topic and a reply are given, the topic's user is requested and named; the reply
// counts only without a topic. The reply's id is above 2147483647, so narrowing it to a signed
// 32-bit integer or printing it with an exponent would show in the query.
TEST_F(PersonHomePageTest, TheTopicDecidesTheUserAndAReplysIdGoesOutInDecimal) {
    auto reply = CircleReplyItem::initWithDict(Value{{"userid", PersonPageSeed::kEmptyShelfUserId}, {"screenname", "回复者"}});
    open(topicBy(PersonPageSeed::kShelfUserId, "楼主"), reply);
    EXPECT_EQ(server.script().lastRequest(kListPath)->query.at("userid"), std::to_string(PersonPageSeed::kShelfUserId));
    EXPECT_EQ(page->titleLabel->text(), "楼主的主页");
    open(nullptr, reply);
    EXPECT_EQ(server.script().lastRequest(kListPath)->query.at("userid"), "3000000904");
    EXPECT_EQ(page->titleLabel->text(), "回复者的主页");
}

// The jump helper finds the page through the registry, so registration has to come first. The
// clock then runs long enough for the push before the top controller is read.
TEST_F(PersonHomePageTest, TheRouteOpensThisPageOnceRegistered) {
    registerPersonScreens();
    auto topic = topicBy(PersonPageSeed::kShelfUserId, "楼主");
    CircleListJumpHelper::circleUserImageJumpWithItem(topic, nullptr, root);
    advance(0.6);
    auto shown = std::dynamic_pointer_cast<PersonHomePageVC>(nav->topViewController());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->userid, PersonPageSeed::kShelfUserId);
    EXPECT_TRUE(waitForRequests(kListPath, 1));
}

class PersonCollectTest : public PersonPageFixture {
protected:
    // A signed-in reader is needed for collecting to reach the server. The push calls are cleared
    // so that the failure test can expect none.
    void SetUp() override {
        PersonPageFixture::SetUp();
        signIn(apiserver::SampleCatalogue::kFirstUserId + 5);
        platform::PushSDK::resetForTesting();
    }
    // The cell of the row showing the comic, laid out.
    std::shared_ptr<PersonCollectComicCell> cellOf(long long bigbookid) {
        for (std::size_t i = 0; i < page->collectDataArr.size(); ++i) {
            if (page->collectDataArr[i]->bigbookid != bigbookid) continue;
            return std::dynamic_pointer_cast<PersonCollectComicCell>(
                page->collectTableView->cellForRowAtIndexPath({0, static_cast<int>(i)}));
        }
        return nullptr;
    }
    // A failed assertion here leaves only this helper, so the calling test goes on with its own
    // checks. The event is sent to the button itself, whatever its place on the screen.
    void tap(long long bigbookid) {
        auto cell = cellOf(bigbookid);
        ASSERT_TRUE(cell) << bigbookid;
        cell->collectComicBtn->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    }
    // The comic at place k of the seeded catalogue; k must be below the number of comics, as it is
    // not checked.
    long long comic(int k) const { return state->catalogue().comics()[static_cast<std::size_t>(k)].bigbookid; }
};

// The comic is put on the shelf before the page opens, which already sends one sync request.
// Waiting for that one first makes the final count of 1 mean that the tap sent none.
TEST_F(PersonCollectTest, AlreadyOnTheShelfSaysSoAndReportsNothing) {
    auto book = loadComic(comic(0));
    ASSERT_TRUE(book);
    ASSERT_TRUE(ComicDetailManager::addComicBookCollectionWithBigBookInfo(*book));
    ASSERT_TRUE(waitForRequests(kSyncPath, 1));
    open(topicBy(PersonPageSeed::kShelfUserId));
    ASSERT_EQ(page->collectDataArr.size(), static_cast<std::size_t>(PersonPageSeed::kShelfComicCount));
    EXPECT_EQ(cellOf(comic(0))->collectImageName, PersonCollectComicCell::kImageCollected);
    tap(comic(0));
    settle();
    EXPECT_EQ(hudTexts(), std::vector<std::string>{"已收藏"});
    EXPECT_EQ(requests(kSyncPath), 1);
}

// The stored row differs from the listed entry in name, circle and chapter, and is not collected
// yet. Collecting may only set the flag: the reader's own name and chapter 5 survive, and the
// circle joined is the stored 777.
TEST_F(PersonCollectTest, AStoredRowKeepsItsOwnFieldsAndAJoinNamesItsCircle) {
    BigBook mine;
    mine.bigbook_id = comic(1);
    mine.bigbook_name = std::string("我的书名");
    mine.communitysectionid = 777;
    mine.read_bookid = 5;
    ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(mine));
    open(topicBy(PersonPageSeed::kShelfUserId));
    EXPECT_EQ(cellOf(comic(1))->collectImageName, PersonCollectComicCell::kImageCollect);
    tap(comic(1));
    ASSERT_TRUE(waitForRequests(kSyncPath, 1));
    ASSERT_TRUE(waitForRequests(kCirclePath, 1));
    settle();
    const Value stored = row(comic(1));
    EXPECT_EQ(stored["bigbook_name"], "我的书名");
    EXPECT_EQ(stored["read_bookid"], 5);
    EXPECT_EQ(stored["iscollected"], true);
    EXPECT_EQ(server.script().lastRequest(kCirclePath)->body["communitysectionid"], "777");
    EXPECT_EQ(requests(kSyncPath), 1);
    EXPECT_EQ(hudTexts(), std::vector<std::string>{"添加书架成功请点击书架查看"});
    EXPECT_EQ(cellOf(comic(1))->collectImageName, PersonCollectComicCell::kImageCollected);
}

TEST_F(PersonCollectTest, ANewRowTakesTheListedFieldsAndJoinsNoCircleZero) {
    open(topicBy(PersonPageSeed::kShelfUserId));
    // A copy taken before the tap, so the stored row is compared with the entry as it was listed.
    const auto listed = *page->collectDataArr[2];
    tap(listed.bigbookid);
    ASSERT_TRUE(waitForRequests(kSyncPath, 1));
    settle();
    const Value stored = row(listed.bigbookid);
    EXPECT_EQ(stored["bigbook_name"], listed.name);
    EXPECT_EQ(stored["bigbook_author"], listed.author);
    EXPECT_EQ(stored["read_bookid"], listed.bookid);
    EXPECT_EQ(stored["iscollected"], true);
    EXPECT_EQ(requests(kSyncPath), 1);
    // Counted after settling, so a join request sent late would still be noticed.
    EXPECT_EQ(requests(kCirclePath), 0);
    EXPECT_EQ(cellOf(listed.bigbookid)->collectImageName, PersonCollectComicCell::kImageCollected);
}

TEST_F(PersonCollectTest, AFailedShelfWriteSaysSoAndJoinsNothing) {
    // SQLite aborts an update that sets the collected flag; inserting a row does not fire this
    // trigger. The failure thus comes from the database itself, and the page must stop there: no
    // sync, no join, no push call, and the button keeps its first picture.
    ASSERT_TRUE(DB::instance().executeUpdate(
        "create trigger refuse_collect before update of iscollected on bigbook_info begin select raise(abort, 'refused'); end"));
    open(topicBy(PersonPageSeed::kShelfUserId));
    tap(comic(0));
    settle();
    EXPECT_EQ(hudTexts(), std::vector<std::string>{"加入收藏失败，请重试"});
    EXPECT_EQ(requests(kSyncPath), 0);
    EXPECT_EQ(requests(kCirclePath), 0);
    EXPECT_TRUE(platform::PushSDK::recordedCalls().empty());
    EXPECT_EQ(cellOf(comic(0))->collectImageName, PersonCollectComicCell::kImageCollect);
}

// The shelf starts empty, so the entry pushed in below is row 0. It has no fields at all: the
// labels must show empty text, and without a comic id the tap must stay silent and send nothing.
TEST_F(PersonCollectTest, AnEntryWithoutFieldsShowsEmptyLabelsAndWithoutAnIdCollectsNothing) {
    open(topicBy(PersonPageSeed::kEmptyShelfUserId));
    page->collectDataArr.push_back(PersonCollectModel::initWithJsonExcludeKeyWord(Value::object()));
    page->collectTableView->reloadData();
    window->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<PersonCollectComicCell>(page->collectTableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->comicNameLab->text(), "");
    EXPECT_EQ(cell->comicUpdateLal->text(), "");
    cell->collectComicBtn->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    settle();
    EXPECT_TRUE(hudTexts().empty());
    EXPECT_EQ(requests(kSyncPath), 0);
    EXPECT_EQ(cell->collectImageName, PersonCollectComicCell::kImageCollect);
}

}  // namespace
}  // namespace persontest
