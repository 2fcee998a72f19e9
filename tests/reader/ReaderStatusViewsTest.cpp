// The reading status strip (text, width, battery, placement) and the loading overlay (progress
// timer, tip, animated picture, back button, placement), read from the reading state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>

#include "core/store/BookPart.h"
#include "platform/device/Device.h"
#include "platform/device/Screen.h"
#include "platform/device/StatusBar.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/graphics/GifDecoder.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ProgressView.h"
#include "reader/state/CurrentBookReadManager.h"
#include "reader/views/BookReaderInfoView.h"
#include "reader/views/DirureLoadingView.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/graphics/GraphicsContext.h"
#include "tests/platform/ui/UITestFixture.h"

namespace ui = platform::ui;
using platform::Color;

namespace {

// A local time on the day after the tests' fixed day.
platform::Clock::WallTime localTime(int hour, int minute) {
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from 0, so month 2 is March and the date is 15 March
    // 2026.
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 15;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    // A negative value lets mktime work out whether daylight saving applies; a fixed 0 or 1 could
    // shift the hour in some time zones.
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

// Places a parent view in a 320 x 568 window and puts a known chapter into the shared reading
// state. The device, the image loader and the reading manager are global, so SetUp brings them to
// a known state and TearDown undoes what could leak into the next test.
class ReaderStatusViewsTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        platform::Device::resetForTesting();
        platform::Screen::setBounds(320, 568);
        platform::TextMeasurer::setShared(nullptr);
        platform::ImageCodec::installNamedLoader();
        CurrentBookReadManager::shareCurrentBookReadManager().resetForTesting();
        owner = ui::make(ui::Rect{0, 0, 320, 568});
        window->addSubview(owner);
        reading("第35章", 3, 20);
    }
    void TearDown() override {
        DirureLoadingView::setRandomSourceForTesting({});
        platform::Image::setNamedLoader({});
        CurrentBookReadManager::shareCurrentBookReadManager().resetForTesting();
        platform::Device::resetForTesting();
        UITest::TearDown();
    }
    // Puts a fresh chapter into the shared manager. A strip that already exists does not follow by
    // itself: tests call refreshBookReaderInfoView afterwards, while a strip created later shows
    // the new values at once.
    static void reading(const std::string& partName, long long page, long long total) {
        auto& info = CurrentBookReadManager::shareCurrentBookReadManager().bookInfo();
        auto part = std::make_shared<BookPart>();
        part->partName = partName;
        part->totalpage = total;
        info.currentBookPart = part;
        info.currentPageNumber = page;
    }
    // The strip joins the owner before it is returned because its placement relies on constraints
    // that the superview holds.
    std::shared_ptr<BookReaderInfoView> strip() {
        auto view = BookReaderInfoView::createWithXib();
        EXPECT_TRUE(view);
        owner->addSubview(view);
        return view;
    }

    std::shared_ptr<ui::View> owner;
};

// Calls the static formatter directly, so no view or clock is involved. The names 35, 12 and 7 are
// wrapped as 第…章, whereas 10 and names with other characters stay as given. An empty name keeps
// its separating space, so that text begins with a blank. The three mobile kinds share one word,
// and both unknown kinds read as offline.
TEST_F(ReaderStatusViewsTest, TheStatusTextNamesNumberedChaptersAndTheNetworkKind) {
    struct Case {
        const char* name;
        long long page, total;
        const char* time;
        const char* network;
        const char* text;
    };
    const Case cases[] = {
        {"35", 3, 20, "09:05", "WIFI", "第35章 3/20 09:05 wifi"},
        {"番外篇", 1, 1, "21:40", "4G", "番外篇 1/1 21:40 蜂窝"},
        {"番外篇", 1, 1, "21:40", "2G", "番外篇 1/1 21:40 蜂窝"},
        {"番外篇", 1, 1, "21:40", "3G", "番外篇 1/1 21:40 蜂窝"},
        {"12", 2, 9, "08:00", "unkonwnNetType", "第12章 2/9 08:00 离线"},
        {"7", 1, 5, "08:00", "unkonwn", "第7章 1/5 08:00 离线"},
        {"10", 4, 8, "08:00", "WIFI", "10 4/8 08:00 wifi"},
        {"第5话", 4, 8, "08:00", "WIFI", "第5话 4/8 08:00 wifi"},
        {"5话", 4, 8, "08:00", "WIFI", "5话 4/8 08:00 wifi"},
        {"", 1, 1, "08:00", "WIFI", " 1/1 08:00 wifi"},
        // No page count known: no page text.
        {"第6话", 1, 0, "08:00", "unkonwnNetType", "第6话 08:00 离线"},
        {"12", 1, 0, "08:00", "WIFI", "第12章 08:00 wifi"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BookReaderInfoView::statusText(c.name, c.page, c.total, c.time, c.network), c.text) << c.name;
}

TEST_F(ReaderStatusViewsTest, ARefreshReadsTheChapterThePageTheClockAndTheStatusBar) {
    platform::Clock::setManualNow(localTime(9, 5));
    // With type 5 the strip says wifi, with 3 it says 蜂窝 and with 0 it says 离线.
    platform::StatusBar::setNetworkType(5);
    reading("35", 3, 20);
    // Created after the clock, network and chapter are set, so the text below must be right
    // without an explicit refresh.
    auto view = strip();
    EXPECT_EQ(view->infoLabel()->text(), "第35章 3/20 09:05 wifi");
    EXPECT_EQ(view->readSet()->image().name(), "read_set_nor");
    EXPECT_FALSE(view->readSet()->image().isNull());

    platform::Clock::setManualNow(localTime(21, 40));
    platform::StatusBar::setNetworkType(3);
    reading("番外篇", 1, 1);
    view->refreshBookReaderInfoView();
    EXPECT_EQ(view->infoLabel()->text(), "番外篇 1/1 21:40 蜂窝");
    platform::StatusBar::setNetworkType(0);
    view->refreshBookReaderInfoView();
    EXPECT_EQ(view->infoLabel()->text(), "番外篇 1/1 21:40 离线");
}

TEST_F(ReaderStatusViewsTest, TheContainerIsAlways59PointsWiderThanTheText) {
    auto view = strip();
    view->refreshInfoViewWherePortraintLayout();
    double previous = 0;
    for (const char* name : {"1", "番外篇", "第一百二十三话：很长很长的章节名字"}) {
        reading(name, 1, 30);
        view->refreshBookReaderInfoView();
        // The new text changes the constraints' input, but frames are up to date only after a
        // layout pass, so the widths are read after it.
        window->layoutIfNeeded();
        const double text = view->infoLabel()->width();
        EXPECT_NEAR(view->contenView()->width() - text, 59, 1e-9) << name;
        // The names grow longer from case to case. A label stuck at one width would pass the check
        // for 59 but fail here.
        EXPECT_GT(text, previous) << name;
        previous = text;
        // The container keeps to the strip's right edge.
        EXPECT_NEAR(view->contenView()->frame().maxX(), view->bounds().size.width, 1e-9);
    }
}

// From 0.2 upwards the bar is 21 points times the level, so 0.5 gives 10.5 and 0.2 gives 4.2.
// Below that the expected width follows a factor of 25: 0.19 gives 4.75, where 21 would give 3.99.
// Levels outside 0 to 1 are clamped before the width is taken. The value 0.2 itself still belongs
// to the white bar.
TEST_F(ReaderStatusViewsTest, TheBatteryTurnsRedBelowOneFifth) {
    struct Case {
        double level;
        const char* picture;
        Color bar;
        double width;
    };
    const Case cases[] = {
        {0.19, "read_battery_red", Color{1, 0, 0, 1}, 4.75},
        {0.5, "read_battery_nor", Color::white(), 10.5},
        {0.2, "read_battery_nor", Color::white(), 4.2},
        {1.7, "read_battery_nor", Color::white(), 21},  // a level above 1 is read as full
        {-0.3, "read_battery_red", Color{1, 0, 0, 1}, 0},
    };
    auto view = strip();
    for (const auto& c : cases) {
        platform::Device::setBatteryLevel(c.level);
        view->refreshBookReaderInfoView();
        // On iOS the battery level can be read only while monitoring is on, so a refresh must
        // leave it enabled.
        EXPECT_TRUE(platform::Device::isBatteryMonitoringEnabled());
        EXPECT_EQ(view->batteryImageView()->image().name(), c.picture) << c.level;
        EXPECT_FALSE(view->batteryImageView()->image().isNull());
        EXPECT_EQ(view->batteryLevelView()->backgroundColor(), c.bar) << c.level;
        EXPECT_NEAR(view->batteryLevelView()->width(), c.width, 1e-9) << c.level;
    }
}

// The frames are bounding boxes after rotation, so a turned strip swaps width and height. In
// portrait the top is 568 - 15 = 553. From 8.0 on, the strip is 568 long and its centre lies on a
// side edge, at x 0 or 320. Before 8.0 it stays 320 long and turns about x 160: centre y 560.5 for
// the quarter turn, where the portrait strip also has its centre, and -7.5 for three quarters.
TEST_F(ReaderStatusViewsTest, TheStripIsPlacedForEachOrientation) {
    struct Case {
        const char* name;
        const char* system;
        double angle;  // 0: portrait
        ui::Rect frame;
    };
    const double quarter = std::numbers::pi / 2, threeQuarters = 3 * std::numbers::pi / 2;
    const Case cases[] = {
        {"portrait", "9.3", 0, {0, 553, 320, 15}},
        {"a quarter turn", "9.3", quarter, {-7.5, -7.5, 15, 568}},
        {"three quarters", "9.3", threeQuarters, {312.5, -7.5, 15, 568}},
        {"a quarter turn before 8.0", "7.1", quarter, {152.5, 400.5, 15, 320}},
        {"three quarters before 8.0", "7.1", threeQuarters, {152.5, -167.5, 15, 320}},
        {"portrait again", "7.1", 0, {0, 553, 320, 15}},
        {"a quarter turn on 10", "10.0", quarter, {-7.5, -7.5, 15, 568}},
    };
    // One strip goes through all the cases, so each placement must also undo the rotation and
    // constraints of the one before; the later portrait case checks the way back.
    auto view = strip();
    for (const auto& c : cases) {
        platform::Device::setSystemVersion(c.system);
        if (c.angle == 0) view->refreshInfoViewWherePortraintLayout();
        else view->refreshInfoViewWhereLandscapeLayoutWithAngle(c.angle);
        window->layoutIfNeeded();
        const ui::Rect f = view->frame();
        EXPECT_NEAR(f.x(), c.frame.x(), 1e-6) << c.name;
        EXPECT_NEAR(f.y(), c.frame.y(), 1e-6) << c.name;
        EXPECT_NEAR(f.width(), c.frame.width(), 1e-6) << c.name;
        EXPECT_NEAR(f.height(), c.frame.height(), 1e-6) << c.name;
    }
    // One edge relation of each kind, whatever was placed before.
    int bottoms = 0;
    // The owner holds these relations. After seven placements a second bottom relation would mean
    // that old constraints pile up instead of being replaced.
    for (const auto& c : owner->constraints())
        if (c->firstAttribute() == ui::LayoutAttribute::Bottom && c->secondItem() == view) ++bottoms;
    EXPECT_EQ(bottoms, 1);
}

// Adds a factory for the loading overlay to the strip's fixture, whose TearDown also restores the
// random source that tests replace here.
class LoadingOverlayTest : public ReaderStatusViewsTest {
protected:
    std::shared_ptr<DirureLoadingView> overlay() {
        auto view = DirureLoadingView::createWithXib();
        EXPECT_TRUE(view);
        owner->addSubview(view);
        return view;
    }
};

// The bar is driven by a repeating timer: 0.25 s gives half and 0.5 s gives full. Reaching the end
// does not stop the timer; invalidateTimer does, and it also fills the bar whatever the progress
// was.
TEST_F(LoadingOverlayTest, TheProgressFillsInHalfASecondAndStopsFull) {
    auto view = overlay();
    auto progress = view->downLoadProgressView();
    view->showDirureLoadingView();
    EXPECT_FALSE(view->isHidden());
    EXPECT_EQ(progress->progress(), 0);
    advance(0.25);
    EXPECT_NEAR(progress->progress(), 0.5, 1e-9);
    advance(0.25);
    EXPECT_NEAR(progress->progress(), 1.0, 1e-9);
    advance(0.5);
    EXPECT_NEAR(progress->progress(), 1.0, 1e-9);
    EXPECT_TRUE(view->isTimerRunning());
    view->invalidateTimer();
    EXPECT_FALSE(view->isTimerRunning());

    // Stopped early, the bar is full at once and stays so.
    view->showDirureLoadingView();
    // Showing the overlay again starts from zero, even though the last stop left the bar full.
    EXPECT_EQ(progress->progress(), 0);
    advance(0.1);
    view->invalidateTimer();
    // After 0.1 s the bar would stand near 0.2, so the full value comes from the stop and not from
    // elapsed time.
    EXPECT_EQ(progress->progress(), 1.0);
    advance(1.0);
    EXPECT_EQ(progress->progress(), 1.0);

    EXPECT_EQ(progress->transform(), ui::AffineTransform::scale(1, 3));
    EXPECT_EQ(progress->layer().cornerRadius(), 4);
    EXPECT_TRUE(progress->clipsToBounds());
}

// The tip is the random number modulo five. The largest 32-bit value, 4294967295, gives 0 and
// guards against a signed conversion, which would turn it into -1 and index before the table.
TEST_F(LoadingOverlayTest, TheTipFollowsTheRandomNumber) {
    const char* tips[] = {"好看的条漫都在专题里！", "看漫画时点中间有惊喜！", "圈子里有许多小秘密！", "弹幕开关就在右下角~",
                          "搜索君是一只猫喵~"};
    for (unsigned value : {0u, 1u, 2u, 3u, 4u, 5u, 4294967295u}) {
        // Must be set before the overlay is created, since the tip is chosen then; showing the
        // view and running its timer leave it unchanged.
        DirureLoadingView::setRandomSourceForTesting([value] { return value; });
        auto view = overlay();
        EXPECT_EQ(view->tipMessageLabel()->text(), tips[value % 5]) << value;
        view->showDirureLoadingView();
        advance(0.3);
        EXPECT_EQ(view->tipMessageLabel()->text(), tips[value % 5]) << value;
        view->invalidateTimer();
        view->removeFromSuperview();
    }
}

TEST_F(LoadingOverlayTest, ThePictureShowsTheFramesOfTheAnimatedResource) {
    auto resource = platform::GifDecoder::animatedResource("loading_content1");
    ASSERT_TRUE(resource.ok()) << resource.error;
    ASSERT_GT(resource.animation.frameCount(), 1u);
    auto view = overlay();
    auto picture = view->comicImageView();
    EXPECT_EQ(picture->animationImages().size(), resource.animation.frameCount());
    EXPECT_TRUE(picture->isAnimating());
    EXPECT_NEAR(picture->animationDuration(), resource.animation.duration(), 1e-9);
    ASSERT_FALSE(picture->image().isNull());
    EXPECT_EQ(picture->image().pixelWidth(), resource.animation.firstFrame().pixelWidth());
    EXPECT_EQ(view->backButton()->imageForState(ui::ControlStates::Normal).name(), "nav_back");
    // Comparing addresses proves that the overlay refers to the manager's own settings and not to
    // a copy that could go stale.
    EXPECT_EQ(view->setupInfo(), &CurrentBookReadManager::shareCurrentBookReadManager().readerSetup());
}

// The overlay's picture on the rendered pixels: the frame of the current time, in turn, one for
// each equal share of the animation's duration, and again from the first after the last.
TEST_F(LoadingOverlayTest, TheRenderedPictureCyclesThroughItsFrames) {
    auto view = overlay();
    view->showDirureLoadingView();
    auto picture = view->comicImageView();
    const auto& frames = picture->animationImages();
    ASSERT_GT(frames.size(), 1u);
    const double share = picture->animationDuration() / static_cast<double>(frames.size());
    ASSERT_GT(share, 0);
    // The picture's area of the screen.
    const ui::Rect area = picture->convertRectToView(picture->bounds(), window.get());
    // Draws the whole screen shifted by the area's origin, so that just the picture's area falls
    // on the canvas. Scale 2 matches the scale of renderScreen(2), which keeps pixels one to one.
    auto crop = [&](const platform::Image& screen) {
        platform::GraphicsContext ctx(area.size, false, 2);
        ctx.drawImage(screen, {-area.x(), -area.y(), screen.size().width, screen.size().height});
        return ctx.image();
    };
    // Counts pixels whose red, green and blue differences add up to more than 0.02, which lets
    // tiny rounding differences pass. The comparison yields 0 or 1, and that is what is added.
    auto differing = [](const platform::Image& a, const platform::Image& b) {
        int n = 0;
        for (int y = 0; y < std::min(a.pixelHeight(), b.pixelHeight()); ++y)
            for (int x = 0; x < std::min(a.pixelWidth(), b.pixelWidth()); ++x) {
                const auto p = a.colorAt(x, y), q = b.colorAt(x, y);
                n += std::abs(p.red - q.red) + std::abs(p.green - q.green) + std::abs(p.blue - q.blue) > 0.02;
            }
        return n;
    };
    // Each frame as the screen shows it when the view holds it as its still picture.
    const platform::Image still = picture->image();
    // Animation has to stop first, so that the still picture set below is what gets drawn.
    picture->stopAnimating();
    std::vector<platform::Image> shots;
    for (const auto& frame : frames) {
        picture->setImage(frame);
        // Reference shots take the same rendering path as the later screens, so scaling and
        // blending cancel out in the comparison.
        shots.push_back(crop(ui::ViewRenderer::renderScreen(2)));
    }
    picture->setImage(still);
    // If these two looked alike, the match below could not tell frame 0 from frame 1.
    ASSERT_GT(differing(shots[0], shots[1]), 0) << "the first two frames differ";
    // Which frame the screen shows now: the one it matches best.
    auto shown = [&] {
        const auto now = crop(ui::ViewRenderer::renderScreen(2));
        std::size_t best = 0;
        int fewest = 1 << 30;
        for (std::size_t i = 0; i < shots.size(); ++i) {
            const int d = differing(now, shots[i]);
            // The strict comparison keeps the lowest index when several frames match equally well.
            if (d < fewest) fewest = d, best = i;
        }
        EXPECT_EQ(fewest, 0) << "the screen shows frame " << best << " exactly";
        return best;
    };
    // Stopping and starting again sets the cycle back to frame 0 at the present time.
    picture->stopAnimating();
    picture->startAnimating();
    // Half a share lands in the middle of a frame, away from the switching moments. With four
    // frames the checks fall at 0.5, 1.5 and 4.5 shares, which are frames 0, 1 and 0 again.
    advance(share / 2);
    EXPECT_EQ(shown(), 0u);
    advance(share);
    EXPECT_EQ(shown(), 1u);
    advance(share * static_cast<double>(frames.size() - 1));
    EXPECT_EQ(shown(), 0u) << "after the last frame the first comes again";
    view->invalidateTimer();
}

TEST_F(LoadingOverlayTest, ADamagedOrOversizedPictureLeavesThePictureEmptyAndTheRestWorking) {
    const auto shipped = platform::Bundle::pathForResource("loading_content1", "gif");
    ASSERT_TRUE(shipped);
    std::ifstream in(*shipped, std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Ensures that the 40-byte cut below really shortens the file.
    ASSERT_GT(good.size(), 40u);
    std::string huge = good;
    // In a GIF, a six-byte signature is followed by the canvas width and height, two bytes each.
    huge[6] = huge[7] = huge[8] = huge[9] = '\xff';  // a 65535 x 65535 canvas
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The second case begins with a valid signature, so checking the signature alone would not
    // reject it.
    const Case cases[] = {{"cut short", good.substr(0, 40)}, {"not a picture", "GIF89a, or so it says"}, {"oversized", huge}};
    // The home folder's resource overlay is read before the shipped resources.
    const auto overlayDir = platform::HomeFolder::resourceOverlay();
    std::filesystem::create_directories(overlayDir);
    const auto placed = overlayDir / "loading_content1.gif";
    for (const auto& c : cases) {
        // The temporary stream is closed at the end of this statement, and the overlay below loads
        // its picture on creation, so it reads the complete bytes of this case.
        std::ofstream(placed, std::ios::binary | std::ios::trunc) << c.bytes;
        auto view = overlay();
        auto picture = view->comicImageView();
        EXPECT_TRUE(picture->image().isNull()) << c.name;
        EXPECT_TRUE(picture->animationImages().empty()) << c.name;
        EXPECT_FALSE(picture->isAnimating()) << c.name;
        EXPECT_FALSE(view->tipMessageLabel()->text().empty()) << c.name;
        view->showDirureLoadingView();
        advance(0.25);
        // The timer must keep its usual pace without a picture: 0.25 s still gives half.
        EXPECT_NEAR(view->downLoadProgressView()->progress(), 0.5, 1e-9) << c.name;
        view->invalidateTimer();
        view->removeFromSuperview();
    }
    std::filesystem::remove(placed);
}

TEST_F(LoadingOverlayTest, TheBackButtonStopsTheTimerBeforeTheOwnerLeaves) {
    auto view = overlay();
    view->showDirureLoadingView();
    advance(0.1);
    bool stoppedFirst = false;
    double progressThen = 0;
    // The state is captured inside the callback, because a check after the tap could not tell
    // whether the timer stopped before or after the owner was told.
    view->backBlock = [&] {
        stoppedFirst = !view->isTimerRunning();
        progressThen = view->downLoadProgressView()->progress();
    };
    // The button needs its final frame before the tap point is computed from it.
    window->layoutIfNeeded();
    window->tap(view->backButton()->convertRectToView(view->backButton()->bounds(), nullptr).center());
    EXPECT_TRUE(stoppedFirst);
    EXPECT_EQ(progressThen, 1.0);
}

// In landscape the view is 568 x 320 and centred on the 320 x 568 screen: x is (320 - 568) / 2 =
// -124 and y is (568 - 320) / 2 = 124. A quarter turn about that centre then covers the screen
// exactly. Before 8.0 the frame stays that of portrait.
TEST_F(LoadingOverlayTest, TheOverlayCoversTheScreenOrStandsReadyForTheQuarterTurn) {
    struct Case {
        const char* name;
        bool portrait;
        const char* system;
        ui::Rect frame;
    };
    const Case cases[] = {
        {"portrait", true, "9.3", {0, 0, 320, 568}},
        {"landscape", false, "9.3", {-124, 124, 568, 320}},
        {"landscape before 8.0", false, "7.1", {0, 0, 320, 568}},
    };
    for (const auto& c : cases) {
        platform::Device::setSystemVersion(c.system);
        // Set before showing, since showDirureLoadingView picks its layout from the shared
        // settings.
        EXPECT_TRUE(CurrentBookReadManager::shareCurrentBookReadManager().readerSetup().setIsPortrait(c.portrait));
        auto view = overlay();
        view->showDirureLoadingView();
        window->layoutIfNeeded();
        EXPECT_EQ(view->frame(), c.frame) << c.name;
        view->invalidateTimer();
        view->removeFromSuperview();
    }
    // Without a superview the placement does nothing.
    auto loose = DirureLoadingView::createWithXib();
    // The placement constraints tie the view to its superview, so with none there is nothing to
    // attach to and the list must stay empty.
    loose->changeToLandscapeLayout();
    EXPECT_TRUE(loose->constraints().empty());
}

// The overlay is dropped without calling invalidateTimer, so its own teardown has to end the
// timer.
TEST_F(LoadingOverlayTest, ARemovedOverlayLeavesNoTimerBehind) {
    auto view = overlay();
    view->showDirureLoadingView();
    std::weak_ptr<DirureLoadingView> weak = view;
    view->setHidden(true);
    view->removeFromSuperview();
    view.reset();
    // The test has let go of its last reference. If the timer owned the view, the object would
    // still be alive here.
    EXPECT_TRUE(weak.expired());
    // Runs the loop past the time the bar takes to fill, then checks that no timer is left
    // waiting.
    advance(0.5);
    EXPECT_EQ(platform::MainLoop::instance().pendingTimers(), 0u);
}

}  // namespace
