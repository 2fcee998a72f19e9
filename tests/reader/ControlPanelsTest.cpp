// The reader's control panels over a real reading: mode texts, the centred and clamped title, the
// page slider, the chapter grid with its states, and the landscape panel's grid.
#include <cmath>

#include "platform/device/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Slider.h"
#include "reader/panels/GridCollectionViewCell.h"
#include "reader/panels/LandscapeSetupView.h"
#include "reader/panels/PortraintSetupView.h"
#include "tests/reader/ReadingScreenFixture.h"

namespace readertest {
namespace {

namespace ui = platform::ui;

// Opens a reading through the fixture, brings up the portrait or landscape panel and compares its
// labels, slider, buttons and grid with the expected state. Most portrait tests start from
// portraitPanel, which opens the book and taps the page; after that they fire control events by
// hand, advance the clock and read either the panel or the page shown. Panel and tests share the
// manager's book information and reader setup. A test that changes a chapter name or a mode there
// has to call refreshCurrentBookPartInfo before it looks at the labels.
void press(const std::shared_ptr<ui::Control>& control, ui::ControlEvents events = ui::ControlEvent::TouchUpInside) {
    // A failed ASSERT in a helper ends the helper and marks the test as failed, but the calling
    // test runs on. It keeps a missing control from being dereferenced on the next line.
    ASSERT_TRUE(control);
    control->sendActionsForControlEvents(events);
}

// Compares each component within 1e-4, because an expected value such as 0.53778 is a rounded
// decimal. The tolerance is far below one step of an 8-bit channel (1/255, about 0.0039), so two
// different 8-bit shades still count as different.
bool sameColor(const platform::Color& a, const platform::Color& b) {
    return std::abs(a.red - b.red) < 1e-4 && std::abs(a.green - b.green) < 1e-4 && std::abs(a.blue - b.blue) < 1e-4 &&
           std::abs(a.alpha - b.alpha) < 1e-4;
}

class ControlPanelsTest : public ReadingScreenTest {
protected:
    void SetUp() override {
        platform::Device::resetForTesting();  // the phone screen the layouts here are drawn for
        ReadingScreenTest::SetUp();
    }
    // A tap in the middle third of the page, clear of the retry button a page that failed to load
    // shows at its centre.
    void tapMiddle() { tapAt(150, 260); }
    // Returns null when the reading did not open, so callers assert the result before using it.
    // With the default Opening the panel comes up on chapter 2, page 5 of 20, and the expected
    // texts below rest on that.
    std::shared_ptr<PortraintSetupView> portraitPanel(const Opening& o = {}) {
        if (!open(o)) return nullptr;
        tapMiddle();
        return screen->portraintSetupView;
    }
    // The grid cell of an item after the grid opened, or none when it is not on show.
    static std::shared_ptr<GridCollectionViewCell> gridCell(ReaderSetupPanel& panel, int item) {
        // The cast passes a null cell through, so an item scrolled out of view and an item without
        // a cell both give null. The test with 40 chapters uses this to tell where the grid
        // stands.
        return std::dynamic_pointer_cast<GridCollectionViewCell>(
            panel.gridCollectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0)));
    }
};

TEST_F(ControlPanelsTest, ATapOnTheMiddleShowsThePanelOverThePageAndAnotherHidesIt) {
    auto panel = portraitPanel();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(panel->partNameLabel()->text(), "第2话");
    EXPECT_EQ(panel->pageLabel()->text(), "5/20");
    // The slider works in page numbers, not in a fraction of the chapter: page 5 of 20 is value 5
    // with maximum 20.
    EXPECT_EQ(panel->pageSlider()->value(), 5);
    EXPECT_EQ(panel->pageSlider()->maximumValue(), 20);
    EXPECT_FALSE(panel->isGridOpen());
    tapAt(187, 300);  // the panel's open middle
    EXPECT_TRUE(panel->isHidden());
    // Compares the pointers: after hiding, the screen must still hold the same panel object and
    // not a new one or none.
    EXPECT_EQ(screen->portraintSetupView, panel) << "the panel is kept for the next time";
}

TEST_F(ControlPanelsTest, ModeTextsNameTheOtherHandAndTheOtherReadingMode) {
    // One row for each pairing of reading mode and hand. In paged mode the button names the hand a
    // press would change to, so right-handed reading shows the left-hand title. In strip mode both
    // hands give the same title, and the tip and picture offer paging instead of scrolling.
    struct Case {
        bool strip, rightHand;
        const char* handTitle;
        const char* tip;
        const char* picture;
    };
    const Case cases[] = {
        {false, true, "左手模式", "滚屏", "bookRead_vertical_scroll"},
        {false, false, "右手模式", "滚屏", "bookRead_vertical_scroll"},
        {true, true, "操作提示", "翻页", "bookRead_horizontal_scroll"},
        {true, false, "操作提示", "翻页", "bookRead_horizontal_scroll"},
    };
    Opening o;
    auto panel = portraitPanel(o);
    ASSERT_TRUE(panel);
    auto& setup = manager().readerSetup();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.handTitle) + (c.rightHand ? " right" : " left"));
        setup.setPortraintShowType(c.strip ? 1 : 0);
        EXPECT_TRUE(setup.setIsRightHand(c.rightHand));
        // The setters above change the stored setup; this call makes the panel read it again
        // before its texts are compared.
        panel->refreshCurrentBookPartInfo();
        EXPECT_EQ(panel->handModeButton()->titleForState(ui::ControlStates::Normal), c.handTitle);
        EXPECT_EQ(panel->scrollDirectionTipLabel()->text(), c.tip);
        EXPECT_EQ(panel->scrollDirectionButton()->imageForState(ui::ControlStates::Normal).name(), c.picture);
    }
    // The loop ends in strip mode with the left hand, so paged mode and the right hand are put
    // back here.
    setup.setPortraintShowType(0);
    EXPECT_TRUE(setup.setIsRightHand(true));
}

TEST_F(ControlPanelsTest, TheTitleIsCentredOverItsArrowAndAWideTitleIsClamped) {
    auto panel = portraitPanel();
    ASSERT_TRUE(panel);
    const double w = platform::Screen::bounds().width;
    // The title area is 22 points wider than the widest title, which leaves 11 on each side of a
    // clamped one. For a screen 375 wide that is 238 for the title and 260 for the area, and (260
    // - 238) / 2 = 11.
    EXPECT_EQ(panel->maxTitleWidth, w - 137);
    EXPECT_EQ(panel->titleViewWidth, w - 115);
    auto label = panel->partNameLabel();
    auto arrow = panel->arrowImageView();

    // A short name: centred in the title area, the arrow 12 points past its end.
    const auto shortFrame = label->frame();
    // Centred means that the space left of the label equals the space between its right end and
    // the end of the title area.
    EXPECT_NEAR(shortFrame.origin.x, panel->titleViewWidth - (shortFrame.origin.x + shortFrame.size.width), 1e-9);
    EXPECT_LT(shortFrame.size.width, panel->maxTitleWidth);
    EXPECT_NEAR(arrow->frame().origin.x + arrow->frame().size.width, shortFrame.origin.x + shortFrame.size.width + 12, 1e-9);

    // A name wider than the room is laid out at the maximum width: d = 11, the arrow's trailing
    // space -1.
    manager().bookInfo().currentBookPart->partName = "一个非常非常非常非常非常非常长的章节名字";
    panel->refreshCurrentBookPartInfo();
    EXPECT_EQ(label->text(), "一个非常非常非常非常非常非常长的章节名字");
    EXPECT_NEAR(label->frame().origin.x, 11, 1e-9);
    EXPECT_NEAR(label->frame().size.width, panel->maxTitleWidth, 1e-9);
    // The same 12 points as for a short name: the label ends at 11 + maxTitleWidth, which is
    // titleViewWidth - 11, and adding 12 puts the arrow's end at titleViewWidth + 1, one point
    // past the area.
    EXPECT_NEAR(arrow->frame().origin.x + arrow->frame().size.width, panel->titleViewWidth + 1, 1e-9);
}

TEST_F(ControlPanelsTest, TheSliderLabelsAndJumpsToTheTruncatedPageWithinTheChapter) {
    struct Case {
        double value;
        const char* label;
        long long page;
    };
    // Values past either end are taken as the end; a fraction never rounds up.
    const Case cases[] = {{7.99, "7/20", 7}, {3.9, "3/20", 3}, {55, "20/20", 20}, {-3, "1/20", 1}, {1, "1/20", 1}};
    auto panel = portraitPanel();
    ASSERT_TRUE(panel);
    auto slider = panel->pageSlider();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        slider->setValue(c.value);
        // The two events are checked for different results: ValueChanged for the page label during
        // a drag, TouchUpInside for the jump itself. For 7.99 the label reads 7/20 and the page
        // shown is then 7.
        press(slider, ui::ControlEvent::ValueChanged);
        EXPECT_EQ(panel->pageLabel()->text(), c.label);
        press(slider, ui::ControlEvent::TouchUpInside);
        advance(0.5);
        // The pair is chapter and page. The chapter stays 2 even for 55 and -3, so a value past an
        // end does not run into the next or the previous chapter.
        EXPECT_EQ(shownPage(), (std::pair<long long, long long>{2, c.page}));
        EXPECT_FALSE(panel->isHidden()) << "a page jump leaves the panel up";
    }
    // A drag that leaves the slider jumps as well.
    slider->setValue(12.2);
    // No ValueChanged is sent by hand this time, so the jump cannot lean on an earlier label
    // update; 12.2 is cut to page 12.
    press(slider, ui::ControlEvent::TouchDragOutside);
    advance(0.5);
    EXPECT_EQ(shownPage(), (std::pair<long long, long long>{2, 12}));
}

TEST_F(ControlPanelsTest, TheSliderReachesTwelvePointsFromTheEdgeWhenTheComicHasNoBulletComments) {
    for (const bool bulletComments : {false, true}) {
        SCOPED_TRACE(bulletComments);
        Opening o;
        o.bulletComments = bulletComments;
        auto panel = portraitPanel(o);
        ASSERT_TRUE(panel);
        auto slider = panel->pageSlider();
        // The space between the slider's right end and its superview's right edge, measured in the
        // superview's coordinates.
        const double trailing = slider->superview()->width() - (slider->frame().origin.x + slider->frame().size.width);
        EXPECT_NEAR(trailing, bulletComments ? PortraintSetupView::kSliderTrailBesideBulletComments : 12, 1e-9);
        // The first reading is popped and released before the next pass opens its own, so the
        // second panel is built afresh for the other setting.
        nav->popToRootViewControllerAnimated(false);
        screen.reset();
        advance(0.2);
    }
}

TEST_F(ControlPanelsTest, TheGridShowsTheChapterStatesAndOpensOverTheButtonsItCovers) {
    // Done before the reading opens; this is what gives chapter 1 status 4 in the table below.
    markDownloaded(1, 20);
    auto panel = portraitPanel();
    ASSERT_TRUE(panel);
    press(panel->showGridView());
    ASSERT_TRUE(panel->isGridOpen());
    EXPECT_FALSE(panel->gridCollectionView()->isHidden());
    EXPECT_TRUE(panel->savePhotoButton()->isHidden());
    EXPECT_TRUE(panel->preReadButton()->isHidden());
    EXPECT_TRUE(panel->circleButton()->isHidden());

    // Newest first: chapter 3 ordinary, chapter 2 being read, chapter 1 downloaded.
    const struct {
        const char* name;
        int status;
        platform::Color color;
    } expected[] = {{"第3话", 0, platform::Color::white()},
                    {"第2话", 1, platform::Color{1, 0, 0, 1}},
                    {"第1话", 4, platform::Color{225.0 / 255, 0.53778, 0, 1}}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto cell = gridCell(*panel, i);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->partNameLabel()->text(), expected[i].name);
        EXPECT_EQ(cell->partStatus(), expected[i].status);
        EXPECT_TRUE(sameColor(cell->partNameLabel()->textColor(), expected[i].color));
        EXPECT_EQ(cell->layer().borderWidth(), 1);
        // Two cells share a row and 55 points of the width stay outside them: at a width of 375
        // each cell is 160 wide.
        EXPECT_EQ(cell->frame().size.width, (platform::Screen::bounds().width - 55) / 2);
        EXPECT_EQ(cell->frame().size.height, 40);
    }

    // A tap around the grid closes it and brings the buttons back.
    tapAt(187, 505);
    EXPECT_FALSE(panel->isGridOpen());
    // With the grid open a tap closes just the grid. The same kind of tap with the grid closed
    // hides the whole panel, as the first test shows.
    EXPECT_FALSE(panel->isHidden());
    EXPECT_FALSE(panel->savePhotoButton()->isHidden());
    EXPECT_FALSE(panel->preReadButton()->isHidden());
    EXPECT_FALSE(panel->circleButton()->isHidden());
}

TEST_F(ControlPanelsTest, AnyOtherStateShowsRed) {
    // None of these values has a colour of its own, so they fall back to the red that status 1,
    // the chapter being read, also has.
    for (const int status : {2, 3, 6, -1})
        EXPECT_TRUE(sameColor(GridCollectionViewCell::colorForStatus(status), platform::Color{1, 0, 0, 1})) << status;
}

TEST_F(ControlPanelsTest, AGridPickJumpsToPageOneOfThatChapterAndHidesThePanel) {
    auto panel = portraitPanel();
    ASSERT_TRUE(panel);
    press(panel->showGridView());
    auto grid = panel->gridCollectionView();
    auto cell = gridCell(*panel, 0);
    ASSERT_TRUE(cell);
    // Item 0 is the newest chapter, 3. The reading stood at page 5 of chapter 2, so landing on
    // page 1 shows that the old page number is not carried over.
    grid->cellTapped(cell.get());
    advance(0.6);
    EXPECT_EQ(shownPage(), (std::pair<long long, long long>{3, 1}));
    EXPECT_TRUE(panel->isHidden());

    // The list shrank under an open grid: a pick past its end is ignored.
    tapMiddle();
    ASSERT_FALSE(panel->isHidden());
    press(panel->showGridView());
    manager().bookInfo().bookPartList.resize(1);
    // Calls the delegate method directly with an item the list no longer has: index 2 when one
    // chapter is left. The handler has to check the index against the present list, or it would
    // read past its end.
    panel->collectionViewDidSelectItemAtIndexPath(*grid, ui::IndexPath::forItem(2, 0));
    advance(0.3);
    EXPECT_EQ(shownPage(), (std::pair<long long, long long>{3, 1}));
    EXPECT_FALSE(panel->isHidden());
}

TEST_F(ControlPanelsTest, ACurrentChapterMissingFromTheListPutsTheGridAtItsLastItem) {
    Opening o;
    o.chapters = 40;
    o.chapter = 39;
    auto panel = portraitPanel(o);
    ASSERT_TRUE(panel);
    // The grid lists the newest chapter first, so chapter 39 of 40 is at index 40 - 39 = 1.
    EXPECT_EQ(panel->currentGridIndex(), 1);
    manager().bookInfo().currentBookPart = std::make_shared<BookPart>();
    manager().bookInfo().currentBookPart->part_id = "99999";
    // No chapter has the id 99999, so the index falls back to the last item, 40 - 1 = 39, which is
    // the oldest chapter.
    EXPECT_EQ(panel->currentGridIndex(), 39);
    press(panel->showGridView());
    EXPECT_TRUE(gridCell(*panel, 39)) << "the last chapter is on show";
    // Item 0 being off show proves that the grid scrolled to the end and did not merely have room
    // for all 40 items.
    EXPECT_FALSE(gridCell(*panel, 0));
}

TEST_F(ControlPanelsTest, TheShowGridButtonOfAnEmptyChapterListDoesNothing) {
    auto panel = portraitPanel();
    ASSERT_TRUE(panel);
    manager().bookInfo().bookPartList.clear();
    panel->refreshCurrentBookPartInfo();
    press(panel->showGridView());
    // With no chapters the press must leave the panel as it was: had the grid opened, the save
    // button checked next would be hidden behind an empty list.
    EXPECT_FALSE(panel->isGridOpen());
    EXPECT_FALSE(panel->savePhotoButton()->isHidden());
    EXPECT_EQ(panel->gridCollectionView()->numberOfItemsInSection(0), 0);
}

TEST_F(ControlPanelsTest, TheLandscapeGridCoversOnlyTheSaveButton) {
    Opening o;
    o.portrait = false;
    ASSERT_TRUE(open(o));
    screen->showLandscapeSetupView();
    auto panel = screen->landscapeSetupView;
    ASSERT_TRUE(panel);
    // The panel is laid out for the turned device while the screen bounds keep their portrait
    // values, so width and height change places.
    EXPECT_EQ(panel->bounds().size.width, platform::Screen::bounds().height);
    EXPECT_EQ(panel->bounds().size.height, platform::Screen::bounds().width);
    EXPECT_EQ(panel->partNameLabel()->text(), "第2话");
    EXPECT_EQ(panel->pageLabel()->text(), "5/20");
    press(panel->showGridViewButton());
    EXPECT_TRUE(panel->isGridOpen());
    EXPECT_TRUE(panel->savePhotoButton()->isHidden());
    // In portrait the grid also hides the pre-read and circle buttons; here they stay visible
    // while it is open.
    EXPECT_FALSE(panel->preReadButton()->isHidden());
    EXPECT_FALSE(panel->circleButton()->isHidden());
    auto cell = gridCell(*panel, 1);
    ASSERT_TRUE(cell);
    // The landscape cell has a fixed size, unlike the portrait cell, whose width is worked out
    // from the screen.
    EXPECT_EQ(cell->frame().size, (platform::Size{130, 40}));
    EXPECT_EQ(cell->partStatus(), GridCollectionViewCell::kCurrent);
    panel->closeGrid();
    EXPECT_FALSE(panel->savePhotoButton()->isHidden());
    EXPECT_FALSE(panel->preReadButton()->isHidden());
    EXPECT_FALSE(panel->circleButton()->isHidden());
}

}  // namespace
}  // namespace readertest
