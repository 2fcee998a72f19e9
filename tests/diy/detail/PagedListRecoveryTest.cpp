// The paged lists of the community and the boards after a bad answer at each step (the first page, a
// pull-down, a pull-up, the refresh after a sent reply): a failure, or an answer that is neither a
// list nor an error (an object, a text, null, no "info" at all, a list of numbers, texts and nulls).
// No bad answer counts as a page: the user can pull again, a pull that repeats a bad first page or
// pull-up asks the same page, and the list is the server's pages in order, each row once, no blank
// row, with no indicator left turning. The lists: a circle's topics, a comic's review tab, a topic's
// replies, a user's topics on the personal page, a picture post's replies, a board's tab, the
// classification results, a ranking's comic list, an author search's results and the book picker.
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "community/circle/CircleCommunityManager.h"
#include "community/circle/ComicCircleView.h"
#include "community/circle/TopicReplyBar.h"
#include "community/circle/VBookDiscussCell.h"
#include "community/circle/VBookDiscussVC.h"
#include "community/circle/HotViewsFrame.h"
#include "community/detail/VBookDiscussDetailVC.h"
#include "community/person/PersonHomePageVC.h"
#include "community/post/SearchBookVC.h"
#include "discovery/classify/ClassifyScreenViewController.h"
#include "discovery/search/BookListTableView.h"
#include "discovery/search/BooksListViewController.h"
#include "core/store/CacheManager.h"
#include "core/util/ValuePath.h"
#include "frame/ScreenRegistry.h"
#include "tools/apiserver/SampleCatalogue.h"
#include "tools/apiserver/SampleLists.h"
#include "tools/apiserver/SealedEnvelope.h"
#include "diy/boards/WallPaperOrDIYManager.h"
#include "diy/boards/WallPaperOrDIYVC.h"
#include "platform/foundation/DecimalText.h"
#include "platform/ui/CollectionView.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "tests/diy/detail/DetailFixture.h"
#include "tools/apiserver/ActionArgs.h"

namespace detailtest {
namespace {

constexpr const char* kTopicList = "/comic/getdiscusslist_v2";
constexpr long long kReviewSection = 9101;

enum class Step { FirstPage, PullDown, PullUp, RefreshAfterReply };
// What the bad answer is.
enum class Bad { Failure, Object, Text, Null, Missing, NonRecords };

const char* nameOf(Step step) {
    switch (step) {
        case Step::FirstPage: return "first page";
        case Step::PullDown: return "pull-down";
        case Step::PullUp: return "pull-up";
        case Step::RefreshAfterReply: return "refresh after a reply";
    }
    return "";
}
const char* nameOf(Bad bad) {
    switch (bad) {
        case Bad::Failure: return "failure";
        case Bad::Object: return "an object";
        case Bad::Text: return "a text";
        case Bad::Null: return "null";
        case Bad::Missing: return "no info";
        case Bad::NonRecords: return "a list of non-records";
    }
    return "";
}
// What stands where the list's rows belong, for each kind that is no list of records.
Value badRows(Bad bad) {
    switch (bad) {
        case Bad::Object: return Value{{"list", "none"}};
        case Bad::Text: return "none";
        case Bad::NonRecords: return Value::array({1, "x", nullptr, 2.5, Value::array()});
        default: return Value();
    }
}

// One list as its user meets it.
struct PagedList {
    std::string name;
    std::string path;  // the list's request
    std::string rowsAt;              // where the rows are in the reply's info ("" : the info itself)
    bool sealed = false;             // the reply's info is sealed
    std::string pageKey = "pageno";  // the request's page parameter
    std::size_t pageSize = 20;
    bool hasPullDown = true, hasReply = true;
    std::function<void()> open;  // shows the list; its first page is asked
    std::function<std::shared_ptr<ui::ScrollView>()> table;
    std::function<std::vector<long long>()> ids;  // the rows as listed, in order
    std::function<void()> reply;                  // sends an accepted reply, after which the list comes again
    std::function<void()> close;
};

class PagedListRecoveryTest : public DetailFixture {
protected:
    void SetUp() override {
        DetailFixture::SetUp();
        CircleCommunityManager::sharedCircleCommunityManager().resetForTesting();
        // Enough rows for three pages in every list.
        for (int i = 0; i < 45; ++i) {
            state->addTopic({{"userid", kAuthor}, {"screenname", "作者"}, {"title", "书评" + std::to_string(i)},
                             {"content", "内容"}, {"discusstype", 1}, {"communityid", 2},
                             {"communitysectionid", kReviewSection}, {"bigbookid", 0}});
        }
    }
    void TearDown() override {
        CircleCommunityManager::sharedCircleCommunityManager().resetForTesting();
        WallPaperOrDIYManager::sharedWallPaperOrDIYManager().resetForTesting();
        DetailFixture::TearDown();
    }

    void addReplies(long long topicId, int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(state->addReply(kAuthor, topicId, true, "楼" + std::to_string(i), 0));
    }
    template <class Replies>
    static std::vector<long long> replyIds(const Replies& hot, const Replies& ordinary) {
        std::vector<long long> ids;
        for (const auto& r : hot) ids.push_back(r->identifer);
        for (const auto& r : ordinary) ids.push_back(r->identifer);
        return ids;
    }
    template <class Topics>
    static std::vector<long long> topicIds(const Topics& topics) {
        std::vector<long long> ids;
        for (const auto& t : topics) ids.push_back(t->identifer);
        return ids;
    }

    // A circle's topics: the general discussion (1, 0), or the boutique tab of the book review circle (2, 2).
    PagedList circleList(const std::string& name, long long communityid, long long section) {
        auto screen = std::make_shared<std::shared_ptr<VBookDiscussVC>>();
        PagedList list{.name = name, .path = kTopicList};
        list.open = [this, screen, communityid, section] {
            CircleCommunityManager::sharedCircleCommunityManager().resetForTesting();
            *screen = std::make_shared<VBookDiscussVC>();
            (*screen)->circleItem.communityid = communityid;
            (*screen)->circleItem.identifer = section;
            nav->pushViewController(*screen, false);
        };
        list.table = [screen] { return (*screen)->myTableView(); };
        list.ids = [screen] { return topicIds((*screen)->dataInfoArray()); };
        list.reply = [screen] {
            auto cell = std::dynamic_pointer_cast<VBookDiscussCell>(
                (*screen)->tableViewCellForRowAtIndexPath(*(*screen)->myTableView(), {0, 0}));
            cell->postsIssueBtn->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
            auto bar = (*screen)->replyBar();
            bar->replyView()->textView()->setText("回复");
            bar->replyView()->sendButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        };
        list.close = [this, screen] {
            nav->popToRootViewControllerAnimated(false);
            screen->reset();
        };
        return list;
    }

    PagedList reviewTab() {
        auto tab = std::make_shared<std::shared_ptr<ComicCircleView>>();
        PagedList list{.name = "comic review tab", .path = kTopicList, .hasPullDown = false, .hasReply = false};
        list.open = [this, tab] {
            *tab = ComicCircleView::createWithXib();
            (*tab)->setHomeVC(home);
            (*tab)->setFrame({0, 64, 375, 603});
            home->view()->addSubview(*tab);
            RecommentCircleModel circle;
            circle.communityid = 2;
            circle.identifer = kReviewSection;
            (*tab)->setCircleItem(circle);
            (*tab)->refreshComicCircleView();
        };
        list.table = [tab] { return (*tab)->myTableView(); };
        list.ids = [tab] { return topicIds((*tab)->dataInfoArray()); };
        list.close = [tab] {
            (*tab)->removeFromSuperview();
            tab->reset();
        };
        return list;
    }

    PagedList topicReplies(const std::shared_ptr<CommunityItem>& topic) {
        auto page = std::make_shared<std::shared_ptr<VBookDiscussDetailVC>>();
        PagedList list{.name = "topic replies", .path = kReplyList};
        list.open = [this, page, topic] {
            *page = std::make_shared<VBookDiscussDetailVC>();
            (*page)->communityInfoItem = topic;
            nav->pushViewController(*page, false);
        };
        list.table = [page] { return (*page)->myTableView(); };
        list.ids = [page] { return replyIds((*page)->topArr(), (*page)->dataInfoArray()); };
        list.reply = [page] {
            (*page)->tapReplyBtn();
            send(**page, "回复");
        };
        list.close = [this, page] {
            nav->popToRootViewControllerAnimated(false);
            page->reset();
        };
        return list;
    }

    PagedList personTopics() {
        auto page = std::make_shared<std::shared_ptr<PersonHomePageVC>>();
        PagedList list{.name = "personal page topics", .path = kTopicList, .hasPullDown = false, .hasReply = false};
        list.open = [this, page] {
            *page = std::make_shared<PersonHomePageVC>();
            auto author = std::make_shared<CommunityItem>();
            author->userid = kAuthor;
            author->screenname = "作者";
            (*page)->item = author;
            nav->pushViewController(*page, false);
            settleReplies();
            (*page)->setupTopicView();
        };
        list.table = [page] { return (*page)->topicTableView; };
        list.ids = [page] {
            std::vector<long long> ids;
            for (const auto& f : (*page)->hotspotsCellFrameItems) ids.push_back(f->communityItem()->identifer);
            return ids;
        };
        list.close = [this, page] {
            nav->popToRootViewControllerAnimated(false);
            page->reset();
        };
        return list;
    }

    PagedList postReplies(const std::shared_ptr<CommunityItem>& post) {
        auto page = std::make_shared<std::shared_ptr<WallPaperDIYDetailVC>>();
        PagedList list{.name = "picture post replies", .path = kReplyList};
        list.open = [this, page, post] {
            *page = std::dynamic_pointer_cast<WallPaperDIYDetailVC>(PostPictureRouter::picturePostPage(post, true));
            nav->pushViewController(*page, false);
        };
        list.table = [page] { return (*page)->tableView(); };
        list.ids = [page] { return replyIds((*page)->topArr(), (*page)->replyInfoData()); };
        list.reply = [page] {
            (*page)->replyTapped();
            send(**page, "回复");
        };
        list.close = [this, page] {
            nav->popToRootViewControllerAnimated(false);
            page->reset();
        };
        return list;
    }

    PagedList boardTab() {
        auto screen = std::make_shared<std::shared_ptr<WallPaperOrDIYVC>>();
        PagedList list{.name = "wallpaper board", .path = kTopicList, .hasPullDown = false, .hasReply = false};
        list.open = [this, screen] {
            WallPaperOrDIYManager::sharedWallPaperOrDIYManager().resetForTesting();
            *screen = std::make_shared<WallPaperOrDIYVC>();
            (*screen)->category = 0;
            nav->pushViewController(*screen, false);
        };
        list.table = [screen] { return (*screen)->collectionView; };
        list.ids = [screen] {
            std::vector<long long> ids;
            for (const auto& t : (*screen)->data) ids.push_back(t ? t->identifer : -1);
            return ids;
        };
        list.close = [this, screen] {
            nav->popToRootViewControllerAnimated(false);
            screen->reset();
        };
        return list;
    }

    // The rows of a comic list by their ids.
    static std::vector<long long> comicIds(const Value& rows, const char* key) {
        std::vector<long long> ids;
        for (const auto& row : rows) ids.push_back(idValue(row, key));
        return ids;
    }

    PagedList classification() {
        auto screen = std::make_shared<std::shared_ptr<ClassifyScreenViewController>>();
        PagedList list{.name = "classification", .path = "/comic_v2/comicsfilterlist_v2", .rowsAt = "comicsList", .sealed = true,
                       .hasPullDown = false, .hasReply = false};
        list.open = [this, screen] {
            EXPECT_TRUE(CacheManager::deleteObjectForKey("kCachedClassifyScreenDataInfoKey_(null)"));
            *screen = std::dynamic_pointer_cast<ClassifyScreenViewController>(
                ScreenRegistry::makeScreen(ScreenKind::ClassifyScreen, Value{{"isClassifyBtn", true}}));
            nav->pushViewController(*screen, false);
        };
        list.table = [screen] { return (*screen)->booksListTableView(); };
        list.ids = [screen] { return comicIds((*screen)->dataMutableArray(), "bigbook_id"); };
        list.close = [this, screen] {
            nav->popToRootViewControllerAnimated(false);
            screen->reset();
        };
        return list;
    }

    PagedList comicList(const std::string& name, int mode, const std::string& specialId, const std::string& title) {
        auto screen = std::make_shared<std::shared_ptr<BooksListViewController>>();
        const bool special = mode == 2;
        PagedList list{.name = name, .path = special ? "/comic_v2/comicsfilterlist_v2" : "/comic/searchbookauthor",
                       .rowsAt = special ? "comicsList" : "data.items", .sealed = special,
                       .pageKey = special ? "pageno" : "pindex", .hasPullDown = false, .hasReply = false};
        list.open = [this, screen, mode, specialId, title] {
            EXPECT_TRUE(CacheManager::deleteObjectForKey(BooksListViewController::cacheKeyForSpecial(specialId)));
            *screen = std::make_shared<BooksListViewController>();
            (*screen)->setPrePage(mode);
            (*screen)->setSpecialId(specialId);
            (*screen)->setTitleStr(title);
            nav->pushViewController(*screen, false);
        };
        list.table = [screen] { return (*screen)->booksListTableView(); };
        list.ids = [screen, special] { return comicIds((*screen)->dataMutableArray(), special ? "bigbook_id" : "id"); };
        list.close = [this, screen] {
            nav->popToRootViewControllerAnimated(false);
            screen->reset();
        };
        return list;
    }

    PagedList bookPicker() {
        auto screen = std::make_shared<std::shared_ptr<SearchBookVC>>();
        PagedList list{.name = "book picker", .path = "/comic/searchbookauthor_v2", .rowsAt = "data.items",
                       .pageKey = "pindex", .pageSize = 10, .hasPullDown = false, .hasReply = false};
        list.open = [this, screen] {
            *screen = std::make_shared<SearchBookVC>();
            (*screen)->type = 2;
            (*screen)->bookName = apiserver::SampleCatalogue::kPagingWord;
            nav->pushViewController(*screen, false);
        };
        list.table = [screen]() -> std::shared_ptr<ui::ScrollView> { return (*screen)->tableView.lock(); };
        list.ids = [screen] {
            std::vector<long long> ids;
            for (const auto& book : (*screen)->dataSource()) ids.push_back(platform::decimalValue(book->bookId).value_or(0));
            return ids;
        };
        list.close = [this, screen] {
            nav->popToRootViewControllerAnimated(false);
            screen->reset();
        };
        return list;
    }

    // Waits until the list has asked `requests` times in all, every answer has reached the screens
    // and no indicator turns.
    bool answered(const PagedList& list, int requests) {
        return runUntil(
            [&] {
                auto table = list.table();
                if (!table || count(list.path) < requests) return false;
                if (platform::net::HttpClient::shared().requestsInFlight() > 0) return false;
                const bool header = table->refreshHeader() && table->refreshHeader()->isRefreshing();
                const bool footer = table->loadMoreFooter() && table->loadMoreFooter()->isRefreshing();
                return !header && !footer;
            },
            10);
    }
    // A pull as the user makes it: up while the footer shows, else down.
    void pull(const PagedList& list) {
        auto table = list.table();
        const int before = count(list.path);
        auto footer = table->loadMoreFooter();
        const bool up = footer && !footer->isHidden();
        ASSERT_TRUE(up || table->refreshHeader()) << "nothing left to pull";
        if (up) footer->beginRefreshing();
        else table->refreshHeader()->beginRefreshing();
        ASSERT_TRUE(answered(list, before + 1));
        settle(0.1);
    }
    void pullUp(const PagedList& list) {
        const int before = count(list.path);
        list.table()->loadMoreFooter()->beginRefreshing();
        ASSERT_TRUE(answered(list, before + 1));
        settle(0.1);
    }
    // The reply of the kind: a failure, or code 200 whose rows are of the kind (with no info at all, or
    // no rows in the info, for a missing list).
    void failNext(const PagedList& list, Bad bad) {
        Value reply{{"code", 200}, {"code_msg", "成功"}};
        if (bad == Bad::Failure) {
            reply = kFailure;
        } else if (list.rowsAt.empty()) {
            if (bad != Bad::Missing) reply["info"] = badRows(bad);
        } else {
            // The rows' dictionary with the kind at the rows' key path ("data.items": two levels).
            Value info = Value::object();
            if (bad != Bad::Missing) {
                const auto dot = list.rowsAt.find('.');
                if (dot == std::string::npos) info[list.rowsAt] = badRows(bad);
                else info[list.rowsAt.substr(0, dot)][list.rowsAt.substr(dot + 1)] = badRows(bad);
            } else {
                info["total"] = 0;
            }
            reply["info"] = list.sealed ? Value(apiserver::SealedEnvelope::seal(info.dump(), kKey, kIv)) : info;
        }
        server.script().enqueueReply(list.path, apiserver::ServerReply::json(reply));
    }
    // The page the list's last request asked.
    std::string lastPageAsked(const PagedList& list) {
        auto request = server.script().lastRequest(list.path);
        return request ? apiserver::args::text(*request, list.pageKey).value_or("") : "";
    }
    // The first `n` rows of the list opened afresh, without failures.
    std::vector<long long> reference(const PagedList& list, std::size_t n) {
        list.open();
        EXPECT_TRUE(runUntil([&] { return !list.ids().empty(); }, 10));
        EXPECT_TRUE(answered(list, count(list.path)));
        for (int pulls = 0; list.ids().size() < n && pulls < 6; ++pulls) pullUp(list);
        auto ids = list.ids();
        list.close();
        if (ids.size() > n) ids.resize(n);
        return ids;
    }

    void run(const PagedList& list, Step step, Bad bad) {
        SCOPED_TRACE(list.name + ", " + nameOf(step) + ", " + nameOf(bad));
        advance(5);
        const int start = count(list.path);
        if (step == Step::FirstPage) failNext(list, bad);
        list.open();
        ASSERT_TRUE(answered(list, start + 1));
        if (step != Step::FirstPage) ASSERT_TRUE(runUntil([&] { return list.ids().size() >= list.pageSize; }, 10));
        settle(0.1);

        const int before = count(list.path);
        switch (step) {
            case Step::FirstPage:
                break;
            case Step::PullDown:
                failNext(list, bad);
                list.table()->refreshHeader()->beginRefreshing();
                break;
            case Step::PullUp:
                failNext(list, bad);
                list.table()->loadMoreFooter()->beginRefreshing();
                break;
            case Step::RefreshAfterReply:
                failNext(list, bad);
                list.reply();
                break;
        }
        if (step != Step::FirstPage) ASSERT_TRUE(answered(list, before + 1));
        const std::string badPage = lastPageAsked(list);
        advance(2);  // the failure's message goes
        if (list.table()->isHidden()) {
            // A first page that says there is nothing shows its placeholder instead of the list:
            // there is nothing to pull.
            EXPECT_EQ(step, Step::FirstPage);
            list.close();
            return;
        }

        // The user pulls again, then once more for the next page. A first page, or a pull-up that
        // brought nothing and left the footer to pull up again, is asked again.
        auto footer = list.table()->loadMoreFooter();
        const bool upAgain = footer && !footer->isHidden();
        pull(list);
        if (step == Step::FirstPage || (step == Step::PullUp && upAgain))
            EXPECT_EQ(lastPageAsked(list), badPage) << "the next pull asks the same page";
        auto table = list.table();
        if (table->loadMoreFooter() && !table->loadMoreFooter()->isHidden()) pull(list);
        const auto shown = list.ids();
        EXPECT_GE(shown.size(), 2 * list.pageSize);
        EXPECT_EQ(std::set<long long>(shown.begin(), shown.end()).size(), shown.size()) << "a row twice";
        EXPECT_EQ(std::count(shown.begin(), shown.end(), 0LL), 0) << "a blank row";
        EXPECT_FALSE(table->loadMoreFooter()->isRefreshing());
        if (table->refreshHeader()) EXPECT_FALSE(table->refreshHeader()->isRefreshing());
        list.close();
        EXPECT_EQ(shown, reference(list, shown.size()));
    }

    // Every list's every step with every bad answer.
    void runTable(const std::vector<PagedList>& lists) {
        for (const PagedList& list : lists)
            for (Step step : {Step::FirstPage, Step::PullDown, Step::PullUp, Step::RefreshAfterReply}) {
                if (step == Step::PullDown && !list.hasPullDown) continue;
                if (step == Step::RefreshAfterReply && !list.hasReply) continue;
                for (Bad bad : {Bad::Failure, Bad::Object, Bad::Text, Bad::Null, Bad::Missing, Bad::NonRecords})
                    run(list, step, bad);
            }
    }
};

// The table in three parts, so that the test program's shards share it.
TEST_F(PagedListRecoveryTest, CircleListsAfterABadAnswerAtEveryStep) {
    // Enough boutique reviews in the book review circle for three pages.
    for (int i = 0; i < 45; ++i)
        state->addTopic({{"userid", kAuthor}, {"screenname", "作者"}, {"title", "精华书评" + std::to_string(i)}, {"content", "内容"},
                         {"discusstype", 1}, {"communityid", 2}, {"communitysectionid", 2}, {"bigbookid", 0}, {"isgood", 1}});
    runTable({circleList("circle topics", 1, 0), circleList("book review circle, boutique tab", 2, 2), reviewTab(), personTopics()});
}

TEST_F(PagedListRecoveryTest, RepliesAndBoardsAfterABadAnswerAtEveryStep) {
    std::shared_ptr<CommunityItem> topic;
    NetworkService::getBookDiscussListWithPage(1, 1, 1, 0, 0, 2, [&](const auto& topics, const auto&) {
        if (topics && !topics->empty()) topic = topics->front();
    });
    ASSERT_TRUE(runUntil([&] { return topic != nullptr; }, 10));
    addReplies(topic->identifer, 45);
    auto post = boardPost(0);
    ASSERT_TRUE(post);
    addReplies(post->identifer, 45);
    // Enough posts on the wallpaper board's best tab for three pages.
    for (int i = 0; i < 45; ++i)
        state->addTopic({{"userid", kAuthor}, {"screenname", "作者"}, {"title", ""}, {"content", "图" + std::to_string(i)},
                         {"discusstype", 2}, {"communityid", 3}, {"communitysectionid", 3}, {"bigbookid", 0}, {"isgood", 1},
                         {"picurls", Value::array({Value{{"width", 300}, {"height", 400}, {"smallpicture", ""}, {"bigpicture", ""}}})}});
    runTable({topicReplies(topic), postReplies(post), boardTab()});
}

TEST_F(PagedListRecoveryTest, ComicListsAfterABadAnswerAtEveryStep) {
    registerClassifyScreen();
    runTable({classification(),
              comicList("ranking list", 2, std::to_string(apiserver::SampleLists::kLongRankingId), "人气榜"),
              comicList("search results", 1, "", apiserver::SampleCatalogue::kPagingWord), bookPicker()});
}

}  // namespace
}  // namespace detailtest
