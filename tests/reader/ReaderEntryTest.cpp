// The way into a chapter: PushHelper's arguments reach the reader's factory, which records the
// visit, fills the reading state and the settings, and (until the reading screen exists) lets the
// registry show its placeholder.
#include "catalogue/PushHelper.h"
#include "core/store/BigBook.h"
#include "core/store/DB.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/store/DBOperator_bigbook_readpart.h"
#include "core/store/ReadHistoryWriter.h"
#include "platform/foundation/UserDefaults.h"
#include "reader/state/ReaderEntry.h"
#include "tests/reader/ReaderServerFixture.h"

namespace readertest {
namespace {

class ReaderEntryTest : public ReaderServerTest {
protected:
    void SetUp() override {
        ReaderServerTest::SetUp();
        registerReaderScreens();
        ASSERT_TRUE(loadComic(cataloguetest::kOneStationComic));
        EXPECT_TRUE(DB::instance().executeUpdate("update bigbook_info set needpagediscuss=1, ishistory=0 where bigbook_id=?",
                                     {cataloguetest::kOneStationComic}));
    }

    BookPart chapter() {
        BookPart part;
        part.part_id = "1007";
        part.partnumber = 7;
        part.partName = "第7话";
        part.totalpage = 22;
        part.partsize = 3.5f;
        part.partUrl = pageAddress("7");
        return part;
    }

    void open(const std::string& bigBookId, bool saveReadPart, long long page = 4) {
        PushHelper::push2BookReaderWithNav(root, bigBookId, kBookText, std::string("漫画"), chapter(), page, true,
                                           saveReadPart, std::string("v3"), std::nullopt, std::string("第9话"));
        // The chapter read is written off the main thread.
        ReadHistoryWriter::shared().drain();
    }
};

// The last read chapter is written when asked and when the chapter's pages are at hand (its page
// list cached); a chapter whose pages must still come is recorded by the reading once they come.
TEST_F(ReaderEntryTest, TheVisitIsRecordedAndTheLastReadChapterOnlyWhenAsked) {
    const long long comic = cataloguetest::kOneStationComic;
    for (const auto& [save, pagesAtHand] : {std::pair{false, true}, std::pair{true, true}, std::pair{true, false}}) {
        SCOPED_TRACE(testing::Message() << "save " << save << " pages at hand " << pagesAtHand);
        ComicCacheManager::cacheBookPartImageUrls(pagesAtHand ? pageList(7, 22) : Value(), kBookText, "1007");
        EXPECT_TRUE(DBOperator_bigbook_readpart::deleteBigBookReadPartWithBigBookId(comic));
        open(std::to_string(comic), save);
        EXPECT_TRUE(topPlaceholder(ScreenKind::BookReader));
        const Value stored = row(comic);
        EXPECT_EQ(stored["update_part_name"], "第9话");
        EXPECT_TRUE(stored["ishistory"] == true || stored["ishistory"] == 1) << stored["ishistory"];
        const auto readPart = DBOperator_bigbook_readpart::queryBigBookReadPartWithBigBookId(comic);
        EXPECT_EQ(readPart.has_value(), save && pagesAtHand);
        if (readPart) {
            EXPECT_EQ((*readPart)["part_id"], 1007);
            EXPECT_EQ((*readPart)["book_id"], kBook);
            EXPECT_EQ((*readPart)["name"], "第7话");
        }
    }
    // A comic without a row stays out of the history and gets no row.
    open("424242", true);
    EXPECT_FALSE(DBOperator_bigbook_info::queryBigbookInfoWithId(424242));
}

TEST_F(ReaderEntryTest, TheReadingStateAndSettingsAreFilled) {
    EXPECT_TRUE(Tool::setUserDefaultsWithKey(kUserDefaultsKey_isPortrait, false));
    EXPECT_TRUE(Tool::setUserDefaultsWithKey(kUserDefaultsKey_isRightHand, false));
    auto& setup = manager().readerSetup();
    setup.angle = CurrentReaderSetup::kThreeHalvesPi;
    manager().bookInfo().currentPageNumber = 99;
    open(std::to_string(cataloguetest::kOneStationComic), false, 4);
    const auto& info = manager().bookInfo();
    EXPECT_EQ(info.bigBookId, cataloguetest::kOneStationComic);
    EXPECT_EQ(info.currentBookId, kBookText);
    EXPECT_EQ(info.currentBookName, "漫画");
    EXPECT_EQ(info.bookPartId, "1007");
    ASSERT_TRUE(info.currentBookPart);
    EXPECT_EQ(info.currentBookPart->partnumber, 7);
    EXPECT_EQ(info.currentBookPart->totalpage, 22);
    EXPECT_FLOAT_EQ(info.currentBookPart->partsize, 3.5f);
    EXPECT_EQ(info.currentBookPart->partUrl, pageAddress("7"));
    EXPECT_EQ(info.currentPageNumber, 4);
    EXPECT_EQ(setup.partVersion, "v3");
    EXPECT_FALSE(setup.isPortrait());
    EXPECT_FALSE(setup.isRightHand());
    EXPECT_DOUBLE_EQ(setup.angle, CurrentReaderSetup::kHalfPi);
    EXPECT_TRUE(setup.isOpenDanmuSystem());

    // Each entry writes the stored orientation back; a comic without a row has no bullet comments.
    EXPECT_TRUE(platform::UserDefaults::standard().removeObject(kUserDefaultsKey_isPortrait));
    open("424242", false);
    EXPECT_TRUE(platform::UserDefaults::standard().objectForKey(kUserDefaultsKey_isPortrait));
    EXPECT_FALSE(manager().readerSetup().isOpenDanmuSystem());
    EXPECT_EQ(manager().bookInfo().bigBookId, 424242);
}

TEST_F(ReaderEntryTest, AComicIdAbove32BitsNamesItsOwnRow) {
    // 3000000005 read as a 32-bit number would be -1294967291 and name no row.
    const long long comic = 3000000005LL;
    BigBook book;
    book.bigbook_id = comic;
    book.bigbook_name = std::string("大号漫画");
    book.needpagediscuss = 1;
    ASSERT_TRUE(DBOperator_bigbook_info::tryUpdateBigBookInfo(book));
    ComicCacheManager::cacheBookPartImageUrls(pageList(7, 22), kBookText, "1007");

    open(std::to_string(comic), true);
    const Value stored = row(comic);
    EXPECT_EQ(stored["update_part_name"], "第9话");
    EXPECT_TRUE(stored["ishistory"] == true || stored["ishistory"] == 1) << stored["ishistory"];
    const auto readPart = DBOperator_bigbook_readpart::queryBigBookReadPartWithBigBookId(comic);
    ASSERT_TRUE(readPart);
    EXPECT_EQ((*readPart)["part_id"], 1007);
    EXPECT_EQ(manager().bookInfo().bigBookId, comic);
    EXPECT_TRUE(manager().readerSetup().isOpenDanmuSystem());
}

TEST_F(ReaderEntryTest, ArgumentsThatAreNotADictionaryChangeNothing) {
    manager().bookInfo().bookPartId = "55";
    for (const Value& params : {Value(), Value::array(), Value("x"), Value(3)}) {
        EXPECT_FALSE(ReaderEntry::openChapter(params)) << params.dump();
        EXPECT_EQ(manager().bookInfo().bookPartId, "55");
    }
    // A dictionary with missing and mistyped entries fills what it can, without a crash.
    ReaderEntry::openChapter(Value{{"bigBookId", "x"}, {"bookPart", 5}, {"pageNum", "7"}});
    EXPECT_EQ(manager().bookInfo().bigBookId, 0);
    EXPECT_EQ(manager().bookInfo().bookPartId.value_or(""), "");
}

}  // namespace
}  // namespace readertest
