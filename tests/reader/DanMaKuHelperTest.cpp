// Feeding a page's bullet comments to the renderer on the manual clock: one comment per 0.2 s tick,
// long comments and entries that are not dictionaries skipped, a new list replacing the old feed,
// cancel, clear and release.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/util/UIColorHex.h"
#include "platform/ui/Label.h"
#include "reader/danmaku/DanMaKuHelper.h"
#include "tests/platform/ui/UITestFixture.h"

namespace ui = platform::ui;
using Json = nlohmann::json;

namespace {

// A text of n Chinese characters (n UTF-16 units).
std::string chinese(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += "字";
    return out;
}

Json comment(const std::string& content, const std::string& color = "#FFFFFF") {
    return Json{{"content", content}, {"color", color}};
}

class DanMaKuHelperTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        page = ui::make(ui::Rect{0, 0, 320, 568});
        window->addSubview(page);
        page->addSubview(ui::make(ui::Rect{0, 0, 320, 568}));  // the page's picture
        helper = DanMaKuHelper::initWithDanMaKuSuperView(page);
    }
    std::vector<std::string> shown() const {
        std::vector<std::string> texts;
        for (const auto& label : helper->renderer()->items()) texts.push_back(label->text());
        return texts;
    }

    std::shared_ptr<ui::View> page;
    std::shared_ptr<DanMaKuHelper> helper;
};

TEST_F(DanMaKuHelperTest, TheRendererLiesBehindThePageHiddenAndRunning) {
    const auto& view = helper->renderer()->view();
    ASSERT_EQ(page->subviews().front(), view);
    EXPECT_TRUE(view->isHidden());
    EXPECT_TRUE(helper->renderer()->isRunning());
    EXPECT_EQ(view->frame(), (ui::Rect{0, DanMaKuHelper::kTopBarHeight, 320, 568 - DanMaKuHelper::kTopBarHeight}));
}

// The reading panel's top bar lies over the comments when it shows: no comment walks under it, or
// over the chapter's name on it, however many lanes a page's comments take.
TEST_F(DanMaKuHelperTest, CommentsWalkBelowTheReadingPanelsTopBar) {
    Json list = Json::array();
    for (int i = 0; i < 12; ++i) list.push_back(comment("弹幕" + std::to_string(i)));
    helper->showDanMaKuWithInfoArry(list);
    advance(12 * DanMaKuHelper::kFeedInterval);
    const auto& items = helper->renderer()->items();
    ASSERT_EQ(items.size(), 12u);
    for (const auto& label : items) {
        const ui::Rect onScreen = label->convertRectToView(label->bounds(), nullptr);
        EXPECT_GE(onScreen.origin.y, DanMaKuHelper::kTopBarHeight) << label->text();
    }
}

TEST_F(DanMaKuHelperTest, ALongCommentIsSkippedAndTheTimerStopsOnTheTickAfterTheLast) {
    helper->showDanMaKuWithInfoArry(Json::array({comment("第一条弹幕"), comment(chinese(31)), comment("第三条弹幕")}));
    EXPECT_FALSE(helper->renderer()->view()->isHidden());
    EXPECT_EQ(helper->renderer()->speedFactor(), 1.0);
    advance(0.19);
    EXPECT_TRUE(shown().empty());
    advance(0.01);  // 0.2 s
    EXPECT_EQ(shown(), (std::vector<std::string>{"第一条弹幕"}));
    advance(0.2);   // 0.4 s: the long one takes its tick and shows nothing
    EXPECT_EQ(shown().size(), 1u);
    EXPECT_EQ(helper->repeatCount(), 2);
    advance(0.2);   // 0.6 s
    EXPECT_EQ(shown(), (std::vector<std::string>{"第一条弹幕", "第三条弹幕"}));
    EXPECT_TRUE(helper->isFeeding());
    advance(0.2);   // 0.8 s: the fourth tick ends the feed
    EXPECT_FALSE(helper->isFeeding());
    EXPECT_EQ(helper->repeatCount(), 3);
}

TEST_F(DanMaKuHelperTest, AWalkingTextTakesTheCommentsTextColourAndALengthDependentSpeed) {
    struct Case {
        Json info;
        double speed;
        platform::Color color;
    };
    const Case cases[] = {
        {comment("六个字的弹幕", "#3CB3FF"), 130, platform::Color::rgb(0x3C, 0xB3, 0xFF)},
        {comment(chinese(30), "#FF630E"), 250, platform::Color::rgb(0xFF, 0x63, 0x0E)},
        {comment("😀😀😀", "#FFFFFF"), 130, platform::Color::white()},  // three emoji are six units
        {comment("abc", "蓝色"), 115, platform::Color::clear()},
        {Json{{"content", "没有颜色"}}, 120, platform::Color::clear()},
    };
    for (const auto& c : cases) {
        auto item = DanMaKuHelper::walkTextItemWithInfo(c.info);
        EXPECT_EQ(item.text, c.info["content"]);
        EXPECT_EQ(item.fontSize, 15);
        EXPECT_EQ(item.speed, c.speed) << item.text;
        EXPECT_EQ(item.textColor, c.color) << item.text;
    }
}

TEST_F(DanMaKuHelperTest, ANewListStopsTheOldFeed) {
    helper->showDanMaKuWithInfoArry(Json::array({comment("旧的一"), comment("旧的二"), comment("旧的三")}));
    advance(0.2);
    helper->showDanMaKuWithInfoArry(Json::array({comment("新的一"), comment("新的二")}));
    EXPECT_EQ(helper->repeatCount(), 0);
    advance(0.1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"旧的一"}));
    advance(0.1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"旧的一", "新的一"}));
    advance(0.2);
    advance(0.2);
    EXPECT_EQ(shown(), (std::vector<std::string>{"旧的一", "新的一", "新的二"}));
    EXPECT_FALSE(helper->isFeeding());
}

TEST_F(DanMaKuHelperTest, EntriesThatAreNotDictionariesTakeATickAndShowNothing) {
    helper->showDanMaKuWithInfoArry(Json::array({17, "一条文字", nullptr, comment("字典里的弹幕")}));
    advance(0.8);
    EXPECT_EQ(shown(), (std::vector<std::string>{"字典里的弹幕"}));
    advance(0.2);
    EXPECT_FALSE(helper->isFeeding());

    // An empty list or something else than a list changes nothing.
    helper->cancelDanMaKu();
    for (const Json& nothing : {Json::array(), Json::object(), Json("列表")}) {
        helper->showDanMaKuWithInfoArry(nothing);
        EXPECT_TRUE(helper->renderer()->view()->isHidden());
        EXPECT_FALSE(helper->isFeeding());
    }
}

TEST_F(DanMaKuHelperTest, CancelHidesTheLayerStopsTheFeedAndRunsTheTextsOut) {
    helper->showDanMaKuWithInfoArry(Json::array({comment("一"), comment("二"), comment("三")}));
    advance(0.2);
    helper->cancelDanMaKu();
    EXPECT_TRUE(helper->renderer()->view()->isHidden());
    EXPECT_FALSE(helper->isFeeding());
    EXPECT_EQ(helper->renderer()->speedFactor(), 100);
    advance(0.2);
    EXPECT_TRUE(shown().empty());
    // The next list shows the layer at normal speed again.
    helper->showDanMaKuWithInfoArry(Json::array({comment("四")}));
    EXPECT_FALSE(helper->renderer()->view()->isHidden());
    EXPECT_EQ(helper->renderer()->speedFactor(), 1.0);
}

TEST_F(DanMaKuHelperTest, OneSentCommentEntersAFifthOfASecondLaterWithoutALengthCheck) {
    helper->cancelDanMaKu();
    helper->showDanMaKuWithInfo(comment(chinese(31), "#13ECD5"));
    EXPECT_FALSE(helper->renderer()->view()->isHidden());
    EXPECT_EQ(helper->renderer()->speedFactor(), 1.0);
    advance(0.19);
    EXPECT_TRUE(shown().empty());
    advance(0.01);
    ASSERT_EQ(shown(), (std::vector<std::string>{chinese(31)}));
    EXPECT_EQ(helper->renderer()->items()[0]->textColor(), colorWithHexString("#13ECD5"));
}

TEST_F(DanMaKuHelperTest, PauseAndResumeHoldAndRestartTheRenderer) {
    helper->pauseDanMaKu();
    EXPECT_FALSE(helper->renderer()->isRunning());
    helper->resumeDanMaku();
    EXPECT_TRUE(helper->renderer()->isRunning());
}

TEST_F(DanMaKuHelperTest, ClearAndReleaseLeaveNoTimerBehind) {
    helper->showDanMaKuWithInfoArry(Json::array({comment("一"), comment("二")}));
    helper->showDanMaKuWithInfo(comment("刚发的"));
    auto view = helper->renderer()->view();
    helper->clearDanMakuRelated();
    EXPECT_FALSE(helper->renderer());
    EXPECT_FALSE(view->superview());
    EXPECT_FALSE(helper->isFeeding());
    advance(1.0);  // the delayed comment finds no renderer
    helper->pauseDanMaKu();
    helper->cancelDanMaKu();

    // Released while feeding: the timer holds it weakly and ends with it.
    auto other = DanMaKuHelper::initWithDanMaKuSuperView(page);
    other->showDanMaKuWithInfoArry(Json::array({comment("一"), comment("二")}));
    other->showDanMaKuWithInfo(comment("刚发的"));
    std::weak_ptr<DanMaKuHelper> weak = other;
    other.reset();
    EXPECT_TRUE(weak.expired());
    advance(1.0);
    EXPECT_EQ(platform::MainLoop::instance().pendingTimers(), 0u);
}

}  // namespace
