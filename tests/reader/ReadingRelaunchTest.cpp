// Two lifetimes of the program on one home folder: the first reads a comic from its detail page to
// a later page and leaves the reader; the second, a new process, opens the comic's continue reading
// and must show the saved chapter and page on screen. Likewise the reading's settings: the hand,
// the orientation, the bullet-comment switch and the bullet-comment tip hold, the strip does not.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "core/util/PListUtils.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "reader/views/BookReaderInfoView.h"
#include "reader/views/DirurePortraintCell.h"
#include "tests/support/TestChild.h"
#include "tests/reader/ReadingScreenFixture.h"


namespace readertest {
namespace {

constexpr int kRelaunchReportFd = 101;

void reportToParent(const std::string& line) {
    const std::string text = line + "\n";
    ASSERT_EQ(::write(kRelaunchReportFd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

class ReadingRelaunchTest : public ReadingScreenTest {
protected:
    std::shared_ptr<DevavevReaderVC> topReader() const {
        return std::dynamic_pointer_cast<DevavevReaderVC>(nav->topViewController());
    }

    // Runs a second lifetime (a disabled test of this suite) on this test's home folder; its report
    // lines.
    std::vector<std::string> relaunch(const std::string& second = "DISABLED_SecondLifetime") {
        const auto spawned = testsupport::spawnTestChild(
            "ReadingRelaunchTest." + second,
            {"COMIC_RELAUNCH_HOME=" + home().string()}, kRelaunchReportFd);
        EXPECT_GE(spawned.pid, 0) << "the child could not be started";
        const pid_t pid = spawned.pid;
        std::string text;
        char buffer[256];
        while (true) {
            const ssize_t n = ::read(spawned.reports, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(spawned.reports);
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "second lifetime status " << status;
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

TEST_F(ReadingRelaunchTest, AfterARelaunchContinueReadingShowsTheSavedChapterAndPage) {
    const long long comic = cataloguetest::kOneStationComic;
    seed(comic);
    const std::string book = std::to_string(cataloguetest::kOneStationBook);
    auto reply = ComicCacheManager::cachedBookPartsListInfoWithBookId(book);
    ASSERT_TRUE(reply && reply->contains("bookPartList"));
    for (const auto& part : BookPart::bookPartArrayWithArray((*reply)["bookPartList"]))
        ComicCacheManager::cacheBookPartImageUrls(numberedPageList(part.partnumber, 20), book, *part.part_id);

    // First lifetime: start reading from the detail page, four pages on, and leave.
    auto parts = loadedParts(comic);
    parts->readComicHaveReadHistory(false, {});
    advance(1.5);
    auto reader = topReader();
    ASSERT_TRUE(reader);
    for (int i = 0; i < 4; ++i) {
        tapAt(300, 333);
        advance(0.5);
    }
    const auto [chapter, page] = shownPage();
    ASSERT_EQ(page, 5);
    const std::string partName = manager().bookInfo().currentBookPart->partName.value_or("");
    const std::string partId = manager().bookInfo().bookPartId.value_or("");
    nav->popViewControllerAnimated(false);
    advance(0.5);
    manager().drainHistoryWrites();
    ASSERT_TRUE(reader->hasQuit());

    const auto lines = relaunch();
    ASSERT_EQ(lines.size(), 2u) << testing::PrintToString(lines);
    // Both lifetimes run on the test clock, so the time of day agrees.
    EXPECT_EQ(lines[0], "strip " + BookReaderInfoView::statusText(partName, page, 20, Tool::bookReadSetDateString(),
                                                                  Tool::getNetWorkStates()));
    EXPECT_EQ(lines[1], "cell " + partId + " " + std::to_string(page) + " " +
                            pageAddress(std::to_string(chapter * 1000 + page) + ".jpg"));
}

// The second lifetime: runs only when the test above starts it.
TEST_F(ReadingRelaunchTest, DISABLED_SecondLifetime) {
    const char* dir = std::getenv("COMIC_RELAUNCH_HOME");
    if (!dir) GTEST_SKIP();
    platform::HomeFolder::setRoot(dir);
    auto parts = loadedParts(cataloguetest::kOneStationComic);
    parts->readComicHaveReadHistory(true, {});
    advance(1.5);
    auto reader = topReader();
    ASSERT_TRUE(reader && reader->portraintReader);
    reportToParent("strip " + reader->bookReaderInfoView->infoLabel()->text());
    auto cell = reader->portraintReader->cellForIndexPath(reader->endDeceleIndexPath);
    ASSERT_TRUE(cell);
    reportToParent("cell " + cell->model.partId.value_or("") + " " + std::to_string(cell->model.pageNum) + " " +
           cell->model.imgurl.value_or(""));
}

// What a reading shows of its settings: the reader, the hand, the bullet-comment switch, the tip.
std::string readerName(const DevavevReaderVC& reader) {
    if (reader.landscapeReader) return "landscape";
    if (reader.barReader) return "strip";
    return reader.portraintReader ? "pages" : "none";
}
std::string settingsLine(const DevavevReaderVC& reader) {
    return readerName(reader) + (reader.setupInfo->isRightHand() ? " right" : " left") +
           (Tool::isOpenDanMu() ? " comments on" : " comments off") + " tip " +
           (reader.tipImageView ? reader.tipImageView->image().name() : "none");
}

TEST_F(ReadingRelaunchTest, TheHandOrientationAndCommentSwitchHoldAfterARelaunchButTheStripDoesNot) {
    const long long comic = cataloguetest::kOneStationComic;
    seed(comic);
    const std::string book = std::to_string(cataloguetest::kOneStationBook);
    auto reply = ComicCacheManager::cachedBookPartsListInfoWithBookId(book);
    ASSERT_TRUE(reply && reply->contains("bookPartList"));
    for (const auto& part : BookPart::bookPartArrayWithArray((*reply)["bookPartList"]))
        ComicCacheManager::cacheBookPartImageUrls(numberedPageList(part.partnumber, 20), book, *part.part_id);
    // A fresh installation: the bullet-comment tip not yet shown, comments on.
    EXPECT_TRUE(PListUtils::setValue(Value(), DevavevReaderVC::kDanmuTipKey));
    EXPECT_TRUE(Tool::setUserDefaultsWithKey(kUserDefaultsKey_danmuSet, true));

    // First lifetime: the tip shows once; left hand, strip, landscape, comments off; leave.
    loadedParts(comic)->readComicHaveReadHistory(false, {});
    advance(1.5);
    auto reader = topReader();
    ASSERT_TRUE(reader);
    EXPECT_EQ(settingsLine(*reader), "pages right comments on tip danmu_tip_iphone6");
    tapAt(187, 333);
    advance(0.6);
    reader->handModeButtonClick();
    reader->scrollDirectionButtonClick();
    reader->landscapeButtonClick();
    EXPECT_TRUE(Tool::setUserDefaultsWithKey(kUserDefaultsKey_danmuSet, false));
    advance(0.6);
    EXPECT_EQ(readerName(*reader), "landscape");
    nav->popViewControllerAnimated(false);
    advance(0.5);
    manager().drainHistoryWrites();

    const auto lines = relaunch("DISABLED_SettingsSecondLifetime");
    EXPECT_EQ(lines, (std::vector<std::string>{"landscape left comments off tip none",
                                               "pages left comments off tip none"}));
}

// The second lifetime of the settings: opens the comic, reports, turns to portrait and reports.
TEST_F(ReadingRelaunchTest, DISABLED_SettingsSecondLifetime) {
    const char* dir = std::getenv("COMIC_RELAUNCH_HOME");
    if (!dir) GTEST_SKIP();
    platform::HomeFolder::setRoot(dir);
    loadedParts(cataloguetest::kOneStationComic)->readComicHaveReadHistory(true, {});
    advance(1.5);
    auto reader = topReader();
    ASSERT_TRUE(reader);
    reportToParent(settingsLine(*reader));
    reader->portraintButtonClick();
    advance(0.6);
    reportToParent(settingsLine(*reader));
}

}  // namespace
}  // namespace readertest
