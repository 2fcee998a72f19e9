// The reading screen as the user moves: where a tap steps in each reader and angle, what the ends
// of the comic say and when the end-of-comic page opens, the chapter and page jumps and the zoom.
#include <cmath>

#include "tests/reader/ReadingScreenFixture.h"

namespace readertest {
namespace {

using platform::ui::ScrollView;

// Directions name how the content offset changed, not how a finger moved: Right means that x grew
// and Down that y grew.
enum class Move { Left, Right, Up, Down, None };

// Turns a move into text, so that a failed comparison prints a word instead of a bare number. The
// switch has no default; the return after it serves a value outside the enumerators.
const char* name(Move m) {
    switch (m) {
        case Move::Left: return "left";
        case Move::Right: return "right";
        case Move::Up: return "up";
        case Move::Down: return "down";
        case Move::None: return "none";
    }
    return "?";
}

// Helpers for tests that run a table of cases in one body, where each case needs a reading
// untouched by the case before it.
class ReadingScreenPagingTest : public ReadingScreenTest {
protected:
    // Closes any reading and opens a fresh one.
    std::shared_ptr<DevavevReaderVC> reopen(const Opening& o) {
        // The order matters: the old screen leaves the stack, the fixture gives up its own
        // reference, and the clock runs so that work still pending ends. Only then are the end
        // pages and the toast cleared, so nothing late from the old reading is counted in the new
        // one.
        nav->popToRootViewControllerAnimated(false);
        screen.reset();
        advance(0.5);
        endPages.clear();
        clearToast();
        return open(o);
    }

    // Which way the reader in use moved since `before`.
    Move movedFrom(platform::Point before) const {
        // Compares offsets with a tolerance of half a point, so rounding does not count as a step.
        // The horizontal axis is looked at first: from {375, 0} to {750, 0} dx is 375 and the
        // answer is Right; if both axes changed, only the horizontal move is reported.
        const auto reader = screen->readerInUse();
        const auto now = reader->contentOffset();
        const double dx = now.x - before.x, dy = now.y - before.y;
        if (std::fabs(dx) > 0.5) return dx > 0 ? Move::Right : Move::Left;
        if (std::fabs(dy) > 0.5) return dy > 0 ? Move::Down : Move::Up;
        return Move::None;
    }

    // Sets the offset of a reader without the screen hearing of it.
    static void placeQuietly(ScrollView& reader, platform::Point offset) {
        // The delegate is held here so that the very same one goes back after the offset is set.
        // The test then calls the scroll callback it is about, and what follows comes from that
        // call and not from the scroll itself.
        auto delegate = reader.delegate();
        reader.setDelegate({});
        reader.setContentOffset(offset);
        reader.setDelegate(delegate);
    }
};

TEST_F(ReadingScreenPagingTest, TapZonesPerReaderAndAngleIncludeTheirBoundariesAsTheReaderSays) {
    const double w = platform::Screen::bounds().width, h = platform::Screen::bounds().height;
    enum class Reader { Pages, Strip, LandscapeQuarter, LandscapeThreeQuarters };
    struct Case {
        Reader reader;
        double x, y;
        Move move;
    };
    // Most rows vary one axis and hold the other at the half, outside the outer thirds, so a
    // single boundary decides. If w were 375, x = 125 would still be in the left third and 126 in
    // the middle. 2 * (w / 3) and 2 * w / 3 are the same double, because doubling is exact.
    const std::vector<Case> cases = {
        // Pages: the thirds at the sides, then the top and bottom thirds, boundaries included.
        {Reader::Pages, w / 3, h / 2, Move::Left},
        {Reader::Pages, w / 3 + 1, h / 2, Move::None},
        {Reader::Pages, 2 * (w / 3), h / 2, Move::Right},
        {Reader::Pages, w / 2, h / 3, Move::Left},
        {Reader::Pages, w / 2, 2 * (h / 3), Move::Right},
        {Reader::Pages, w / 2, h / 2, Move::None},
        // The strip: strict thirds of the height only.
        {Reader::Strip, w / 2, h / 3 - 1, Move::Up},
        {Reader::Strip, w / 2, h / 3, Move::None},
        {Reader::Strip, w / 2, 2 * h / 3 + 1, Move::Down},
        {Reader::Strip, w / 2, 2 * h / 3, Move::None},
        {Reader::Strip, 10, h / 2, Move::None},
        // Landscape at π/2: the right third steps up; the top and bottom thirds down.
        {Reader::LandscapeQuarter, 2 * w / 3, h / 2, Move::Up},
        {Reader::LandscapeQuarter, w / 3, h / 2, Move::None},
        {Reader::LandscapeQuarter, w / 2, h / 3, Move::Down},
        {Reader::LandscapeQuarter, w / 2, 2 * (h / 3), Move::Down},
        {Reader::LandscapeQuarter, w / 2, h / 2, Move::None},
        // Landscape at 3π/2: the left third steps up and the right third opens no step.
        {Reader::LandscapeThreeQuarters, w / 3, h / 2, Move::Up},
        {Reader::LandscapeThreeQuarters, 2 * w / 3, h / 2, Move::None},
        {Reader::LandscapeThreeQuarters, 5 * w / 6, h / 4, Move::Down},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "reader " << static_cast<int>(c.reader) << " at " << c.x << ", " << c.y);
        Opening o;
        // The strip needs both the strip flag and portrait; either landscape reader needs only
        // portrait switched off. The quarter rows set no angle and rely on the one a landscape
        // reading opens with.
        o.strip = c.reader == Reader::Strip;
        o.portrait = c.reader == Reader::Pages || c.reader == Reader::Strip;
        ASSERT_TRUE(reopen(o));
        // Set once the screen is open, since reopen() builds the reading anew. The three-quarters
        // rows stand last in the table, so this angle cannot reach a quarter row.
        if (c.reader == Reader::LandscapeThreeQuarters) manager().readerSetup().angle = CurrentReaderSetup::kThreeHalvesPi;
        const auto before = screen->readerInUse()->contentOffset();
        const auto position = screen->endDeceleIndexPath;
        tapAt(c.x, c.y);
        // tapAt() has already run 0.4 s for the double tap to fail; this extra time lets an
        // animated step come to rest before the offset is read.
        advance(0.5);
        // One side is made a std::string so that the texts are compared; two plain char pointers
        // would be compared by address.
        EXPECT_EQ(name(movedFrom(before)), std::string(name(c.move)));
        // A page step always lands on another page; a screen step of the strip or landscape reader
        // may stay on a tall page.
        if (c.reader == Reader::Pages) {
            EXPECT_EQ(screen->endDeceleIndexPath != position, c.move != Move::None);
        }
        // The default opening is chapter 2, page 5 of three chapters, far from both ends, so a
        // single step has no end message to show.
        EXPECT_EQ(toast(), "");
    }
}

TEST_F(ReadingScreenPagingTest, ATapWhileTheBrightnessPanelShowsOnlyHidesIt) {
    ASSERT_TRUE(open({}));
    const auto before = screen->readerInUse()->contentOffset();
    // A side third and the middle, beside the panel in the screen's centre.
    for (double x : {340.0, 187.0}) {
        // Shown again on each pass, because the tap of the pass before has hidden it. The starting
        // offset is taken only once, as neither tap may move the reader.
        screen->brightnessView->setHidden(false);
        tapAt(x, 250);
        advance(0.5);
        EXPECT_TRUE(screen->brightnessView->isHidden());
        EXPECT_EQ(movedFrom(before), Move::None);
    }
}

TEST_F(ReadingScreenPagingTest, TheEndsOfTheComicSayWhereTheReaderIsAndOpenTheEndPageAtTheEnd) {
    // The taps go through the window. The two flings and RestOnFirst place the offset quietly and
    // then report the start or end of deceleration by hand. Pull sets the offset with the delegate
    // attached, so the screen reacts to the scroll itself.
    enum class Action { TapLeft, TapRight, TapUp, TapDown, Fling, FlingBeforeTop, Pull, RestOnFirst };
    struct Case {
        const char* what;
        Opening opening;
        Action action;
        const char* message;
        std::size_t endPages;
    };
    Opening last, first, lastLeft, firstLeft, stripLast, stripFirst, landscapeLast, landscapeFirst;
    // With the default three chapters of 20 pages, chapter 3 page 20 is the last page of the comic
    // and chapter 1 page 1 the first. The variants below are copies, so these fields must be set
    // before them.
    last.chapter = 3, last.page = 20;
    first.chapter = 1, first.page = 1;
    lastLeft = last, lastLeft.rightHand = false;
    firstLeft = first, firstLeft.rightHand = false;
    stripLast = last, stripLast.strip = true;
    stripFirst = first, stripFirst.strip = true;
    landscapeLast = last, landscapeLast.portrait = false;
    landscapeFirst = first, landscapeFirst.portrait = false;
    // Left-hand reading mirrors the pages: the comic's last page lies at the left end of the
    // content and its first page at the right, so the same action expects the opposite message.
    // Messages are compared exactly, and the wording and closing mark for the last page differ
    // between paths. Coming to rest on the last page gives the message but opens no end page.
    const std::vector<Case> cases = {
        {"right-hand tap on the right at the last page", last, Action::TapRight, "已经是最后一页了！", 1},
        {"left-hand tap on the left at the last page", lastLeft, Action::TapLeft, "已经是最后一页了！", 1},
        {"left-hand tap on the right at the first page", firstLeft, Action::TapRight, "这里是第一页！", 0},
        {"right-hand tap on the left at the first page", first, Action::TapLeft, "这里是第一页！", 0},
        {"right-hand fling past the right end", last, Action::Fling, "已经是最后一页了！", 1},
        {"left-hand fling past the right end", firstLeft, Action::Fling, "这里是第一页！", 0},
        {"right-hand pull into the spring", first, Action::Pull, "这里是第一页！", 0},
        {"left-hand pull into the spring", lastLeft, Action::Pull, "已经是最后一页了", 1},
        {"right-hand fling coming to rest on the first page", first, Action::RestOnFirst, "这里是第一页！", 0},
        {"left-hand fling coming to rest on the last page", lastLeft, Action::RestOnFirst, "已经是最后一页了", 0},
        {"strip tap down at the last page", stripLast, Action::TapDown, "已经是最后一页了！", 1},
        {"strip tap up at the first page", stripFirst, Action::TapUp, "这里是第一页！", 0},
        {"strip fling past the end", stripLast, Action::Fling, "已经是最后一页！", 1},
        {"strip fling before the top", stripFirst, Action::FlingBeforeTop, "这里是第一页！", 0},
        {"strip pull into the spring", stripFirst, Action::Pull, "这里是第一页！", 0},
        {"landscape tap down at the last page", landscapeLast, Action::TapDown, "已经是最后一页了！", 1},
        {"landscape tap up at the first page", landscapeFirst, Action::TapUp, "这里是第一页！", 0},
        {"landscape fling past the end", landscapeLast, Action::Fling, "已经是最后一页！", 1},
    };
    const double w = platform::Screen::bounds().width, h = platform::Screen::bounds().height;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(reopen(c.opening));
        auto reader = screen->readerInUse();
        const auto size = reader->contentSize();
        const auto start = reader->contentOffset();
        // The spring is the stretch of content before the first page in offset order, so an offset
        // equal to it shows that page's start and a smaller one lies inside the spring. It runs
        // along x for the page reader and along y for the others. The landscape reader is used
        // when the other two are null.
        const double spring = screen->portraintReader ? screen->portraintReader->springWidth()
                                                      : (screen->barReader ? screen->barReader->springHeight()
                                                                           : screen->landscapeReader->springHeight());
        switch (c.action) {
            case Action::TapLeft: tapAt(20, h / 2); break;
            case Action::TapRight: tapAt(w - 20, h / 2); break;
            // At the angle a landscape reading opens with, the right third steps up, so the tap
            // goes to the right edge there and to the top edge for the strip. The tap near the
            // bottom steps down in both.
            case Action::TapUp: tapAt(c.opening.portrait ? w / 2 : w - 20, c.opening.portrait ? 20 : h / 2); break;
            case Action::TapDown: tapAt(w / 2, h - 40); break;
            case Action::Fling:
                // Content size less the visible length is the furthest offset in range; the 5 goes
                // just past it. With content 3000 wide and w at 375, the limit is 2625 and the
                // offset 2630. In landscape the visible length along y is the screen's width,
                // hence w in place of h.
                if (screen->portraintReader) placeQuietly(*reader, {size.width - w + 5, 0});
                else placeQuietly(*reader, {0, size.height - (screen->barReader ? h : w) + 5});
                screen->scrollViewWillBeginDecelerating(*reader);
                break;
            case Action::FlingBeforeTop:
                // Set to true beforehand so that the check at the end of the loop shows the fling
                // clearing the flag; if it started false, that check could pass without any
                // change.
                screen->barReader->setLastPage(true);
                placeQuietly(*reader, {0, spring - 5});
                screen->scrollViewWillBeginDecelerating(*reader);
                break;
            case Action::Pull:
                if (screen->portraintReader) reader->setContentOffset({spring - 50, 0});
                else reader->setContentOffset({0, spring - 50});
                break;
            case Action::RestOnFirst:
                // Twenty points past the spring is still on the first page in offset order, which
                // is page 1 in right-hand reading but the comic's last page in left-hand reading.
                placeQuietly(*reader, {spring + 20, 0});
                screen->scrollViewDidEndDecelerating(*reader);
                break;
        }
        advance(0.5);
        EXPECT_EQ(toast(), c.message);
        EXPECT_EQ(endPages.size(), c.endPages);
        if (c.endPages > 0) {
            // Being on top of the stack shows that the page was pushed and not merely made. The
            // cast below turns the screen into its host interface, so that both pointers have the
            // same type and refer to the same base part.
            EXPECT_EQ(nav->topViewController(), endPages.back());
            EXPECT_EQ(endPages.back()->params["bigBookId"], cataloguetest::kOneStationComic);
            EXPECT_EQ(endPages.back()->homeVC.lock().get(), static_cast<ReaderEndPageHost*>(screen.get()));
        }
        // A step at an end of the comic never scrolls out of its range.
        if (screen->portraintReader && (c.action == Action::TapLeft || c.action == Action::TapRight)) {
            EXPECT_EQ(reader->contentOffset(), start);
        }
        if (!screen->portraintReader && c.action == Action::TapDown) {
            // A bound and not an equality, because a tap down may still scroll through the rest of
            // a tall last page. The half point allows for rounding.
            EXPECT_LE(reader->contentOffset().y, size.height - (screen->barReader ? h : w) + 0.5);
        }
        if (c.action == Action::Pull) {
            // Pulled into the spring, the content goes back to the first page's top at once.
            EXPECT_DOUBLE_EQ(screen->portraintReader ? reader->contentOffset().x : reader->contentOffset().y, spring);
        }
        if (screen->barReader && (c.action == Action::Fling || c.action == Action::FlingBeforeTop)) {
            EXPECT_EQ(screen->barReader->isLastPage(), c.action == Action::Fling);
        }
    }
}

TEST_F(ReadingScreenPagingTest, OneEndPageAtATime) {
    Opening o;
    o.chapter = 3, o.page = 20;
    ASSERT_TRUE(open(o));
    const double w = platform::Screen::bounds().width, h = platform::Screen::bounds().height;
    // End events while the page is being pushed, and once it shows.
    screen->pushToNoMorePartVC();
    // No clock runs between these two calls, so the second arrives before the first push can have
    // finished; the third comes when the page is already showing. All three together may make just
    // one page.
    screen->pushToNoMorePartVC();
    advance(1.0);
    screen->pushToNoMorePartVC();
    EXPECT_EQ(endPages.size(), 1u);
    nav->popViewControllerAnimated(false);
    advance(0.5);
    EXPECT_EQ(nav->topViewController(), screen);
    // Once the end page has been popped, a new end event must open another. The fixture keeps the
    // popped page in its list, so the count goes to 2.
    tapAt(w - 20, h / 2);
    advance(0.5);
    EXPECT_EQ(endPages.size(), 2u);
}

TEST_F(ReadingScreenPagingTest, AChapterJumpScrollsAnimatedToItsFirstPage) {
    for (bool strip : {false, true}) {
        SCOPED_TRACE(strip ? "strip" : "pages");
        Opening o;
        o.strip = strip;
        // Five chapters make chapter 4 neither a neighbour of the opened chapter 2 nor the last
        // one, so the jump crosses a whole chapter and stays clear of the comic's end.
        o.chapters = 5;
        o.chapter = 2;
        o.page = 7;
        ASSERT_TRUE(reopen(o));
        auto reader = screen->readerInUse();
        const auto before = reader->contentOffset();
        auto chapter4 = manager().bookPartWithIndexPathSection(positionOf(4, 1).section);
        ASSERT_TRUE(chapter4);
        screen->currentManagerAndChangeToNewBookPart(manager(), chapter4);
        EXPECT_EQ(reader->contentOffset(), before) << "the scroll is animated";
        advance(1.0);
        EXPECT_NE(reader->contentOffset(), before);
        // The screen's resting position, the manager's records and the index path the reader
        // itself reports must all agree after the jump.
        EXPECT_EQ(screen->endDeceleIndexPath, positionOf(4, 1));
        EXPECT_EQ(shownPage(), (std::pair<long long, long long>{4, 1}));
        EXPECT_EQ(strip ? screen->barReader->visibleIndexPath() : screen->portraintReader->visibleCurrentIndexPath(),
                  positionOf(4, 1));
    }
}

TEST_F(ReadingScreenPagingTest, APageJumpInLandscapeFirstResetsTheZoom) {
    Opening o;
    o.portrait = false;
    o.page = 2;
    ASSERT_TRUE(open(o));
    screen->landscapeReader->setZoomScale(1.6);
    screen->currentManagerAndChnagToPageNum(manager(), 9);
    // Checked before the clock runs, so the zoom has to be reset within the call and not at the
    // end of the scroll. The jump stays in the opened chapter 2.
    EXPECT_DOUBLE_EQ(screen->landscapeReader->zoomScale(), 1.0);
    advance(1.0);
    EXPECT_EQ(screen->endDeceleIndexPath, positionOf(2, 9));
    EXPECT_EQ(shownPage(), (std::pair<long long, long long>{2, 9}));
}

TEST_F(ReadingScreenPagingTest, AZoomReleasedBelowOneSpringsBackToOne) {
    struct Case {
        bool strip;
        double released, after;
    };
    // Only a scale below one is corrected: 0.8 goes back to 1.0 in both readers, while 1.5 is left
    // as the user released it.
    for (const Case& c : {Case{true, 0.8, 1.0}, Case{true, 1.5, 1.5}, Case{false, 0.8, 1.0}}) {
        SCOPED_TRACE(testing::Message() << (c.strip ? "strip " : "landscape ") << c.released);
        Opening o;
        o.strip = c.strip;
        o.portrait = c.strip;
        ASSERT_TRUE(reopen(o));
        // This cast is unchecked and relies on each case opening the strip or the landscape
        // reader.
        auto reader = std::static_pointer_cast<StripReaderView>(screen->readerInUse());
        EXPECT_EQ(screen->viewForZoomingInScrollView(*reader), reader->contentView());
        reader->setZoomScale(c.released);
        // Setting the scale is not a gesture, so the end of the zoom is reported by hand. The
        // clock then runs to let the spring back finish before the scale is read.
        screen->scrollViewDidEndZooming(*reader, reader->contentView().get(), c.released);
        advance(1.0);
        EXPECT_DOUBLE_EQ(reader->zoomScale(), c.after);
    }
    // The page reader offers nothing to zoom.
    ASSERT_TRUE(reopen({}));
    EXPECT_FALSE(screen->viewForZoomingInScrollView(*screen->portraintReader));
}

TEST_F(ReadingScreenPagingTest, ScrollEventsOfAReaderNotInUseOrOfADroppedScreenChangeNothing) {
    ASSERT_TRUE(open({}));
    const auto position = screen->endDeceleIndexPath;
    // This view was never handed to the screen. Its content is much taller than its frame, so the
    // offsets used below are within its range and only its identity can make the screen ignore it.
    auto stray = std::make_shared<ScrollView>(platform::Rect{0, 0, 100, 100});
    stray->setContentSize({100, 10000});
    stray->setContentOffset({0, 50});
    screen->scrollViewDidScroll(*stray);
    screen->scrollViewWillBeginDragging(*stray);
    platform::Point target{0, 900};
    screen->scrollViewWillEndDragging(*stray, {0, 1}, &target);
    screen->scrollViewDidEndDragging(*stray, false);
    screen->scrollViewWillBeginDecelerating(*stray);
    screen->scrollViewDidEndDecelerating(*stray);
    screen->scrollViewDidEndZooming(*stray, nullptr, 0.5);
    EXPECT_FALSE(screen->viewForZoomingInScrollView(*stray));
    EXPECT_EQ(screen->endDeceleIndexPath, position);
    EXPECT_EQ(toast(), "");
    EXPECT_TRUE(endPages.empty());

    // The screen leaves and is dropped; its reader, still held, scrolls and is dragged on.
    auto reader = screen->readerInUse();
    // The local reference keeps the reader alive while the stack and the fixture let go of the
    // screen. The scrolls that follow must therefore cope with a screen that is gone.
    nav->popViewControllerAnimated(false);
    screen.reset();
    advance(0.5);
    reader->setContentOffset({reader->contentOffset().x - 200, 0});
    reader->setContentOffset({10, 0});
    EXPECT_EQ(toast(), "");
}

}  // namespace
}  // namespace readertest
