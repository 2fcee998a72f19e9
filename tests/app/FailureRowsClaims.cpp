// The failure table's rows of what a screen says or shows of its own after an action: a success
// message, a button that turns, a switch. Each is shown only once what it claims is kept; an action
// whose result can't be kept leaves the screen showing what is stored, and the next start agrees.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/DownloadScreens.h"
#include "tests/app/FailureTable.h"
#include "tests/app/LaunchScripts.h"
#include "tests/support/ProgramRun.h"

namespace failure_rows_claims {

namespace fs = std::filesystem;
using apptest::Failure;
using testsupport::ProgramRun;

using apptest::kFirstChapterRead;
const std::string kFirstChapter = R"(link lumbrel://?bigBookId=10001&source=lumbrelWidget
settle
tap 继续阅读
settle
await ~第1话 1/13
settle
)";
// The reader's bullet-comment composer, opened from its button.
const std::string kComposer = kFirstChapter + "tap @DanmuInfoButton\nsettle\nawait @DanMuSendView\n";

// Bullet comments turned off from the composer, with room: it closes.
const std::string kCommentsTurnedOff = kFirstChapterRead + kComposer + "tap 关闭弹幕\nsettle\nawait-gone @DanMuSendView\nback\nsettle\n";

// What the composer's on/off button offers once the screen has settled, and that no tree the run
// printed (one is printed right after the tap, while a message would still show) said the comments
// were on.
void composerOffersToTurnOn(const ProgramRun& run, const fs::path&) {
    const std::string tree = apptest::lastTree(run);
    EXPECT_NE(tree.find("\"开启弹幕\""), std::string::npos) << tree;
    EXPECT_EQ(tree.find("\"关闭弹幕\""), std::string::npos) << tree;
    EXPECT_EQ(run.seen.find("弹幕已开启"), std::string::npos) << run.seen;
}

// The sample comic's two chapters asked for while its pages come slowly, the first holding a page
// or more when the run ends: at the next start it goes on downloading.
const std::string kFirstChapterDownloading = "server page-delay 1\n" + apptest::askForChapters({"第5话", "第6话"}) +
                                             apptest::downloadScreen(2) + "timeout 60\nawait ~1/15\ntimeout 20\n";
// The first row's state button on the comic's download screen (the rows in queueing order).
const std::string kTapFirstRowButton = "tap 343 139\n";

// The reader's control panel over the first chapter, opened with 继续阅读 from the comic's page.
const std::string kReaderPanel = kFirstChapter + "tap 187 333\nsettle\nawait @bookRead_portraint_prefetch\n";

// 预读 from the reader's panel over the first chapter and the offer accepted; the pre-read starts
// when the reader is closed (`back`). What it says then shows for a moment: a `settle` in between
// waits until no message shows.
const std::string kPreReadAccepted =
    kReaderPanel + "tap @bookRead_portraint_prefetch\nawait 发起预读\ntap 确定\nawait-gone 发起预读\n";
// From the comic's page back to the book city, then the shelf's download list.
const std::string kShelfDownloads = "back\nsettle\ntap 书架\nsettle\ntap 下载\nsettle\n";

// The run never showed the text.
void saysNothingOf(const ProgramRun& run, const std::string& text) {
    EXPECT_EQ(run.seen.find(text), std::string::npos) << run.seen;
}

// The last printed tree, the shelf's download list, is empty: nothing of the sample comic queued.
void listsNoDownload(const ProgramRun& run, const fs::path&) {
    const std::string tree = apptest::lastTree(run);
    EXPECT_NE(tree.find("\"下载\" selected"), std::string::npos) << run.seen;
    EXPECT_TRUE(apptest::treeShows(run, "书架空空如也")) << tree;
    EXPECT_FALSE(apptest::treeShows(run, "星辰传说")) << tree;
}

const bool registered = apptest::addFailureRows({
    // 暂停 on a downloading chapter whose paused state can't be stored: the screen says so and the
    // chapter goes on downloading as the tables hold it; with room back it finishes. The server holds
    // each page back for a minute, so that no page meets the full disk before the tap: the chapter is
    // still downloading when the person pauses it.
    {"download_pause_no_room", "暂停 on a downloading chapter of the comic's download screen", Failure::NoRoom,
     kFirstChapterDownloading,
     "server page-delay 60\n" + apptest::downloadScreen(2) + "settle\nawait @shelf_pause\n" + kTapFirstRowButton +
         "await 暂停失败，请重试\ntree\n",
     apptest::downloadScreen(2) + "timeout 60\nawait 完成(2)\n",
     [](const ProgramRun& run, const fs::path&) {
         const auto shown = apptest::shownFor(run, "第5话");
         ASSERT_TRUE(shown) << run.seen;
         EXPECT_EQ(shown->picture, "shelf_pause") << apptest::lastTree(run);
     },
     nullptr},

    // An accepted pre-read whose chapters can't be queued: once the reader closes, the screen says
    // so, and the shelf's download list holds nothing of the comic; the next start lists nothing
    // either, and the same pre-read, with room, queues the chapters.
    {"pre_read_no_room", "预读 → 确定 in the reader, then the reader closed", Failure::NoRoom, kFirstChapterRead,
     kPreReadAccepted + "back\nawait 预读章节未能全部加入下载，请重试\nsettle\n" + kShelfDownloads + "tree\n",
     "tap 书架\nsettle\ntap 下载\nsettle\ntree\ntap 书城\nsettle\n" + kPreReadAccepted + "back\nsettle\n" +
         kShelfDownloads + "await 星辰传说\n",
     listsNoDownload, listsNoDownload},

    // The page saved to the album from the reader's panel with no room: the album's refusal is for
    // room, and the screen says that, not a permission.
    {"reader_album_save_no_room", "the page saved to the album from the reader's panel", Failure::NoRoom,
     kFirstChapterRead, kReaderPanel + "tap @bookRead_save_photo\nawait 保存图片失败，手机存储空间不足\n", "",
     [](const ProgramRun& run, const fs::path&) { saysNothingOf(run, "访问相册权限"); }, nullptr},

    // Turning bullet comments on is a setting: one the store can't keep leaves them off, the
    // composer offering to turn them on, with no message that they are on; sending then meets the
    // stored setting.
    {"bullet_comments_turned_on_no_room", "开启弹幕 in the reader's composer", Failure::NoRoom, kCommentsTurnedOff,
     kComposer + "tap 开启弹幕\ntree\nsettle\ntree\n", kComposer + "tree\n", composerOffersToTurnOn, composerOffersToTurnOn,
     {"Library/Preferences/UserDefaults.plist"}},
});

}  // namespace failure_rows_claims
