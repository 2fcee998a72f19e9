/*
 * Binds posts to a HotspotsCell and checks what it shows and whom it tells about taps. A post goes
 * into a HotViewsFrame first, then the cell takes its views' rectangles from that frame, so the
 * tests compare the two directly. One cell is bound twice in a row, as a list does when it reuses
 * cells, to show that nothing of the earlier post stays. Taps reach a recording delegate that
 * writes the action and the post's identifier into a log.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "community/circle/HotViewsFrame.h"
#include "community/circle/HotspotsCell.h"
#include "community/circle/HotspotsCellDelegate.h"
#include "community/circle/SquareListView.h"
#include "community/circle/TarnLinkedLabel.h"
#include "core/net/CommunityItem.h"
#include "platform/device/Screen.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/platform/ui/UITestFixture.h"

namespace ui = platform::ui;

namespace hotspotscelltest {

// Logs each callback as a word and an identifier, for example "praise 2", so one comparison covers
// which callbacks came, in what order and for which post.
struct RecordingDelegate : HotspotsCellDelegate {
    std::vector<std::string> log;
    // A callback without a post is logged with -1, which keeps it apart from the identifiers 1 and
    // 2 used here.
    void note(const char* what, const std::shared_ptr<CommunityItem>& item) {
        log.push_back(std::string(what) + " " + std::to_string(item ? item->identifer : -1));
    }
    void hotspotsCellCollectComic(HotspotsCell&, const std::shared_ptr<CommunityItem>& i) override { note("collect", i); }
    void hotspotsCellPraiseHotView(HotspotsCell&, const std::shared_ptr<CommunityItem>& i) override { note("praise", i); }
    void hotspotsCellDetailView(HotspotsCell&, const std::shared_ptr<CommunityItem>& i) override { note("detail", i); }
    void hotspotsCellSkipToPesonViewWithItem(HotspotsCell&, const std::shared_ptr<CommunityItem>& i) override {
        note("person", i);
    }
    // The reply button's answer is left out: its tap does nothing.
};

class HotspotsCellTest : public uitest::UITest {
protected:
    // The image loader and the 320 point screen are ready before the cell is created, so whatever
    // it reads from them while being built fits the tests.
    void SetUp() override {
        UITest::SetUp();
        platform::ImageCodec::installNamedLoader();
        platform::Screen::setBounds(320, 568);
        cell = HotspotsCell::create();
    }
    // The cell goes first, while the screen and the image loader it was built with are still in
    // place.
    void TearDown() override {
        cell.reset();
        platform::Screen::reset();
        platform::Image::setNamedLoader({});
        UITest::TearDown();
    }
    // Does what a list does for a row: computes the layout, sizes the cell to the computed height,
    // then hands over the layout. The frame is returned so that a test can compare the views with
    // it. The post is copied, so later changes to the caller's post do not reach the cell.
    std::shared_ptr<HotViewsFrame> bind(const CommunityItem& post) {
        auto frame = std::make_shared<HotViewsFrame>();
        frame->setCommunityItem(std::make_shared<CommunityItem>(post));
        cell->setFrame(ui::Rect{0, 0, 320, frame->cellHeight});
        cell->setBaseFrame(frame);
        return frame;
    }
    std::shared_ptr<HotspotsCell> cell;
};

// The match ignores case, works inside a longer nickname and replaces each occurrence. A name one
// letter short of the brand and an empty name come back unchanged.
TEST(HotspotsCellNames, TheOldBrandInANicknameShowsTheNewOne) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Lumbrel", "Pellivar"}, {"读者lumbrel", "读者Pellivar"}, {"LUMBREL和Lumbrel", "Pellivar和Pellivar"},
        {"Lumbre", "Lumbre"}, {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(HotspotsCell::shownNickname(in), out) << in;
}

// The first post is a review with pictures and the second a plain post with pictures, bound to the
// same cell, so each view that was shown or hidden for the first has to be switched for the
// second.
TEST_F(HotspotsCellTest, CopiesTheLayoutAndShowsOnlyTheMediaOfThePost) {
    CommunityItem review;
    review.identifer = 1;
    review.discusstype = 1;
    review.content = "看《海贼王》";
    review.bookname = "海贼王";
    review.bigbookscore = 3.5;
    review.praisenum = -4;
    review.ispraised = true;
    review.picurls = platform::Value::array({platform::Value{{"smallpicture", "http://127.0.0.1/a.jpg"}}});
    auto frame = bind(review);
    EXPECT_EQ(cell->retweeted->frame(), frame->retweeted);
    EXPECT_EQ(cell->content->frame(), frame->content);
    // The text has no recognizer of its own, so it does not take taps itself.
    EXPECT_TRUE(cell->content->gestureRecognizers().empty());
    EXPECT_EQ(cell->bookBg->frame(), frame->bookBg);
    EXPECT_FALSE(cell->bookBg->isHidden());
    EXPECT_TRUE(cell->picurls->isHidden()) << "a review shows only its comic block";
    EXPECT_EQ(cell->bookRank->subviews().size(), 5u);
    // A negative count of -4 is shown as 0, while the praised state picks the full heart
    // independently of the count.
    EXPECT_EQ(cell->praiseButton->titleForState(ui::ControlStates::Normal), std::optional<std::string>("0"));
    EXPECT_EQ(cell->praiseButton->imageForState(ui::ControlStates::Normal).name(), "vdiscuss_full_heart");
    EXPECT_TRUE(cell->essenceImage->isHidden());
    EXPECT_EQ(cell->createTime->frame().origin.y, frame->screenName.maxY() + 5);

    CommunityItem plain;
    plain.identifer = 2;
    plain.isgood = 1;
    plain.userlevel = 3;
    plain.picurls = platform::Value::array();
    for (int i = 0; i < 4; ++i) plain.picurls.push_back({{"smallpicture", "http://127.0.0.1/a.jpg"}});
    // The second binding reuses the cell: the comic block must disappear, the four pictures and
    // the essence mark appear, and the empty text shrink to an empty rectangle.
    bind(plain);
    EXPECT_FALSE(cell->essenceImage->isHidden());
    EXPECT_TRUE(cell->bookBg->isHidden());
    EXPECT_FALSE(cell->picurls->isHidden());
    EXPECT_EQ(cell->picurls->subviews().size(), 4u);
    EXPECT_EQ(cell->userLevel->image().name(), "circle_user_level3");
    EXPECT_EQ(cell->content->frame(), (ui::Rect{}));
    EXPECT_EQ(cell->praiseButton->imageForState(ui::ControlStates::Normal).name(), "circle_praise_cancel");
}

// Two posts are bound before the first tap. Had the buttons kept the post they were first bound
// with, the log would show 1 instead of 2.
TEST_F(HotspotsCellTest, TapsGoToTheDelegateWithThePostBoundAtThatMoment) {
    auto delegate = std::make_shared<RecordingDelegate>();
    cell->delegate = delegate;
    window->addSubview(cell);
    CommunityItem first;
    first.identifer = 1;
    first.discusstype = 1;
    bind(first);
    CommunityItem second = first;
    second.identifer = 2;
    bind(second);

    cell->collectComic->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    cell->comicDetail->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    cell->praiseButton->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    // This tap adds no entry, because the recording delegate does not override the reply callback.
    cell->discussButton->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    // The cell lies at the window's origin, so these window coordinates are also the cell's own.
    window->tap({30, 25});  // the avatar
    advance(0.4);
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"collect 2", "detail 2", "praise 2", "person 2"}));

    // The test gives up its reference and taps once more; all that is expected is that the tap
    // returns normally.
    delegate.reset();
    cell->praiseButton->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
}

}  // namespace hotspotscelltest
