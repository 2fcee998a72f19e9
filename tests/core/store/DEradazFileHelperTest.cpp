/*
 * Checks the page file store against real files under the test's home folder, where a page sits at
 * root/book/part/page. There are two roots: writePage fills Library/vcomics, while
 * Library/Caches/comics is the older one, which reading, removing and space counting still cover.
 * The tests therefore plant older pages directly with put and then go through the shared helper
 * instance. They rely on home() starting without page folders, since several of them expect
 * missing roots or exact listings.
 */
#include "core/store/DEradazFileHelper.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "core/util/M2DeviceHelper.h"
#include "platform/foundation/BackupExclusion.h"
#include "platform/foundation/HomeFolder.h"
#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

using DEradazFileHelperTest = testsupport::PlatformTest;

// The ASSERT needs a function returning void, and a failure leaves only this function: the calling
// test is marked failed but runs on.
void put(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(platform::writeFileAtomically(path, bytes));
}

// Uses lstat, so a folder gives the size of its own entry and a link is not followed. Folder sizes
// differ between file systems, which is why the space test measures them here instead of using
// fixed numbers.
std::uint64_t sizeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return static_cast<std::uint64_t>(st.st_size);
}

// Every item under the home folder, relative to it, apart from the platform's own files.
std::vector<std::string> itemsUnder(const fs::path& root) {
    std::vector<std::string> items;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        items.push_back(entry.path().lexically_relative(root).generic_string());
    }
    // Directory iteration has no set order, so two listings can be compared only once sorted.
    std::sort(items.begin(), items.end());
    return items;
}

TEST_F(DEradazFileHelperTest, PagesAreReadFromTheNewerRootThenTheOlderOne) {
    auto& helper = DEradazFileHelper::getInstance();
    const fs::path vcomics = home() / "Library" / "vcomics";
    const fs::path comics = home() / "Library" / "Caches" / "comics";
    EXPECT_EQ(helper.vComicsRootDirPath(), vcomics);
    EXPECT_EQ(helper.comicsRootDirPath(), comics);

    put(comics / "1/2/0", "old only");
    put(comics / "1/2/1", "old copy");
    put(vcomics / "1/2/1", "new copy");
    put(comics / "1/2/2", "old behind an empty file");
    put(vcomics / "1/2/2", "");
    put(comics / "1/2/3", "");
    struct Case {
        const char* page;
        std::optional<std::string> bytes;
    };
    // A zero-byte file does not count as a page. For "2" the empty file in the newer root is
    // passed over and the older root answers; for "3" the only file is empty, so the result is
    // nullopt and not an empty string.
    const std::vector<Case> cases = {
        {"0", "old only"},
        {"1", "new copy"},
        {"2", "old behind an empty file"},
        {"3", std::nullopt},  // empty everywhere
        {"4", std::nullopt},  // missing everywhere
    };
    for (const auto& c : cases) EXPECT_EQ(helper.readPageByBookID(1, 2, c.page), c.bytes) << c.page;

    // A page file that can't be read reads as nothing.
    fs::create_directories(vcomics / "1/2/5");
    // The path exists but is a folder, so finding an entry there is not enough to return bytes.
    EXPECT_EQ(helper.readPageByBookID(1, 2, "5"), std::nullopt);
}

TEST_F(DEradazFileHelperTest, WritingCreatesTheFoldersAndReplacesThePage) {
    auto& helper = DEradazFileHelper::getInstance();
    // The length is given because the bytes hold a NUL: without it the string would end after four
    // bytes and the test would miss truncation on writing or reading.
    const std::string image("\x89PNG\0\x01", 6);
    ASSERT_TRUE(helper.writePage(image, 12, 345, "0"));
    ASSERT_TRUE(helper.writePage("second", 12, 345, "1"));
    ASSERT_TRUE(helper.writePage("replaced", 12, 345, "1"));
    EXPECT_EQ(helper.readPageByBookID(12, 345, "0"), image);
    EXPECT_EQ(helper.readPageByBookID(12, 345, "1"), "replaced");
    std::vector<std::string> files;
    // Listing the folder also proves that replacing page "1" left no extra file beside the two
    // pages.
    for (const auto& entry : fs::directory_iterator(home() / "Library/vcomics/12/345")) {
        files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"0", "1"}));
}

TEST_F(DEradazFileHelperTest, PageIdsOtherThanDecimalNumbersAreRefused) {
    auto& helper = DEradazFileHelper::getInstance();
    // These files sit where the ids "x" and "../x" lead from book 1, part 2. A read that accepted
    // either id would return "planted" instead of nullopt.
    put(home() / "Library/vcomics/1/2/x", "planted");
    put(home() / "Library/vcomics/1/x", "planted");
    const auto before = itemsUnder(home());
    // The last id is a full-width digit one, several bytes in UTF-8, so only ASCII digits pass.
    for (const std::string id : {"../x", "..", ".", "", "x", "1a", "-1", "1/2", "/etc/passwd", " 1", "１"}) {
        EXPECT_FALSE(helper.writePage("bytes", 1, 2, id)) << id;
        EXPECT_EQ(helper.readPageByBookID(1, 2, id), std::nullopt) << id;
    }
    EXPECT_EQ(itemsUnder(home()), before);
}

TEST_F(DEradazFileHelperTest, AFullDiskAnswersNoAndLeavesNoTemporaryFile) {
    auto& helper = DEradazFileHelper::getInstance();
    ASSERT_TRUE(helper.writePage("kept", 1, 2, "0"));
    platform::setDiskFullForTesting(true);
    // The results are held until the disk-full switch is off again, so the checks and reads below
    // run under normal conditions.
    const bool replaced = helper.writePage("lost", 1, 2, "0");
    const bool added = helper.writePage("lost", 1, 2, "1");
    // Part 3 has no folder yet, so this covers a failing write that also needs new folders.
    const bool newChapter = helper.writePage("lost", 1, 3, "0");
    platform::setDiskFullForTesting(false);
    EXPECT_FALSE(replaced);
    EXPECT_FALSE(added);
    EXPECT_FALSE(newChapter);
    EXPECT_EQ(helper.readPageByBookID(1, 2, "0"), "kept");
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(home() / "Library/vcomics")) {
        // Only regular files are compared, so an empty folder left behind for part 3 would not
        // fail the test.
        if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(home()).generic_string());
    }
    EXPECT_EQ(files, std::vector<std::string>{"Library/vcomics/1/2/0"});
}

TEST_F(DEradazFileHelperTest, RemovingAChapterTakesBothRootsAndKeepsTheBookFolder) {
    auto& helper = DEradazFileHelper::getInstance();
    put(home() / "Library/Caches/comics/1/2/0", "a");
    put(home() / "Library/vcomics/1/3/0", "b");
    put(home() / "Library/vcomics/1/4/0", "c");
    put(home() / "Library/Caches/comics/1/4/0", "d");
    struct Case {
        long long part;
        bool removed;
    };
    // The answer is true when at least one root held the part: 2 is only in the older root, 3 only
    // in the newer, 4 in both, 5 in neither. The order matters, as the final 2 is false only
    // because the first row removed it.
    for (const auto& c : std::vector<Case>{{2, true}, {3, true}, {4, true}, {5, false}, {2, false}}) {
        EXPECT_EQ(helper.removePartByBookID(1, c.part), c.removed) << c.part;
        EXPECT_FALSE(fs::exists(home() / "Library/vcomics/1" / std::to_string(c.part)));
        EXPECT_FALSE(fs::exists(home() / "Library/Caches/comics/1" / std::to_string(c.part)));
    }
    EXPECT_TRUE(fs::is_directory(home() / "Library/vcomics/1"));
    EXPECT_TRUE(fs::is_directory(home() / "Library/Caches/comics/1"));
}

TEST_F(DEradazFileHelperTest, RemovingStaysInsideThePageAndStickerFolders) {
    auto& helper = DEradazFileHelper::getInstance();
    put(home() / "Documents/keep", "x");
    put(home() / "Library/stamps/pack/1.png", "s");
    // The second path begins inside vcomics, but its two ".." steps lead back to home and then
    // into Documents, so comparing path prefixes alone would let it through.
    for (const fs::path& path : {home() / "Documents", home() / "Library/vcomics/../../Documents", home(),
                                 fs::path("/tmp"), fs::path()}) {
        EXPECT_FALSE(helper.removeDir(path)) << path;
    }
    EXPECT_TRUE(fs::exists(home() / "Documents/keep"));
    EXPECT_TRUE(helper.removeDir(home() / "Library/stamps/pack"));
    EXPECT_FALSE(fs::exists(home() / "Library/stamps/pack"));
    EXPECT_FALSE(helper.removeDir(home() / "Library/stamps/pack")) << "nothing left to remove";
}

TEST_F(DEradazFileHelperTest, UsedSpaceCountsTheFoldersAndEverythingInThem) {
    auto& helper = DEradazFileHelper::getInstance();
    const fs::path vcomics = home() / "Library/vcomics";
    const fs::path comics = home() / "Library/Caches/comics";
    EXPECT_EQ(DEradazFileHelper::getDiskSpaceByDirName(vcomics), 0u) << "missing roots count 0";
    EXPECT_EQ(DEradazFileHelper::getDiskSpaceByDirName(fs::path()), 0u);
    EXPECT_EQ(helper.getDownloadDirSpace(), M2DeviceHelper::sizeString(0));

    fs::create_directories(vcomics);
    fs::create_directories(comics);
    // An empty root still counts the size of its own folder entry.
    EXPECT_EQ(DEradazFileHelper::getDiskSpaceByDirName(vcomics), sizeOf(vcomics));
    EXPECT_EQ(helper.getDownloadDirSpace(), M2DeviceHelper::sizeString(sizeOf(vcomics) + sizeOf(comics)));

    ASSERT_TRUE(helper.writePage(std::string(3000, 'p'), 1, 2, "0"));
    put(comics / "1/2/0", std::string(700, 'q'));
    // The total is three folder entries (root, book 1, part 2) plus the 3000 page bytes. Folders
    // are measured after the write because their own size can change as entries are added.
    const std::uint64_t expectedNew =
        sizeOf(vcomics) + sizeOf(vcomics / "1") + sizeOf(vcomics / "1/2") + 3000;
    EXPECT_EQ(DEradazFileHelper::getDiskSpaceByDirName(vcomics), expectedNew);
    EXPECT_EQ(DEradazFileHelper::getDiskSpaceByDirName(vcomics / "1/2/0"), 0u) << "a file is not a folder";
    const std::uint64_t expectedOld = sizeOf(comics) + sizeOf(comics / "1") + sizeOf(comics / "1/2") + 700;
    EXPECT_EQ(helper.getDownloadDirSpace(), M2DeviceHelper::sizeString(expectedNew + expectedOld));
}

TEST_F(DEradazFileHelperTest, StartMarksFoldersThatExistAndCreatesTheStickerFolders) {
    const fs::path library = home() / "Library";
    // Must come before getInstance, whose start work has to replace this file with a folder.
    put(library / "stampsdownloadstatus", "a file in the folder's place");
    auto& helper = DEradazFileHelper::getInstance();
    EXPECT_TRUE(fs::is_directory(library / "stamps"));
    EXPECT_TRUE(fs::is_directory(library / "stampsdownloadstatus"));
    EXPECT_FALSE(fs::exists(library / "vcomics")) << "the page root is made by the first write";
    EXPECT_FALSE(platform::BackupExclusion::isExcluded(library / "vcomics"));

    ASSERT_TRUE(helper.writePage("p", 1, 2, "0"));
    // The root came into being after the start work had run, so it stays unmarked until the next
    // start.
    EXPECT_FALSE(platform::BackupExclusion::isExcluded(library / "vcomics"));

    // Setting the root again makes the following getInstance repeat its start work, which now
    // finds vcomics and marks it.
    platform::HomeFolder::setRoot(home());  // the next start on the same home folder
    DEradazFileHelper::getInstance();
    for (const char* folder : {"vcomics", "stamps", "stampsdownloadstatus"}) {
        EXPECT_TRUE(platform::BackupExclusion::isExcluded(library / folder)) << folder;
    }
}

TEST_F(DEradazFileHelperTest, CrcOfPageBytes) {
    // This is the standard check value of CRC-32 for these nine digits, so it pins the exact
    // variant.
    EXPECT_EQ(DEradazFileHelper::crc32Of("123456789"), 0xCBF43926u);
    EXPECT_EQ(DEradazFileHelper::crc32Of(""), 0u);
    // The explicit length keeps the trailing NUL; a checksum that stopped at the NUL would give
    // both inputs the same value.
    EXPECT_NE(DEradazFileHelper::crc32Of(std::string("ab\0", 3)), DEradazFileHelper::crc32Of("ab"));
}

}  // namespace
