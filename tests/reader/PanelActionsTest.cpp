// What the reading screen does with its control panels' buttons: the actions of each button of
// both panels, the pre-read alerts, sharing and saving the page's picture, the brightness slider
// and the bullet-comment composer.
#include <fstream>

#include "frame/PlaceholderScreen.h"
#include "platform/device/Device.h"
#include "platform/device/PhotoAlbum.h"
#include "platform/device/Screen.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/PropertyList.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/sdk/ShareSDK.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Slider.h"
#include "reader/danmaku/DanMaKuHelper.h"
#include "reader/danmaku/DanMuSendView.h"
#include "reader/danmaku/DanmuInfoButton.h"
#include "reader/panels/LandscapeSetupView.h"
#include "reader/panels/PortraintSetupView.h"
#include "reader/screen/DiyShareEditor.h"
#include "reader/views/DirureLandscapeCollectionCell.h"
#include "reader/views/DirurePortraintCell.h"
#include "tests/reader/ReadingScreenFixture.h"

namespace readertest {
namespace {

namespace ui = platform::ui;
using platform::ui::AlertView;

// Sends the touch event straight to the control, so neither its place on the screen nor a view
// above it matters. A missing control fails the test, but the assertion leaves only this helper
// and the caller goes on.
void tapControl(const std::shared_ptr<ui::Control>& control) {
    ASSERT_TRUE(control);
    control->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
}

// The picture editor as the reader sees it: answers at once with the picture unchanged and the
// host as the editor's screen, and keeps what it was asked.
class AnsweringShareEditor : public DiyShareEditor {
public:
    void editForSharing(const std::shared_ptr<ui::ViewController>& host, const platform::Image& image, long navIndex,
                        std::weak_ptr<DiyShareEditorDelegate> delegate) override {
        // The request is kept before the answer is given, so it is on record even when the
        // delegate is gone. The answer comes inside this call, so a test can look at the share
        // sheet right after the tap.
        asked.push_back({host, image, navIndex});
        if (auto answer = delegate.lock(); answer && host) answer->diyActivity(*host, image);
    }
    // Holds the host strongly: a screen that asked stays alive until the list is cleared, even
    // after the test has let go of it.
    struct Request {
        std::shared_ptr<ui::ViewController> host;
        platform::Image image;
        long navIndex;
    };
    std::vector<Request> asked;
};

// Alerts, shares, analytics, the photo album and the shared editor are global state, so the set-up
// starts each test from a known one. The helpers open a reading with one of its panels up and put
// a picture in its current page.
class PanelActionsTest : public ReadingScreenTest {
protected:
    void SetUp() override {
        // Comes before the base set-up, so what that builds already has this screen's size.
        platform::Device::resetForTesting();  // the phone screen the layouts here are drawn for
        ReadingScreenTest::SetUp();
        ui::AlertView::resetForTesting();
        platform::ShareSDK::resetForTesting();
        platform::AnalyticsSDK::resetForTesting();
        platform::PhotoAlbum::resetForTesting();
        DiyShareEditor::setShared(editor);
    }
    void TearDown() override {
        // The shared editor is global and this one belongs to the fixture, so it is taken out
        // before the test object goes.
        DiyShareEditor::setShared(nullptr);
        ui::AlertView::resetForTesting();
        platform::PhotoAlbum::resetForTesting();
        ReadingScreenTest::TearDown();
    }

    // Made with the fixture itself, so it exists by the time the set-up installs it.
    std::shared_ptr<AnsweringShareEditor> editor = std::make_shared<AnsweringShareEditor>();

    // The reading with its panel up, as a tap on the middle of the page shows it.
    bool openWithPanel(bool portrait, Opening o = {}) {
        // The flag overrides the orientation in the opening passed in. Since that is a copy, the
        // caller's own stays as it was.
        o.portrait = portrait;
        if (!open(o)) return false;
        if (portrait) screen->showPortraintSetupView();
        else screen->showLandscapeSetupView();
        // False as well when the panel was not made or is still hidden, so the caller's assertion
        // stops the test before it reaches for a button.
        return portrait ? screen->portraintSetupView && !screen->portraintSetupView->isHidden()
                        : screen->landscapeSetupView && !screen->landscapeSetupView->isHidden();
    }
    // A panel that does not exist counts as hidden, because switching the orientation drops the
    // other panel. Both are cast to the plain view type, as the conditional needs one common type.
    bool panelHidden(bool portrait) const {
        auto panel = portrait ? std::static_pointer_cast<ui::View>(screen->portraintSetupView)
                              : std::static_pointer_cast<ui::View>(screen->landscapeSetupView);
        return !panel || panel->isHidden();
    }
    // Null when the top screen is of another kind, so callers check it before they ask for its
    // kind.
    std::shared_ptr<PlaceholderScreen> topPlaceholder() const {
        return std::dynamic_pointer_cast<PlaceholderScreen>(nav->topViewController());
    }
    // Gives the current page's cell a picture, as if its page had loaded.
    void pageLoaded(const platform::Image& picture) {
        // The portrait and the strip readers keep their picture in differently named members of
        // different cell types. Outside portrait, either the landscape or the bar reader is up,
        // and both are used as a strip. The current page must have a cell, or the picture is not
        // set.
        if (screen->portraintReader) {
            auto cell = screen->portraintReader->cellForIndexPath(screen->endDeceleIndexPath);
            ASSERT_TRUE(cell);
            cell->photoView->setImage(picture);
        } else {
            auto strip = screen->landscapeReader ? std::static_pointer_cast<StripReaderView>(screen->landscapeReader)
                                                 : std::static_pointer_cast<StripReaderView>(screen->barReader);
            auto cell = strip->cellForItemAtIndexPath(screen->endDeceleIndexPath);
            ASSERT_TRUE(cell);
            cell->photoImageView->setImage(picture);
        }
    }
    // One colour all over, so comparing a single pixel is enough to recognise it.
    static platform::Image picture() { return platform::Image::filled(platform::Color::rgb(20, 120, 220), {30, 40}); }
};

// Seven buttons on two panels make fourteen runs, each on a newly opened reading, because some
// actions push a screen or leave the reader.
TEST_F(PanelActionsTest, EachButtonOfBothPanelsDoesItsAction) {
    enum class Then { Hidden, Stays };
    struct Case {
        const char* what;
        // The button is looked up through the screen at the time of the run: the panel that owns
        // it does not exist yet when the table is built.
        std::function<std::shared_ptr<ui::Button>(DevavevReaderVC&)> portraitButton;
        std::function<std::shared_ptr<ui::Button>(DevavevReaderVC&)> landscapeButton;
        Then then;
        // Runs after the tap and after the panel's state was checked. The functions capture the
        // fixture, not a screen, so they see the reading opened for that run.
        std::function<void(bool portrait)> check;
    };
    const Case cases[] = {
        {"feedback", [](DevavevReaderVC& s) { return s.portraintSetupView->feedbackButton(); },
         [](DevavevReaderVC& s) { return s.landscapeSetupView->feedbackButton(); }, Then::Hidden,
         [this](bool) {
             auto top = this->topPlaceholder();
             ASSERT_TRUE(top);
             EXPECT_EQ(top->kind(), ScreenKind::Feedback);
         }},
        {"circle", [](DevavevReaderVC& s) { return s.portraintSetupView->circleButton(); },
         [](DevavevReaderVC& s) { return s.landscapeSetupView->circleButton(); }, Then::Hidden,
         [this](bool) {
             auto top = this->topPlaceholder();
             ASSERT_TRUE(top);
             EXPECT_EQ(top->kind(), ScreenKind::ComicCircle);
             EXPECT_EQ(top->params(), (Value{{"bigBookId", cataloguetest::kOneStationComic}}));
             const auto events = platform::AnalyticsSDK::recordedEvents();
             ASSERT_FALSE(events.empty());
             // Events pile up over the portrait and the landscape run, so only the newest one is
             // looked at.
             EXPECT_EQ(events.back().eventId, "circle_related");
             EXPECT_EQ(events.back().label, "阅读器进入");
         }},
        {"brightness", [](DevavevReaderVC& s) { return s.portraintSetupView->brightnessButton(); },
         [](DevavevReaderVC& s) { return s.landscapeSetupView->brightnessButton(); }, Then::Hidden,
         [this](bool portrait) {
             EXPECT_FALSE(this->screen->brightnessView->isHidden());
             // The slider's view follows the reader: upright in portrait, and turned by the angle
             // of the current setup in landscape.
             const double angle = portrait ? 0 : this->screen->setupInfo->angle;
             EXPECT_EQ(this->screen->brightnessView->transform(), ui::AffineTransform::rotation(angle));
         }},
        {"save without a picture", [](DevavevReaderVC& s) { return s.portraintSetupView->savePhotoButton(); },
         [](DevavevReaderVC& s) { return s.landscapeSetupView->savePhotoButton(); }, Then::Stays,
         [this](bool) {
             // The short wait gives a late message or file time to appear. Saving without a
             // picture does nothing at all and leaves the panel up, whereas sharing without one
             // closes the panel and says why.
             this->advance(0.3);
             EXPECT_EQ(this->toast(), "");
             EXPECT_TRUE(platform::PhotoAlbum::savedPictures().empty());
         }},
        {"share without a picture", [](DevavevReaderVC& s) { return s.portraintSetupView->shareButton(); },
         [](DevavevReaderVC& s) { return s.landscapeSetupView->shareButton(); }, Then::Hidden,
         [this](bool) {
             EXPECT_EQ(this->toast(), "请在加载完成后分享！");
             EXPECT_TRUE(platform::ShareSDK::shareRequests().empty());
         }},
        {"pre-read of a purely local reading", [](DevavevReaderVC& s) { return s.portraintSetupView->preReadButton(); },
         [](DevavevReaderVC& s) { return s.landscapeSetupView->preReadButton(); }, Then::Hidden,
         [this](bool) { EXPECT_EQ(this->toast(), "没有章节可以预读"); }},
        {"quit", [](DevavevReaderVC& s) { return s.portraintSetupView->quitReaderButton(); },
         [](DevavevReaderVC& s) { return s.landscapeSetupView->quitReaderButton(); }, Then::Stays,
         [this](bool) {
             // The reader leaves with an animation, so the stack is checked only after it had time
             // to end. The panel is not hidden first, as it goes with the screen.
             this->advance(0.6);
             EXPECT_NE(this->nav->topViewController(), this->screen);
             EXPECT_TRUE(this->screen->hasQuit());
         }},
    };
    for (const bool portrait : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (portrait ? " (portrait)" : " (landscape)"));
            ASSERT_TRUE(openWithPanel(portrait));
            // A message left from the run before would otherwise be taken for this one's, above
            // all where no message is expected.
            clearToast();
            auto button = portrait ? c.portraitButton(*screen) : c.landscapeButton(*screen);
            tapControl(button);
            EXPECT_EQ(panelHidden(portrait), c.then == Then::Hidden);
            c.check(portrait);
            // Takes down whatever the action pushed as well as the reader, so the next run starts
            // from the root. After "quit" the reader has already gone.
            nav->popToRootViewControllerAnimated(false);
            screen.reset();
            advance(0.3);
            // The brightness belongs to the device and not to the reading, so it outlasts the
            // screen and is put back after each run.
            platform::Screen::setBrightness(0.5);
        }
    }
}

// A panel can go in two ways: the tip button only hides it, while showing the other orientation's
// panel takes it out of the view and forgets it.
TEST_F(PanelActionsTest, TheTipButtonHidesTheLandscapePanelAndTheOrientationSwitchDropsTheOtherPanel) {
    ASSERT_TRUE(openWithPanel(false));
    auto landscape = screen->landscapeSetupView;
    tapControl(landscape->tipButton());
    EXPECT_TRUE(landscape->isHidden());
    // The landscape panel is turned a quarter and centred on the screen.
    EXPECT_EQ(landscape->transform(), ui::AffineTransform::rotation(CurrentReaderSetup::kHalfPi));
    const auto screenSize = platform::Screen::bounds();
    // Half the screen's width and height: turning about the middle keeps the panel centred
    // although its sides change places.
    EXPECT_EQ(landscape->center(), (platform::Point{screenSize.width / 2, screenSize.height / 2}));

    // Showing the portrait panel takes the landscape one out; going back makes a new one.
    screen->showPortraintSetupView();
    EXPECT_FALSE(screen->landscapeSetupView);
    // The test's own pointer keeps the old panel alive, so it can still be asked whether it has
    // left the view.
    EXPECT_FALSE(landscape->superview());
    auto portrait = screen->portraintSetupView;
    ASSERT_TRUE(portrait);
    screen->showLandscapeSetupView();
    EXPECT_FALSE(screen->portraintSetupView);
    EXPECT_FALSE(portrait->superview());
    ASSERT_TRUE(screen->landscapeSetupView);
    // The old panel is still held here, so its address cannot have been used again and a different
    // pointer does mean a new panel.
    EXPECT_NE(screen->landscapeSetupView, landscape);
}

// Walks one reading through hand, landscape, a device turn and back to portrait. The panels are
// held in local pointers, so their state can be checked after the screen has moved on.
TEST_F(PanelActionsTest, TheModeButtonsSwitchTheReaderAndKeepThePanelsInStep) {
    ASSERT_TRUE(openWithPanel(true));
    auto portrait = screen->portraintSetupView;
    // The hand: flipped and stored, the panel hidden, the button now names the other hand.
    tapControl(portrait->handModeButton());
    // The reading starts with the right hand, so one tap gives the left, and the title then offers
    // the way back to the right.
    EXPECT_FALSE(screen->setupInfo->isRightHand());
    EXPECT_TRUE(portrait->isHidden());
    EXPECT_EQ(portrait->handModeButton()->titleForState(ui::ControlStates::Normal), "右手模式");
    EXPECT_TRUE(screen->tipImageView);

    // Landscape from the panel: the portrait panel goes, the landscape reader comes.
    screen->showPortraintSetupView();
    tapControl(portrait->landscapeButton());
    // The switch is animated. Setup, reader and panel are checked once it had time to finish, and
    // the same wait follows each later switch.
    advance(0.6);
    EXPECT_FALSE(screen->setupInfo->isPortrait());
    EXPECT_TRUE(screen->landscapeReader);
    EXPECT_TRUE(portrait->isHidden());

    // A device turn turns the landscape panel with the reader.
    screen->showLandscapeSetupView();
    auto landscape = screen->landscapeSetupView;
    ASSERT_TRUE(landscape);
    // From a quarter turn to three quarters: the panel already on show must take the new angle,
    // not only one made later.
    screen->landscapeModeNeedToChangeWithRotation(CurrentReaderSetup::kThreeHalvesPi);
    advance(0.6);
    EXPECT_EQ(landscape->transform(), ui::AffineTransform::rotation(CurrentReaderSetup::kThreeHalvesPi));

    // And back to portrait from the landscape panel.
    tapControl(landscape->portraintButton());
    advance(0.6);
    EXPECT_TRUE(screen->setupInfo->isPortrait());
    EXPECT_TRUE(landscape->isHidden());
    EXPECT_TRUE(screen->portraintReader);
    // The hand is a stored setting that would outlast this reading, so the flip made above is
    // undone.
    EXPECT_TRUE(screen->setupInfo->setIsRightHand(true));
}

// The tag tells where an alert came from: 0 is the manager's offer, 1 the button's, and 4 the
// reminder. The answers leave their mark in the manager's status, which decides what the next
// press shows.
TEST_F(PanelActionsTest, ThePreReadAlertsFollowTheAnswersGiven) {
    Opening o;
    o.uncached = {3};  // a chapter ahead still needs its page list: not purely local
    ASSERT_TRUE(openWithPanel(true, o));
    auto& m = manager();
    ASSERT_FALSE(manager().bookInfo().isPureLocalReader());
    // Both conditions are needed for an offer: a purely local reading, or one without chapters
    // ahead, gets a short message instead of an alert.
    ASSERT_GT(m.preReadBookPartsSize(), 0);

    // The manager's offer (tag 0); a second offer while it is up is ignored.
    screen->currentManagerAndPreReadEradaZize(m, 12.5);
    screen->currentManagerAndPreReadEradaZize(m, 30);
    ASSERT_EQ(AlertView::visibleAlerts().size(), 1u);
    auto offer = AlertView::topAlert();
    EXPECT_EQ(offer->title(), "发起预读");
    // The size is written with two decimals, so 12.5 becomes 12.50M. It also shows that the
    // ignored second offer of 30 did not change the text.
    EXPECT_EQ(offer->message(), "我们将为您自动下载后面的全部章节共12.50M\nPS:在下载管理中可删除");
    EXPECT_EQ(offer->tag(), 0);
    EXPECT_EQ(offer->buttonTitleAtIndex(offer->cancelButtonIndex()), "忽略");
    EXPECT_EQ(offer->buttonTitleAtIndex(offer->firstOtherButtonIndex()), "确定");
    // Declining records 4, which does not close the matter: the button may offer again. The screen
    // must also forget the alert, since one it still holds blocks the next offer.
    offer->tapButtonAtIndex(offer->cancelButtonIndex());
    EXPECT_EQ(m.preReadStatus(), 4);
    EXPECT_FALSE(screen->preReadAlertView);

    // The button offers again (tag 1); accepting records 1.
    tapControl(screen->portraintSetupView->preReadButton());
    auto again = AlertView::topAlert();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->title(), "发起预读");
    EXPECT_EQ(again->tag(), 1);
    // Pressed while the alert is up: nothing more.
    screen->preReadButtonClick();
    EXPECT_EQ(AlertView::visibleAlerts().size(), 1u);
    // From here on the status is 1, and this is what turns the next press into a reminder instead
    // of a third offer.
    again->tapButtonAtIndex(again->firstOtherButtonIndex());
    EXPECT_EQ(m.preReadStatus(), 1);

    // Once more: the reminder with its one button, which changes nothing.
    screen->preReadButtonClick();
    auto reminder = AlertView::topAlert();
    ASSERT_TRUE(reminder);
    EXPECT_EQ(reminder->title(), "预读提示");
    EXPECT_EQ(reminder->message(), "您发起过预读了 我们将为您自动下载后面章节\nPS:在下载管理中可删除");
    EXPECT_EQ(reminder->tag(), 4);
    // With its single button the reminder cannot be accepted or declined, so the status stays 1
    // whatever the reader does.
    ASSERT_EQ(reminder->numberOfButtons(), 1);
    EXPECT_EQ(reminder->buttonTitleAtIndex(0), "取消提示");
    reminder->tapButtonAtIndex(0);
    EXPECT_EQ(m.preReadStatus(), 1);
    EXPECT_FALSE(screen->preReadAlertView);

    // An offer of nothing shows no alert.
    screen->currentManagerAndPreReadEradaZize(m, 0);
    // A size of 0 means there is nothing to download, so the screen drops the offer before it
    // makes an alert.
    EXPECT_TRUE(AlertView::visibleAlerts().empty());
}

TEST_F(PanelActionsTest, APreReadOfTheNewestChapterIsRefused) {
    Opening o;
    o.chapter = 3;
    // Chapter 1 is left uncached so the reading is not purely local. Otherwise the button would
    // say that there is nothing to pre-read, and the refusal for the newest chapter would not be
    // reached.
    o.uncached = {1};
    ASSERT_TRUE(openWithPanel(true, o));
    clearToast();
    tapControl(screen->portraintSetupView->preReadButton());
    EXPECT_EQ(toast(), "当前为最后一话不能进行预读");
    EXPECT_TRUE(AlertView::visibleAlerts().empty());
}

TEST_F(PanelActionsTest, SharingALoadedPageGoesThroughTheEditorToTheShareSheetWithTheComicsName) {
    for (const bool portrait : {true, false}) {
        SCOPED_TRACE(portrait);
        // Cleared for each orientation, so that exactly one share request can be expected in both
        // rounds.
        platform::ShareSDK::resetForTesting();
        ASSERT_TRUE(openWithPanel(portrait));
        // Without a picture in the page's cell the button would only show its message and the
        // editor would not be asked.
        pageLoaded(picture());
        editor->asked.clear();
        tapControl(portrait ? screen->portraintSetupView->shareButton() : screen->landscapeSetupView->shareButton());
        EXPECT_TRUE(panelHidden(portrait));
        // The editor gets the page's picture and the reader's own place on the stack.
        ASSERT_EQ(editor->asked.size(), 1u);
        EXPECT_EQ(editor->asked[0].host, screen);
        EXPECT_EQ(editor->asked[0].image.colorAt(0, 0), picture().colorAt(0, 0));
        const auto& stack = nav->viewControllers();
        // The index given to the editor must lead back to the reader in the navigation stack. An
        // index outside the stack throws here and fails the test.
        EXPECT_EQ(stack.at(static_cast<std::size_t>(editor->asked[0].navIndex)), screen);
        const auto requests = platform::ShareSDK::shareRequests();
        ASSERT_EQ(requests.size(), 1u);
        // The comic's name stands in title marks within a longer text, so it is searched for and
        // the text is not compared whole.
        EXPECT_NE(requests[0].content.content.find("《漫画》"), std::string::npos) << requests[0].content.content;
        nav->popToRootViewControllerAnimated(false);
        screen.reset();
        advance(0.3);
    }
}

TEST_F(PanelActionsTest, WithoutAnEditorSharingOnlyClosesThePanel) {
    // Undoes what the set-up installed. The page has a picture, so the missing editor is the only
    // reason why nothing is shared, and the reader stays on top.
    DiyShareEditor::setShared(nullptr);
    ASSERT_TRUE(openWithPanel(true));
    pageLoaded(picture());
    tapControl(screen->portraintSetupView->shareButton());
    EXPECT_TRUE(panelHidden(true));
    EXPECT_TRUE(platform::ShareSDK::shareRequests().empty());
    EXPECT_EQ(nav->topViewController(), screen);
}

// The reader is told the same thing whether access was refused or the folder could not be written.
// Only the first case may leave a file.
TEST_F(PanelActionsTest, SavingThePictureTellsWhetherTheAlbumTookIt) {
    struct Case {
        const char* what;
        bool granted;
        // Puts a plain file where the album's folder belongs, so that saving fails although access
        // is granted.
        bool blockFolder;
        const char* message;
        std::size_t files;
    };
    const Case cases[] = {
        {"granted", true, false, "成功保存到相册", 1},
        {"refused", false, false, "请去设置->隐私修改Pellivar访问相册权限", 0},
        {"folder not writable", true, true, "请去设置->隐私修改Pellivar访问相册权限", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without a folder. That makes the count of files its own and the first
        // picture number 1.
        std::filesystem::remove_all(platform::PhotoAlbum::folder());
        // The stream is a temporary, closed at the end of the statement, so the file is in place
        // before the page is saved.
        if (c.blockFolder) std::ofstream(platform::PhotoAlbum::folder()) << "not a folder";
        platform::PhotoAlbum::setAccessGranted(c.granted);
        ASSERT_TRUE(openWithPanel(true));
        pageLoaded(picture());
        clearToast();
        tapControl(screen->portraintSetupView->savePhotoButton());
        EXPECT_FALSE(screen->portraintSetupView->isHidden()) << "the panel stays";
        // The result comes some time after the tap, so the test waits for a message and compares
        // its text afterwards.
        EXPECT_TRUE(runUntil([&] { return !toast().empty(); }, 30));
        EXPECT_EQ(toast(), c.message);
        // With a plain file in the folder's place there is nothing to list, so this case is judged
        // by its message alone.
        if (!c.blockFolder) {
            const auto files = platform::PhotoAlbum::savedPictures();
            ASSERT_EQ(files.size(), c.files);
            if (c.files) {
                EXPECT_EQ(files[0].filename(), "IMG_0001.png");
            }
        }
        // Removes the plain file as well as a real folder, so the album is usable again for later
        // tests.
        std::filesystem::remove_all(platform::PhotoAlbum::folder());
        nav->popToRootViewControllerAnimated(false);
        screen.reset();
        advance(0.3);
    }
}

TEST_F(PanelActionsTest, TheBrightnessSliderSetsTheScreensBrightness) {
    ASSERT_TRUE(open(Opening{}));
    auto slider = screen->brightnessSlider.lock();
    ASSERT_TRUE(slider);
    slider->setValue(0.8);
    // The event is sent by hand, as a finger moving the slider would send it, because it is the
    // screen's action on this event that sets the brightness.
    slider->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
    EXPECT_DOUBLE_EQ(platform::Screen::brightness(), 0.8);
    platform::Screen::setBrightness(0.5);
}

// The composer acts on the screen through blocks. The test calls these directly, so it needs no
// typing and no tap, and follows one composer through a sent comment, the switch off and the
// switch on.
TEST_F(PanelActionsTest, TheComposerShowsASentCommentAtOnceAndItsSwitchTurnsCommentsOffAndOn) {
    Opening o;
    o.bulletComments = true;
    ASSERT_TRUE(open(o));
    ASSERT_TRUE(screen->danmuInfoButton);
    tapControl(screen->danmuInfoButton);
    std::shared_ptr<DanMuSendView> composer;
    // The screen is not asked for the composer: it is found among the subviews of the screen's
    // view, where the button has put it.
    for (const auto& view : screen->view()->subviews())
        if (auto found = std::dynamic_pointer_cast<DanMuSendView>(view)) composer = found;
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->homeVC.lock(), screen);
    EXPECT_EQ(composer->danmuInfo().value("pageid", ""), "2005");

    auto count = screen->danmuInfoButton->danmuNumLabel();
    // Read before sending, since the page may already have comments: only the step of one is
    // fixed.
    const std::string before = count->text();
    composer->sendEndBlock(Value{{"content", "好看好看好看"}, {"color", "#FFFFFF"}});
    EXPECT_EQ(count->text(), std::to_string(std::stol(before) + 1));
    advance(0.3);
    auto renderer = screen->danMaKuHelper->renderer();
    ASSERT_TRUE(renderer);
    EXPECT_FALSE(renderer->view()->isHidden()) << "the sent comment walks over the page";

    // Off: the setting is stored, the comments on show go; on again: the page's comments are asked.
    composer->pauseDanMuFunctionBlock();
    EXPECT_FALSE(Tool::isOpenDanMu());
    // The switch is in the settings file at once, so the next launch reads it.
    const auto stored = platform::PropertyList::readFile(platform::HomeFolder::preferences() / "UserDefaults.plist");
    ASSERT_TRUE(stored);
    // The default is true, so a missing key would fail here. The check passes only if the file
    // really holds false.
    EXPECT_EQ(stored->value(kUserDefaultsKey_danmuSet, true), false);
    EXPECT_TRUE(renderer->view()->isHidden());
    EXPECT_TRUE(count->isHidden());
    // Opening the page may already have asked for comments, so the count is taken now and one more
    // is awaited after switching on.
    const int asked = server.script().requestCount("/comic/pagediscusslist");
    composer->pauseDanMuFunctionBlock();
    EXPECT_TRUE(Tool::isOpenDanMu());
    EXPECT_TRUE(waitForRequests("/comic/pagediscusslist", asked + 1));
}

TEST_F(PanelActionsTest, TheComposersSwitchWithTheKeyboardUpLetsTheComposerGoAndTurnsCommentsOff) {
    Opening o;
    o.bulletComments = true;
    ASSERT_TRUE(open(o));
    tapControl(screen->danmuInfoButton);
    // Held weakly, so the test itself does not keep the composer alive and can see when it is let
    // go.
    std::weak_ptr<DanMuSendView> composer;
    for (const auto& view : screen->view()->subviews())
        if (auto found = std::dynamic_pointer_cast<DanMuSendView>(view)) composer = found;
    ASSERT_TRUE(composer.lock());
    // The case needs the keyboard to be up already, which opening the composer brings about.
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    auto onOff = composer.lock()->closeDanmuFunButton();
    ASSERT_TRUE(onOff);
    // Only the screen's view holds the composer: the switch takes it out and lets it go while its
    // own action still runs.
    const auto centre = onOff->convertPointToView(onOff->bounds().center(), nullptr);
    // The button is let go before the tap so that the test holds no part of the composer. Its
    // centre had to be worked out first, in the window's coordinates, which a null target view
    // stands for.
    onOff.reset();
    // A real tap through the window, not an event sent to a held control: that would need a
    // pointer to the button and so keep it alive during its own action.
    window->tap(centre);
    EXPECT_FALSE(composer.lock());
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_FALSE(Tool::isOpenDanMu()) << "the screen's block ran";
    EXPECT_TRUE(screen->danMaKuHelper->renderer()->view()->isHidden());
}

}  // namespace
}  // namespace readertest
