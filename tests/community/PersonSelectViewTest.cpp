/*
 * Tests the two parts of a user's page on their own: the tab strip and the card at the top. The
 * strip has one step that moves the marker and another that selects a tab, which colours the
 * label, tells the delegate and records an analytics event; the tests tell them apart by tapping
 * with and without a block. Marker moves are animated, so the main loop is advanced before
 * positions are read. The card is refreshed with several topics and then with a reply alone, to
 * show where its name and badge come from.
 */
#include <gtest/gtest.h>

#include <memory>

#include "community/person/PersonSelectView.h"
#include "community/person/PersonalVCHeaderV.h"
#include "core/net/CircleReplyItem.h"
#include "core/net/CommunityItem.h"
#include "platform/device/Screen.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/runtime/MainLoop.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/platform/ui/UITestFixture.h"

namespace ui = platform::ui;
using platform::Value;

namespace persontest {
namespace {

const platform::Color kStripRed = platform::Color::rgb(255, 0, 0);

class PersonSelectViewTest : public uitest::UITest {
protected:
    // The recorded events are cleared before the strip is made, because making it selects tab 0
    // and already records one event.
    void SetUp() override {
        UITest::SetUp();
        platform::ImageCodec::installNamedLoader();
        platform::Screen::setBounds(320, 568);
        platform::AnalyticsSDK::resetForTesting();
        strip = PersonSelectView::create({0, 0, 320, 45}, {"收藏漫画", "发布话题"}, {"v3_hotspot_nor", "v3_circle_nor"},
                                         {"v3_hotspot_sel", "v3_circle_sel"});
    }
    void TearDown() override {
        strip.reset();
        platform::Screen::reset();
        platform::Image::setNamedLoader({});
        UITest::TearDown();
    }
    // Keeps only this strip's event id, in the order recorded. An event without a label counts as
    // an empty string, so it still shows in the comparison.
    static std::vector<std::string> labels() {
        std::vector<std::string> out;
        for (const auto& e : platform::AnalyticsSDK::recordedEvents()) {
            if (e.eventId == "circle_related") out.push_back(e.label.value_or(""));
        }
        return out;
    }
    std::shared_ptr<PersonSelectView> strip;
};

// Each tab gets half of 320 points, the separator is centred on the boundary at 160, and the
// marker of height 8 rests on the bottom edge: 45 - 8 = 37.
TEST_F(PersonSelectViewTest, TwoTabsOnA320PointStrip) {
    EXPECT_DOUBLE_EQ(strip->itemWidth, 160);
    ASSERT_EQ(strip->lbls.size(), 2u);
    EXPECT_EQ(strip->lbls[1]->frame(), (ui::Rect{160, 5, 160, 45}));
    ASSERT_EQ(strip->separators.size(), 1u);
    const double s = platform::Image::named("navigationLine").size().width;
    // Without a loaded picture the width would be 0 and the separator check below would pass
    // without testing the centring.
    EXPECT_GT(s, 0);
    EXPECT_DOUBLE_EQ(strip->separators[0]->frame().origin.x, 160 - s / 2);
    EXPECT_EQ(strip->bottomIndicateView->frame(), (ui::Rect{0, 37, 160, 8}));
    // Set-up selects tab 0, which already counts as a selection.
    EXPECT_EQ(strip->lbls[0]->textColor(), kStripRed);
    EXPECT_EQ(labels(), std::vector<std::string>{"点击热点"});
}

// With no block set, the marker still travels to the second tab, whose centre is 160 + 80 = 240,
// but the selection stays on the first and no new event is recorded.
TEST_F(PersonSelectViewTest, TapWithoutBlockMovesTheMarkerOnly) {
    strip->tapAtX(250);
    platform::MainLoop::instance().advance(0.3);
    EXPECT_DOUBLE_EQ(strip->bottomIndicateView->center().x, 240);
    EXPECT_EQ(strip->lbls[0]->textColor(), kStripRed);
    EXPECT_NE(strip->lbls[1]->textColor(), kStripRed);
    EXPECT_EQ(labels().size(), 1u);
}

struct RecordingDelegate : PersonSelectViewDelegate {
    std::vector<bool> told;
    void selectViewDidChangeSelectedView(PersonSelectView&, bool toSecond) override { told.push_back(toSecond); }
};

// A second tap on the tab already selected is reported again in full: block, delegate and event.
TEST_F(PersonSelectViewTest, TapWithBlockSelectsTellsAndSendsTheEventEachTime) {
    auto delegate = std::make_shared<RecordingDelegate>();
    strip->delegate = delegate;
    std::vector<long long> tapped;
    strip->block = [&tapped](long long index) { tapped.push_back(index); };
    strip->tapAtX(250);
    strip->tapAtX(250);
    platform::MainLoop::instance().advance(0.3);
    EXPECT_EQ(tapped, (std::vector<long long>{1, 1}));
    EXPECT_EQ(strip->lbls[1]->textColor(), kStripRed);
    EXPECT_EQ(delegate->told, (std::vector<bool>{true, true}));
    EXPECT_EQ(labels(), (std::vector<std::string>{"点击热点", "点击圈圈", "点击圈圈"}));
    // Moved from the page, without the block.
    strip->updateNavigationLineView(0);
    platform::MainLoop::instance().advance(0.3);
    EXPECT_EQ(tapped.size(), 2u);
    EXPECT_DOUBLE_EQ(strip->bottomIndicateView->center().x, 80);
    EXPECT_EQ(delegate->told.back(), false);
}

// Level 10 has a badge of its own, and a number given as text works like a number. While a topic
// is given, its name wins over the reply's.
TEST(PersonalVCHeaderVTest, LevelBadgeAndWhoseCard) {
    platform::Screen::setBounds(320, 568);
    auto card = PersonalVCHeaderV::createWithXib();
    struct Row {
        Value topic;
        std::string badge;
    };
    const std::vector<Row> rows = {
        {Value{{"userlevel", 10}, {"screenname", "甲"}}, "vcircle_manage"},
        {Value{{"userlevel", "9"}, {"screenname", "甲"}}, "circle_user_level9"},
        {Value{{"userlevel", ""}, {"screenname", "甲"}}, "circle_user_level0"},
        // Not a number: level 0, never a picture named by the text.
        {Value{{"userlevel", "../x"}, {"screenname", "甲"}}, "circle_user_level0"},
    };
    auto reply = CircleReplyItem::initWithDict(Value{{"screenname", "乙"}, {"userlevel", 3}, {"userid", 7}});
    // The same card is refreshed for each row, so a badge left over from the row before would be
    // caught.
    for (const auto& row : rows) {
        card->refreshViewWithItem(CommunityItem::initWithJsonExcludeKeyWord(row.topic), reply);
        EXPECT_EQ(card->levelImageName, row.badge) << row.topic.dump();
        EXPECT_EQ(card->userNameLab->text(), "甲");
    }
    // Without a topic the reply supplies both the name and the level, and the brief falls back to
    // the fixed signature text.
    card->refreshViewWithItem(nullptr, reply);
    EXPECT_EQ(card->userNameLab->text(), "乙");
    EXPECT_EQ(card->levelImageName, "circle_user_level3");
    EXPECT_EQ(card->userBriefLab->text(), PersonalVCHeaderV::kSignatureText);
    // This test has no fixture to tidy up after it, so it restores the screen itself.
    platform::Screen::reset();
}

}  // namespace
}  // namespace persontest
