// The page on show follows its chapter while the chapter's page count changes under it: 第2话 is
// listed with 18 pages, its page list (held back at the server until the test lets it go) brings
// 16. Every view of the page (the status strip, the open panel's page label and slider, the chapter
// grid over it, the reader's own page and count, the page's bullet comments) says the same page of the same count as the
// reading record once the list is in, without the panel being opened again; and a turn the list
// arrives in the middle of (a swipe while the finger moves or while the page settles, a tap's
// step) keeps its direction, in every reader and hand, on screen and in what is stored.
#include <optional>
#include <string>

#include "core/store/DB.h"
#include "platform/device/Screen.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Window.h"
#include "reader/danmaku/DanmuInfoButton.h"
#include "reader/panels/GridCollectionViewCell.h"
#include "reader/panels/LandscapeSetupView.h"
#include "reader/panels/PortraintSetupView.h"
#include "reader/views/BookReaderInfoView.h"
#include "tests/reader/ReadingScreenFixture.h"
#include "tests/support/Replies.h"

namespace readertest {
namespace follows_count {

namespace ui = platform::ui;

constexpr long long kChapter = 2;
constexpr long long kListed = 18;
constexpr long long kBrought = 16;

enum class Mode { PagesRight, PagesLeft, Strip, StripLeftHandSet, Landscape, LandscapeLeftHandSet };

const char* name(Mode m) {
    switch (m) {
        case Mode::PagesRight: return "pages, right hand";
        case Mode::PagesLeft: return "pages, left hand";
        case Mode::Strip: return "strip";
        case Mode::StripLeftHandSet: return "strip, the left hand set";
        case Mode::Landscape: return "landscape";
        case Mode::LandscapeLeftHandSet: return "landscape, the left hand set";
    }
    return "?";
}

bool isLandscape(Mode m) { return m == Mode::Landscape || m == Mode::LandscapeLeftHandSet; }
bool isStrip(Mode m) { return m == Mode::Strip || m == Mode::StripLeftHandSet; }
bool isRightHand(Mode m) { return m == Mode::PagesRight || m == Mode::Strip || m == Mode::Landscape; }

class PositionFollowsCountTest : public ReadingScreenTest {
protected:
    double width() const { return platform::Screen::bounds().width; }
    double height() const { return platform::Screen::bounds().height; }

    // 第3话 opened at page 1 (its pages at hand), then one turn back into 第2话, whose page list is
    // held back: the reader shows the last page of the 18 listed.
    void turnBackIntoTheChapter(Mode m, bool bulletComments = false) {
        server.script().clear();
        scriptInfo(kPageListPath, numberedPageList(kChapter, kBrought));
        server.script().delayNext(kPageListPath, testsupport::kHeld);
        Opening o;
        o.portrait = !isLandscape(m);
        o.rightHand = isRightHand(m);
        o.strip = isStrip(m);
        o.listedCounts = {20, kListed, 20};
        o.uncached = {kChapter};
        o.bulletComments = bulletComments;
        o.chapter = 3;
        o.page = 1;
        ASSERT_TRUE(open(o));
        if (m == Mode::PagesRight) tapAt(20, height() / 2);
        else if (m == Mode::PagesLeft) tapAt(width() - 20, height() / 2);
        else if (isStrip(m)) tapAt(width() / 2, 20);
        else tapAt(width() - 20, height() / 2);
        advance(0.5);  // the turn settles
        ASSERT_FALSE(screen->readerInUse()->isScrollingByItself());
        ASSERT_EQ(shownPage(), std::make_pair(kChapter, kListed));
        ASSERT_TRUE(manager().isAwaitingPageList());
    }

    // Lets the held page list go and runs the main loop (not the clock) until it is handled.
    void letTheListCome() {
        server.script().interruptDelays();
        const bool came = runUntil([] { return !manager().isAwaitingPageList(); }, 10);
        server.script().allowDelays();
        ASSERT_TRUE(came) << "the page list never came";
    }

    std::shared_ptr<ReaderSetupPanel> panelOnShow() const {
        if (screen->portraintSetupView && !screen->portraintSetupView->isHidden()) return screen->portraintSetupView;
        if (screen->landscapeSetupView && !screen->landscapeSetupView->isHidden()) return screen->landscapeSetupView;
        return nullptr;
    }

    // The reader in use: its page as (section, item) and the items of that section.
    std::pair<IndexPath, long long> readerPage() const {
        if (auto pages = screen->portraintReader) {
            const IndexPath at = pages->visibleCurrentIndexPath();
            return {at, pages->numberOfItemsInSection(at.section)};
        }
        std::shared_ptr<StripReaderView> steps =
            screen->barReader ? std::shared_ptr<StripReaderView>(screen->barReader) : screen->landscapeReader;
        if (!steps) return {IndexPath{-1, -1}, -1};
        const IndexPath at = steps->visibleIndexPath();
        return {at, steps->numberOfItemsInSection(at.section)};
    }

    struct Stored {
        std::string partId;
        long long page = 0, totalPage = 0;
    };
    static std::optional<Stored> storedPosition() {
        auto rs = DB::instance().executeQuery("select part_id, page_number, total_page from read_history where book_id=?",
                                              {kBook});
        if (!rs || !rs->next()) return std::nullopt;
        return Stored{rs->stringForColumnIndex(0).value_or(""), rs->longForColumnIndex(1), rs->longForColumnIndex(2)};
    }

    // The record (the manager's chapter and page), the status strip and the reader agree on a page
    // of 第2话 within the 16 pages that came; returns that page.
    long long expectOneShownPage() {
        const auto [chapter, page] = shownPage();
        EXPECT_EQ(chapter, kChapter) << "the reader left the chapter";
        EXPECT_EQ(manager().bookInfo().currentBookPart->totalpage, kBrought);
        EXPECT_GE(page, 1);
        EXPECT_LE(page, kBrought);
        const std::string strip = screen->bookReaderInfoView->infoLabel()->text();
        EXPECT_NE(strip.find("第2话 " + std::to_string(page) + "/16"), std::string::npos) << strip;
        const auto [at, items] = readerPage();
        EXPECT_EQ(at.section, manager().indexPathSectionWithBookPart(*manager().bookInfo().currentBookPart));
        EXPECT_EQ(items, kBrought);
        EXPECT_EQ(manager().pageNumberOfItem(at.item(), kBrought), page) << "the reader shows another page";
        return page;
    }

    // What the next 继续阅读 opens: that page of 第2话, stored with the count shown.
    void expectStored(long long page) {
        nav->popToRootViewControllerAnimated(false);
        advance(0.5);
        manager().drainHistoryWrites();
        const auto stored = storedPosition();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->partId, partIdOf(kChapter));
        EXPECT_EQ(stored->page, page);
        EXPECT_EQ(stored->totalPage, kBrought);
    }

    void startOver() {
        nav->popToRootViewControllerAnimated(false);
        screen.reset();
        advance(0.5);
        manager().drainHistoryWrites();
        ASSERT_TRUE(DB::instance().executeUpdate("delete from read_history"));
    }
};

TEST_F(PositionFollowsCountTest, EveryViewOfThePageFollowsACountThatChangesUnderAnOpenPanel) {
    const Mode modes[] = {Mode::PagesRight, Mode::PagesLeft, Mode::Strip, Mode::Landscape};
    for (const Mode mode : modes) {
        for (const bool gridOpen : {false, true}) {
            SCOPED_TRACE(testing::Message() << name(mode) << (gridOpen ? ", the chapter grid open" : ", the panel open"));
            startOver();
            turnBackIntoTheChapter(mode);
            if (HasFatalFailure()) return;
            // The middle of the page, clear of the refresh button of a page waiting for its list.
            if (isStrip(mode)) tapAt(150, 420);
            else tapAt(150, 260);
            auto panel = panelOnShow();
            ASSERT_TRUE(panel) << "no panel on show";
            EXPECT_EQ(panel->pageLabel()->text(), "18/18");
            if (gridOpen) panel->showGrid();

            letTheListCome();
            advance(0.5);

            // The same panel, never opened again, says what the strip and the reader say.
            ASSERT_EQ(panelOnShow(), panel);
            const long long page = expectOneShownPage();
            EXPECT_EQ(page, kBrought);
            EXPECT_EQ(panel->partNameLabel()->text(), "第2话");
            EXPECT_EQ(panel->pageLabel()->text(), std::to_string(page) + "/16");
            EXPECT_EQ(panel->pageSlider()->minimumValue(), 1);
            EXPECT_EQ(panel->pageSlider()->maximumValue(), kBrought);
            EXPECT_EQ(panel->pageSlider()->value(), page);
            EXPECT_EQ(panel->isGridOpen(), gridOpen);
            if (gridOpen) {
                const auto index = panel->currentGridIndex();
                ASSERT_TRUE(index);
                auto cell = std::dynamic_pointer_cast<GridCollectionViewCell>(
                    panel->gridCollectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(*index, 0)));
                ASSERT_TRUE(cell);
                EXPECT_EQ(cell->partStatus(), GridCollectionViewCell::kCurrent);
                EXPECT_EQ(manager().bookInfo().bookPartList[static_cast<std::size_t>(*index)]->part_id,
                          partIdOf(kChapter));
            }

            // The slider released where it stands keeps the page, and the panel still agrees.
            panel->pageSlider()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
            advance(0.5);
            EXPECT_EQ(expectOneShownPage(), page);
            EXPECT_EQ(panel->pageLabel()->text(), std::to_string(page) + "/16");
            expectStored(page);
        }
    }
}

// The bullet comments of the page shown follow it too: the page the list names is asked for once
// the list is in, and the comment count shows its comments.
TEST_F(PositionFollowsCountTest, TheBulletCommentsFollowThePageTheListNames) {
    constexpr const char* kBulletPath = "/comic/pagediscusslist";
    turnBackIntoTheChapter(Mode::PagesRight, true);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(screen->danmuInfoButton);
    EXPECT_EQ(screen->danmuInfoButton->danmuNumLabel()->text(), "0");
    Value comments = Value::array();
    for (int i = 0; i < 2; ++i) comments.push_back(Value{{"content", "弹幕" + std::to_string(i)}, {"color", "#FFFFFF"}});
    server.script().setReply(kBulletPath, apiserver::ServerReply::json(
                                              Value{{"code", 200}, {"code_msg", "成功"}, {"info", comments}}));
    letTheListCome();
    const auto asked = [&] {
        for (const auto& request : server.script().requests(kBulletPath))
            if (request.body.value("pageid", std::string()) == "2016") return true;
        return false;
    };
    ASSERT_TRUE(runUntil(asked, 10)) << "the comments of page 16 were never asked for";
    ASSERT_TRUE(runUntil([&] { return screen->danmuInfoButton->danmuNumLabel()->text() == "2"; }, 10));
    EXPECT_EQ(expectOneShownPage(), kBrought);
}

enum class Turn { Swipe, Tap };
// When the page list comes: while the finger still moves, or that long after the finger lifted
// (or the tap's step began).
enum class Moment { FingerMoving, Settling05, Settling20 };

const char* name(Turn t) { return t == Turn::Swipe ? "a back swipe" : "a back tap"; }
const char* name(Moment m) {
    switch (m) {
        case Moment::FingerMoving: return "the list comes while the finger moves";
        case Moment::Settling05: return "the list comes 0.05 s into the settling";
        case Moment::Settling20: return "the list comes 0.2 s into the settling";
    }
    return "?";
}

class TurnDuringArrivalTest : public PositionFollowsCountTest {
protected:
    // The finger's path of a turn back in each reader: the content moves towards the chapter's
    // earlier pages.
    std::pair<ui::Point, ui::Point> backSwipe(Mode m) const {
        const double w = width(), h = height();
        switch (m) {
            case Mode::PagesRight: return {{60, h / 2}, {w - 60, h / 2}};
            case Mode::PagesLeft: return {{w - 60, h / 2}, {60, h / 2}};
            case Mode::Strip:
            case Mode::StripLeftHandSet: return {{w / 2, 150}, {w / 2, 450}};
            case Mode::Landscape:
            case Mode::LandscapeLeftHandSet: return {{w - 60, h / 2}, {w - 260, h / 2}};
        }
        return {};
    }
    ui::Point backTap(Mode m) const {
        if (m == Mode::PagesRight) return {20, height() / 2};
        if (m == Mode::PagesLeft) return {width() - 20, height() / 2};
        if (isStrip(m)) return {width() / 2, 20};
        return {width() - 20, height() / 2};
    }
    std::shared_ptr<ui::ScrollView> reader() const { return screen->readerInUse(); }

    void turnBack(Mode m, Turn t, Moment when) {
        constexpr int kSteps = 10;
        if (t == Turn::Swipe) {
            const auto [from, to] = backSwipe(m);
            const int finger = window->touchDown(from);
            for (int i = 1; i <= kSteps; ++i) {
                advance(0.02);
                const double k = static_cast<double>(i) / kSteps;
                window->touchMove(finger, {from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k});
                if (i == kSteps / 2 && when == Moment::FingerMoving) letTheListCome();
            }
            window->touchUp(finger);
        } else {
            ui::Application::shared().tap(backTap(m));
            // The single tap waits for a second one that does not come; then the step starts.
            for (int i = 0; i < 100 && !reader()->isScrollingByItself(); ++i) advance(0.01);
            ASSERT_TRUE(reader()->isScrollingByItself()) << "the tap started no step";
        }
        if (when == Moment::Settling05) advance(0.05);
        if (when == Moment::Settling20) advance(0.2);
        if (when != Moment::FingerMoving) {
            ASSERT_TRUE(reader()->isScrollingByItself()) << "the turn ended before the list came";
            letTheListCome();
        }
        advance(1.0);
    }
};

TEST_F(TurnDuringArrivalTest, ABackTurnKeepsItsDirectionWhenThePageListArrivesMidTurn) {
    const Mode modes[] = {Mode::PagesRight, Mode::PagesLeft, Mode::Strip, Mode::StripLeftHandSet, Mode::Landscape,
                          Mode::LandscapeLeftHandSet};
    for (const Mode mode : modes) {
        for (const Turn turn : {Turn::Swipe, Turn::Tap}) {
            for (const Moment moment : {Moment::FingerMoving, Moment::Settling05, Moment::Settling20}) {
                if (turn == Turn::Tap && moment == Moment::FingerMoving) continue;
                SCOPED_TRACE(testing::Message() << name(mode) << ", " << name(turn) << ", " << name(moment));
                startOver();
                turnBackIntoTheChapter(mode);
                if (HasFatalFailure()) return;
                turnBack(mode, turn, moment);
                if (HasFatalFailure()) return;

                // Still 第2话, before its last page (page 18 became 16): never the chapter after it.
                const long long page = expectOneShownPage();
                EXPECT_LT(page, kBrought) << "the back turn did not go back";
                // A page turn in the pages reader goes exactly one page back from the last page.
                if (!isStrip(mode) && !isLandscape(mode)) {
                    EXPECT_EQ(page, kBrought - 1);
                }
                expectStored(page);
            }
        }
    }
}

}  // namespace follows_count
}  // namespace readertest
