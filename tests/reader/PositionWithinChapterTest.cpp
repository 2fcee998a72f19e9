// Every page position the reading screen shows, stores and opens at lies within its chapter: each
// way a chapter is entered (a turn back or forward across a chapter's end in each reader and hand,
// the chapter grid, the page slider, an opening at a stored page past the chapter's end), against
// each order in which the chapter's page count becomes known (not known until the page list comes;
// listed right; listed longer or shorter than the page list that comes; downloaded with fewer files
// than listed). The status strip, the page the reader shows and the stored position agree.
#include <optional>

#include "core/store/DB.h"
#include "platform/device/Screen.h"
#include "platform/ui/Slider.h"
#include "reader/panels/PortraintSetupView.h"
#include "reader/views/BookReaderInfoView.h"
#include "reader/views/DirureLandscapeCollectionCell.h"
#include "reader/views/DirurePortraintCell.h"
#include "tests/reader/ReadingScreenFixture.h"

namespace readertest {
namespace {

namespace ui = platform::ui;

// The chapter entered is 第2话; its page list, when it comes, has 16 pages.
constexpr long long kEntered = 2;
constexpr long long kPages = 16;

enum class Entry { BackTurn, ForwardTurn, Grid, Slider, OpenAtStored };
enum class Mode { PagesRight, PagesLeft, Strip, Landscape };
enum class Arrival { CountUnknown, Listed16, ListShorter18, ListLonger14, Downloaded16Listed18 };

const char* name(Entry e) {
    switch (e) {
        case Entry::BackTurn: return "a turn back across the chapter's end";
        case Entry::ForwardTurn: return "a turn forward across the chapter's end";
        case Entry::Grid: return "the chapter grid";
        case Entry::Slider: return "the page slider at 18";
        case Entry::OpenAtStored: return "opening at a stored page 18";
    }
    return "?";
}

const char* name(Mode m) {
    switch (m) {
        case Mode::PagesRight: return "pages, right hand";
        case Mode::PagesLeft: return "pages, left hand";
        case Mode::Strip: return "strip";
        case Mode::Landscape: return "landscape";
    }
    return "?";
}

const char* name(Arrival a) {
    switch (a) {
        case Arrival::CountUnknown: return "count unknown until the page list";
        case Arrival::Listed16: return "listed 16";
        case Arrival::ListShorter18: return "listed 18, the page list brings 16";
        case Arrival::ListLonger14: return "listed 14, the page list brings 16";
        case Arrival::Downloaded16Listed18: return "16 files downloaded, listed 18";
    }
    return "?";
}

// What the chapter list says of 第2话.
long long listedCount(Arrival a) {
    switch (a) {
        case Arrival::CountUnknown: return 0;
        case Arrival::Listed16: return 16;
        case Arrival::ListShorter18: return 18;
        case Arrival::ListLonger14: return 14;
        case Arrival::Downloaded16Listed18: return 18;
    }
    return 0;
}

// The page of 第2话 a person is on once everything has come; nothing where the reader's own page
// steps decide it (the strip and landscape readers step by a screen, not a page).
std::optional<long long> expectedPage(Entry e, Mode m, Arrival a) {
    switch (e) {
        case Entry::BackTurn:
            if (m == Mode::Strip || m == Mode::Landscape) return std::nullopt;
            // The chapter's last page as it was known at the turn, within what came.
            if (a == Arrival::CountUnknown) return 1;
            if (a == Arrival::ListLonger14) return 14;
            return kPages;
        case Entry::ForwardTurn:
        case Entry::Grid: return 1;
        case Entry::Slider: return kPages;
        case Entry::OpenAtStored:
            if (a == Arrival::CountUnknown) return 1;  // nothing to place page 18 in until the list comes
            if (a == Arrival::ListLonger14) return 14;
            return kPages;
    }
    return std::nullopt;
}

class PositionWithinChapterTest : public ReadingScreenTest {
protected:
    Opening openingFor(Entry e, Mode m, Arrival a) const {
        Opening o;
        o.portrait = m != Mode::Landscape;
        o.rightHand = m != Mode::PagesLeft;
        o.strip = m == Mode::Strip;
        o.listedCounts = {20, listedCount(a), 20};
        o.uncached = {kEntered};
        switch (e) {
            case Entry::BackTurn: o.chapter = 3, o.page = 1; break;
            case Entry::ForwardTurn: o.chapter = 1, o.page = 20; break;
            case Entry::Grid: o.chapter = 3, o.page = 5; break;
            case Entry::Slider: o.chapter = kEntered, o.page = 1; break;
            case Entry::OpenAtStored: o.chapter = kEntered, o.page = 18; break;
        }
        return o;
    }

    void waitForPageLists() {
        ASSERT_TRUE(runUntil([] { return !manager().isAwaitingPageList(); }, 10));
        advance(0.6);
    }

    // The person's move into 第2话.
    void enter(Entry e, Mode m) {
        const double w = platform::Screen::bounds().width, h = platform::Screen::bounds().height;
        switch (e) {
            case Entry::BackTurn:
                if (m == Mode::PagesRight) tapAt(20, h / 2);
                else if (m == Mode::PagesLeft) tapAt(w - 20, h / 2);
                else if (m == Mode::Strip) tapAt(w / 2, 20);
                else tapAt(w - 20, h / 2);
                break;
            case Entry::ForwardTurn:
                // The strip and landscape readers step a screen at a time: as many as the last
                // page of 第1话 takes.
                for (int step = 0; step < 4 && shownPage().first != kEntered; ++step) {
                    if (m == Mode::PagesRight) tapAt(w - 20, h / 2);
                    else if (m == Mode::PagesLeft) tapAt(20, h / 2);
                    else tapAt(w / 2, h - 40);
                }
                break;
            case Entry::Grid:
                for (const auto& part : manager().bookInfo().bookPartList)
                    if (part->part_id == partIdOf(kEntered)) screen->currentManagerAndChangeToNewBookPart(manager(), part);
                advance(0.5);
                break;
            case Entry::Slider: {
                waitForPageLists();
                tapAt(150, 260);
                auto panel = screen->portraintSetupView;
                ASSERT_TRUE(panel);
                auto slider = panel->pageSlider();
                ASSERT_TRUE(slider);
                slider->setValue(18);
                slider->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
                slider->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
                advance(0.5);
                break;
            }
            case Entry::OpenAtStored: break;
        }
    }

    // The reader's page and its cell, whichever reader is in use.
    struct Shown {
        IndexPath at{-1, -1};
        long long itemsInSection = -1;
        std::optional<BookReaderCellModel> cell;
        bool cellPastTheEnd = false;  // a cell of 第2话 for a page it does not have
    };
    Shown shownByReader(int section) const {
        Shown shown;
        if (auto pages = screen->portraintReader) {
            shown.at = pages->visibleCurrentIndexPath();
            shown.itemsInSection = pages->numberOfItemsInSection(section);
            if (auto cell = pages->cellForIndexPath(shown.at)) shown.cell = cell->model;
            for (const auto& cell : pages->visibleCells())
                shown.cellPastTheEnd |= cell->indexPath.section == section && cell->indexPath.item() >= kPages;
        } else if (std::shared_ptr<StripReaderView> steps =
                       screen->barReader ? std::shared_ptr<StripReaderView>(screen->barReader) : screen->landscapeReader) {
            shown.at = steps->visibleIndexPath();
            shown.itemsInSection = steps->numberOfItemsInSection(section);
            if (auto cell = steps->cellForItemAtIndexPath(shown.at)) shown.cell = cell->model;
            for (const auto& cell : steps->visibleCells())
                shown.cellPastTheEnd |= cell->indexPath.section == section && cell->indexPath.item() >= kPages;
        }
        return shown;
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
};

TEST_F(PositionWithinChapterTest, EveryEntryInEveryArrivalOrderShowsAndStoresAPageOfTheChapter) {
    struct Row {
        Entry entry;
        Mode mode;
    };
    const std::vector<Row> rows = {
        {Entry::BackTurn, Mode::PagesRight},     {Entry::BackTurn, Mode::PagesLeft},
        {Entry::BackTurn, Mode::Strip},          {Entry::BackTurn, Mode::Landscape},
        {Entry::ForwardTurn, Mode::PagesRight},  {Entry::ForwardTurn, Mode::PagesLeft},
        {Entry::ForwardTurn, Mode::Strip},       {Entry::ForwardTurn, Mode::Landscape},
        {Entry::Grid, Mode::PagesRight},         {Entry::Grid, Mode::PagesLeft},
        {Entry::Slider, Mode::PagesLeft},        {Entry::Slider, Mode::Strip},
        {Entry::OpenAtStored, Mode::PagesRight}, {Entry::OpenAtStored, Mode::PagesLeft},
        {Entry::OpenAtStored, Mode::Landscape},
    };
    const Arrival arrivals[] = {Arrival::CountUnknown, Arrival::Listed16, Arrival::ListShorter18,
                                Arrival::ListLonger14, Arrival::Downloaded16Listed18};
    for (const Row& row : rows) {
        for (const Arrival arrival : arrivals) {
            SCOPED_TRACE(testing::Message() << name(row.entry) << " / " << name(row.mode) << " / " << name(arrival));
            nav->popToRootViewControllerAnimated(false);
            screen.reset();
            advance(0.5);
            manager().drainHistoryWrites();
            ASSERT_TRUE(DB::instance().executeUpdate("delete from read_history"));
            ASSERT_TRUE(DB::instance().executeUpdate("delete from part_download_table"));
            ASSERT_TRUE(DB::instance().executeUpdate("delete from page_download_table"));
            server.script().clear();
            scriptInfo(kPageListPath, numberedPageList(kEntered, kPages));
            if (arrival == Arrival::Downloaded16Listed18) markDownloaded(kEntered, kPages);

            ASSERT_TRUE(open(openingFor(row.entry, row.mode, arrival)));
            enter(row.entry, row.mode);
            waitForPageLists();

            // The manager's position: 第2话, a page it has.
            const auto [chapter, page] = shownPage();
            ASSERT_EQ(chapter, kEntered);
            EXPECT_EQ(manager().bookInfo().currentBookPart->totalpage, kPages);
            EXPECT_GE(page, 1);
            EXPECT_LE(page, kPages);
            if (const auto expected = expectedPage(row.entry, row.mode, arrival)) EXPECT_EQ(page, *expected);

            // The status strip says that page of that count.
            const std::string label = screen->bookReaderInfoView->infoLabel()->text();
            EXPECT_NE(label.find("第2话 " + std::to_string(page) + "/16"), std::string::npos) << label;

            // The reader shows that page of 第2话, and no cell of a page the chapter lacks.
            const int section = static_cast<int>(manager().indexPathSectionWithBookPart(*manager().bookInfo().currentBookPart));
            const Shown shown = shownByReader(section);
            EXPECT_EQ(shown.at.section, section);
            EXPECT_EQ(shown.itemsInSection, kPages);
            EXPECT_GE(shown.at.item(), 0);
            EXPECT_LT(shown.at.item(), kPages);
            EXPECT_EQ(manager().pageNumberOfItem(shown.at.item(), kPages), page);
            EXPECT_FALSE(shown.cellPastTheEnd);
            ASSERT_TRUE(shown.cell) << "no cell at the page shown";
            EXPECT_EQ(shown.cell->pageNum, page);
            if (arrival != Arrival::Downloaded16Listed18)
                EXPECT_EQ(shown.cell->imgurl, pageAddress(std::to_string(2000 + page) + ".jpg"));

            // What the next 继续阅读 opens: that page of 第2话, stored with the count shown.
            nav->popToRootViewControllerAnimated(false);
            manager().drainHistoryWrites();
            const auto stored = storedPosition();
            ASSERT_TRUE(stored);
            EXPECT_EQ(stored->partId, partIdOf(kEntered));
            EXPECT_EQ(stored->page, page);
            EXPECT_EQ(stored->totalPage, kPages);
        }
    }
}

}  // namespace
}  // namespace readertest
