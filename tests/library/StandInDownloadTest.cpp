// A chapter downloaded from the stand-in server's own page lists and pictures, through the tasks
// and the transfer module: its HTML page and its referer checks included.
#include <gtest/gtest.h>

#include "tests/library/DownloadFixture.h"
#include "tools/apiserver/CatalogueActions.h"
#include "tools/apiserver/ComicDetailActions.h"
#include "tools/apiserver/ReaderCatalogue.h"

namespace {
using namespace downloadtest;
using apiserver::ReaderCatalogue;

class StandInDownloadTest : public DownloadFixture {
protected:
    bool scriptsPageLists() const override { return false; }
    void SetUp() override {
        DownloadFixture::SetUp();
        state = apiserver::installCatalogueActions(server);
        detail = apiserver::installComicDetailActions(server, state);
        server.sessions().put(apiserver::DeviceSession{"device-1", kKey, kIv, kToken});
    }
    void TearDown() override {
        // Runs before the base TearDown, undoing SetUp in reverse order.
        detail->releaseAll();
        DownloadFixture::TearDown();
    }

    // The page records of a chapter, through a page-list task.
    std::vector<DPageModel> pagesOf(long long book, long long part) {
        auto task = listTask(book, part);
        // Taken before the push: a task that posts at once would otherwise be counted already, and
        // the wait would ask for one post too many.
        const std::size_t before = posted.size();
        EXPECT_TRUE(M2SessionModule::getInstance().pushTask(task));
        EXPECT_TRUE(waitForPosts(before + 1, 20));
        EXPECT_EQ(posted.back().name, M2SessionModule::kNotifySuccess);
        const auto* pages = task->outputValue<std::vector<DPageModel>>(DUrlsTask::kOutputPages);
        // A task without page output gives an empty vector, so the caller's size check fails
        // instead of a null pointer being read.
        return pages ? *pages : std::vector<DPageModel>();
    }
    // Hands a page task over for every page (with or without its referer) and waits for them all;
    // the names posted by page id.
    std::map<std::string, std::string> download(const std::vector<DPageModel>& pages, bool withReferer) {
        // Keyed by the task itself, since the posts may come in another order than the pages.
        // Holding the pointers also keeps an address from being reused by a later task.
        std::map<std::shared_ptr<DTask>, std::string> ids;
        const std::size_t before = posted.size();
        for (const auto& page : pages) {
            auto task = pageTask(page.url, page.bookID, page.partID, page.pageID, withReferer ? page.referUrl.value_or("") : "");
            ids[task] = page.pageID;
            EXPECT_TRUE(M2SessionModule::getInstance().pushTask(task));
        }
        EXPECT_TRUE(waitForPosts(before + pages.size(), 60));
        std::map<std::string, std::string> outcome;
        for (std::size_t i = before; i < posted.size(); ++i) {
            auto it = ids.find(posted[i].task);
            if (it == ids.end()) continue;
            outcome[it->second] = posted[i].name;
            if (posted[i].name == M2SessionModule::kNotifySuccess) {
                const auto* bytes = posted[i].task->outputValue<std::string>(DPageTask::kOutputResponseData);
                // Success alone is not enough: the bytes handed out must also decode as a picture.
                EXPECT_TRUE(bytes && platform::ImageCodec::decode(*bytes).ok()) << it->second;
            }
        }
        return outcome;
    }

    std::shared_ptr<apiserver::CatalogueState> state;
    std::shared_ptr<apiserver::ComicDetailState> detail;
};

TEST_F(StandInDownloadTest, EveryPageButTheHtmlOneIsKept) {
    const auto html = ReaderCatalogue::htmlPage(detail->catalogue());
    ASSERT_TRUE(html);
    // 2147483647 is the largest signed 32-bit value, so a narrowed id could not equal html->partid
    // in the loop below.
    ASSERT_GT(html->partid, 2147483647LL) << "the chapter id is one a 32-bit reading breaks";
    const auto pages = pagesOf(html->bookid, html->partid);
    ASSERT_GE(pages.size(), static_cast<std::size_t>(html->pageNumber));
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].pageID, std::to_string(i));
        EXPECT_EQ(pages[i].partID, html->partid);
    }
    const auto outcome = download(pages, true);
    // Without this check a page that posted nothing would simply be missing from the loop below.
    ASSERT_EQ(outcome.size(), pages.size());
    for (const auto& [pageID, name] : outcome) {
        // pageNumber counts from 1 and page ids from 0: page number 4 has the id "3".
        const bool isHtml = pageID == std::to_string(html->pageNumber - 1);
        EXPECT_EQ(name, isHtml ? M2SessionModule::kNotifyFail : M2SessionModule::kNotifySuccess) << pageID;
    }
}

TEST_F(StandInDownloadTest, ARefererStationKeepsPagesOnlyWithTheirReferer) {
    const auto stations = ReaderCatalogue::refererStations(detail->catalogue());
    ASSERT_FALSE(stations.empty());
    const auto chapters = detail->catalogue().chaptersOf(stations.front());
    ASSERT_FALSE(chapters.empty());
    const auto pages = pagesOf(stations.front(), chapters.front().partid);
    ASSERT_FALSE(pages.empty());
    // The minimum keeps the end iterator inside a chapter of a single page.
    const std::vector<DPageModel> two(pages.begin(), pages.begin() + std::min<std::size_t>(2, pages.size()));
    // The same records go through twice, so the referer is the only difference between the two
    // outcomes.
    for (const auto& [pageID, name] : download(two, false)) EXPECT_EQ(name, M2SessionModule::kNotifyFail) << pageID;
    for (const auto& [pageID, name] : download(two, true)) EXPECT_EQ(name, M2SessionModule::kNotifySuccess) << pageID;
}

}  // namespace
