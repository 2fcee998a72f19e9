// The failure table's rows of the download queue: chapters asked for from the comic's chooser, and a
// paused chapter's row tapped on the comic's download screen, meeting no room, no network, the
// network cut part-way and the server refusing the chapters' page lists. The screen says success
// only for rows that were stored, keeps what could not be stored on offer, and the next start's
// download screen shows what was stored; a failed download goes on at the next start or when its
// row is tapped.
#include <filesystem>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/DownloadScreens.h"
#include "tests/app/FailureTable.h"
#include "tests/app/LaunchScripts.h"
#include "tests/support/ProgramRun.h"

namespace failure_rows_downloads {

using apptest::Failure;
using apptest::FailureRow;
using apptest::downloadScreen;
using apptest::kTwoChaptersDownloaded;
using apptest::Shown;
using apptest::shownFor;
using apptest::treeShows;
using testsupport::ProgramRun;

// The sample comic's chooser, the chapters ticked and the start confirmed; the hand-over runs.
std::string chooseAndStart(std::initializer_list<const char*> chapters) {
    std::string script = "link lumbrel://?bigBookId=10001&source=lumbrelWidget\nsettle\ntap 下载\nsettle\nawait 来源：漫画岛\n";
    for (const char* chapter : chapters) script += std::string("tap ") + chapter + "\n";
    return script + "wait 0.3\ntap 开始下载\nwait 0.3\ntap 确定\n";
}

// From the chooser back to the book city, on the way to the comic's download screen.
const std::string kChooserToDownloadScreen = "settle\nback\nsettle\nback\nsettle\n";

// The second row's state button on the comic's download screen (the rows in queueing order).
const std::string kTapSecondRowButton = "tap 343 209\n";

void expectPicture(const ProgramRun& run, const std::string& name, const std::string& picture) {
    const auto shown = shownFor(run, name);
    ASSERT_TRUE(shown) << name << "\n" << run.seen;
    EXPECT_EQ(shown->picture, picture) << name << "\n" << apptest::lastTree(run);
}

// Both chapters finish at the next start, with nothing tapped.
const std::string kBothFinishAtTheNextStart = downloadScreen(2) + "timeout 60\nawait 完成(2)\nsettle\ntree\n";
void bothFinished(const ProgramRun& run, const std::filesystem::path&) {
    EXPECT_EQ(shownFor(run, "第5话").value_or(Shown{}).count, "15/15") << run.seen;
    EXPECT_EQ(shownFor(run, "第6话").value_or(Shown{}).count, "18/18") << run.seen;
}

// The second chapter paused part-way with room and network: the first finished, the second
// holding a page or more.
const std::string kSecondChapterPaused =
    "server page-delay 1\n" + apptest::askForChapters({"第5话", "第6话"}) + downloadScreen(2) +
    "timeout 60\nawait ~1/18\n" + kTapSecondRowButton + "await-gone @shelf_pause\ntimeout 20\nserver page-delay 0\n";
// The next start: the paused row as it was stored (printed), then tapped, and both finish.
const std::string kPausedRowThenTapped =
    downloadScreen(2) + "settle\ntree\n" + kTapSecondRowButton + "timeout 60\nawait 完成(2)\n";
void stillPaused(const ProgramRun& run, const std::filesystem::path&) { expectPicture(run, "第6话", "shelf_pending"); }

const bool registered = apptest::addFailureRows({
    // The chooser on a full disk: no row is written, so no success message; the two chapters stay
    // ticked to be asked for again, and the comic's download list keeps its two old chapters.
    {"download_chooser_no_room", "two chapters asked for from the comic's chooser", Failure::NoRoom,
     kTwoChaptersDownloaded,
     chooseAndStart({"第17话", "第18话"}) + "settle\ntree\nawait 共下载7.75M\n",
     downloadScreen(2) + "settle\ntree\n",
     [](const ProgramRun& run, const std::filesystem::path&) {
         expectPicture(run, "第17话", "vdetail_cellbg_red");
         expectPicture(run, "第18话", "vdetail_cellbg_red");
         expectPicture(run, "第5话", "vdetail_cellbg_orange");
         EXPECT_TRUE(treeShows(run, "全选")) << apptest::lastTree(run);
         EXPECT_EQ(apptest::lastTree(run).find("添加下载任务成功"), std::string::npos) << apptest::lastTree(run);
     },
     [](const ProgramRun& run, const std::filesystem::path&) {
         EXPECT_TRUE(treeShows(run, "全部(2)")) << apptest::lastTree(run);
         EXPECT_FALSE(treeShows(run, "第17话")) << apptest::lastTree(run);
         EXPECT_FALSE(treeShows(run, "第18话")) << apptest::lastTree(run);
         EXPECT_EQ(shownFor(run, "第5话").value_or(Shown{}).count, "15/15") << run.seen;
     }},

    // A paused chapter's row tapped on a full disk: its pages can't be stored, so the row ends
    // failed with the pages it has; the next start shows it paused as stored, and a tap then
    // finishes it.
    {"download_paused_row_no_room", "a paused chapter's row tapped on the comic's download screen", Failure::NoRoom,
     kSecondChapterPaused,
     downloadScreen(2) + "settle\n" + kTapSecondRowButton + "settle\nawait @shelf_pending\ntree\n",
     kPausedRowThenTapped, stillPaused, stillPaused},

    // The same tap with no network: the row's own message, the row as it was.
    {"download_paused_row_no_network", "a paused chapter's row tapped on the comic's download screen",
     Failure::NoNetwork, kSecondChapterPaused,
     downloadScreen(2) + "settle\n" + kTapSecondRowButton + "tree\nawait 网络错误,请稍后再试\n",
     kPausedRowThenTapped, stillPaused, stillPaused},

    // The network gone while the chooser shows: the rows are stored, so the success message is
    // right; the chapters wait, and the next start finishes them.
    {"download_chooser_network_gone", "two chapters asked for from the comic's chooser", Failure::NetworkCut, "",
     "link lumbrel://?bigBookId=10001&source=lumbrelWidget\nsettle\ntap 下载\nsettle\nawait 来源：漫画岛\n"
     "network none\ntap 第5话\ntap 第6话\nwait 0.3\ntap 开始下载\nwait 0.3\ntap 确定\nawait ~添加下载任务成功\n",
     kBothFinishAtTheNextStart, nullptr, bothFinished},

    // The network cut while the first chapter's pages come: the screen shows the chapters as
    // stored, and the next start finishes them.
    {"download_network_cut", "two chapters downloading when the network goes", Failure::NetworkCut, "",
     "server page-delay 0.5\n" + chooseAndStart({"第5话", "第6话"}) + "await ~添加下载任务成功\n" +
         kChooserToDownloadScreen + downloadScreen(2) + "timeout 30\nawait ~2/15\nnetwork none\nsettle\ntree\n"
         "await 全部(2)\n",
     kBothFinishAtTheNextStart,
     [](const ProgramRun& run, const std::filesystem::path&) {
         EXPECT_FALSE(treeShows(run, "完成(2)")) << apptest::lastTree(run);
     },
     bothFinished},

    // The server refusing the chapters' page lists: the rows are stored (the message is right), both
    // chapters end failed, and the next start asks for their lists again and finishes them.
    {"download_page_lists_refused", "two chapters asked for while the server refuses their page lists",
     Failure::Refused, "",
     "server refuse comicsread_v3\n" + chooseAndStart({"第5话", "第6话"}) + "await ~添加下载任务成功\n" +
         kChooserToDownloadScreen + downloadScreen(2) + "await-gone @shelf_pause\nsettle\ntree\nawait 下载(2)\n",
     kBothFinishAtTheNextStart,
     [](const ProgramRun& run, const std::filesystem::path&) {
         expectPicture(run, "第5话", "shelf_pending");
         expectPicture(run, "第6话", "shelf_pending");
     },
     bothFinished},
});

}  // namespace failure_rows_downloads
