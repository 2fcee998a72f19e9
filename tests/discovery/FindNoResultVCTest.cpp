// The no-result page: which comics fill its slots, its layout per screen class, the request with
// and without collected comics against the stand-in, and where its taps lead.
#include <gtest/gtest.h>

#include "core/util/M2DeviceHelper.h"
#include "platform/device/Device.h"
#include "platform/device/Screen.h"
#include "platform/ui/ScrollView.h"
#include "tests/discovery/SearchFixture.h"
#include "tools/apiserver/RecommendActions.h"

namespace searchtest {
namespace {

namespace ui = platform::ui;

// Ids run on from firstId and names count from 0, so comics("t", 3, 100) gives t0 to t2 with ids
// 100 to 102. The tag in a name tells later which list a chosen comic came from and at which
// position it stood.
Value comics(const std::string& tag, int count, long long firstId) {
    Value list = Value::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"bigbook_id", firstId + i}, {"bigbook_name", tag + std::to_string(i)}, {"coverurl", ""}});
    return list;
}

// Puts the default device and screen back however the test ends.
struct DeviceReset {
    ~DeviceReset() { platform::Device::resetForTesting(); }
};

// A comic without a name gives an empty string instead of failing, so the list keeps one entry per
// chosen comic.
std::vector<std::string> namesOf(const std::vector<Value>& chosen) {
    std::vector<std::string> out;
    for (const auto& c : chosen) out.push_back(c.value("bigbook_name", std::string()));
    return out;
}

TEST(FindNoResultChoice, SlotsTakeRelatedComicsForOneRowThenTheTopList) {
    struct Case {
        const char* label;
        Value info;
        bool collected;
        // The table expects at most two rows of this many comics, with related ones limited to the
        // first row. With 3 per row and five related comics, r0 to r2 are taken and t0 to t2 fill
        // the other three places.
        int perRow;
        std::vector<std::string> chosen;
    };
    const Value related2 = comics("r", 2, 1);
    const Value related5 = comics("r", 5, 1);
    const Value top9 = comics("t", 9, 100);
    const std::vector<Case> cases = {
        {"collected: 2 related then 4 top", {{"subjectBigBooks", related2}, {"topBigBooks", top9}}, true, 3,
         {"r0", "r1", "t0", "t1", "t2", "t3"}},
        {"collected: related cut to one row", {{"subjectBigBooks", related5}, {"topBigBooks", top9}}, true, 3,
         {"r0", "r1", "r2", "t0", "t1", "t2"}},
        {"not collected: related ignored", {{"subjectBigBooks", related2}, {"topBigBooks", top9}}, false, 3,
         {"t0", "t1", "t2", "t3", "t4", "t5"}},
        {"a short top list", {{"subjectBigBooks", related2}, {"topBigBooks", comics("t", 3, 100)}}, true, 3,
         {"r0", "r1", "t0", "t1", "t2"}},
        {"iPad: ten slots", {{"topBigBooks", top9}}, false, 5, {"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8"}},
        {"odd elements passed over", {{"topBigBooks", Value::array({Value("x"), top9[0], Value(3), top9[1]})}}, false, 3,
         {"t0", "t1"}},
        {"no lists", Value::object(), true, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The row length is passed in, so the five-per-row case runs without changing the device.
        EXPECT_EQ(namesOf(FindNoResultVC::chooseComics(c.info, c.collected, c.perRow)), c.chosen);
    }
}

TEST(FindNoResultLayout, ValuesFollowTheScreenClass) {
    struct Case {
        const char* model;
        double width, height;
        int btnNum;
        double distanceX, distanceY, frameW, titleY, secondHeadingY;
    };
    // Width w = (W - gap × (n + 1)) / n; on 480 points 20 less and the gap spreads the rest evenly.
    const double w480 = (320 - 48) / 3.0 - 20;
    // Three columns have four gaps of 12, so 48 points go to gaps and (320 - 48) / 3 leaves about
    // 90.67 for a slot. The 480-point screen takes 20 off that, about 70.67, and its gap becomes
    // (320 - 212) / 4 = 27.
    const double w568 = (320 - 48) / 3.0;
    const double w667 = (375 - 48) / 3.0;
    const double w736 = (414 - 48) / 3.0;
    // Five columns have six gaps of 20, which makes the 120 here and a slot width of 129.6.
    const double wPad = (768 - 120) / 5.0;
    const std::vector<Case> cases = {
        {"iPhone", 320, 480, 3, (320 - 3 * w480) / 4, 25, w480, 0, w480 * 1.3 + 2 * 20 + 10},
        {"iPhone", 320, 568, 3, 12, 30, w568, 10, w568 * 1.3 + 2 * 30 + 10},
        {"iPhone", 375, 667, 3, 12, 30, w667, 10, w667 * 1.3 + 2 * 30 + 10},
        {"iPhone", 414, 736, 3, 12, 35, w736, 10, w736 * 1.3 + 2 * 35 + 10},
        {"iPad", 768, 1024, 5, 20, 40, wPad, 10, wPad * 1.3 + 2 * 40 + 10},
    };
    DeviceReset reset;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // Model and bounds have to be set before the layout is asked for: layoutForScreen takes no
        // arguments, and both differ between the cases.
        platform::Device::setModel(c.model);
        platform::Screen::setBounds(c.width, c.height);
        const auto l = FindNoResultVC::layoutForScreen();
        EXPECT_EQ(l.btnNum, c.btnNum);
        EXPECT_NEAR(l.btnDistanceX, c.distanceX, 1e-9);
        EXPECT_NEAR(l.btnDistanceY, c.distanceY, 1e-9);
        EXPECT_NEAR(l.btnFrameW, c.frameW, 1e-9);
        EXPECT_NEAR(l.btnFrameH, c.frameW * 1.3, 1e-9);
        EXPECT_NEAR(l.titleLableY, c.titleY, 1e-9);
        // The heading's distance is a value of its own and can differ from btnDistanceY: on 480
        // points it is 20 while the slots use 25. There the sum is about 91.87 + 40 + 10 = 141.87.
        EXPECT_NEAR(l.btnFrameH + 2 * l.secondHeadingDistanceY + 10, c.secondHeadingY, 1e-9);
    }
}

class FindNoResultVCTest : public SearchFixture {
protected:
    // expectedRequests is the running total on the recommendation path, not the number this page
    // sends. A test that may have caused such requests earlier must pass its earlier count plus
    // one, or the wait could end before this page's reply.
    std::shared_ptr<FindNoResultVC> openPage(int expectedRequests = 1) {
        auto page = std::make_shared<FindNoResultVC>();
        page->setTitleStr("无此漫画");
        nav->pushViewController(page, false);
        advance(0.5);
        awaitReplies(kRecommendPath, expectedRequests);
        // Layout runs after the reply was handled, so the frames and captions a test reads belong
        // to the answered page.
        window->layoutIfNeeded();
        return page;
    }
    // The captions of the filled slots, in slot order ("" for an empty slot).
    static std::vector<std::string> captions(const std::shared_ptr<FindNoResultVC>& page) {
        std::vector<std::string> out;
        for (const auto& button : page->itemsViewArray) {
            // The text starts empty for every button, so a slot without a label still adds an
            // entry and positions in the result match slot indices.
            std::string text;
            for (const auto& sub : button->subviews())
                if (auto label = std::dynamic_pointer_cast<ui::Label>(sub)) text = label->text();
            out.push_back(text);
        }
        return out;
    }
    static std::vector<std::string> headings(const std::shared_ptr<FindNoResultVC>& page) {
        std::vector<std::string> out;
        // Just the direct children are looked at, which keeps the slot captions out, as those
        // labels sit inside the buttons. itemsView is a weak reference, so the page must have
        // built its view and still hold it.
        for (const auto& sub : page->itemsView.lock()->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(sub)) out.push_back(label->text());
        return out;
    }
};

TEST_F(FindNoResultVCTest, AReaderWithoutCollectedComicsSeesTheTopListUnderFixedHeadings) {
    auto page = openPage();
    const auto request = server.script().lastRequest(kRecommendPath);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "POST");
    // The condition holds for a missing or non-object body as well as for an object without the
    // key; is_object comes first so that contains is asked of an object.
    EXPECT_FALSE(request->body.is_object() && request->body.contains("bigbookid")) << request->rawBody;
    EXPECT_EQ(page->navigationItem().title(), FindNoResultVC::kTitle);
    EXPECT_EQ(headings(page), (std::vector<std::string>{FindNoResultVC::kFirstHeading, FindNoResultVC::kSecondHeading}));
    // An assertion that stops the test, because slots 0 and 4 are indexed below.
    ASSERT_EQ(page->itemsViewArray.size(), 6u);

    const auto filled = captions(page);
    for (const auto& caption : filled) EXPECT_FALSE(caption.empty());
    // Slot frames: the gap, then width plus gap per column; rows 2 × gap + height apart.
    const auto& l = page->layout();
    // With three slots to a row, index 4 is the second column of the second row, so one slot
    // checks both the column step and the row step.
    EXPECT_NEAR(page->itemsViewArray[4]->x(), l.btnDistanceX + (l.btnDistanceX + l.btnFrameW), 1e-9);
    EXPECT_NEAR(page->itemsViewArray[4]->y(), l.btnDistanceY + (2 * l.btnDistanceY + l.btnFrameH), 1e-9);

    // A slot opens its comic; the button opens the feedback form on touch down.
    page->itemsViewArray[0]->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    advance(0.5);
    auto detail = topPlaceholder(ScreenKind::ComicDetail);
    ASSERT_TRUE(detail);
    // The slot's tag carries the comic's id as a number, while the detail screen is handed it as
    // text, hence the conversion.
    EXPECT_EQ(detail->params()["bigBookId"], Value(std::to_string(page->itemsViewArray[0]->tag())));
    // The detail screen has to leave the stack first, so that the feedback tap starts from this
    // page again.
    nav->popViewControllerAnimated(false);
    page->suggestButon.lock()->sendActionsForControlEvents(ui::ControlEvent::TouchDown);
    advance(0.5);
    EXPECT_TRUE(topPlaceholder(ScreenKind::Feedback));
}

TEST_F(FindNoResultVCTest, CollectedComicsAreSentAsTextIdsAndTheirRelatedComicsComeFirst) {
    for (long long id : {kOneStationComic, kThreeStationComic}) {
        loadComic(id);
        ASSERT_TRUE(DBOperator_bigbook_info::addCollectBigBookInfo2BookShelf(id));
    }
    // Counted after the comics are loaded and collected, so requests made by that setup are not
    // taken for the page's own.
    const int before = requests(kRecommendPath);
    auto page = openPage(before + 1);
    const auto request = server.script().lastRequest(kRecommendPath);
    ASSERT_TRUE(request);
    ASSERT_TRUE(request->body.is_object()) << request->rawBody;
    // A copy, since sorting changes it. The ids may come in either order, so both sides are
    // compared sorted; the expected strings also make the check fail if ids were sent as numbers.
    Value ids = request->body["bigbookid"];
    ASSERT_TRUE(ids.is_array());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (Value::array({std::to_string(kOneStationComic), std::to_string(kThreeStationComic)})));
    for (const auto& caption : captions(page)) EXPECT_FALSE(caption.empty());
}

TEST_F(FindNoResultVCTest, FewerThanSixChosenComicsLeaveEverySlotEmpty) {
    // Choosing from a short list does return what there is, as the five names in the choice test
    // show, but the page fills nothing below six. The reply itself succeeded, so no message is
    // expected either.
    enqueueInfo(kRecommendPath, Value{{"topBigBooks", comics("t", 5, 100)}});
    auto page = openPage();
    EXPECT_EQ(captions(page), std::vector<std::string>(6, ""));
    EXPECT_EQ(hudText(page), "");
}

TEST_F(FindNoResultVCTest, AnIPadFillsSixOfItsTenSlots) {
    DeviceReset reset;
    platform::Device::setModel("iPad");
    platform::Screen::setBounds(768, 1024);
    // The window already exists from the fixture's setup, so its frame is set by hand to match the
    // new screen bounds before the page is pushed.
    window->setFrame({0, 0, 768, 1024});
    enqueueInfo(kRecommendPath, Value{{"topBigBooks", comics("t", 6, 100)}});
    auto page = openPage();
    // Six comics are enough here although two rows of five make ten slots: the threshold does not
    // grow with the slot count, and the last four stay empty.
    EXPECT_EQ(captions(page), (std::vector<std::string>{"t0", "t1", "t2", "t3", "t4", "t5", "", "", "", ""}));
}

TEST_F(FindNoResultVCTest, AFailedRequestShowsTheMessageAndTheFeedbackButtonStillWorks) {
    enqueueFailure(kRecommendPath);
    auto page = openPage();
    EXPECT_EQ(hudText(page), FindNoResultVC::kNetworkError);
    // The six slots exist although no comics arrived, so building them does not depend on a good
    // reply.
    EXPECT_EQ(captions(page), std::vector<std::string>(6, ""));
    page->suggestButon.lock()->sendActionsForControlEvents(ui::ControlEvent::TouchDown);
    advance(0.5);
    EXPECT_TRUE(topPlaceholder(ScreenKind::Feedback));
}

}  // namespace
}  // namespace searchtest
