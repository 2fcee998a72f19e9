// The reading screen's mode switches: pages and strip, the hand, portrait and landscape keep the
// page on show (mirrored where left-hand pages are involved); the landscape views follow the
// device's turns in one animation; the tips, and the bullet-comment tip once per installation.
#include <cmath>

#include "core/util/PListUtils.h"
#include "platform/device/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewAnimation.h"
#include "reader/panels/LandscapeSetupView.h"
#include "reader/danmaku/DanmuInfoButton.h"
#include "reader/views/BookReaderInfoView.h"
#include "reader/views/DirureLandscapeCollectionCell.h"
#include "reader/views/DirurePortraintCell.h"
#include "tests/reader/ReadingScreenFixture.h"

namespace readertest {
namespace {

using platform::ui::AffineTransform;
using platform::ui::ViewAnimation;

// A reader opened in landscape starts at the quarter turn; the other angle belongs to a device
// held the opposite way round. The tests compare view transforms with these two values only.
constexpr double kHalfPi = CurrentReaderSetup::kHalfPi;
constexpr double kThreeHalvesPi = CurrentReaderSetup::kThreeHalvesPi;

// One value for each of the three reader pointers the screen can hold; readerKind() picks the
// value from the pointer that is set.
enum class Kind { Pages, Strip, Landscape };

const char* name(Kind k) {
    switch (k) {
        case Kind::Pages: return "pages";
        case Kind::Strip: return "strip";
        case Kind::Landscape: return "landscape";
    }
    // The switch has no default, so a compiler can warn when a new Kind is left without a name.
    // This return only serves a value outside the enumeration.
    return "?";
}

// The angle a transform turns by, in [0, 2π).
double angleOf(const AffineTransform& t) {
    // For a rotation, a is the cosine and b the sine, and atan2 answers in [-π, π]. A
    // three-quarter turn has a near 0 and b = -1, which gives -π/2; adding 2π makes it 3π/2, the
    // form the tests compare with. An angle a rounding error below zero would come out near 2π, so
    // this suits the two landscape angles but not a check for no turn.
    double a = std::atan2(t.b, t.a);
    if (a < 0) a += 2 * M_PI;
    return a;
}

class ReadingModesTest : public ReadingScreenTest {
protected:
    // The device's orientation and the screen's size are static state that outlives a test. Tests
    // here change both, so they are put back before the base class tears down, or the next test
    // would open its reading on a turned device or a 360-point screen.
    void TearDown() override {
        platform::Device::resetForTesting();
        platform::Screen::reset();
        ReadingScreenTest::TearDown();
    }

    // The one reader the screen holds; fails when it holds none or more than one.
    Kind readerKind() const {
        // The double negation makes each pointer 0 or 1, so the sum is the number of readers held.
        // The expectation is not fatal and a kind is returned even so: Pages when there is none,
        // and Strip before Landscape when there are several.
        const int held = !!screen->portraintReader + !!screen->barReader + !!screen->landscapeReader;
        EXPECT_EQ(held, 1) << "exactly one reader";
        if (screen->barReader) return Kind::Strip;
        if (screen->landscapeReader) return Kind::Landscape;
        return Kind::Pages;
    }

    // The address of the picture on the cell at the reader's visible position, which must also be
    // the screen's position.
    std::string pageOnShow() const {
        // The pages reader has its own type and its own names for the visible position and the
        // cell, so it is handled apart from the two strip-like readers. A missing cell or reader
        // comes back as a text that equals no page address, so the caller's comparison fails with
        // a readable reason.
        if (auto reader = screen->portraintReader) {
            EXPECT_EQ(screen->endDeceleIndexPath, reader->visibleCurrentIndexPath());
            auto cell = reader->cellForIndexPath(reader->visibleCurrentIndexPath());
            return cell ? cell->model.imgurl.value_or("") : "no cell";
        }
        // The strip and the landscape reader can both be held as a StripReaderView, so one path
        // reads the position and the cell of either.
        std::shared_ptr<StripReaderView> reader = screen->barReader;
        if (!reader) reader = screen->landscapeReader;
        if (!reader) return "no reader";
        EXPECT_EQ(screen->endDeceleIndexPath, reader->visibleIndexPath());
        auto cell = reader->cellForItemAtIndexPath(reader->visibleIndexPath());
        return cell ? cell->model.imgurl.value_or("") : "no cell";
    }

    // Whether the reader in use is a subview of the screen's view, at the back.
    bool readerAtTheBack() const {
        // Subviews are ordered from back to front. A switch builds a new reader while tips, panels
        // and the status strip already exist, and a reader added anywhere but first would cover
        // some of them.
        auto reader = screen->readerInUse();
        const auto& views = screen->view()->subviews();
        return reader && !views.empty() && views.front() == reader;
    }

    std::string tipPicture() const {
        return screen->tipImageView ? screen->tipImageView->image().name() : "";
    }
    // The scroll-direction tip sits inside fullScreenView and not in tipImageView, so it needs its
    // own lookup. An empty result means no tip, while "?" means that the first subview is
    // something other than a picture.
    std::string scrollTipPicture() const {
        if (!screen->fullScreenView || screen->fullScreenView->subviews().empty()) return "";
        auto picture = std::dynamic_pointer_cast<platform::ui::ImageView>(screen->fullScreenView->subviews().front());
        return picture ? picture->image().name() : "?";
    }

    // Chapter and page are packed into one file name: page(2, 4) is 2004.jpg. Names stay distinct
    // as long as a chapter has fewer than 1000 pages, so one comparison checks both the chapter
    // and the page.
    static std::string page(long long chapter, long long number) {
        return pageAddress(std::to_string(chapter * 1000 + number) + ".jpg");
    }

    // Chapters of unequal length, so that a mirror counted in the wrong chapter shows another page.
    static Opening unequalChapters(bool rightHand) {
        // The reading opens in the middle chapter, which has 12 pages. Mirrored there, page 4
        // takes place 9; counted with a neighbour's 20 or 7 pages it would land on place 17 or 4,
        // so a count from the wrong chapter shows up.
        Opening o;
        o.chapters = 3;
        o.chapter = 2;
        o.page = 4;
        o.pageCounts = {20, 12, 7};
        o.rightHand = rightHand;
        return o;
    }
};

TEST_F(ReadingModesTest, PagesToStripAndBackKeepThePageInEitherHand) {
    for (const bool rightHand : {true, false}) {
        SCOPED_TRACE(rightHand ? "right hand" : "left hand");
        // Each round leaves the reading of the round before, so that the second hand starts from a
        // newly opened screen and not from one already switched.
        nav->popToRootViewControllerAnimated(false);
        advance(0.5);
        ASSERT_TRUE(open(unequalChapters(rightHand)));
        ASSERT_EQ(readerKind(), Kind::Pages);
        ASSERT_EQ(pageOnShow(), page(2, 4));

        screen->scrollDirectionButtonClick();
        advance(0.1);
        EXPECT_EQ(readerKind(), Kind::Strip);
        // The stored choice is checked apart from the reader on show: 1 stands for the strip here,
        // and 0 for pages after the switch back.
        EXPECT_EQ(screen->setupInfo->portraintShowType, 1);
        EXPECT_TRUE(readerAtTheBack());
        EXPECT_EQ(pageOnShow(), page(2, 4));
        EXPECT_EQ(shownPage(), (std::pair<long long, long long>{2, 4}));
        // The strip's tip; a tap anywhere takes it away.
        EXPECT_EQ(scrollTipPicture(), "tip_bar_ver");
        tapAt(30, 30);
        EXPECT_FALSE(screen->fullScreenView);

        screen->scrollDirectionButtonClick();
        advance(0.1);
        EXPECT_EQ(readerKind(), Kind::Pages);
        EXPECT_EQ(screen->setupInfo->portraintShowType, 0);
        EXPECT_TRUE(readerAtTheBack());
        EXPECT_EQ(pageOnShow(), page(2, 4));
        EXPECT_EQ(scrollTipPicture(), "tip_bar_hori");
        EXPECT_EQ(screen->setupInfo->isRightHand(), rightHand) << "the hand is as it was";

        // Paging on follows the hand's order: the right third turns to the page after in the right
        // hand, the page before in the left.
        screen->hiddenScrollDirectionTipImage();
        // The screen is 375 wide, so x = 340 lies in the right third, which begins at 250. The tip
        // had to go first because it would have taken this tap for itself.
        tapAt(340, 333);
        advance(0.5);
        EXPECT_EQ(pageOnShow(), page(2, rightHand ? 5 : 3));
    }
}

TEST_F(ReadingModesTest, LandscapeAndBackRebuildTheReaderOfTheChoiceAtThePage) {
    struct Case {
        const char* what;
        bool rightHand;
        bool strip;
    };
    // Left-hand pages are the case where the place in the reader and the page number differ, so
    // the position has to be converted on the way into landscape and again on the way back. The
    // strip case shows that portrait returns to the reader last chosen and not simply to pages.
    const Case cases[] = {
        {"right-hand pages", true, false},
        {"left-hand pages", false, false},
        {"strip, left hand", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nav->popToRootViewControllerAnimated(false);
        advance(0.5);
        ASSERT_TRUE(open(unequalChapters(c.rightHand)));
        if (c.strip) screen->scrollDirectionButtonClick();
        screen->hiddenScrollDirectionTipImage();
        // Remembered so that the return to portrait can be checked against the reader that was in
        // use before.
        const Kind before = readerKind();
        ASSERT_EQ(pageOnShow(), page(2, 4));

        screen->landscapeButtonClick();
        EXPECT_FALSE(screen->setupInfo->isPortrait());
        EXPECT_FALSE(Tool::getUserDefaultsBoolWithKey(kUserDefaultsKey_isPortrait)) << "the orientation is stored";
        // Fatal, because the lines below dereference landscapeReader. No time has passed since the
        // click, so the exchange of readers has to be complete when the click returns.
        ASSERT_EQ(readerKind(), Kind::Landscape);
        EXPECT_TRUE(readerAtTheBack());
        EXPECT_NEAR(angleOf(screen->landscapeReader->transform()), kHalfPi, 1e-9);
        EXPECT_EQ(pageOnShow(), page(2, 4));
        // A new overlay, turned with the reader, for half a second.
        ASSERT_TRUE(screen->dirureLoadingView);
        EXPECT_NEAR(angleOf(screen->dirureLoadingView->transform()), kHalfPi, 1e-9);
        advance(0.6);
        EXPECT_FALSE(screen->dirureLoadingView);

        screen->portraintButtonClick();
        EXPECT_TRUE(screen->setupInfo->isPortrait());
        EXPECT_TRUE(Tool::getUserDefaultsBoolWithKey(kUserDefaultsKey_isPortrait));
        // Landscape replaced the portrait reader, so this one is newly built from the stored
        // choice of pages or strip.
        EXPECT_EQ(readerKind(), before) << name(readerKind()) << " instead of " << name(before);
        EXPECT_TRUE(readerAtTheBack());
        EXPECT_EQ(pageOnShow(), page(2, 4));
        EXPECT_EQ(shownPage(), (std::pair<long long, long long>{2, 4}));
        advance(0.6);
        EXPECT_FALSE(screen->dirureLoadingView);
    }
}

TEST_F(ReadingModesTest, LandscapeCancelsTheBulletCommentsAndHidesTheirButtonUntilPortrait) {
    Opening o = unequalChapters(true);
    o.bulletComments = true;
    ASSERT_TRUE(open(o));
    ASSERT_TRUE(waitForRequests("/comic/pagediscusslist", 1));
    ASSERT_TRUE(screen->danmuInfoButton);
    screen->landscapeButtonClick();
    EXPECT_TRUE(screen->danmuInfoButton->isHidden());
    settleReplies();
    // Counted only after the outstanding replies have settled, so that a late request from the
    // opening is not taken for the new one that portrait must send.
    const int asked = server.script().requestCount("/comic/pagediscusslist");
    screen->portraintButtonClick();
    EXPECT_FALSE(screen->danmuInfoButton->isHidden());
    EXPECT_TRUE(waitForRequests("/comic/pagediscusslist", asked + 1)) << "the page's comments are fetched again";
}

TEST_F(ReadingModesTest, TheHandChangesInPlaceInPagesAndOnlyExplainsTheStrip) {
    ASSERT_TRUE(open(unequalChapters(true)));
    screen->handModeButtonClick();
    EXPECT_FALSE(screen->setupInfo->isRightHand());
    EXPECT_FALSE(Tool::isRightHand()) << "the hand is stored";
    EXPECT_EQ(tipPicture(), "tip_portraint_left_nor");
    // Changing the hand reverses the places of the pages, so the reader has to move to the
    // mirrored place for the same picture to stay on show.
    EXPECT_EQ(pageOnShow(), page(2, 4));
    // Two equal taps follow, with different results: the tip takes the first, and the second
    // reaches the reader and turns from page 4 to page 3.
    tapAt(340, 333);
    advance(0.2);
    EXPECT_FALSE(screen->tipImageView);
    EXPECT_EQ(pageOnShow(), page(2, 4)) << "the tap took the tip away, not the page";
    tapAt(340, 333);
    advance(0.5);
    EXPECT_EQ(pageOnShow(), page(2, 3)) << "the left hand turns back on the right";

    screen->handModeButtonClick();
    EXPECT_TRUE(screen->setupInfo->isRightHand());
    EXPECT_TRUE(Tool::isRightHand());
    EXPECT_EQ(tipPicture(), "tip_portraint_right_nor");
    // The second change starts from page 3, so the mirror is also checked from a page other than
    // the one the reading opened at.
    EXPECT_EQ(pageOnShow(), page(2, 3));

    // In the strip the button shows the strip's tip and leaves the hand.
    screen->scrollDirectionButtonClick();
    screen->hiddenScrollDirectionTipImage();
    screen->handModeButtonClick();
    EXPECT_TRUE(screen->setupInfo->isRightHand());
    EXPECT_TRUE(Tool::isRightHand());
    EXPECT_EQ(readerKind(), Kind::Strip);
    EXPECT_EQ(tipPicture(), "tip_bar_nor");
    EXPECT_EQ(pageOnShow(), page(2, 3));
}

TEST_F(ReadingModesTest, ATipFadesOnATapAndANewTipTakesThePlaceOfTheOneOnShow) {
    ASSERT_TRUE(open(unequalChapters(true)));
    screen->createTipBarImageView();
    // Held here because the screen's own pointer moves on to the next tip, and the replaced view
    // must still be there to be asked for its superview.
    auto first = screen->tipImageView;
    screen->createTipPortraintImageView();
    EXPECT_FALSE(first->superview()) << "the tip replaced is off the screen";
    auto tip = screen->tipImageView;
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->frame(), (platform::Rect{0, 0, 375, 667}));
    EXPECT_EQ(screen->view()->subviews().back(), tip) << "on top";

    platform::ui::Application::shared().tap({187, 333});
    advance(0.25);
    // The two checks bracket the fade: after 0.25 s it is still running and the view is on the
    // screen, after 0.55 s in all it is over and the view is gone.
    EXPECT_TRUE(ViewAnimation::isPresentingAnimation(*tip)) << "fading";
    EXPECT_TRUE(tip->superview());
    advance(0.3);
    EXPECT_FALSE(tip->superview());
    EXPECT_FALSE(screen->tipImageView);
    EXPECT_EQ(tip->alpha(), 0);
}

TEST_F(ReadingModesTest, DeviceTurnsInLandscapeTurnEveryLandscapeViewInOneAnimation) {
    Opening o = unequalChapters(true);
    o.portrait = false;
    // Only 0.1 s passes, while the overlay stays for half a second. The first turn therefore meets
    // the overlay still on the screen.
    ASSERT_TRUE(open(o, 0.1));
    ASSERT_EQ(readerKind(), Kind::Landscape);
    ASSERT_TRUE(screen->dirureLoadingView) << "the overlay is still up";
    screen->createTipLandscapeImageView();
    ASSERT_TRUE(screen->tipImageView);
    EXPECT_EQ(tipPicture(), "tip_landscape_nor");
    // Bounds and centre are compared because the frame of a turned view is only the box around it.
    // A view of 667 by 375, turned a quarter about the middle of the screen, covers exactly 375 by
    // 667.
    EXPECT_EQ(screen->tipImageView->bounds().size, (platform::Size{667, 375}));
    EXPECT_EQ(screen->tipImageView->center(), (platform::Point{187.5, 333.5}));
    // The device's turns skip a hidden brightness panel, so it has to be visible to be among the
    // views checked below.
    screen->brightnessView->setHidden(false);
    // Kept beyond the overlay's removal, so that its last angle can be read after the loop.
    auto overlay = screen->dirureLoadingView;

    struct Turn {
        int orientation;
        double angle;  // the angle every landscape view has afterwards
        bool animates;
    };
    // The order matters, since each row starts from the angle the row before left. Face up and
    // portrait say nothing about which landscape side is up, so the views keep three quarters and
    // do not move; the last row then turns them back to a quarter.
    const Turn turns[] = {
        {static_cast<int>(platform::DeviceOrientation::LandscapeRight), kThreeHalvesPi, true},
        {static_cast<int>(platform::DeviceOrientation::FaceUp), kThreeHalvesPi, false},
        {static_cast<int>(platform::DeviceOrientation::Portrait), kThreeHalvesPi, false},
        {static_cast<int>(platform::DeviceOrientation::LandscapeLeft), kHalfPi, true},
    };
    // Each round lets 0.55 s pass. The first begins about 0.1 s after opening and checks the
    // overlay at about 0.35 s, before its half second is over; by the second round it has gone and
    // the list has three views.
    for (const Turn& t : turns) {
        SCOPED_TRACE("orientation " + std::to_string(t.orientation));
        platform::Device::setOrientation(t.orientation);
        EXPECT_NEAR(screen->setupInfo->angle, t.angle, 1e-9);
        std::vector<std::shared_ptr<platform::ui::View>> views = {screen->landscapeReader, screen->tipImageView,
                                                                   screen->brightnessView};
        // The overlay turns while it is up (the first turn); it goes half a second after opening.
        if (screen->dirureLoadingView) views.push_back(screen->dirureLoadingView);
        for (const auto& v : views) {
            // Read before any time has passed: the transform already holds its final value while
            // the animation only moves what is presented, so angle and animation are checked
            // separately.
            EXPECT_NEAR(angleOf(v->transform()), t.angle, 1e-9) << v->className();
            EXPECT_EQ(ViewAnimation::isPresentingAnimation(*v), t.animates) << v->className();
        }
        advance(0.25);
        for (const auto& v : views) EXPECT_EQ(ViewAnimation::isPresentingAnimation(*v), t.animates) << v->className();
        advance(0.3);
        for (const auto& v : views) EXPECT_FALSE(ViewAnimation::isPresentingAnimation(*v)) << v->className();
    }
    EXPECT_FALSE(screen->dirureLoadingView);
    // The overlay saw only the first turn, so it stays at three quarters although the other views
    // ended at a quarter.
    EXPECT_NEAR(angleOf(overlay->transform()), kThreeHalvesPi, 1e-9) << "the overlay turned while it was up";
    // The status strip is laid out for the last angle.
    auto expected = BookReaderInfoView::createWithXib();
    screen->view()->addSubview(expected);
    // A second strip, laid out for the angle of the last turn in the same parent view, serves as
    // the measure, so the test repeats no layout numbers. Layout has to run before the frames are
    // read.
    expected->refreshInfoViewWhereLandscapeLayoutWithAngle(kHalfPi);
    screen->view()->layoutIfNeeded();
    EXPECT_EQ(screen->bookReaderInfoView->transform(), expected->transform());
    EXPECT_EQ(screen->bookReaderInfoView->frame(), expected->frame());
}

TEST_F(ReadingModesTest, AHiddenBrightnessPanelStaysUnturnedAndPortraitStopsFollowingTheDevice) {
    Opening o = unequalChapters(true);
    o.portrait = false;
    ASSERT_TRUE(open(o));
    platform::Device::setOrientation(platform::DeviceOrientation::LandscapeRight);
    advance(0.6);
    EXPECT_EQ(screen->brightnessView->transform(), AffineTransform()) << "hidden: not turned";
    // Opened afterwards from the landscape panel, it takes the angle the device turned to.
    screen->showLandscapeSetupView();
    ASSERT_TRUE(screen->landscapeSetupView);
    // The panel is built at a fixed quarter turn although the device is already at three quarters,
    // whereas the brightness panel opened from it takes the current angle. The next turn of the
    // device brings both to the same angle.
    EXPECT_NEAR(angleOf(screen->landscapeSetupView->transform()), kHalfPi, 1e-9) << "a new panel: a quarter turn";
    screen->landscapeSetupView->brightnessButton()->sendActionsForControlEvents(
        platform::ui::ControlEvent::TouchUpInside);
    EXPECT_FALSE(screen->brightnessView->isHidden());
    EXPECT_NEAR(angleOf(screen->brightnessView->transform()), kThreeHalvesPi, 1e-9);
    platform::Device::setOrientation(platform::DeviceOrientation::LandscapeLeft);
    EXPECT_NEAR(angleOf(screen->landscapeSetupView->transform()), kHalfPi, 1e-9) << "the panel turns too";
    EXPECT_NEAR(angleOf(screen->brightnessView->transform()), kHalfPi, 1e-9) << "visible: turned";
    screen->brightnessView->setHidden(true);
    // Leaves the stored angle at three quarters. The turn made later in portrait would change it
    // to a quarter if the screen still followed the device, so the two outcomes can be told apart.
    platform::Device::setOrientation(platform::DeviceOrientation::LandscapeRight);
    advance(0.6);

    screen->portraintButtonClick();
    // Lets any animation of the switch finish, so that one seen after the next turn could only
    // come from that turn.
    advance(0.6);
    platform::Device::setOrientation(platform::DeviceOrientation::LandscapeLeft);
    EXPECT_NEAR(screen->setupInfo->angle, kThreeHalvesPi, 1e-9) << "portrait does not follow the device";
    EXPECT_FALSE(ViewAnimation::isPresentingAnimation(*screen->bookReaderInfoView)) << "nothing turns";
    EXPECT_FALSE(ViewAnimation::isPresentingAnimation(*screen->brightnessView));

    // Landscape again is built at a quarter turn; the angle follows from the next turn.
    screen->landscapeButtonClick();
    // The stored angle is still three quarters here, so this shows that a new landscape reader
    // does not start from it.
    EXPECT_NEAR(angleOf(screen->landscapeReader->transform()), kHalfPi, 1e-9);
    platform::Device::setOrientation(platform::DeviceOrientation::LandscapeRight);
    EXPECT_NEAR(angleOf(screen->landscapeReader->transform()), kThreeHalvesPi, 1e-9);
}

TEST_F(ReadingModesTest, TheBulletCommentTipShowsOncePerInstallationAndNeverInLandscape) {
    // Puts the key in the state where the tip is still due. That it is still unset after opening
    // in landscape shows that landscape did not use up the single showing.
    EXPECT_TRUE(PListUtils::setValue(Value(), DevavevReaderVC::kDanmuTipKey));
    Opening landscape = unequalChapters(true);
    landscape.portrait = false;
    ASSERT_TRUE(open(landscape));
    EXPECT_FALSE(screen->tipImageView) << "not in landscape";
    EXPECT_FALSE(PListUtils::valueForKey(DevavevReaderVC::kDanmuTipKey));

    // Back in portrait the overlay's removal shows it, whether or not the comic has comments.
    screen->portraintButtonClick();
    EXPECT_FALSE(screen->tipImageView) << "not before the overlay goes";
    advance(0.6);
    EXPECT_EQ(tipPicture(), "danmu_tip_iphone6");
    EXPECT_EQ(PListUtils::valueForKey(DevavevReaderVC::kDanmuTipKey), Value("NeedShowDanmuTipKey"));

    // Never again: not in this reading, not in the next.
    tapAt(187, 333);
    advance(0.6);
    // Going to landscape and back brings a new overlay, and its removal is the moment at which the
    // tip appeared the first time. Repeating it shows that the stored value now holds the tip
    // back.
    screen->landscapeButtonClick();
    screen->portraintButtonClick();
    advance(0.6);
    EXPECT_FALSE(screen->tipImageView);
    nav->popToRootViewControllerAnimated(false);
    advance(0.5);
    ASSERT_TRUE(open(unequalChapters(true)));
    EXPECT_FALSE(screen->tipImageView);
}

TEST_F(ReadingModesTest, ABulletCommentTipOnAScreenItWasNotDrawnForIsNotShown) {
    EXPECT_TRUE(PListUtils::setValue(Value(""), DevavevReaderVC::kDanmuTipKey));
    // Set before opening, because the screen's size has to be in place when the reading decides
    // about the tip. In the test above the tip appears on the usual 375 by 667.
    platform::Screen::setBounds(360, 640);
    ASSERT_TRUE(open(unequalChapters(true)));
    EXPECT_FALSE(screen->tipImageView);
}

TEST_F(ReadingModesTest, EverySwitchAndTurnOfAReadingWithoutChaptersLeavesAnEmptyReader) {
    Opening o;
    o.chapters = 0;
    // With the left hand the mirrored places have to be worked out for a list that has no chapter
    // and so no page count.
    o.rightHand = false;
    ASSERT_TRUE(open(o));
    ASSERT_EQ(toast(), DevavevReaderVC::kEmptyListMessage);
    // The calls undo each other: the hand changes twice, the strip is chosen and left again, and
    // landscape is entered and left with a device turn in between. The reading therefore has to
    // end in pages, having built every kind of reader without a chapter.
    screen->handModeButtonClick();
    screen->scrollDirectionButtonClick();
    screen->landscapeButtonClick();
    platform::Device::setOrientation(platform::DeviceOrientation::LandscapeRight);
    screen->portraintButtonClick();
    screen->scrollDirectionButtonClick();
    screen->handModeButtonClick();
    // Long enough for the overlays and animations started above to end, so that whatever runs at
    // their end also runs on the empty reader.
    advance(1.0);
    EXPECT_EQ(readerKind(), Kind::Pages);
    EXPECT_EQ(screen->portraintReader->numberOfSections(), 0);
}

}  // namespace
}  // namespace readertest
