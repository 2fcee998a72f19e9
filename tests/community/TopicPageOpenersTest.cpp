// The topic page as the topic lists open it, against the stand-in server: a circle's topic list and
// a comic's review tab hand the page their own record, so the page shows the topic's title, asks for
// its replies at once, and a pin made on the page shows on the list's row when it is redrawn; the
// opener's circle view type 5 keeps the report button off the page.
#include <gtest/gtest.h>

#include "community/circle/CircleTopicRequests.h"
#include "community/circle/ComicCircleView.h"
#include "community/circle/VBookDiscussCell.h"
#include "community/circle/VBookDiscussVC.h"
#include "community/detail/DiscussDetailScreens.h"
#include "community/detail/VBookDiscussDetailVC.h"
#include "community/detail/VDiscussAdministrationV.h"
#include "core/net/NetworkService.h"
#include "frame/DiscussDetailRouter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "tests/community/DiscussPageFixture.h"

namespace topicpageopenerstest {
namespace {

using namespace posttest;
using Topics = std::optional<NetworkService::ModelList<CommunityItem>>;

constexpr const char* kTopicInfo = "/comic/getdiscussinfo_v2";

class TopicPageOpenersTest : public DiscussPageFixture {
protected:
    void SetUp() override {
        DiscussPageFixture::SetUp();
        registerDiscussDetailScreens();
        // The lists' own requests are answered by the test with a record the server gave.
        CircleTopicRequests::setHooksForTesting(
            {[this](const Value&, CircleTopicRequests::ListAnswer answer) { listAnswers.push_back(std::move(answer)); },
             [](bool, const std::string&, CircleTopicRequests::PraiseAnswer) {}});
        signInAs(chief());
    }
    void TearDown() override {
        listAnswers.clear();
        CircleTopicRequests::setHooksForTesting({});
        DiscussDetailRouter::setDiscussDetailPage({});
        DiscussPageFixture::TearDown();
    }

    // A topic of the general circle with replies, neither pinned nor boutique, as a list gets it.
    std::shared_ptr<CommunityItem> listedTopic() {
        std::shared_ptr<CommunityItem> found;
        bool done = false;
        NetworkService::getBookDiscussListWithPage(1, 1, 1, 0, 0, 2, [&](const Topics& topics, const auto&) {
            if (topics)
                for (const auto& item : *topics)
                    if (!found && item->replycount > 1 && item->isgood == 0 && item->toptype == 0 && item->discusstype != 2)
                        found = item;
            done = true;
        });
        runUntil([&] { return done; }, 10);
        return found;
    }

    // The page on top after a row tap: the list's record, its title, its replies asked for at once.
    std::shared_ptr<VBookDiscussDetailVC> expectPageOf(const std::shared_ptr<CommunityItem>& topic) {
        auto page = std::dynamic_pointer_cast<VBookDiscussDetailVC>(nav->topViewController());
        EXPECT_TRUE(page) << "the topic page itself, not a page by id";
        if (!page) return nullptr;
        EXPECT_EQ(page->communityInfoItem, topic) << "the list's own record";
        EXPECT_EQ(page->navTitle(), topic->title);
        EXPECT_TRUE(page->reportBtn());
        EXPECT_TRUE(runUntil([&] { return !page->dataInfoArray().empty(); }, 10));
        EXPECT_EQ(count(kTopicInfo), 0) << "the replies are asked for without waiting for the topic";
        return page;
    }

    // Pins the topic through the page's moderation panel, then goes back to the list.
    void pinOnPageAndGoBack(VBookDiscussDetailVC& page) {
        ASSERT_TRUE(runUntil([&] { return page.userAdminArray().size() == 3; }, 10));
        page.tapAdminBtn(*page.reportBtn());
        auto panel = page.customAdminView();
        ASSERT_FALSE(panel->topBtn()->isHidden());
        panel->clickBtn(*panel->topBtn());
        ASSERT_TRUE(shows(page, VBookDiscussDetailVC::kTopDone));
        nav->popViewControllerAnimated(false);
        settle(0.3);
    }

    // The row's pin badge after the list redraws it.
    static bool rowShowsPin(ui::TableView& table) {
        table.reloadData();
        table.layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<VBookDiscussCell>(table.cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
        return cell && !cell->titleAddTopImageView->isHidden();
    }

    std::vector<CircleTopicRequests::ListAnswer> listAnswers;
};

TEST_F(TopicPageOpenersTest, TheCircleListHandsThePageItsRecord) {
    auto topic = listedTopic();
    ASSERT_TRUE(topic);
    auto list = std::make_shared<VBookDiscussVC>();
    list->circleItem.communityid = 1;
    nav->pushViewController(list, false);
    settle(0.5);
    ASSERT_FALSE(listAnswers.empty());
    listAnswers.back()(NetworkService::ModelList<CommunityItem>{topic}, std::nullopt);
    ASSERT_FALSE(rowShowsPin(*list->myTableView()));

    list->tableViewDidSelectRowAtIndexPath(*list->myTableView(), ui::IndexPath::forRow(0, 0));
    settle(0.5);
    auto page = expectPageOf(topic);
    ASSERT_TRUE(page);
    pinOnPageAndGoBack(*page);
    EXPECT_EQ(nav->topViewController(), list);
    EXPECT_EQ(topic->toptype, 2);
    EXPECT_TRUE(rowShowsPin(*list->myTableView()));
}

TEST_F(TopicPageOpenersTest, TheReviewTabHandsThePageItsRecord) {
    auto topic = listedTopic();
    ASSERT_TRUE(topic);
    topic->discusstype = 1;  // the tab lists reviews
    auto tab = ComicCircleView::createWithXib();
    tab->setHomeVC(home);
    tab->setFrame({0, 0, 375, 667});
    home->view()->addSubview(tab);
    RecommentCircleModel circle;
    circle.communityid = 2;
    circle.identifer = 345;
    tab->setCircleItem(circle);
    tab->refreshComicCircleView();
    ASSERT_FALSE(listAnswers.empty());
    listAnswers.back()(NetworkService::ModelList<CommunityItem>{topic}, std::nullopt);

    tab->tableViewDidSelectRowAtIndexPath(*tab->myTableView(), ui::IndexPath::forRow(0, 0));
    settle(0.5);
    auto page = expectPageOf(topic);
    ASSERT_TRUE(page);
    pinOnPageAndGoBack(*page);
    EXPECT_EQ(nav->topViewController(), home);
    EXPECT_TRUE(rowShowsPin(*tab->myTableView()));
    tab->removeFromSuperview();
}

TEST_F(TopicPageOpenersTest, CircleViewTypeFiveKeepsTheReportButtonOff) {
    auto topic = listedTopic();
    ASSERT_TRUE(topic);
    for (const long type : {0L, 5L}) {
        SCOPED_TRACE(type);
        auto page = std::dynamic_pointer_cast<VBookDiscussDetailVC>(DiscussDetailRouter::pageForTopic(topic, type));
        ASSERT_TRUE(page);
        nav->pushViewController(page, false);
        settle(0.3);
        EXPECT_EQ(page->reportBtn() == nullptr, type == 5);
        nav->popViewControllerAnimated(false);
    }
    // Without a record there is no page; with the slot empty a list falls back to the page by id.
    EXPECT_FALSE(DiscussDetailRouter::pageForTopic(nullptr));
    DiscussDetailRouter::setDiscussDetailPage({});
    auto byId = std::dynamic_pointer_cast<VBookDiscussDetailVC>(DiscussDetailRouter::pageForTopic(topic));
    ASSERT_TRUE(byId);
    EXPECT_EQ(byId->adIdValue, std::to_string(topic->identifer));
}

}  // namespace
}  // namespace topicpageopenerstest
