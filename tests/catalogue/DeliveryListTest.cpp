// The deliveries of a comic and the page explaining how to deliver.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "catalogue/DeliveryCell.h"
#include "catalogue/DetailDeliveryStyleVC.h"
#include "catalogue/DetailDeliveryVC.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "tests/catalogue/DetailPageFixture.h"
#include "tests/support/RefusingPort.h"
#include "tools/apiserver/DeliveryActions.h"

namespace cataloguetest {
namespace {

namespace ui = platform::ui;

// The open below hides the fixture's open(long long), so inside these tests open pushes the
// delivery list and not the comic's detail page.
class DeliveryListTest : public DetailPageFixture {
protected:
    // The id is set before the push, so the page already has it when it appears and asks for its
    // deliveries. No layout is run here; a test that reads cells has to lay out the window and the
    // table itself.
    std::shared_ptr<DetailDeliveryVC> open(const std::string& id) {
        auto list = std::make_shared<DetailDeliveryVC>();
        list->setBigBookId(id);
        nav->pushViewController(list, false);
        return list;
    }
};

TEST(DeliveryModelTest, FieldsAndTheDateText) {
    struct Case {
        Value entry;
        std::string name, partname, date;
    };
    // The date text is the first ten characters of createtime: "2016-05-03 12:30:00" gives
    // "2016-05-03", the shorter "2016" stays whole, and a missing or null time gives an empty
    // text. The last case has eleven Chinese characters and keeps ten, so the cut counts
    // characters; ten bytes of UTF-8 would end inside the fourth character.
    const std::vector<Case> cases = {
        {{{"name", "小明"}, {"partname", "第12话"}, {"createtime", "2016-05-03 12:30:00"}}, "小明", "第12话", "2016-05-03"},
        {{{"name", "a"}, {"partname", "b"}}, "a", "b", ""},
        {{{"name", "a"}, {"createtime", nullptr}}, "a", "", ""},
        {{{"name", "a"}, {"createtime", "2016"}}, "a", "", "2016"},
        {{{"name", "a"}, {"id", 5}, {"userpic", testsupport::unreachableAddress("y.png")}, {"createtime", "二〇一六年五月三日下午"}}, "a", "", "二〇一六年五月三日下"},
    };
    for (const Case& c : cases) {
        auto model = DeliveryModel::modelWithDictionary(c.entry);
        ASSERT_TRUE(model) << c.entry.dump();
        EXPECT_EQ(model->name, c.name);
        EXPECT_EQ(model->partname, c.partname);
        EXPECT_EQ(model->dateText(), c.date) << c.entry.dump();
    }
    // Text and null are not dictionaries, so no model comes back, and callers have to test the
    // result before using it.
    EXPECT_FALSE(DeliveryModel::modelWithDictionary(Value("x")));
    EXPECT_FALSE(DeliveryModel::modelWithDictionary(Value()));
}

TEST_F(DeliveryListTest, TheListShowsEachDeliveryInOrder) {
    // The middle entry is plain text and has to be dropped without ending the list: three entries
    // give two rows, and row 1 holds the third entry.
    scriptInfo("/comic/toudilist",
               Value{{"toudi", Value::array({Value{{"name", "小明"}, {"partname", "第12话"}, {"createtime", "2016-05-03 12:30:00"}},
                                             Value("not an entry"),
                                             Value{{"name", "小红"}, {"partname", "第1话"}, {"createtime", "2016"}}})}});
    auto list = open("10001");
    ASSERT_TRUE(runUntil([&] { return !list->dataArr().empty(); }, 10));
    EXPECT_EQ(list->navTitle(), "投递详情");
    ASSERT_EQ(list->dataArr().size(), 2u);
    EXPECT_EQ(list->tableView->numberOfRowsInSection(0), 2);
    // With its top at 64 and its height 124 less than the screen's, the table ends 60 points above
    // the bottom edge.
    EXPECT_EQ(list->tableView->frame(), (ui::Rect{0, 64, platform::Screen::bounds().width, platform::Screen::bounds().height - 124}));
    // The window is laid out before the table, so that the table has its final size when it builds
    // the rows asked for below.
    window->layoutIfNeeded();
    list->tableView->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<DeliveryCell>(list->tableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->nameLable.lock()->text(), "小明");
    EXPECT_EQ(cell->titleLable.lock()->text(), "投递了第12话");
    EXPECT_EQ(cell->timeLabel.lock()->text(), "2016-05-03");
    auto second = std::dynamic_pointer_cast<DeliveryCell>(list->tableView->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->timeLabel.lock()->text(), "2016");
    EXPECT_EQ(server.script().lastRequest("/comic/toudilist")->query.at("bigbookid"), "10001");
}

TEST_F(DeliveryListTest, AFailureShowsTheMessageAndAnEmptyListShowsNone) {
    // The reply is scripted before the page opens, because opening it is what sends the request.
    scriptFailure("/comic/toudilist");
    auto list = open("10001");
    ASSERT_TRUE(waitForRequests("/comic/toudilist", 1));
    // The request count only shows that the server was asked; the message appears once the failure
    // has come back, so it is waited for separately.
    ASSERT_TRUE(runUntil([&] { return showsText(list->view(), DetailDeliveryVC::kNetworkError); }, 10));
    EXPECT_TRUE(list->dataArr().empty());

    nav->popToRootViewControllerAnimated(false);
    // This reply succeeds but has no "toudi" key, which must read as an empty list and not as an
    // error.
    scriptInfo("/comic/toudilist", Value{{"other", 1}});
    list = open("10002");
    // The count runs over the whole test, so the failed request above is the first and this page's
    // request the second.
    ASSERT_TRUE(waitForRequests("/comic/toudilist", 2));
    // That something does not appear can't be waited for, so the reply is given time to be handled
    // before the checks.
    settle();
    EXPECT_TRUE(list->dataArr().empty());
    EXPECT_FALSE(showsText(list->view(), DetailDeliveryVC::kNetworkError));
    EXPECT_TRUE(showsText(list->view(), "投递方式"));
}

TEST_F(DeliveryListTest, TheStyleButtonOpensTheExplanation) {
    scriptInfo("/comic/toudilist", Value{{"toudi", Value::array()}});
    auto list = open("10001");
    // The handler is called directly in place of a touch, and half a second of main loop time then
    // lets the animated push finish.
    list->deliveryStyleButtonTapped();
    advance(0.5);
    auto style = std::dynamic_pointer_cast<DetailDeliveryStyleVC>(nav->topViewController());
    ASSERT_TRUE(style);
    EXPECT_EQ(style->navTitle(), "投递方式");
    auto box = style->detailBgView.lock();
    ASSERT_TRUE(box);
    EXPECT_DOUBLE_EQ(box->layer().borderWidth(), 1);
    EXPECT_TRUE(box->clipsToBounds());
}

// Nothing is scripted here, so the server's own sample answer is used, and the texts checked are
// the ones it generates.
TEST_F(DeliveryListTest, TheStandInServersSampleDeliveries) {
    auto list = open("10001");  // 10001 mod 4 + 1 = 2 deliveries
    ASSERT_TRUE(runUntil([&] { return list->dataArr().size() == 2; }, 10));
    EXPECT_EQ(list->dataArr()[0].name, "读者1");
    EXPECT_EQ(list->dataArr()[0].dateText(), "2026-02-28");
    EXPECT_EQ(list->dataArr()[1].partname, "第1话");
}

// The id is not a plain decimal number, so the page must stop before the network. Without settle
// the count would be zero merely because a request had not arrived yet.
TEST_F(DeliveryListTest, ANonDecimalIdSendsNoRequest) {
    open("1 OR 1=1");
    settle();
    EXPECT_EQ(requests("/comic/toudilist"), 0);
}

}  // namespace
}  // namespace cataloguetest
