// The failure table's rows of deletions: downloaded chapters deleted from the shelf's download list
// and from the comic's download screen, comics removed from the shelf's collection and history, and
// a sticker pack deleted in the DIY editor, each on a disk with no room. A row leaves a list only
// once its removal is stored; otherwise the screen says the deletion failed and keeps the row, and
// a downloaded chapter keeps its pages, so that the next start, online or offline, finds it as it
// was and fetches nothing again.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/DownloadScreens.h"
#include "tests/app/FailureTable.h"
#include "tests/app/LaunchScripts.h"
#include "tests/support/ProgramRun.h"

namespace failure_rows_deletes {

using apptest::Failure;
using apptest::FailureRow;
using apptest::downloadScreen;
using apptest::kTwoChaptersDownloaded;
using apptest::lastTree;
using apptest::Shown;
using apptest::shownFor;
using apptest::treeShows;
using testsupport::ProgramRun;
namespace fs = std::filesystem;

// What a failed deletion of downloaded chapters says.
const std::string kDeleteFailed = "删除失败，请重试";

// The page files of the downloaded chapters, all comics together.
std::size_t pageFiles(const fs::path& home) {
    std::size_t count = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(home / "Library" / "vcomics", ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) ++count;
    return count;
}

// The two chapters downloaded before: 15 and 18 pages, each with its file.
void bothChaptersWhole(const ProgramRun& run, const fs::path& home) {
    EXPECT_EQ(shownFor(run, "第5话").value_or(Shown{}).count, "15/15") << lastTree(run);
    EXPECT_EQ(shownFor(run, "第6话").value_or(Shown{}).count, "18/18") << lastTree(run);
    EXPECT_TRUE(treeShows(run, "完成(2)")) << lastTree(run);
    EXPECT_EQ(pageFiles(home), 33u);
}

// The shelf's download list in edit mode, every comic ticked and deleted.
const std::string kDeleteAllDownloads = R"(tap 书架
settle
tap 下载
settle
await 星辰传说
item right
settle
await 全选
tap 全选
settle
tap 删除
await )" + kDeleteFailed + "\ntree\n";

// The comic's download screen in edit mode, 第6话 ticked and deleted.
const std::string kDeleteChapter6 = downloadScreen(2) + R"(tap 编辑
settle
tap 第6话
settle
tap 删除
await )" + kDeleteFailed + "\ntree\n";

// The sample comic's page, and the comic collected there.
const std::string kComicPage = "link lumbrel://?bigBookId=10001&source=lumbrelWidget\nsettle\nawait 逆序\n";
const std::string kCollect = kComicPage + "item right\nawait 添加书架成功请点击书架查看\n";
// The comic read to 第2话, which puts it into the shelf's history.
const std::string kReadToChapter2 = kComicPage +
                                    "tap 逆序\nsettle\nawait 第2话\ntap 第2话\nsettle\nawait ~第2话 1/\nback\nsettle\n"
                                    "await 继续阅读\n";

// The shelf's list (收藏 or 历史) showing the sample comic.
std::string shelfList(const std::string& list) {
    return "tap 书架\nsettle\ntap " + list + "\nsettle\nawait 星辰传说\n";
}
// The list's edit mode, a row removed with its own button (at `button`: the list's first row
// is at 103, its third at 353), the question confirmed.
std::string removeRow(const std::string& button, const std::string& failure) {
    return "item right\nsettle\ntap " + button + "\nsettle\nawait 确定\ntap 确定\nawait " + failure +
           "\nsettle\ntree\n";
}
// The collection shows the comic below its two advertisements, 幻影物语 and 银河物语.
const std::string kCollectionWithItsAd = shelfList("收藏") + "await 幻影物语\nawait 银河物语\nsettle\n";
// The collection drawn as covers (stored with room), the comic's cover (the third, after the two
// advertisements) ticked in edit mode and the ticked comics removed from the right button, the
// question confirmed.
const std::string kCovers = "settle\nback\nsettle\ntap 书架\nsettle\ntap 收藏\nsettle\nitem left\nsettle\nawait @BookShelfStyleCellItemView\n";
std::string removeTickedCover(const std::string& failure) {
    return kCollectionWithItsAd + "item right\nsettle\ntap 300 140\nsettle\nawait @shelf_checked\nitem right\nsettle\nawait 确定\ntap 确定\nawait " +
           failure + "\nsettle\ntree\n";
}
// In the list's edit mode, everything in it removed from the left button, the question confirmed.
std::string removeAll(const std::string& list, const std::string& failure) {
    return shelfList(list) + "item right\nsettle\nitem left\nsettle\nawait 确定\ntap 确定\nawait " + failure +
           "\nsettle\ntree\n";
}

void listsTheComic(const ProgramRun& run, const fs::path&) {
    EXPECT_TRUE(treeShows(run, "星辰传说")) << lastTree(run);
    EXPECT_FALSE(treeShows(run, "书架空空如也")) << lastTree(run);
}

void listsTheAd(const ProgramRun& run, const fs::path& home) {
    EXPECT_TRUE(treeShows(run, "幻影物语")) << lastTree(run);
    listsTheComic(run, home);
}

const std::string kCollectionAtTheNextStart = shelfList("收藏") + "settle\ntree\n";
const std::string kHistoryAtTheNextStart = shelfList("历史") + "await 看到：第2话\nsettle\ntree\n";

const bool registered = apptest::addFailureRows({
    // Every comic of the shelf's download list deleted: the chapters' rows can't be removed, so the
    // list says so and keeps the comic, and the pages stay with them; the next start, offline,
    // reads both chapters whole.
    {"download_list_delete_no_room", "every comic of the shelf's download list deleted", Failure::NoRoom,
     kTwoChaptersDownloaded, kDeleteAllDownloads, "network none\n" + downloadScreen(2) + "settle\ntree\n",
     [](const ProgramRun& run, const fs::path& home) {
         EXPECT_TRUE(treeShows(run, "星辰传说")) << lastTree(run);
         EXPECT_TRUE(treeShows(run, "已下载数:2个")) << lastTree(run);
         EXPECT_EQ(pageFiles(home), 33u);
     },
     bothChaptersWhole},

    // One chapter deleted on the comic's download screen: it stays listed, with the tabs' numbers,
    // and keeps its pages; the next start, online, lists it finished and fetches nothing.
    {"download_screen_delete_no_room", "a chapter deleted on the comic's download screen", Failure::NoRoom,
     kTwoChaptersDownloaded, kDeleteChapter6, downloadScreen(2) + "settle\ntree\n",
     [](const ProgramRun& run, const fs::path& home) {
         EXPECT_TRUE(treeShows(run, "第6话")) << lastTree(run);
         EXPECT_TRUE(treeShows(run, "全部(2)")) << lastTree(run);
         EXPECT_TRUE(treeShows(run, "完成(2)")) << lastTree(run);
         EXPECT_EQ(pageFiles(home), 33u);
     },
     bothChaptersWhole},

    // A comic removed from the shelf's collection, its history, and the lists emptied or their
    // ticked rows removed: each list says the removal failed and keeps the comic, which the next
    // start lists too.
    {"collection_row_removed_no_room", "a comic's row removed from the shelf's collection", Failure::NoRoom, kCollect,
     kCollectionWithItsAd + removeRow("325 353", "取消收藏失败，请重试"), kCollectionAtTheNextStart,
     listsTheComic, listsTheComic},
    {"collection_ticked_removed_no_room", "a comic's cover ticked and removed from the shelf's collection",
     Failure::NoRoom, kCollect + kCovers, removeTickedCover("取消收藏失败，请重试"), kCollectionAtTheNextStart,
     listsTheComic, listsTheComic},
    // The advertisement 幻影物语 removed from the collection: it is hidden for the day only once
    // that is stored, so with no room it stays, and the next start shows it too.
    {"collection_ad_row_removed_no_room", "an advertisement's row removed from the shelf's collection",
     Failure::NoRoom, kCollect, kCollectionWithItsAd + removeRow("325 103", "取消收藏失败，请重试"),
     kCollectionWithItsAd + "settle\ntree\n", listsTheAd, listsTheAd},
    {"collection_emptied_no_room", "the shelf's collection emptied", Failure::NoRoom, kCollect,
     removeAll("收藏", "取消收藏失败，请重试"), kCollectionAtTheNextStart, listsTheComic, listsTheComic},
    {"history_row_removed_no_room", "a comic's row removed from the shelf's history", Failure::NoRoom, kReadToChapter2,
     shelfList("历史") + removeRow("325 103", "删除记录失败，请重试"), kHistoryAtTheNextStart, listsTheComic, listsTheComic},
    {"history_emptied_no_room", "the shelf's history emptied", Failure::NoRoom, kReadToChapter2,
     removeAll("历史", "删除记录失败，请重试"), kHistoryAtTheNextStart, listsTheComic, listsTheComic},

    // A downloaded sticker pack deleted in the DIY editor: its folder goes first, which makes the
    // room its record needs, so the row offers 下载 again, now and at the next start.
    {"sticker_pack_delete_no_room", "a downloaded sticker pack deleted in the DIY editor", Failure::NoRoom,
     apptest::kSignIn + apptest::kStickerPackList + "tap 下载\nsettle\nawait 删除\n",
     apptest::kStickerPackList + "await 删除\ntap 删除\nsettle\nawait-gone 删除\ntree\n",
     apptest::kStickerPackList + "tree\n",
     [](const ProgramRun& run, const fs::path& home) {
         EXPECT_EQ(apptest::packButton(lastTree(run), "热血贴纸1"), "下载") << lastTree(run);
         EXPECT_FALSE(fs::exists(home / "Library" / "stamps" / "pack1"));
     },
     [](const ProgramRun& run, const fs::path&) {
         EXPECT_EQ(apptest::packButton(lastTree(run), "热血贴纸1"), "下载") << lastTree(run);
     }},
});

}  // namespace failure_rows_deletes
