// The reading state against the stand-in server's own page lists and chapter lists: a chapter that
// lists fewer pages than its "totalpage", an unknown chapter, and the strip comics.
#include "catalogue/PushHelper.h"
#include "reader/state/PartUrlListRequest.h"
#include "reader/state/ReaderEntry.h"
#include "tests/reader/ReaderServerFixture.h"
#include "tools/apiserver/ReaderCatalogue.h"

namespace readertest {
namespace {

class StandInPageListTest : public ReaderServerTest {
protected:
    void SetUp() override {
        ReaderServerTest::SetUp();
        registerReaderScreens();
    }

    // The station's chapters as the detail page cached them, newest first.
    static std::vector<BookPart> cachedChapters(long long station) {
        auto reply = ComicCacheManager::cachedBookPartsListInfoWithBookId(std::to_string(station));
        return reply && reply->contains("bookPartList") ? BookPart::bookPartArrayWithArray((*reply)["bookPartList"])
                                                        : std::vector<BookPart>{};
    }

    // Opens the chapter through PushHelper and the reader's entry, as the detail page does, then
    // refreshes the manager as the reading screen does.
    void openThroughEntry(long long comic, long long station, const BookPart& part) {
        PushHelper::push2BookReaderWithNav(root, std::to_string(comic), std::to_string(station), std::string("漫画"), part,
                                           1, false, true, std::string("1"), std::nullopt, std::nullopt);
        manager().refreshManager();
        manager().setDelegate(delegate);
    }
};

TEST_F(StandInPageListTest, AShortListIsReportedWithItsCountAndCachedAsServed) {
    const long long comic = cataloguetest::kOneStationComic;
    seed(comic);
    const long long station = stationBook(comic, 0);
    const auto chapters = cachedChapters(station);
    auto fifth = std::find_if(chapters.begin(), chapters.end(), [](const BookPart& p) { return p.partnumber == 5; });
    ASSERT_NE(fifth, chapters.end());
    ASSERT_GT(chapters.size(), 6u);
    openThroughEntry(comic, station, *fifth);
    EXPECT_EQ(manager().bookInfo().bookPartList.size(), chapters.size());
    EXPECT_FALSE(manager().readerSetup().isBarComic);
    manager().changToIndexPath(IndexPath{static_cast<int>(manager().indexPathSectionWithBookPart(*fifth)), 0});
    ASSERT_TRUE(runUntil([&] { return delegate->completed.size() >= 3; }, 10));
    std::map<std::string, RecordingDelegate::Completed> byChapter;
    for (const auto& answer : delegate->completed) byChapter[answer.partId.value_or("")] = answer;
    ASSERT_TRUE(byChapter.count(*fifth->part_id));
    const auto& short5 = byChapter[*fifth->part_id];
    EXPECT_FALSE(short5.error);
    EXPECT_TRUE(short5.changed);
    EXPECT_EQ(short5.pages, fifth->totalpage - apiserver::ReaderCatalogue::kShortListMissing);
    for (const auto& [id, answer] : byChapter) {
        if (id == *fifth->part_id) continue;
        EXPECT_FALSE(answer.error) << id;
        EXPECT_FALSE(answer.changed) << id;  // chapters 4 and 6 list every page
    }
    // The page models now name the served pictures.
    const auto model = manager().getModelWithIndexPath(IndexPath{static_cast<int>(manager().indexPathSectionWithBookPart(*fifth)), 0});
    ASSERT_TRUE(model.imgurl);
    EXPECT_EQ(model.imgurl->rfind(server.baseUrl(), 0), 0u) << *model.imgurl;
    EXPECT_FALSE(model.errorDescription);
    auto danmu = manager().getDanmuInfoWithIndxPath(IndexPath{static_cast<int>(manager().indexPathSectionWithBookPart(*fifth)), 0});
    ASSERT_TRUE(danmu);
    EXPECT_TRUE((*danmu)["pageid"].is_string());
}

TEST_F(StandInPageListTest, AChapterTheStationDoesNotListFails) {
    const long long comic = cataloguetest::kOneStationComic;
    seed(comic);
    const long long station = stationBook(comic, 0);
    openThroughEntry(comic, station, cachedChapters(station).front());
    auto stranger = std::make_shared<BookPart>();
    stranger->part_id = "987654321";
    manager().addToPartUrlListQueueWithBookPart(stranger);
    ASSERT_TRUE(runUntil([&] { return !delegate->completed.empty(); }, 10));
    EXPECT_EQ(delegate->completed[0].partId, "987654321");
    EXPECT_EQ(delegate->completed[0].error, PartUrlListRequest::kFailureText);
}

TEST_F(StandInPageListTest, StripComicsAreKnownByTheirCachedChapterList) {
    const auto strips = apiserver::ReaderCatalogue::stripComics(state->catalogue());
    ASSERT_GE(strips.size(), 2u);
    // The second strip comic's list gives "sizetype" as the text "4".
    for (long long comic : {strips[0], strips[1], cataloguetest::kOneStationComic}) {
        SCOPED_TRACE(comic);
        seed(comic);
        const long long station = stationBook(comic, 0);
        openThroughEntry(comic, station, cachedChapters(station).front());
        EXPECT_EQ(manager().readerSetup().isBarComic, comic != cataloguetest::kOneStationComic);
        manager().quitBookReader();
    }
}

}  // namespace
}  // namespace readertest
