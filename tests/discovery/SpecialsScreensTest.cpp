// Advertisement targets of code 9 open the real specials screens once they are registered.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/net/AdvertiseItem.h"
#include "discovery/specials/BookListDetailVC.h"
#include "discovery/specials/SpecialDetailVC.h"
#include "discovery/specials/SpecialListVC.h"
#include "discovery/specials/SpecialsScreens.h"
#include "frame/AdvertisementJumpHelper.h"
#include "tests/discovery/SpecialsFixture.h"

namespace specialstest {
namespace {

class SpecialsScreensTest : public SpecialsFixture {
protected:
    void SetUp() override {
        SpecialsFixture::SetUp();
        registerSpecialsScreens();
        scriptBlocks(Value::array());
        scriptComics(Value::array());
        scriptInfo(kSpecialsPath, Value{{"specials", Value::array()}});
    }
    std::shared_ptr<platform::ui::ViewController> follow(const std::string& argument, const std::string& title) {
        nav->popToRootViewControllerAnimated(false);
        auto item = std::make_shared<AdvertiseItem>();
        item->targetmethod = 9;
        item->targetargument = argument;
        item->title = title;
        AdvertisementJumpHelper::advertisementJumpWithItem(item, root);
        advance(0.5);
        return nav->topViewController();
    }
};

TEST_F(SpecialsScreensTest, CodeNineOpensTheListTheSpecialOrTheBookList) {
    EXPECT_TRUE(std::dynamic_pointer_cast<SpecialListVC>(follow("|2", "专题")));

    auto special = std::dynamic_pointer_cast<SpecialDetailVC>(follow("5|2", "热血专题"));
    ASSERT_TRUE(special);
    EXPECT_EQ(special->dataModel->specialid, 5);
    EXPECT_EQ(special->dataModel->name, "热血专题");
    EXPECT_EQ(special->navTitle(), "热血专题");

    auto list = std::dynamic_pointer_cast<BookListDetailVC>(follow("21|3", "周末书单"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->bookListModel->specialid, 21);
    EXPECT_EQ(list->navTitle(), "周末书单");
    ASSERT_TRUE(waitForRequests(kComicsPath, 2));
    // The special's and the book list's requests travel at once: either may arrive last.
    std::vector<Value> asked;
    for (const auto& request : server.script().requests(kComicsPath)) asked.push_back(request.body["special"]);
    EXPECT_NE(std::find(asked.begin(), asked.end(), Value(21)), asked.end());

    // An id that is not a number opens the page, which asks nothing. Requests of the earlier pages
    // still on their way land first, so that they are not counted as the bad page's.
    settleReplies();
    server.script().clear();
    auto bad = std::dynamic_pointer_cast<SpecialDetailVC>(follow("x|2", "坏"));
    ASSERT_TRUE(bad);
    settle();
    EXPECT_EQ(requests(kDescPath), 0);
    EXPECT_EQ(requests(kComicsPath), 0);
}

}  // namespace
}  // namespace specialstest
