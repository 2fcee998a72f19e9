// The page-list requests of a reading against the stand-in server: which chapters are asked for
// and in what order, what the reading screen hears, the cache, failures and how soon they are asked again.
#include <algorithm>

#include "reader/state/PartUrlListRequest.h"
#include "tests/reader/ReaderServerFixture.h"

namespace readertest {
namespace {

// Every test here opens its own reading and reads two records of it: the manager's request queue
// for the order of asking, and the delegate's list of answers for what the screen hears. The
// server's count of requests then shows what really went out.
class PageListQueueTest : public ReaderServerTest {
protected:
    // The cached list holds ten chapters, so chapter 10 has no newer neighbour and chapter 1 no
    // older one. Tests lean on these ends to get two requests instead of three.
    void SetUp() override {
        ReaderServerTest::SetUp();
        cacheChapterList(10);
    }

    // Finished requests stay in the queue, so this also gives the order after the answers are in.
    // A chapter without an id shows as "?" and still takes its place, so the comparison fails
    // visibly.
    std::vector<std::string> queuedChapters() {
        std::vector<std::string> ids;
        for (const auto& request : manager().partUrlListQueue()) ids.push_back(request->bookPart->part_id.value_or("?"));
        return ids;
    }
    // Takes its own copy, so the expected order in a case is left as it was. It serves comparisons
    // where only the set of chapters counts, not the order in which requests reach the server.
    static std::vector<std::string> sorted(std::vector<std::string> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // The count runs over all answers since the delegate's list was last cleared, so a test that
    // waits a second time must pass the sum of old and new ones.
    bool waitForAnswers(std::size_t count) {
        return runUntil([&] { return delegate->completed.size() >= count; }, 10);
    }
};

// Chapter 5 gives 1005, 1006, 1004. At either end the missing neighbour is left out, so chapter 10
// gives 1010, 1009 and chapter 1 gives 1001, 1002. The reading hand must not change the order.
TEST_F(PageListQueueTest, TheCurrentChapterComesFirstThenTheNewerThenTheOlder) {
    struct Case {
        long long chapter;
        bool rightHand;
        std::vector<std::string> queue;
    };
    const std::vector<Case> cases = {
        {5, true, {"1005", "1006", "1004"}},
        {5, false, {"1005", "1006", "1004"}},
        {10, true, {"1010", "1009"}},
        {1, true, {"1001", "1002"}},
        {1, false, {"1001", "1002"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "chapter " << c.chapter << " right hand " << c.rightHand);
        // Clearing drops the requests recorded for the previous case, so the wait below counts
        // this case's alone. The reply has to be scripted again afterwards.
        server.script().clear();
        scriptInfo(kPageListPath, pageList(1, 20));
        // A null value in place of each list makes the chapters count as uncached again. Without
        // it the second case would find 5, 6 and 4 cached by the first and send nothing.
        for (long long n = 1; n <= 10; ++n) ComicCacheManager::cacheBookPartImageUrls(Value(), kBookText, partIdOf(n));
        openReading(c.chapter, 1, delegate);
        EXPECT_TRUE(manager().readerSetup().setIsRightHand(c.rightHand));
        manager().changToIndexPath(positionOf(c.chapter, 1));
        EXPECT_EQ(queuedChapters(), c.queue);
        ASSERT_TRUE(waitForRequests(kPageListPath, static_cast<int>(c.queue.size())));
        EXPECT_EQ(sorted(requestedChapters()), sorted(c.queue));
        // The reading is left only when each queued request is done. One still running would
        // report its answer after the quit, in the middle of the next case.
        ASSERT_TRUE(runUntil([&] {
            return std::all_of(manager().partUrlListQueue().begin(), manager().partUrlListQueue().end(),
                               [](const auto& r) { return r->status == PartUrlListRequest::kStatusDone; });
        }, 10));
        manager().quitBookReader();
    }
}

// One slow reply serves all three chapters, as replies are scripted by path. The half second keeps
// the requests running while four page changes pass, which must leave three requests, not twelve.
TEST_F(PageListQueueTest, ARunningRequestIsNotStartedAgainAndItsAnswerIsCached) {
    auto slow = apiserver::ServerReply::json(Value{{"code", 200}, {"code_msg", "成功"},
        {"info", apiserver::SealedEnvelope::seal(pageList(5, 18).dump(), kKey, kIv)}});
    slow.delaySeconds = 0.5;
    server.script().setReply(kPageListPath, slow);
    openReading(5, 1, delegate);
    for (int page = 1; page <= 4; ++page) manager().changToIndexPath(positionOf(5, page));
    EXPECT_EQ(queuedChapters(), (std::vector<std::string>{"1005", "1006", "1004"}));
    ASSERT_TRUE(waitForAnswers(3));
    EXPECT_EQ(requests(kPageListPath), 3);
    for (const auto& answer : delegate->completed) {
        EXPECT_FALSE(answer.error);
        EXPECT_TRUE(answer.changed);  // 18 pages where the list said 20
        EXPECT_EQ(answer.pages, 18);
    }
    auto cached = ComicCacheManager::cachedBookPartImageUrlsWithBookId(kBookText, partIdOf(5));
    ASSERT_TRUE(cached);
    EXPECT_EQ(*cached, pageList(5, 18));
    // With every list cached, the next page change asks for nothing more.
    manager().changToIndexPath(positionOf(5, 5));
    // Settling gives a wrongly sent request time to reach the server, so the unchanged count of 3
    // means that none was sent.
    settle();
    EXPECT_EQ(requests(kPageListPath), 3);
}

// Only the current chapter is reported: 6 and 4 have what they need and stay silent. The lists are
// cached after the reading opens, so it is the page change that finds them.
TEST_F(PageListQueueTest, CachedAndDownloadedChaptersAreReportedWithoutARequest) {
    openReading(5, 1, delegate);
    cachePageList(5, 18);  // the list said 20
    cachePageList(6, 20);
    markDownloaded(4, 0);  // downloaded, no page rows
    manager().changToIndexPath(positionOf(5, 2));
    // Checked without waiting, because a cached list is reported inside the page change itself.
    ASSERT_EQ(delegate->completed.size(), 1u);
    EXPECT_EQ(delegate->completed[0].partId, "1005");
    EXPECT_TRUE(delegate->completed[0].changed);
    EXPECT_EQ(delegate->completed[0].pages, 18);
    EXPECT_FALSE(delegate->completed[0].error);
    EXPECT_TRUE(manager().partUrlListQueue().empty());
    settle();
    EXPECT_EQ(requests(kPageListPath), 0);
}

// An empty array, an object and a failure code must end alike: the fixed failure text, no pages,
// nothing cached. The chapter id is still given, so the screen can tell which chapter failed.
TEST_F(PageListQueueTest, RepliesThatAreNoPageListFailAndCacheNothing) {
    struct Case {
        const char* what;
        std::optional<Value> info;  // nothing: the server answers a failure code
    };
    const std::vector<Case> cases = {
        {"empty list", Value::array()},
        {"not a list", Value{{"info", "none"}}},
        {"server failure", std::nullopt},
    };
    openReading(10, 1, delegate);  // the newest chapter: it and chapter 9 are asked for
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delegate->completed.clear();
        if (c.info) scriptInfo(kPageListPath, *c.info);
        else scriptFailure(kPageListPath);
        // Leaving and opening again lets each case send its two requests afresh although the same
        // chapters failed just before.
        manager().quitBookReader();
        openReading(10, 1, delegate);
        manager().changToIndexPath(positionOf(10, 1));
        ASSERT_TRUE(waitForAnswers(2));
        for (const auto& answer : delegate->completed) {
            EXPECT_EQ(answer.error, PartUrlListRequest::kFailureText);
            EXPECT_FALSE(answer.changed);
            EXPECT_EQ(answer.pages, 0);
            EXPECT_TRUE(answer.partId);
        }
        EXPECT_FALSE(ComicCacheManager::cachedBookPartImageUrlsWithBookId(kBookText, partIdOf(10)));
    }
}

// Chapter 9 is given an address and chapter 10 is not, so one page change produces both forms of
// the request.
TEST_F(PageListQueueTest, RequestParametersWithAndWithoutTheChaptersAddress) {
    scriptInfo(kPageListPath, pageList(1, 20));
    openReading(10, 1, delegate, std::string("v7"));
    // Sections count from zero at the oldest chapter, so section 8 is chapter 9.
    auto withAddress = manager().bookPartWithIndexPathSection(8);  // chapter 9
    withAddress->partUrl = pageAddress("9?a=1&b=2");
    manager().changToIndexPath(positionOf(10, 1));
    ASSERT_TRUE(waitForRequests(kPageListPath, 2));
    std::map<std::string, Value> bodies;
    // Keyed by chapter id, since the two requests may arrive in either order. A chapter asked
    // twice would leave one entry and fail the size check.
    for (const auto& request : server.script().requests(kPageListPath)) bodies[request.body.value("partid", "")] = request.body;
    ASSERT_EQ(bodies.size(), 2u);
    // With the parameters common to requests taken out, the rest is compared whole, which also
    // shows that no "parturl" is sent for a chapter without an address.
    Value plain = bodies["1010"];
    for (const char* common : {"channelId", "mobileModel", "osVersionCode", "appVersionName", "appType"}) plain.erase(common);
    EXPECT_EQ(plain, (Value{{"bookid", kBookText}, {"partid", "1010"}, {"partVersion", "v7"}}));
    EXPECT_EQ(bodies["1009"]["parturl"], Tool::encodeToPercentEscapeString(pageAddress("9?a=1&b=2")));
    EXPECT_EQ(bodies["1009"]["partVersion"], "v7");

    // Without a version given at entry the request sends "1".
    manager().quitBookReader();
    // The requests of the first half carry "v7" and must be gone before the loop below expects "1"
    // of each one.
    server.script().clear();
    for (long long n = 1; n <= 10; ++n) ComicCacheManager::cacheBookPartImageUrls(Value(), kBookText, partIdOf(n));
    scriptInfo(kPageListPath, pageList(1, 20));
    openReading(1, 1, delegate);
    manager().changToIndexPath(positionOf(1, 1));
    ASSERT_TRUE(waitForRequests(kPageListPath, 2));
    for (const auto& request : server.script().requests(kPageListPath)) EXPECT_EQ(request.body["partVersion"], "1");
}

TEST_F(PageListQueueTest, AFailedChapterIsAskedAgainAtTheNextPageChangeAtMostEveryTwoSeconds) {
    scriptFailure(kPageListPath);
    openReading(10, 1, delegate);
    auto turn = [&] { manager().changToIndexPath(positionOf(10, 2)); };
    turn();
    ASSERT_TRUE(waitForAnswers(2));
    // However often it failed, a failed chapter waits 2 s, then the next page change asks again.
    int expected = 2;
    for (int failure = 1; failure <= 6; ++failure) {
        SCOPED_TRACE(failure);
        advance(1.5);
        turn();
        settle();
        EXPECT_EQ(requests(kPageListPath), expected);
        advance(0.5);
        // Taken before the page change, so the wait below is for two new answers and not for those
        // of earlier rounds.
        const std::size_t before = delegate->completed.size();
        turn();
        expected += 2;
        ASSERT_TRUE(waitForRequests(kPageListPath, expected));
        ASSERT_TRUE(waitForAnswers(before + 2));
    }
    // A page change long after a failure asks at once, and a success caches the chapter for good.
    scriptInfo(kPageListPath, pageList(10, 20));
    advance(300.0);
    turn();
    ASSERT_TRUE(waitForRequests(kPageListPath, expected + 2));
    // Waits for the cached list, not just the request: the server counts a request before its
    // answer has been stored.
    ASSERT_TRUE(runUntil([&] { return ComicCacheManager::cachedBookPartImageUrlsWithBookId(kBookText, partIdOf(10)).has_value(); }, 10));
    // 3 s is past the retry wait, so only the cached lists can explain that nothing is sent. The
    // count ends at 16: 2 at first, 12 in the loop and 2 here.
    advance(3.0);
    turn();
    settle();
    EXPECT_EQ(requests(kPageListPath), expected + 2);
}

// A person's refresh of a page whose chapter's list failed asks again at once, where a page change
// would wait its 2 s; once the list is in, a refresh asks nothing.
TEST_F(PageListQueueTest, APersonsRefreshAsksAFailedChapterAgainAtOnce) {
    scriptFailure(kPageListPath);
    openReading(10, 1, delegate);
    manager().changToIndexPath(positionOf(10, 1));
    ASSERT_TRUE(waitForAnswers(2));
    const int sent = requests(kPageListPath);
    manager().askForPageListWithIndexPath(positionOf(10, 1));
    // One request more, not two: a refresh asks for the page's own chapter and leaves its
    // neighbour alone.
    ASSERT_TRUE(waitForRequests(kPageListPath, sent + 1));
    ASSERT_TRUE(waitForAnswers(3));
    EXPECT_EQ(delegate->completed.back().partId, partIdOf(10));
    EXPECT_EQ(delegate->completed.back().error, std::optional<std::string>(PartUrlListRequest::kFailureText));

    scriptInfo(kPageListPath, pageList(10, 20));
    manager().askForPageListWithIndexPath(positionOf(10, 1));
    ASSERT_TRUE(waitForAnswers(4));
    EXPECT_EQ(delegate->completed.back().partId, partIdOf(10));
    EXPECT_EQ(delegate->completed.back().pages, 20);
    EXPECT_EQ(delegate->completed.back().error, std::nullopt);
    EXPECT_EQ(requests(kPageListPath), sent + 2);
    manager().askForPageListWithIndexPath(positionOf(10, 3));
    settle();
    EXPECT_EQ(requests(kPageListPath), sent + 2);
}

TEST_F(PageListQueueTest, AListWithEntriesThatNameNoPictureIsStillTheChaptersList) {
    // Entries without a text "imgurl" fail only their own pages: the list is cached with its count.
    const Value list = Value::array({Value{{"imgurl", pageAddress("1.jpg")}, {"pageid", "1"}},
                                     Value{{"referer", "r"}, {"pageid", "2"}}, Value{{"imgurl", 5}}, Value("page")});
    scriptInfo(kPageListPath, list);
    openReading(10, 1, delegate);
    manager().changToIndexPath(positionOf(10, 1));
    ASSERT_TRUE(waitForAnswers(2));
    for (const auto& answer : delegate->completed) {
        EXPECT_FALSE(answer.error);
        EXPECT_EQ(answer.pages, 4);
    }
    // The list is stored unchanged, bad entries included, so that entry and page numbers stay in
    // step: dropping the second entry would shift pages 3 and 4.
    EXPECT_EQ(ComicCacheManager::cachedBookPartImageUrlsWithBookId(kBookText, partIdOf(10)), list);
    // The models read the cached list entry by entry.
    const auto first = manager().getModelWithIndexPath(positionOf(10, 1));
    EXPECT_EQ(first.imgurl, pageAddress("1.jpg"));
    EXPECT_FALSE(first.listEntryWithoutPicture);
    for (long long page : {2, 3, 4}) {
        SCOPED_TRACE(page);
        const auto model = manager().getModelWithIndexPath(positionOf(10, page));
        EXPECT_TRUE(model.listEntryWithoutPicture);
        EXPECT_FALSE(model.imgurl);
        EXPECT_FALSE(model.errorDescription);
    }
}

// The 0.3 s delay puts the quit before the answers. Both requests still report to the delegate,
// but without a chapter id, and the good list they carry is not cached.
TEST_F(PageListQueueTest, AReplyAfterTheReadingEndedReportsAFailureWithoutAChapter) {
    auto slow = apiserver::ServerReply::json(Value{{"code", 200}, {"code_msg", "成功"},
        {"info", apiserver::SealedEnvelope::seal(pageList(10, 20).dump(), kKey, kIv)}});
    slow.delaySeconds = 0.3;
    server.script().setReply(kPageListPath, slow);
    openReading(10, 1, delegate);
    manager().changToIndexPath(positionOf(10, 1));
    manager().quitBookReader();
    ASSERT_TRUE(waitForAnswers(2));
    for (const auto& answer : delegate->completed) {
        EXPECT_FALSE(answer.partId);
        EXPECT_EQ(answer.error, PartUrlListRequest::kFailureText);
    }
    EXPECT_FALSE(ComicCacheManager::cachedBookPartImageUrlsWithBookId(kBookText, partIdOf(10)));
}

TEST_F(PageListQueueTest, ChapterIdsThatAreNotDecimalSendNothing) {
    Value list = Value::array({chapterEntry(2), chapterEntry(1)});
    list[0]["part_id"] = "2b";
    // Replaces the ten-chapter list from the set-up with two chapters, so chapter 1's only
    // neighbour is the one with the bad id.
    ComicCacheManager::cacheBookPartsListInfo(Value{{"bookPartList", list}}, kBookText);
    openReading(1, 1, delegate);
    // The list's parser takes part ids as numbers; give the chapter a text id as a bad reply could.
    manager().bookInfo().bookPartList[0]->part_id = "2b";
    manager().changToIndexPath(positionOf(1, 1));
    settle();
    EXPECT_EQ(requests(kPageListPath), 1);  // chapter 1 only
    ASSERT_FALSE(delegate->completed.empty());
    // Chapter 1 is queued first, yet the failure of "2b" is the first answer, because it needs no
    // round trip to the server.
    EXPECT_EQ(delegate->completed[0].partId, "2b");
    EXPECT_EQ(delegate->completed[0].error, PartUrlListRequest::kFailureText);
}

}  // namespace
}  // namespace readertest
