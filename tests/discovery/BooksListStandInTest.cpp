// The comic list screen against the stand-in server's own lists: a long ranking paged to its end,
// an author written with "@@" paged by name, the rows as the server sends them with the hot list
// the start-up request stores, and a row opening its comic.
#include <gtest/gtest.h>

#include <algorithm>

#include "frame/AppDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "tests/discovery/ComicListFixture.h"
#include "tools/apiserver/SampleCatalogue.h"
#include "tools/apiserver/SampleLists.h"

namespace comiclisttest {
namespace {

namespace ui = platform::ui;
using apiserver::SampleCatalogue;
using apiserver::SampleLists;

class BooksListStandInTest : public ComicListFixture {
protected:
    // The hot list as start-up fetches and stores it.
    void storeHotList() {
        testsupport::Received<Value> hot;
        NetHTTPServer::requestWithURLString("comicsfilterlist_v2",
                                            Value{{"sort", "0"}, {"pageno", "1"}, {"pagesize", "20"}}, "POST",
                                            NetHTTPServer::kEncryptOptionSealed, hot.block());
        ASSERT_TRUE(runUntil([&] { return hot.calls > 0; }, 10));
        ASSERT_TRUE(AppDelegate::storeHotComics(hot.result));
    }
    // Pulls up until a page brings no rows; the pages asked.
    void pullToTheEnd(const std::shared_ptr<BooksListViewController>& list, const std::string& path) {
        for (int pulls = 0; pulls < 10; ++pulls) {
            const std::size_t before = list->dataMutableArray().size();
            pullUp(list, path);
            if (list->dataMutableArray().size() == before) return;
        }
        ADD_FAILURE() << "the list never ended";
    }
};

TEST_F(BooksListStandInTest, ALongRankingPagesToItsEndAndItsRowsShowTheServersValues) {
    storeHotList();
    const auto hot = *CacheManager::cachedObjectForKey(AppDelegate::kHotComicsTop20Key);
    auto list = openList(2, std::to_string(SampleLists::kLongRankingId), "人气榜");
    awaitReplies(kSpecialPath, 2);  // the hot list's request went the same way first
    ASSERT_EQ(list->dataMutableArray().size(), 20u);
    pullToTheEnd(list, kSpecialPath);
    EXPECT_EQ(pagesAsked(kSpecialPath), (std::vector<std::string>{"1", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(list->dataMutableArray().size(), static_cast<std::size_t>(SampleLists::kLongListComics));
    pullUp(list, kSpecialPath);
    EXPECT_EQ(pagesAsked(kSpecialPath).back(), "6") << "an empty page does not end the list";

    const auto cached = CacheManager::cachedObjectForKey("kCachedBookListDataInfoKey_" + std::to_string(SampleLists::kLongRankingId));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->size(), 20u) << "the first page as the reply gave it";

    // Each row as the server sent it: title, author, popularity, finished mark and hot marker.
    auto table = list->booksListTableView();
    int hotRows = 0;
    for (int row = 0; row < 20; ++row) {
        const Value& item = list->dataMutableArray()[static_cast<std::size_t>(row)];
        table->scrollToRowAtIndexPath(ui::IndexPath::forRow(row, 0), ui::TableView::ScrollPosition::Top, false);
        window->layoutIfNeeded();
        auto view = itemOfRow(*table, row);
        ASSERT_TRUE(view);
        const std::string id = std::to_string(item["bigbook_id"].get<long long>());
        SCOPED_TRACE(id);
        EXPECT_EQ(view->titleLabel->text(), item["bigbook_name"].get<std::string>());
        EXPECT_EQ(view->statusLabel->text(), "人气：" + item["bigbookview"].get<std::string>());
        EXPECT_EQ(view->endView->isHidden(), item["progresstype"] != 0);
        const bool isHot = std::find(hot.begin(), hot.end(), Value(id)) != hot.end();
        EXPECT_EQ(!view->hotView->isHidden(), isHot);
        hotRows += isHot ? 1 : 0;
    }
    EXPECT_GT(hotRows, 0) << "the ranking's first page holds some of the hottest comics";
    EXPECT_LT(hotRows, 20);

    // A tap opens the comic of the row's "bigbook_id".
    table->setContentOffset({0, 0});
    window->layoutIfNeeded();
    window->tap({100, 64 + 53});
    advance(0.5);
    auto detail = topPlaceholder(ScreenKind::ComicDetail);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->params()["bigBookId"], std::to_string(list->dataMutableArray()[0]["bigbook_id"].get<long long>()));
}

TEST_F(BooksListStandInTest, AnAuthorWrittenWithTwoNamesIsPagedByName) {
    const std::string author = SampleCatalogue::kAtAtAuthor;
    std::size_t written = 0;
    for (const auto& comic : state->catalogue().comics()) written += comic.author.find(author) != std::string::npos ? 1 : 0;
    ASSERT_GT(written, 20u) << "more than one page";

    auto list = openList(1, "", author);
    awaitReplies(kSearchPath, 1);
    ASSERT_EQ(list->dataMutableArray().size(), 20u);
    pullToTheEnd(list, kSearchPath);
    EXPECT_EQ(list->dataMutableArray().size(), written);
    const auto pages = pagesAsked(kSearchPath);
    ASSERT_GE(pages.size(), 3u);
    EXPECT_EQ(pages[0], "0");
    EXPECT_EQ(pages[1], "1");
    for (const auto& request : server.script().requests(kSearchPath)) EXPECT_EQ(request.param("name"), author);

    auto view = itemOfRow(*list->booksListTableView(), 0);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->authorLabel->text(), "作者:苏北  夏南");
    EXPECT_TRUE(view->hotView->isHidden()) << "search rows carry no bigbook_id";
}

}  // namespace
}  // namespace comiclisttest
