// The topic page as the topic lists open it, against the stand-in server: a circle's topic list, a
// comic's review tab and the topics tab of a user's page hand the page their own record, so the page
// shows the topic's title, asks for its replies at once, and a pin or boutique made on the page shows
// on the list's row when it is redrawn; the opener's circle view type 5 keeps the report button off
// the page.
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "community/circle/HotViewsFrame.h"
#include "community/circle/HotspotsCell.h"

#include "community/circle/CircleTopicRequests.h"
#include "community/circle/ComicCircleView.h"
#include "community/circle/VBookDiscussCell.h"
#include "community/circle/VBookDiscussVC.h"
#include "community/detail/DiscussDetailScreens.h"
#include "community/detail/VBookDiscussDetailVC.h"
#include "community/detail/VDiscussAdministrationV.h"
#include "community/person/PersonHomePageVC.h"
#include "community/person/PersonSelectView.h"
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

// A list on screen that shows the topic: its own record of it, the screen the list is on, a tap on
// the topic's row, and whether the row, redrawn, shows the mark the page's moderation gave the topic.
struct ShownTopic {
    std::shared_ptr<CommunityItem> record;
    std::shared_ptr<ui::ViewController> screen;
    std::function<void()> tapRow;
    std::function<bool()> rowShowsMark;
};

class TopicPageOpenersTest;

// A list that opens topic pages, and the moderation whose mark its rows show.
struct TopicList {
    const char* name;
    ShownTopic (TopicPageOpenersTest::*show)(const std::shared_ptr<CommunityItem>& topic);
    std::shared_ptr<ui::Button> (VDiscussAdministrationV::*markButton)() const;
    const char* markDone;
};
void PrintTo(const TopicList& list, std::ostream* out) { *out << list.name; }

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
        // Shared with the callback, which may come after the wait ran out and this frame ended.
        struct Answer {
            std::shared_ptr<CommunityItem> found;
            bool done = false;
        };
        auto answer = std::make_shared<Answer>();
        NetworkService::getBookDiscussListWithPage(1, 1, 1, 0, 0, 2, [answer](const Topics& topics, const auto&) {
            if (topics)
                for (const auto& item : *topics)
                    if (!answer->found && item->replycount > 1 && item->isgood == 0 && item->toptype == 0 &&
                        item->discusstype != 2)
                        answer->found = item;
            answer->done = true;
        });
        runUntil([&] { return answer->done; }, 10);
        return answer->found;
    }

    // The page on top after a row tap: the list's record, its title, its replies asked for at once.
    std::shared_ptr<VBookDiscussDetailVC> expectPageOf(const std::shared_ptr<CommunityItem>& topic) {
        auto page = std::dynamic_pointer_cast<VBookDiscussDetailVC>(nav->topViewController());
        EXPECT_TRUE(page) << "the topic page itself, not a page by id";
        if (!page) return nullptr;
        EXPECT_EQ(page->communityInfoItem.get(), topic.get()) << "the list's own record";
        EXPECT_EQ(page->navTitle(), topic->title);
        EXPECT_TRUE(page->reportBtn());
        EXPECT_TRUE(runUntil([&] { return !page->dataInfoArray().empty(); }, 10));
        EXPECT_EQ(count(kTopicInfo), 0) << "the replies are asked for without waiting for the topic";
        return page;
    }

    // Presses a moderation button of the page's panel, waits for its message, then goes back.
    void moderateOnPageAndGoBack(VBookDiscussDetailVC& page, const TopicList& list) {
        ASSERT_TRUE(runUntil([&] { return page.userAdminArray().size() == 3; }, 10));
        page.tapAdminBtn(*page.reportBtn());
        auto panel = page.customAdminView();
        auto button = ((*panel).*list.markButton)();
        ASSERT_FALSE(button->isHidden());
        panel->clickBtn(*button);
        ASSERT_TRUE(shows(page, list.markDone));
        nav->popViewControllerAnimated(false);
        settleReplies();
    }

    // The row of the list, redrawn and scrolled into view.
    template <class Cell>
    static std::shared_ptr<Cell> redrawnRow(ui::TableView& table, ui::IndexPath path) {
        table.reloadData();
        table.scrollToRowAtIndexPath(path, ui::TableView::ScrollPosition::Top, false);
        table.layoutIfNeeded();
        return std::dynamic_pointer_cast<Cell>(table.cellForRowAtIndexPath(path));
    }

public:
    // A circle's topic list, answered with the topic.
    ShownTopic showInCircleList(const std::shared_ptr<CommunityItem>& topic) {
        auto list = std::make_shared<VBookDiscussVC>();
        list->circleItem.communityid = 1;
        nav->pushViewController(list, false);
        runUntil([&] { return !listAnswers.empty(); }, 10);
        settleReplies();
        if (listAnswers.empty()) return {};
        listAnswers.back()(NetworkService::ModelList<CommunityItem>{topic}, std::nullopt);
        return {topic, list, firstRowTap(list), firstRowShowsPin(list->myTableView())};
    }

    // A comic's review tab on the home screen, answered with the topic as a review.
    ShownTopic showInReviewTab(const std::shared_ptr<CommunityItem>& topic) {
        topic->discusstype = 1;
        auto tab = ComicCircleView::createWithXib();
        tab->setHomeVC(home);
        tab->setFrame({0, 0, 375, 667});
        home->view()->addSubview(tab);
        RecommentCircleModel circle;
        circle.communityid = 2;
        circle.identifer = 345;
        tab->setCircleItem(circle);
        tab->refreshComicCircleView();
        if (listAnswers.empty()) return {};
        listAnswers.back()(NetworkService::ModelList<CommunityItem>{topic}, std::nullopt);
        return {topic, home, firstRowTap(tab), firstRowShowsPin(tab->myTableView())};
    }

    // The topics tab of the author's page, as the server lists the author's topics; its record of
    // the topic is its own.
    ShownTopic showOnAuthorsPage(const std::shared_ptr<CommunityItem>& topic) {
        auto person = std::make_shared<PersonHomePageVC>();
        person->item = topic;
        nav->pushViewController(person, false);
        settleReplies();
        window->layoutIfNeeded();
        person->selectView->tapAtX(person->selectView->frame().size.width * 0.75);  // "发布话题"
        if (!runUntil([&] { return !person->hotspotsCellFrameItems.empty(); }, 10)) return {};
        const auto& rows = person->hotspotsCellFrameItems;
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& frame) {
            return frame->communityItem()->identifer == topic->identifer;
        });
        if (row == rows.end()) return {};
        const auto path = ui::IndexPath::forRow(0, static_cast<int>(row - rows.begin()));
        auto table = person->topicTableView;
        return {(*row)->communityItem(), person,
                [person, table, path] { person->tableViewDidSelectRowAtIndexPath(*table, path); },
                [table, path] {
                    auto cell = redrawnRow<HotspotsCell>(*table, path);
                    return cell && !cell->essenceImage->isHidden();
                }};
    }

protected:
    template <class List>
    static std::function<void()> firstRowTap(const std::shared_ptr<List>& list) {
        return [list] { list->tableViewDidSelectRowAtIndexPath(*list->myTableView(), ui::IndexPath::forRow(0, 0)); };
    }
    static std::function<bool()> firstRowShowsPin(std::shared_ptr<ui::TableView> table) {
        return [table] {
            auto cell = redrawnRow<VBookDiscussCell>(*table, ui::IndexPath::forRow(0, 0));
            return cell && !cell->titleAddTopImageView->isHidden();
        };
    }

    std::vector<CircleTopicRequests::ListAnswer> listAnswers;
};

// The three lists that open a topic's page. The circle lists' rows mark a pin; the hot-post rows of
// a user's page mark boutique only, so there the page makes the topic boutique.
const TopicList kTopicLists[] = {
    {"CircleList", &TopicPageOpenersTest::showInCircleList, &VDiscussAdministrationV::topBtn, VBookDiscussDetailVC::kTopDone},
    {"ReviewTab", &TopicPageOpenersTest::showInReviewTab, &VDiscussAdministrationV::topBtn, VBookDiscussDetailVC::kTopDone},
    {"AuthorsPage", &TopicPageOpenersTest::showOnAuthorsPage, &VDiscussAdministrationV::addCcreamBtn,
     VBookDiscussDetailVC::kBoutiqueDone},
};

class TopicListOpenerTest : public TopicPageOpenersTest, public ::testing::WithParamInterface<TopicList> {};

TEST_P(TopicListOpenerTest, TheListHandsThePageItsRecord) {
    const TopicList& list = GetParam();
    auto topic = listedTopic();
    ASSERT_TRUE(topic);
    const ShownTopic shown = (this->*list.show)(topic);
    ASSERT_TRUE(shown.record) << "the list shows the topic";
    ASSERT_FALSE(shown.rowShowsMark());

    shown.tapRow();
    runUntil([&] { return nav->topViewController() != shown.screen; }, 10);
    settleReplies();
    auto page = expectPageOf(shown.record);
    ASSERT_TRUE(page);
    moderateOnPageAndGoBack(*page, list);
    EXPECT_EQ(nav->topViewController(), shown.screen);
    EXPECT_TRUE(shown.rowShowsMark());
}

INSTANTIATE_TEST_SUITE_P(TopicLists, TopicListOpenerTest, ::testing::ValuesIn(kTopicLists),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TopicPageOpenersTest, CircleViewTypeFiveKeepsTheReportButtonOff) {
    auto topic = listedTopic();
    ASSERT_TRUE(topic);
    for (const long type : {0L, 5L}) {
        SCOPED_TRACE(type);
        auto page = std::dynamic_pointer_cast<VBookDiscussDetailVC>(DiscussDetailRouter::pageForTopic(topic, type));
        ASSERT_TRUE(page);
        nav->pushViewController(page, false);
        settleReplies();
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
