// Every screen with tabs over paged lists — the book review circle, the theme circle, the wallpaper
// board and the DIY board — against the stand-in server, driven by real drags and taps: a pull-up on
// the first tab whose answer is held at the server, fails, or comes after the tab was left or shown
// again, with a switch to the other tab and back (and a pull-down in between where the list has
// one). The next pull-up asks the page after the last one the tab holds: the tab shows the server's
// rows 1 to 40, each once, in order.
#include <algorithm>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "community/circle/CircleCommunityManager.h"
#include "community/circle/VBookDiscussVC.h"
#include "diy/boards/WallPaperOrDIYManager.h"
#include "diy/boards/WallPaperOrDIYVC.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "tests/diy/detail/DetailFixture.h"
#include "tests/support/Replies.h"
#include "tools/apiserver/ActionArgs.h"

namespace detailtest {
namespace {

constexpr const char* kTabTopicList = "/comic/getdiscusslist_v2";

// What happens to the first tab's pull-up.
enum class TabOrder {
    HeldPastTheSwitch,         // held at the server until the other tab shows, then answered
    FailedBeforeTheSwitch,     // a failure that reaches the screen before the switch
    HeldAndFailedAfterSwitch,  // held until the other tab shows, then a failure
    AnsweredAfterComingBack,   // held until the first tab shows again, then answered
    PullDownBetween,           // held; back on the first tab a pull-down brings page 1, then answered
};

const char* nameOf(TabOrder order) {
    switch (order) {
        case TabOrder::HeldPastTheSwitch: return "held past the switch";
        case TabOrder::FailedBeforeTheSwitch: return "failed before the switch";
        case TabOrder::HeldAndFailedAfterSwitch: return "held, failed after the switch";
        case TabOrder::AnsweredAfterComingBack: return "answered after coming back";
        case TabOrder::PullDownBetween: return "pull-down between";
    }
    return "";
}

// One tabbed screen as its user meets it.
struct TabbedScreen {
    std::string name;
    long long communityid = 0;  // the first tab's requests: this circle, boutique
    bool hasPullDown = true;
    std::function<void()> open;  // shows the screen on its first tab; page 1 is asked
    std::function<std::shared_ptr<ui::ScrollView>()> list;
    std::function<std::vector<long long>()> rows;
    std::function<std::shared_ptr<ui::Button>()> firstTab, otherTab;
    std::function<bool()> refreshing;  // an indicator of the list turns
    std::function<void()> close;
};

class TabPagingTest : public DetailFixture {
protected:
    void SetUp() override {
        DetailFixture::SetUp();
        resetKeptTabs();
        // Enough boutique topics for three pages in every first tab.
        for (int i = 0; i < 45; ++i) {
            const std::string n = std::to_string(i);
            state->addTopic({{"userid", kAuthor}, {"screenname", "作者"}, {"title", "精华书评" + n}, {"content", "内容"},
                             {"discusstype", 1}, {"communityid", 2}, {"communitysectionid", 2}, {"bigbookid", 0}, {"isgood", 1}});
            state->addTopic({{"userid", kAuthor}, {"screenname", "作者"}, {"title", "精华主题" + n}, {"content", "内容"},
                             {"discusstype", 0}, {"communityid", 6}, {"communitysectionid", 6}, {"bigbookid", 0}, {"isgood", 1}});
            for (int board : {3, 4})
                state->addTopic({{"userid", kAuthor}, {"screenname", "作者"}, {"title", ""}, {"content", "图" + n},
                                 {"discusstype", 2}, {"communityid", board}, {"communitysectionid", board}, {"bigbookid", 0},
                                 {"isgood", 1},
                                 {"picurls", Value::array({Value{{"width", 300}, {"height", 400}, {"smallpicture", ""}, {"bigpicture", ""}}})}});
        }
    }
    void TearDown() override {
        resetKeptTabs();
        DetailFixture::TearDown();
    }
    static void resetKeptTabs() {
        CircleCommunityManager::sharedCircleCommunityManager().resetForTesting();
        WallPaperOrDIYManager::sharedWallPaperOrDIYManager().resetForTesting();
    }

    TabbedScreen circle(const std::string& name, long long communityid) {
        auto screen = std::make_shared<std::shared_ptr<VBookDiscussVC>>();
        TabbedScreen s{.name = name, .communityid = communityid};
        s.open = [this, screen, communityid] {
            *screen = std::make_shared<VBookDiscussVC>();
            (*screen)->circleItem.communityid = communityid;
            (*screen)->circleItem.identifer = communityid;
            nav->pushViewController(*screen, false);
        };
        s.list = [screen] { return (*screen)->myTableView(); };
        s.rows = [screen] {
            std::vector<long long> ids;
            for (const auto& t : (*screen)->dataInfoArray()) ids.push_back(t->identifer);
            return ids;
        };
        s.firstTab = [screen] { return (*screen)->boutiqueBtn(); };
        s.otherTab = [screen] { return (*screen)->dynamicBtn(); };
        s.refreshing = [screen] {
            auto table = (*screen)->myTableView();
            return table && (table->loadMoreFooter()->isRefreshing() || table->refreshHeader()->isRefreshing());
        };
        s.close = [this, screen] {
            nav->popToRootViewControllerAnimated(false);
            screen->reset();
        };
        return s;
    }

    TabbedScreen board(const std::string& name, int category, long long communityid) {
        auto screen = std::make_shared<std::shared_ptr<WallPaperOrDIYVC>>();
        TabbedScreen s{.name = name, .communityid = communityid, .hasPullDown = false};
        s.open = [this, screen, category] {
            *screen = std::make_shared<WallPaperOrDIYVC>();
            (*screen)->category = category;
            nav->pushViewController(*screen, false);
        };
        s.list = [screen] { return (*screen)->collectionView; };
        s.rows = [screen] {
            std::vector<long long> ids;
            for (const auto& t : (*screen)->data) ids.push_back(t ? t->identifer : -1);
            return ids;
        };
        s.firstTab = [screen] { return (*screen)->goodButton; };
        s.otherTab = [screen] { return (*screen)->trendButton; };
        s.refreshing = [screen] {
            auto view = (*screen)->collectionView;
            return view && view->loadMoreFooter() && view->loadMoreFooter()->isRefreshing();
        };
        s.close = [this, screen] {
            nav->popToRootViewControllerAnimated(false);
            screen->reset();
        };
        return s;
    }

    // Every request answered and no indicator turning.
    bool idle(const TabbedScreen& s) {
        return runUntil([&] { return platform::net::HttpClient::shared().requestsInFlight() == 0 && !s.refreshing(); }, 30);
    }
    // The user scrolls to the end of the list and drags it up past its end, as far as the footer
    // asks, then lifts the finger: the footer's pull-up starts.
    void dragUpPastTheEnd(const TabbedScreen& s) {
        auto list = s.list();
        window->layoutIfNeeded();
        const double end = std::max(0.0, list->contentSize().height + list->contentInset().bottom - list->bounds().height());
        list->setContentOffset({0, end}, false);
        const int before = count(kTabTopicList);
        const auto c = centreOf(*list);
        window->drag({c.x, c.y + 150}, {c.x, c.y - 150}, 0.3, 6, true);
        ASSERT_TRUE(runUntil([&] { return count(kTabTopicList) > before; }, 10)) << "the drag started no pull-up";
    }
    // The user drags the list down from its top past the header, then lifts the finger.
    void dragDownFromTheTop(const TabbedScreen& s) {
        auto list = s.list();
        list->setContentOffset({0, -list->contentInset().top}, false);
        const int before = count(kTabTopicList);
        const auto c = centreOf(*list);
        window->drag({c.x, c.y - 150}, {c.x, c.y + 150}, 0.3, 6, true);
        ASSERT_TRUE(runUntil([&] { return count(kTabTopicList) > before; }, 10)) << "the drag started no pull-down";
    }
    void tapTab(const std::shared_ptr<ui::Button>& tab) {
        window->tap(centreOf(*tab));
        ASSERT_TRUE(tab->isSelected());
    }
    bool firstTabRequest(const TabbedScreen& s, const apiserver::ApiRequest& request) {
        return apiserver::args::text(request, "isgood").value_or("") == "1" &&
               apiserver::args::number(request, "communityid", 0) == s.communityid;
    }
    // The list requests since the `from`th (the script keeps the latest ones only).
    std::vector<apiserver::ApiRequest> requestsSince(int from) {
        auto requests = server.script().requests(kTabTopicList);
        const auto since = static_cast<std::size_t>(std::max(0, count(kTabTopicList) - from));
        EXPECT_LE(since, requests.size()) << "the script no longer keeps every request of the run";
        requests.erase(requests.begin(), requests.end() - static_cast<std::ptrdiff_t>(std::min(since, requests.size())));
        return requests;
    }
    // The first tab's pages as asked, "page n" each, since the `from`th list request.
    std::vector<std::string> pagesAsked(const TabbedScreen& s, int from) {
        std::vector<std::string> pages;
        for (const auto& request : requestsSince(from))
            if (firstTabRequest(s, request)) pages.push_back("page " + apiserver::args::text(request, "pageno").value_or("?"));
        return pages;
    }
    // The first tab's rows as the server lists them, the first `n`, for the first tab's request.
    std::vector<long long> serverRows(const apiserver::ApiRequest& request, std::size_t n) {
        std::vector<long long> ids;
        for (int page = 1; ids.size() < n && page <= 3; ++page) {
            apiserver::CatalogueState::TopicQuery query;
            query.hasCommunity = true;
            query.communityid = apiserver::args::number(request, "communityid", 0);
            query.sectionid = apiserver::args::decimal(request, "communitysectionid");
            query.isgood = static_cast<int>(apiserver::args::number(request, "isgood", 2));
            query.type = static_cast<int>(apiserver::args::number(request, "type", 0));
            query.sort = static_cast<int>(apiserver::args::number(request, "sort", 1));
            query.pageno = page;
            query.pagesize = 20;
            for (const auto& t : state->topicList(query)) ids.push_back(t.value("id", 0LL));
        }
        if (ids.size() > n) ids.resize(n);
        return ids;
    }

    // Runs the order on the screen; true when the tab shows rows 1 to 40 once each, in order, after
    // asking each page once more than the bad pull-up.
    void run(const TabbedScreen& s, TabOrder order) {
        SCOPED_TRACE(s.name + ", " + nameOf(order));
        resetKeptTabs();
        auto& http = platform::net::HttpClient::shared();
        const int start = count(kTabTopicList);
        s.open();
        ASSERT_TRUE(runUntil([&] { return s.rows().size() >= 20; }, 30)) << "page 1 shows";
        ASSERT_TRUE(idle(s));
        ASSERT_EQ(s.rows().size(), 20u);

        if (order == TabOrder::FailedBeforeTheSwitch) {
            server.script().enqueueReply(kTabTopicList, apiserver::ServerReply::json(kFailure));
        } else {
            server.script().delayNext(kTabTopicList, testsupport::kHeld);
            if (order == TabOrder::HeldAndFailedAfterSwitch)
                server.script().enqueueReply(kTabTopicList, apiserver::ServerReply::json(kFailure));
        }
        dragUpPastTheEnd(s);
        if (order == TabOrder::FailedBeforeTheSwitch) ASSERT_TRUE(idle(s));
        EXPECT_EQ(s.rows().size(), 20u);

        tapTab(s.otherTab());
        ASSERT_TRUE(runUntil([&] { return !s.rows().empty() && http.requestsInFlight() <= 1; }, 30)) << "the other tab shows";
        const bool held = order != TabOrder::FailedBeforeTheSwitch;
        if (held) ASSERT_EQ(http.requestsInFlight(), 1u) << "the held answer is still on its way";
        if (held && order != TabOrder::AnsweredAfterComingBack && order != TabOrder::PullDownBetween)
            ASSERT_TRUE(testsupport::releaseHeld(server.script(), 30));
        advance(2);  // a failure's message goes

        tapTab(s.firstTab());
        EXPECT_EQ(s.rows().size(), 20u) << "the tab comes back with its rows";
        if (order == TabOrder::PullDownBetween) {
            dragDownFromTheTop(s);
            ASSERT_TRUE(runUntil([&] { return http.requestsInFlight() <= 1 && !s.refreshing(); }, 30));
        }
        if (order == TabOrder::AnsweredAfterComingBack || order == TabOrder::PullDownBetween)
            ASSERT_TRUE(testsupport::releaseHeld(server.script(), 30));
        ASSERT_TRUE(idle(s));
        advance(2);

        dragUpPastTheEnd(s);
        ASSERT_TRUE(idle(s));
        const auto asked = pagesAsked(s, start);
        const auto shown = s.rows();
        std::cout << "[ " << s.name << ", " << nameOf(order) << " ] pages asked:";
        for (const auto& p : asked) std::cout << " " << p;
        std::cout << "; rows shown: " << shown.size() << "\n";
        std::vector<std::string> expected{"page 1", "page 2"};
        if (order == TabOrder::PullDownBetween) expected.push_back("page 1");
        expected.push_back("page 2");
        EXPECT_EQ(asked, expected);
        const auto requests = requestsSince(start);
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(std::set<long long>(shown.begin(), shown.end()).size(), shown.size()) << "a row twice";
        EXPECT_EQ(shown, serverRows(requests.front(), 40)) << "rows 1 to 40, in order";

        s.close();
        advance(1);
    }
};

TEST_F(TabPagingTest, ATabComesBackAtItsLastPageWhateverItsPullUpDid) {
    const TabbedScreen screens[] = {circle("book review circle", 2), circle("theme circle", 6),
                                    board("wallpaper board", 0, 3), board("DIY board", 2, 4)};
    for (const TabbedScreen& s : screens)
        for (TabOrder order : {TabOrder::HeldPastTheSwitch, TabOrder::FailedBeforeTheSwitch, TabOrder::HeldAndFailedAfterSwitch,
                            TabOrder::AnsweredAfterComingBack, TabOrder::PullDownBetween}) {
            if (order == TabOrder::PullDownBetween && !s.hasPullDown) continue;
            run(s, order);
        }
}

}  // namespace
}  // namespace detailtest
