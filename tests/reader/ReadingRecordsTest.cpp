// The reading records: which setters reach the settings store, and what clearing keeps.
#include "platform/foundation/UserDefaults.h"
#include "tests/reader/ReaderStateFixture.h"

namespace readertest {
namespace {

using ReadingRecordsTest = ReaderStateTest;

// Each field gets a recognisable value first, so the checks after clearBookInfo() tell a reset
// from a survival. The chapter list, the current chapter, the text id, the name and the page
// number go, while bigBookId, bookPartId, sumTotalPages and the local-reader flag stay.
TEST_F(ReadingRecordsTest, ClearingKeepsTheComicTheChapterIdAndTheSums) {
    CurrentBookInfo info;
    info.pureLocalReader = true;
    info.bookPartList = {std::make_shared<BookPart>()};
    info.sumTotalPages = 40;
    info.bigBookId = 10001;
    info.currentBookId = "200001";
    info.currentBookName = "漫画";
    info.bookPartId = "1005";
    info.currentBookPart = std::make_shared<BookPart>();
    info.currentPageNumber = 7;
    info.clearBookInfo();
    EXPECT_TRUE(info.bookPartList.empty());
    EXPECT_FALSE(info.currentBookPart);
    EXPECT_FALSE(info.currentBookId);
    EXPECT_FALSE(info.currentBookName);
    EXPECT_EQ(info.currentPageNumber, 0);
    EXPECT_EQ(info.bigBookId, 10001);
    EXPECT_EQ(info.bookPartId, "1005");
    EXPECT_EQ(info.sumTotalPages, 40);
    EXPECT_TRUE(info.isPureLocalReader());
}

TEST_F(ReadingRecordsTest, OnlyOrientationAndHandReachTheSettingsStoreAlsoWhenUnchanged) {
    auto& defaults = platform::UserDefaults::standard();
    // With both keys removed first, a value found later can only come from the setters called in
    // this test.
    EXPECT_TRUE(defaults.removeObject(kUserDefaultsKey_isPortrait));
    EXPECT_TRUE(defaults.removeObject(kUserDefaultsKey_isRightHand));
    CurrentReaderSetup setup;
    setup.setPortraintShowType(1);
    setup.setAngle(CurrentReaderSetup::kThreeHalvesPi);
    setup.setZoomScale(2.0);
    setup.setNetType(5);
    EXPECT_FALSE(defaults.objectForKey(kUserDefaultsKey_isPortrait));
    EXPECT_FALSE(defaults.objectForKey(kUserDefaultsKey_isRightHand));

    // The value the record already has is written all the same.
    ASSERT_TRUE(setup.isPortrait());
    EXPECT_TRUE(setup.setIsPortrait(true));
    ASSERT_TRUE(defaults.objectForKey(kUserDefaultsKey_isPortrait));
    EXPECT_TRUE(Tool::getUserDefaultsBoolWithKey(kUserDefaultsKey_isPortrait));
    EXPECT_TRUE(setup.setIsRightHand(false));
    EXPECT_FALSE(setup.isRightHand());
    // The key's presence is asserted before its value is read, because the bool alone does not
    // show that a false was really written.
    ASSERT_TRUE(defaults.objectForKey(kUserDefaultsKey_isRightHand));
    EXPECT_FALSE(Tool::getUserDefaultsBoolWithKey(kUserDefaultsKey_isRightHand));
    // Tool::isLandscape() is asked instead of the record, so this also shows the stored
    // orientation changing: portrait false reads back as landscape true.
    EXPECT_TRUE(setup.setIsPortrait(false));
    EXPECT_TRUE(Tool::isLandscape());
}

TEST_F(ReadingRecordsTest, ThePageImageCacheFolderIsMadeUnderTheHomeFolderAtEachCall) {
    const auto expected = home() / "Library" / "Caches" / "ImageCache";
    EXPECT_EQ(CurrentBookReadManager::pathForImageCache(), expected);
    EXPECT_TRUE(std::filesystem::is_directory(expected));
    // Removing the folder between two calls catches a path function that makes the folder on its
    // first call and afterwards only returns the path.
    std::filesystem::remove_all(expected);
    CurrentBookReadManager::pathForImageCache();
    EXPECT_TRUE(std::filesystem::is_directory(expected));
}

}  // namespace
}  // namespace readertest
