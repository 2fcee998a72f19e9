// Reader positions against chapters and pages, in normal order and in left-hand page mode, and
// what the manager follows when the page changes.
#include "tests/reader/ReaderStateFixture.h"

namespace readertest {
namespace {

// The tests open a reading from cached lists and query the manager directly, with no screen
// involved. A section stands for a chapter and an item for a page, and both run backwards only
// when portrait, show type 0 and left hand hold together. The lists have to be cached before the
// opening, because an opening with nothing cached leaves the chapter list empty. The mode is set
// after the opening, so the mapping has to follow the settings in force when it is asked.
class PositionMappingTest : public ReaderStateTest {
protected:
    // A reading of chapters 3..1 (newest first), 10 pages each, in the given mode.
    void openThreeChapters(bool portrait, int showType, bool rightHand) {
        cacheChapterList(3);
        for (long long n = 1; n <= 3; ++n) cachePageList(n, 10);
        openReading(2, 1, delegate);
        auto& setup = manager().readerSetup();
        EXPECT_TRUE(setup.setIsPortrait(portrait));
        setup.setPortraintShowType(showType);
        EXPECT_TRUE(setup.setIsRightHand(rightHand));
    }
};

TEST_F(PositionMappingTest, SectionsPagesAndListEntriesInBothOrders) {
    struct Case {
        const char* mode;
        bool portrait;
        int showType;
        bool rightHand;
        std::vector<std::string> chapterOfSection;  // sections 0, 1, 2
        // Items count from 0 and pages from 1: of 10 pages, page 10 is item 9 in normal order and
        // item 0 when reversed.
        long long pageOfItem0, pageOfItem9, itemOfPage10, itemOfPage1;
        std::string imageOfItem0;                   // page list entry shown at item 0 of chapter 1
    };
    // Only the second row reverses. The last two are left-handed too, and show that the hand alone
    // changes nothing in the strip or in landscape.
    const std::vector<Case> cases = {
        {"portrait pages, right hand", true, 0, true, {"1001", "1002", "1003"}, 1, 10, 9, 0, "1-1"},
        {"portrait pages, left hand", true, 0, false, {"1003", "1002", "1001"}, 10, 1, 0, 9, "1-10"},
        {"strip, left hand", true, 1, false, {"1001", "1002", "1003"}, 1, 10, 9, 0, "1-1"},
        {"landscape, left hand", false, 0, false, {"1001", "1002", "1003"}, 1, 10, 9, 0, "1-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        openThreeChapters(c.portrait, c.showType, c.rightHand);
        auto& m = manager();
        for (int s = 0; s < 3; ++s) {
            auto part = m.bookPartWithIndexPathSection(s);
            ASSERT_TRUE(part);
            EXPECT_EQ(part->part_id, c.chapterOfSection[static_cast<std::size_t>(s)]) << s;
            // The way back must give the same section, or the reader would jump to another chapter
            // when it restores its place.
            EXPECT_EQ(m.indexPathSectionWithBookPart(*part), s);
        }
        // A section outside the list gives no chapter; it is not clamped as page numbers are
        // below.
        EXPECT_FALSE(m.bookPartWithIndexPathSection(3));
        EXPECT_FALSE(m.bookPartWithIndexPathSection(-1));
        EXPECT_EQ(m.pageNumberOfItem(0, 10), c.pageOfItem0);
        EXPECT_EQ(m.pageNumberOfItem(9, 10), c.pageOfItem9);
        EXPECT_EQ(m.indexItemWithTotalPages(10, 10), c.itemOfPage10);
        EXPECT_EQ(m.indexItemWithTotalPages(10, 1), c.itemOfPage1);
        // A page past the chapter's end maps to its last page, one below 1 to its first: the item
        // always lies within the chapter.
        EXPECT_EQ(m.indexItemWithTotalPages(5, 7), m.indexItemWithTotalPages(5, 5));
        EXPECT_EQ(m.indexItemWithTotalPages(5, 0), m.indexItemWithTotalPages(5, 1));
        // itemOfPage10 being 9 marks normal order. Page 7 of 5 is taken as page 5, which is item 4
        // there and item 0 when reversed.
        EXPECT_EQ(m.indexItemWithTotalPages(5, 7), c.itemOfPage10 == 9 ? 4 : 0);
        // The list is newest first, so its back is chapter 1: section 0 in normal order, section 2
        // when reversed.
        const int sectionOfFirst = static_cast<int>(m.indexPathSectionWithBookPart(*m.bookInfo().bookPartList.back()));
        const auto model = m.getModelWithIndexPath(IndexPath{sectionOfFirst, 0});
        EXPECT_EQ(model.imgurl, pageAddress(c.imageOfItem0 + ".jpg"));
        EXPECT_EQ(model.pageNum, c.pageOfItem0);
        // The comment data must name the same page as the image, so it has to go through the same
        // reversal.
        auto danmu = m.getDanmuInfoWithIndxPath(IndexPath{sectionOfFirst, 0});
        ASSERT_TRUE(danmu);
        EXPECT_EQ((*danmu)["pageid"], c.imageOfItem0);
        // Each row changes the settings and the manager's state, so both are put back before the
        // next one.
        m.resetForTesting();
        writeDefaultSettings();
    }
}

TEST_F(PositionMappingTest, AChapterOutsideTheListMapsToTheBooksFirstChapter) {
    openThreeChapters(true, 0, true);
    BookPart stranger;
    stranger.part_id = "999";
    // The first chapter is section 0 here; after the switch to the left hand the same fallback
    // gives 2, the last of three sections.
    EXPECT_EQ(manager().indexPathSectionWithBookPart(stranger), 0);
    EXPECT_TRUE(manager().readerSetup().setIsRightHand(false));
    EXPECT_EQ(manager().indexPathSectionWithBookPart(stranger), 2);
}

TEST_F(PositionMappingTest, AnEmptyListFindsNoChapterAndIgnoresPageChanges) {
    openReading(2, 3, delegate);  // nothing cached, nothing downloaded
    auto& m = manager();
    ASSERT_TRUE(m.bookInfo().bookPartList.empty());
    BookPart part = *m.bookInfo().currentBookPart;
    // An empty list gives -1 here but 0 once the hand is switched, so a negative result is not a
    // sure sign of an empty list.
    EXPECT_EQ(m.indexPathSectionWithBookPart(part), -1);
    EXPECT_FALSE(m.isCurrentPartLastPart());
    EXPECT_FALSE(m.isCurrentPartFirstPart());
    m.changToIndexPath(IndexPath{0, 0});
    EXPECT_EQ(m.bookInfo().currentPageNumber, 3);
    // The change is dropped before the chapter is recorded as read, and the page stays at the 3 it
    // was opened with.
    EXPECT_TRUE(m.userHasReadBookParts().empty());
    EXPECT_TRUE(m.readerSetup().setIsRightHand(false));
    EXPECT_EQ(m.indexPathSectionWithBookPart(part), 0);
}

TEST_F(PositionMappingTest, PageChangesFollowTheChapterAndPageAndIgnoreSectionsPastTheEnd) {
    openThreeChapters(true, 0, true);
    auto& m = manager();
    m.changToIndexPath(IndexPath{2, 4});  // chapter 3, page 5
    EXPECT_EQ(m.bookInfo().bookPartId, "1003");
    EXPECT_EQ(m.bookInfo().currentBookPart->part_id, "1003");
    EXPECT_EQ(m.bookInfo().currentPageNumber, 5);
    EXPECT_TRUE(m.isCurrentPartLastPart());
    m.changToIndexPath(IndexPath{3, 0});  // n: ignored
    m.changToIndexPath(IndexPath{-1, 0});
    EXPECT_EQ(m.bookInfo().bookPartId, "1003");
    EXPECT_EQ(m.bookInfo().currentPageNumber, 5);
    m.changToIndexPath(IndexPath{0, 0});
    EXPECT_TRUE(m.isCurrentPartFirstPart());
    // Chapters 3 and 1 count. Chapter 2 was opened but never reached by a page change, and the
    // ignored sections add nothing.
    EXPECT_EQ(m.userHasReadBookParts().size(), 2u);
}

TEST_F(PositionMappingTest, LowMemoryMachines) {
    // The match is on the exact model, not the family: "iPad3,1" is low and "iPad3,2" is not. An
    // empty name counts as not low.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"iPod5,1", false}, {"iPod4,1", true},   {"iPod1,1", true},   {"iPhone4,1", false}, {"iPhone3,3", true},
        {"iPad2,7", true},  {"iPad3,1", true},   {"iPad3,2", false},  {"iPhone7,2", false}, {"", false},
    };
    for (const auto& [machine, low] : cases) {
        EXPECT_EQ(CurrentBookReadManager::isLowMemoryMachine(machine), low) << machine;
    }
}

}  // namespace
}  // namespace readertest
