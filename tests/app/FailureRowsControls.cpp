// The failure table's rows of the download controls that start what was paused or failed, and of
// the pauses no screen of the download list asked for: ▶ on a paused chapter, 编辑 → 开始, ↓ on a
// chapter whose pages failed, the mobile-data alert's 暂停下载. With no room the control's rows
// can't be stored: nothing starts or stops, the screen says the control failed, the rows show what
// is stored, and the next start finds the chapters as they were. With room for one change of the
// tables and not for two, a person's one action (编辑 → 全选 → 暂停, ▶ on a paused chapter) is stored
// whole or not at all, and the screen's word says which. A comic's state on the download list
// follows its chapters as their pages fail.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/DownloadScreens.h"
#include "tests/app/FailureTable.h"
#include "tests/app/LaunchScripts.h"
#include "tests/app/StoredRows.h"
#include "tests/support/ProgramRun.h"

namespace failure_rows_controls {

using apptest::Failure;
using apptest::downloadScreen;
using apptest::Shown;
using apptest::shownFor;
using testsupport::ProgramRun;

// The second row's state button on the comic's download screen (the rows in queueing order).
const std::string kTapSecondRowButton = "tap 343 209\n";
const std::string kTapFirstRowButton = "tap 343 139\n";
const std::string kTapThirdRowButton = "tap 343 279\n";

// The second chapter paused part-way with room and network: the first finished, the second holding
// a page or more.
const std::string kSecondChapterPaused =
    "server page-delay 1\n" + apptest::askForChapters({"第5话", "第6话"}) + downloadScreen(2) +
    "timeout 60\nawait ~1/18\n" + kTapSecondRowButton + "await-gone @shelf_pause\ntimeout 20\nserver page-delay 0\n";

// The first chapter asked for while the server refuses every page picture: it ends with its pages
// failed, ↓ on its row.
const std::string kPagesFailed = "server refuse /images/page/\n" + apptest::askForChapters({"第5话"}) +
                                 downloadScreen(1) + "timeout 60\nawait @shelf_pending\ntimeout 20\nserver refuse off\n";

// The count a row showed in the action's run, to be found again at the next start.
std::string& countShown(const std::string& row) {
    static std::map<std::string, std::string> counts;
    return counts[row];
}

// The chapter's row shows ↓ (paused or failed, to be started), as stored; its count is noted under
// the row's name when `note`, else it is the one noted.
std::function<void(const ProgramRun&, const std::filesystem::path&)> waitsToBeStarted(const std::string& row,
                                                                                     const std::string& chapter,
                                                                                     bool note) {
    return [row, chapter, note](const ProgramRun& run, const std::filesystem::path&) {
        const auto shown = shownFor(run, chapter);
        ASSERT_TRUE(shown) << chapter << "\n" << run.seen;
        EXPECT_EQ(shown->picture, "shelf_pending") << chapter << "\n" << apptest::lastTree(run);
        EXPECT_FALSE(shown->count.empty()) << apptest::lastTree(run);
        if (note) countShown(row) = shown->count;
        else EXPECT_EQ(shown->count, countShown(row)) << "the count shown when the start failed";
    };
}

// The next start: the rows as stored (printed), then the chapter's button tapped, and it finishes.
std::string storedThenStarted(int chapters, const std::string& button) {
    return downloadScreen(chapters) + "settle\ntree\n" + button + "timeout 60\nawait 完成(" + std::to_string(chapters) +
           ")\n";
}

// Every row of the comic's download screen shows ⏸: each chapter goes on downloading, as stored.
void everyChapterDownloads(const ProgramRun& run, const std::filesystem::path&) {
    for (const char* chapter : {"第5话", "第6话"}) {
        const auto shown = shownFor(run, chapter);
        ASSERT_TRUE(shown) << chapter << "\n" << run.seen;
        EXPECT_EQ(shown->picture, "shelf_pause") << chapter << "\n" << apptest::lastTree(run);
    }
}
// No row shows ↓: no chapter was stored paused (one may have finished meanwhile).
void noChapterPaused(const ProgramRun& run, const std::filesystem::path&) {
    for (const char* chapter : {"第5话", "第6话"}) {
        const auto shown = shownFor(run, chapter);
        ASSERT_TRUE(shown) << chapter << "\n" << run.seen;
        EXPECT_NE(shown->picture, "shelf_pending") << chapter << "\n" << apptest::lastTree(run);
    }
}


// The shelf's download list, the sample comic's row shown; its state button; its row ticked in
// edit mode (the list then sits below the bar).
const std::string kShelfDownloads = "tap 书架\nsettle\ntap 下载\nsettle\nawait 星辰传说\n";
const std::string kTapComicButton = "tap 343 118\n";
const std::string kTickComic = "item right\nsettle\nawait 全选\ntap 187 170\nsettle\n";

// Two chapters downloading, the first holding a page or more.
const std::string kTwoDownloading = "server page-delay 1\n" + apptest::askForChapters({"第5话", "第6话"}) +
                                    downloadScreen(2) + "timeout 60\nawait ~1/15\ntimeout 20\n";

// The comic's row on the shelf's download list says `state` (下载中, 已暂停) in the last tree.
std::function<void(const ProgramRun&, const std::filesystem::path&)> comicSays(const std::string& state) {
    return [state](const ProgramRun& run, const std::filesystem::path&) {
        EXPECT_TRUE(apptest::treeShows(run, state)) << state << "\n" << apptest::lastTree(run);
    };
}
// The next start: the shelf's download list as stored (printed), then the comic's download screen,
// where both chapters finish with nothing tapped.
const std::string kListedThenFinished =
    kShelfDownloads + "settle\ntree\ntap 187 110\nsettle\nawait 全部(2)\ntimeout 60\nawait 完成(2)\n";
// The next start: the comic's download screen, where both chapters finish with nothing tapped.
const std::string kBothFinish = downloadScreen(2) + "timeout 60\nawait 完成(2)\n";

// The run never said that the control failed: what it asked for was stored.
void saidNoFailure(const ProgramRun& run, const std::filesystem::path&) {
    EXPECT_EQ(run.seen.find("开始下载失败，请重试"), std::string::npos) << run.seen;
    EXPECT_EQ(run.seen.find("暂停失败，请重试"), std::string::npos) << run.seen;
}

// Three chapters downloading, the first holding a page or more, the others' page lists stored.
const std::string kThreeDownloading = "server page-delay 1\n" +
                                      apptest::askForChapters({"第5话", "第6话", "第7话"}) + downloadScreen(3) +
                                      "timeout 60\nawait ~1/15\ntimeout 20\n";
// 开始阅读 opens the reader over the first chapter (pausing every download, as the reader does when
// downloads are not to run while reading), then the reader is left.
const std::string kReaderOpenedAndLeft =
    "link lumbrel://?bigBookId=10001&source=lumbrelWidget\nsettle\ntap 开始阅读\nawait ~第1话 1/13\nback\n"
    "await 开始阅读\nback\nawait 专题推荐\n";

// What the comic's download screen showed of each chapter as a control ended, to be found again at
// the next start.
std::map<std::string, std::string>& picturesShown(const std::string& row) {
    static std::map<std::string, std::map<std::string, std::string>> shown;
    return shown[row];
}

// A control of `chapters` that the disk has room for in one step but not in several: either it was
// stored whole (the screen says nothing failed, and every chapter shows `asked`) or not at all (the
// screen says `failure`, and every chapter shows as before); never a part of it. What each chapter
// shows is noted for the next start.
std::function<void(const ProgramRun&, const std::filesystem::path&)> wholeOrNothing(
    const std::string& row, std::vector<std::string> chapters, std::string before, std::string asked,
    std::string failure) {
    return [=](const ProgramRun& run, const std::filesystem::path&) {
        // Said in a tree printed while the message showed; the rows as the last tree shows them.
        const bool said = run.seen.find(failure) != std::string::npos;
        const std::string tree = apptest::lastTree(run);
        std::printf("%s: %s\n", row.c_str(),
                    said ? "the screen said the control failed" : "the screen said nothing failed");
        for (const auto& chapter : chapters) {
            const auto shown = shownFor(run, chapter);
            ASSERT_TRUE(shown) << chapter << "\n" << run.seen;
            EXPECT_EQ(shown->picture, said ? before : asked)
                << chapter << (said ? ": the screen said " + failure : ": stored") << "\n" << tree;
            picturesShown(row)[chapter] = shown->picture;
        }
    };
}
// The next start shows each chapter as the control left it.
std::function<void(const ProgramRun&, const std::filesystem::path&)> asLeft(const std::string& row) {
    return [row](const ProgramRun& run, const std::filesystem::path&) {
        for (const auto& [chapter, picture] : picturesShown(row)) {
            const auto shown = shownFor(run, chapter);
            ASSERT_TRUE(shown) << chapter << "\n" << run.seen;
            EXPECT_EQ(shown->picture, picture) << chapter << "\n" << apptest::lastTree(run);
        }
    };
}

// Room for the database's write-ahead log to take two pages of the database (4,096 bytes each, with
// a 24-byte frame header) and no more: one change of a comic's chapter rows and of its own row.
// An UPDATE that leaves a page as it was writes nothing to the log.
constexpr std::uint64_t kLogRoomForOneChange = 2 * (4096 + 24);

const bool registered = apptest::addFailureRows({
    // ▶ on a paused chapter: its resume can't be stored, so no page of it is fetched; the screen
    // says the start failed, and the row stays paused at its count, as the next start finds it.
    {"control_paused_row_start_no_room", "▶ on a paused chapter of the comic's download screen", Failure::NoRoom,
     kSecondChapterPaused,
     downloadScreen(2) + "settle\n" + kTapSecondRowButton + "await 开始下载失败，请重试\nsettle\ntree\n",
     storedThenStarted(2, kTapSecondRowButton), waitsToBeStarted("start", "第6话", true),
     waitsToBeStarted("start", "第6话", false)},

    // The same chapter started from the screen's edit mode: 编辑, the chapter ticked, 开始.
    {"control_edit_start_no_room", "编辑 → 开始 on a paused chapter of the comic's download screen",
     Failure::NoRoom, kSecondChapterPaused,
     downloadScreen(2) + "settle\ntap 编辑\nsettle\ntap 第6话\nsettle\ntap 开始\nawait 开始下载失败，请重试\nsettle\ntree\n",
     storedThenStarted(2, kTapSecondRowButton), waitsToBeStarted("edit", "第6话", true),
     waitsToBeStarted("edit", "第6话", false)},

    // ↓ on a chapter whose pages failed: their retry can't be stored, so none is fetched again; the
    // screen says so, and the next start finds the chapter failed as it was.
    {"control_failed_pages_retry_no_room", "↓ on a chapter whose pages failed", Failure::NoRoom, kPagesFailed,
     downloadScreen(1) + "settle\n" + kTapFirstRowButton + "await 开始下载失败，请重试\nsettle\ntree\n",
     storedThenStarted(1, kTapFirstRowButton), waitsToBeStarted("retry", "第5话", true),
     waitsToBeStarted("retry", "第5话", false)},

    // The mobile-data alert's 暂停下载 while two chapters download: the pause can't be stored, so
    // nothing stops; the screen says so and shows both chapters downloading, and the next start
    // finds neither paused: both finish with nothing tapped.
    {"control_mobile_data_pause_no_room", "the mobile-data alert's 暂停下载 while two chapters download",
     Failure::NoRoom, "server page-delay 1\n" + apptest::askForChapters({"第5话", "第6话"}) + downloadScreen(2) +
         "timeout 60\nawait ~1/15\ntimeout 20\n",
     "server page-delay 60\n" + downloadScreen(2) +
         "settle\nawait @shelf_pause\nnetwork mobile\nawait 暂停下载\ntap 暂停下载\nawait 暂停失败，请重试\ntree\n",
     downloadScreen(2) + "settle\ntree\ntimeout 60\nawait 完成(2)\n", everyChapterDownloads, noChapterPaused},

    // The comic's ⏸ on the shelf's download list: its chapters' pause can't be stored, so they go
    // on; the screen says so, the row still says 下载中, and the next start finishes them.
    {"control_comic_pause_no_room", "⏸ on the comic's row of the shelf's download list", Failure::NoRoom,
     kTwoDownloading,
     "server page-delay 60\n" + kShelfDownloads + "await 下载中\n" + kTapComicButton +
         "await 暂停失败，请重试\nsettle\ntree\n",
     kListedThenFinished, comicSays("下载中"), comicSays("下载中")},

    // The same pause from the list's edit mode: 编辑, the comic ticked, 暂停.
    {"control_comic_bulk_pause_no_room", "编辑 → 暂停 on the shelf's download list", Failure::NoRoom, kTwoDownloading,
     "server page-delay 60\n" + kShelfDownloads + "await 下载中\n" + kTickComic + "tap 暂停\n" +
         "await 暂停失败，请重试\nsettle\nitem right\nsettle\ntree\n",
     kListedThenFinished, comicSays("下载中"), comicSays("下载中")},

    // The paused comic's ▶: its start can't be stored, so nothing is fetched; the screen says so,
    // the row still says 已暂停, and the next start finds the chapter paused.
    {"control_comic_start_no_room", "▶ on the paused comic's row of the shelf's download list", Failure::NoRoom,
     kSecondChapterPaused,
     kShelfDownloads + "await 已暂停\n" + kTapComicButton + "await 开始下载失败，请重试\nsettle\ntree\n",
     kShelfDownloads + "settle\ntree\n", comicSays("已暂停"), comicSays("已暂停")},

    // ▶ on a paused chapter while the server refuses every page picture: the start is stored, so
    // the screen says nothing failed; the chapter's pages fail and its row ends with ↓; the next
    // start fetches them again and both chapters finish with nothing tapped.
    {"control_paused_row_start_refused", "▶ on a paused chapter while the server refuses its pages",
     Failure::Refused, kSecondChapterPaused,
     "server refuse /images/page/\n" + downloadScreen(2) + "settle\n" + kTapSecondRowButton +
         "timeout 60\nawait-gone @shelf_pause\ntimeout 20\nsettle\ntree\n",
     kBothFinish,
     [](const ProgramRun& run, const std::filesystem::path& home) {
         saidNoFailure(run, home);
         const auto shown = shownFor(run, "第6话");
         ASSERT_TRUE(shown) << run.seen;
         EXPECT_EQ(shown->picture, "shelf_pending") << apptest::lastTree(run);
     },
     nullptr},

    // ↓ on a chapter whose pages failed while the server still refuses them: the retry is stored,
    // the pages fail again; the next start fetches them and the chapter finishes.
    {"control_failed_pages_retry_refused", "↓ on a chapter whose pages failed while the server refuses them",
     Failure::Refused, kPagesFailed,
     "server refuse /images/page/\n" + downloadScreen(1) + "settle\n" + kTapFirstRowButton +
         "timeout 60\nawait-gone @shelf_pause\ntimeout 20\nsettle\ntree\n",
     downloadScreen(1) + "timeout 60\nawait 完成(1)\n", saidNoFailure, nullptr},

    // The paused comic's ▶ while the server refuses every page picture (a little late, so that the
    // start is seen): stored, so no failure is said and the row says 下载中; once the chapter's pages
    // have failed the row says 已暂停 at once, as the comic's chapters do, and so does the comic's
    // stored state; the next start finishes both chapters with nothing tapped.
    {"control_comic_start_refused", "▶ on the paused comic's row while the server refuses its pages",
     Failure::Refused, kSecondChapterPaused,
     "server refuse /images/page/\nserver page-delay 0.3\n" + kShelfDownloads + "await 已暂停\n" + kTapComicButton +
         "await 下载中\ntimeout 40\nawait 已暂停\ntimeout 20\nsettle\ntree\n",
     kListedThenFinished,
     [](const ProgramRun& run, const std::filesystem::path& home) {
         saidNoFailure(run, home);
         comicSays("已暂停")(run, home);
         const auto database = home / "Documents" / "Main.sqlite";
         EXPECT_EQ(apptest::rowsOf(database, "select status from part_download_table order by part_number"), "6\n5\n");
         EXPECT_EQ(apptest::rowsOf(database, "select download_state from book_download_table"), "4\n")
             << "the comic's stored state follows its chapters";
     },
     nullptr},
    // The reader opened while three chapters download: its pause of every download can't be stored,
    // so every chapter goes on in the order it was asked for. Their pages, held back while the
    // reader shows, then meet the full disk one chapter after the other: the first chapter asked
    // for is the first to end, while the last still downloads.
    {"control_reader_pause_all_no_room", "the reader opened while three chapters download, then left",
     Failure::NoRoom, kThreeDownloading,
     "server page-delay 60\n" + kReaderOpenedAndLeft + downloadScreen(3) +
         "server page-delay 1\ntimeout 120\nawait @shelf_pending\ntimeout 20\ntree\n",
     downloadScreen(3) + "timeout 60\nawait 完成(3)\n",
     [](const ProgramRun& run, const std::filesystem::path&) {
         const auto first = shownFor(run, "第5话");
         const auto last = shownFor(run, "第7话");
         ASSERT_TRUE(first && last) << run.seen;
         EXPECT_EQ(first->picture, "shelf_pending") << apptest::lastTree(run);
         EXPECT_EQ(last->picture, "shelf_pause") << apptest::lastTree(run);
     },
     nullptr},

    // 编辑 → 全选 → 暂停 with room for one change of the download tables: the three chapters' pause
    // is one step, stored whole (every row ↓) or, where even that finds no room, not at all (every
    // row ⏸ and the screen says the pause failed); never the first chapter paused while the screen
    // says the pause failed. The next start shows the chapters as the control left them.
    {"control_chapters_pause_little_room", "编辑 → 全选 → 暂停 on the comic's download screen, room for one change",
     Failure::NoRoom, kThreeDownloading, "tap 暂停\nawait-gone 暂停中...\ntree\nsettle\ntree\n",
     downloadScreen(3) + "settle\ntree\n",
     wholeOrNothing("chapters_pause", {"第5话", "第6话", "第7话"}, "shelf_pause", "shelf_pending", "暂停失败，请重试"),
     asLeft("chapters_pause"), {}, "3m",
     "server page-delay 60\n" + downloadScreen(3) + "settle\ntap 编辑\nsettle\ntap 全选\nsettle\n", kLogRoomForOneChange},

    // ▶ on a chapter the comic's ⏸ paused while it waited for its page list, with room for one
    // change: its resume (back to asking for its list) and the retry of its failed pages are one
    // step, stored (the row ⏸, nothing said, and the next start finishes it) or not (the row ↓ and
    // the screen says the start failed); never the start stored under the word that it failed.
    {"control_paused_row_start_little_room",
     "▶ on a chapter paused before its page list came, room for one change", Failure::NoRoom,
     kSecondChapterPaused, kTapThirdRowButton + "tree\nsettle\ntree\n",
     downloadScreen(3) + "timeout 60\nawait 完成(2)\n",
     wholeOrNothing("paused_row_start", {"第7话"}, "shelf_pending", "shelf_pause", "开始下载失败，请重试"), nullptr,
     {}, "3m",
     "server list-delay 60\n" + apptest::askForChapters({"第7话"}) + kShelfDownloads + "await 下载中\n" +
         kTapComicButton + "await 已暂停\ntap 187 110\nsettle\nawait 全部(3)\nsettle\n",
     kLogRoomForOneChange},
});

}  // namespace failure_rows_controls
