// The book review circle's two tabs against the stand-in server, driven by real drags and taps: a
// pull-up on the boutique tab whose answer is held at the server or fails, a switch to the latest tab
// and back; the next pull-up asks the page after the last one the tab holds, so no page is skipped.
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "community/circle/CircleCommunityManager.h"
#include "community/circle/VBookDiscussVC.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/TableView.h"
#include "tests/community/DiscussPageFixture.h"
#include "tests/support/Replies.h"
#include "tools/apiserver/ActionArgs.h"

namespace posttest {
namespace {

constexpr const char* kTopicList = "/comic/getdiscusslist_v2";

// How the pull-up's answer goes.
enum class Answer {
    HeldPastTheSwitch,        // held at the server until the other tab shows, then answered
    FailedBeforeTheSwitch,    // a failure that reaches the screen before the switch
    HeldAndFailedAfterSwitch, // held until the other tab shows, then a failure
};

const char* nameOf(Answer answer) {
    switch (answer) {
        case Answer::HeldPastTheSwitch: return "held past the switch";
        case Answer::FailedBeforeTheSwitch: return "failed before the switch";
        case Answer::HeldAndFailedAfterSwitch: return "held, failed after the switch";
    }
    return "";
}

class CircleTabPagingTest : public DiscussPageFixture {
protected:
    void SetUp() override {
        DiscussPageFixture::SetUp();
        CircleCommunityManager::sharedCircleCommunityManager().resetForTesting();
        // Enough boutique reviews for three pages.
        for (int i = 0; i < 45; ++i)
            state->addTopic({{"userid", kAuthor}, {"screenname", "作者"}, {"title", "精华书评" + std::to_string(i)},
                             {"content", "内容"}, {"discusstype", 1}, {"communityid", 2}, {"communitysectionid", 2},
                             {"bigbookid", 0}, {"isgood", 1}});
    }
    void TearDown() override {
        screen.reset();
        CircleCommunityManager::sharedCircleCommunityManager().resetForTesting();
        DiscussPageFixture::TearDown();
    }

    void openReviews() {
        screen = std::make_shared<VBookDiscussVC>();
        screen->circleItem.communityid = 2;
        screen->circleItem.identifer = 2;
        screen->circleItem.sectiontitle = "书评";
        nav->pushViewController(screen, false);
        ASSERT_TRUE(idle());
    }
    // Every request answered and no indicator turning.
    bool idle() {
        return runUntil(
            [&] {
                auto table = screen->myTableView();
                return count(kTopicList) > 0 && platform::net::HttpClient::shared().requestsInFlight() == 0 &&
                       table && !table->loadMoreFooter()->isRefreshing();
            },
            30);
    }
    // The user scrolls to the end of the list and drags it up past its end, as far as the footer
    // asks, then lifts the finger: the footer's pull-up starts.
    void dragUpPastTheEnd() {
        auto table = screen->myTableView();
        window->layoutIfNeeded();
        const double end = std::max(0.0, table->contentSize().height + table->contentInset().bottom - table->bounds().height());
        table->setContentOffset({0, end}, false);
        const int before = count(kTopicList);
        window->drag({187, 560}, {187, 260}, 0.3, 6, true);
        ASSERT_TRUE(runUntil([&] { return count(kTopicList) > before; }, 10)) << "the drag started no pull-up";
    }
    void tapTab(const std::shared_ptr<ui::Button>& tab) {
        window->tap(centreOf(*tab));
        ASSERT_TRUE(tab->isSelected());
    }
    std::vector<long long> rows() const {
        std::vector<long long> ids;
        for (const auto& t : screen->dataInfoArray()) ids.push_back(t->identifer);
        return ids;
    }
    // The boutique list's pages as asked, "page n" each, since request `from`.
    std::vector<std::string> boutiquePagesAsked(std::size_t from) {
        std::vector<std::string> pages;
        const auto requests = server.script().requests(kTopicList);
        for (std::size_t i = from; i < requests.size(); ++i)
            if (apiserver::args::text(requests[i], "isgood").value_or("") == "1")
                pages.push_back("page " + apiserver::args::text(requests[i], "pageno").value_or("?"));
        return pages;
    }
    // The boutique rows as the server lists them, pages 1 to 3.
    std::vector<long long> serverBoutique(std::size_t n) {
        std::vector<long long> ids;
        for (int page = 1; page <= 3; ++page) {
            apiserver::CatalogueState::TopicQuery query;
            query.hasCommunity = true;
            query.communityid = 2;
            query.sectionid = 2;
            query.isgood = 1;
            query.sort = 1;
            query.pageno = page;
            query.pagesize = 20;
            for (const auto& t : state->topicList(query)) ids.push_back(t.value("id", 0LL));
        }
        if (ids.size() > n) ids.resize(n);
        return ids;
    }

    void run(Answer answer) {
        SCOPED_TRACE(nameOf(answer));
        CircleCommunityManager::sharedCircleCommunityManager().resetForTesting();
        const std::size_t start = server.script().requests(kTopicList).size();
        openReviews();
        ASSERT_EQ(rows().size(), 20u);
        auto& http = platform::net::HttpClient::shared();

        if (answer == Answer::FailedBeforeTheSwitch) {
            server.script().enqueueReply(kTopicList, apiserver::ServerReply::json(kFailure));
        } else {
            // Held at the server until the test lets it go.
            server.script().delayNext(kTopicList, testsupport::kHeld);
            if (answer == Answer::HeldAndFailedAfterSwitch)
                server.script().enqueueReply(kTopicList, apiserver::ServerReply::json(kFailure));
        }
        dragUpPastTheEnd();
        if (answer == Answer::FailedBeforeTheSwitch) ASSERT_TRUE(idle());
        EXPECT_EQ(rows().size(), 20u);

        tapTab(screen->dynamicBtn());
        ASSERT_TRUE(runUntil([&] { return !rows().empty() && http.requestsInFlight() <= 1; }, 30)) << "the latest tab shows";
        if (answer != Answer::FailedBeforeTheSwitch) {
            ASSERT_EQ(http.requestsInFlight(), 1u) << "the held answer is still on its way";
            ASSERT_TRUE(testsupport::releaseHeld(server.script(), 30));
        }
        advance(2);  // the failure's message goes

        const std::size_t beforeBack = server.script().requests(kTopicList).size();
        tapTab(screen->boutiqueBtn());
        EXPECT_EQ(server.script().requests(kTopicList).size(), beforeBack) << "the tab comes back without a request";
        EXPECT_EQ(rows().size(), 20u);

        dragUpPastTheEnd();
        ASSERT_TRUE(idle());
        const auto asked = boutiquePagesAsked(start);
        const auto shown = rows();
        std::cout << "[ " << nameOf(answer) << " ] boutique pages asked:";
        for (const auto& p : asked) std::cout << " " << p;
        std::cout << "; rows shown: " << shown.size() << "\n";
        EXPECT_EQ(asked, (std::vector<std::string>{"page 1", "page 2", "page 2"}));
        EXPECT_EQ(shown, serverBoutique(40)) << "rows 1 to 40, in order";

        nav->popToRootViewControllerAnimated(false);
        screen.reset();
        advance(1);
    }

    std::shared_ptr<VBookDiscussVC> screen;
};

TEST_F(CircleTabPagingTest, ATabComesBackAtItsLastPageAfterASlowOrFailedPullUp) {
    for (Answer answer : {Answer::HeldPastTheSwitch, Answer::FailedBeforeTheSwitch, Answer::HeldAndFailedAfterSwitch})
        run(answer);
}

}  // namespace
}  // namespace posttest
