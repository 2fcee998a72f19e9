#include "catalogue/ComicDetailNetworkHelper.h"
#include "core/store/BookPart.h"
#include "core/store/ComicCacheManager.h"
#include "core/store/DBOperator_bigbook_source_info.h"
#include "core/util/ValuePath.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/net/HttpClient.h"
#include "tests/catalogue/CatalogueFixture.h"
#include "tools/apiserver/PngWriter.h"

namespace cataloguetest {
namespace {

using StandInCatalogueTest = CatalogueFixture;

TEST_F(StandInCatalogueTest, ComicsHaveSeveralStationsStoredInOrder) {
    ASSERT_TRUE(loadComic(kThreeStationComic));
    const auto stored = DBOperator_bigbook_source_info::queryBigBookSourceInfoWithBigBookId(kThreeStationComic);
    const auto stations = state->catalogue().stationsOf(kThreeStationComic);
    // Both sizes are asserted first because the loop indexes both lists up to 2. Comparing by
    // position also proves that storage keeps the server's order.
    ASSERT_EQ(stored.size(), 3u);
    ASSERT_EQ(stations.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(stored[i]["book_id"], stations[i].bookid);
        EXPECT_EQ(stored[i]["source_name"], stations[i].sourcename);
        EXPECT_EQ(stored[i]["totalpart"], stations[i].chapterCount);
    }
    EXPECT_EQ(state->catalogue().stationsOf(kOneStationComic).size(), 1u);
}

TEST_F(StandInCatalogueTest, ALongChapterListArrivesWholeAndIsCached) {
    const long long bookId = state->catalogue().stationsOf(kLongListComic).front().bookid;
    Received<Value> got;
    ComicDetailNetworkHelper::getSmallBookPartsListWithSmallBookId(std::to_string(bookId), got.block());
    // The reply is delivered through the main loop, so the result may be read only once the block
    // has been called.
    ASSERT_TRUE(runUntil([&] { return got.calls > 0; }, 20));
    const auto parts = BookPart::bookPartArrayWithArray(got.result["bookPartList"]);
    ASSERT_EQ(parts.size(), 1500u);
    // Newest first.
    EXPECT_EQ(parts.front().partnumber, 1500);
    EXPECT_EQ(parts.front().partName, "第1500话");
    // A chapter id is the book id times 100000 plus the chapter number: book 200001 would give
    // 20000101500 for chapter 1500. That is beyond 32 bits, which is why bookId is a long long,
    // and the id is kept as text.
    EXPECT_EQ(parts.front().part_id, std::to_string(bookId * 100000 + 1500));
    EXPECT_EQ(parts.back().partnumber, 1);
    EXPECT_EQ(got.result["partVersion"], detail->stationNow(bookId)->partVersion);
    // Receiving the list must also have cached it, with the version and not just the chapters, so
    // the whole answer is compared.
    auto cached = ComicCacheManager::cachedBookPartsListInfoWithBookId(std::to_string(bookId));
    ASSERT_TRUE(cached);
    EXPECT_EQ(*cached, got.result);
}

TEST_F(StandInCatalogueTest, CoversAreServedAsPictures) {
    auto book = loadComic(kOneStationComic);
    ASSERT_TRUE(book && book->coverurl);
    ASSERT_EQ(book->coverurl->rfind(server.baseUrl(), 0), 0u) << *book->coverurl;
    std::optional<platform::net::HttpResponse> response;
    // Both blocks run later, from the main loop, and write to locals by reference, so the test
    // must wait here before leaving. An error is recorded at once, and the wait then ends after
    // its ten seconds.
    platform::net::HttpClient::shared().start(
        platform::net::HttpRequest(*book->coverurl), [&](const platform::net::HttpResponse& r) { response = r; },
        [&](const platform::net::HttpError& e) { ADD_FAILURE() << e.description; });
    ASSERT_TRUE(runUntil([&] { return response.has_value(); }, 10));
    EXPECT_EQ(response->body, apiserver::generatedCoverPng(kOneStationComic));
    auto decoded = platform::ImageCodec::decode(response->body);
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    EXPECT_EQ(decoded.image.size().width, 90);
    EXPECT_EQ(decoded.image.size().height, 120);
    // Two comics must have different covers; if they were the same picture, the byte comparison
    // above could not tell whose cover was served.
    EXPECT_NE(apiserver::generatedCoverPng(kOneStationComic), apiserver::generatedCoverPng(kThreeStationComic));
}

TEST_F(StandInCatalogueTest, PublishedChaptersChangeTheListAndItsVersion) {
    const long long bookId = kOneStationBook;
    // A copy is taken, so that publishing can't change the values compared below.
    const auto before = *detail->stationNow(bookId);
    ASSERT_TRUE(detail->publishChapters(bookId, 2, "2026-03-15 08:00:00"));
    const auto after = *detail->stationNow(bookId);
    EXPECT_EQ(after.chapterCount, before.chapterCount + 2);
    EXPECT_EQ(after.lastPartName, "第" + std::to_string(before.chapterCount + 2) + "话");
    EXPECT_NE(after.partVersion, before.partVersion);
    EXPECT_EQ(detail->chaptersNow(bookId).size(), static_cast<std::size_t>(after.chapterCount));
    // A station the catalogue doesn't know is refused, so callers can assert on the result.
    EXPECT_FALSE(detail->publishChapters(12345, 1, "2026-03-15 08:00:00"));

    // Only stations newer than the time sent are reported. The first entry carries the time from
    // before publishing and is returned, the second names the same station and adds no second
    // result, and the third has a time in 2099, later than its station's.
    const auto updates = detail->updatesSince(Value::array(
        {Value{{"bookid", bookId}, {"updatetime", before.updateTime}}, Value{{"bookid", bookId}, {"updatetime", ""}},
         Value{{"bookid", 200011}, {"updatetime", "2099-01-01 00:00:00"}}}));
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0]["bookid"], bookId);
    EXPECT_EQ(updates[0]["totalpart"], after.chapterCount);
    EXPECT_EQ(updates[0]["updatetime"], "2026-03-15 08:00:00");
}

}  // namespace
}  // namespace cataloguetest
