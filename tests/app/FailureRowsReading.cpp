// Rows of the failure table for reading and collecting: the reading record with the shelf's history
// row, and the detail page's 收藏. A comic read to 第2话 names that chapter in 书架 → 历史 (with the
// row's action button) after any chapter that could not be shown or stored, and a chapter whose page
// list never came is shown without a page count; collecting is decided by what the device stores,
// the server's copy being sent and not waited for. Over a slow network, the page shown follows its
// chapter while the chapter's page list comes late: every view of it says the count that came, and
// a turn the list arrives in keeps its direction.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/DownloadScreens.h"
#include "tests/app/FailureTable.h"
#include "tests/app/StoredRows.h"

namespace failure_rows_reading {

using apptest::Failure;
using apptest::FailureRow;
using testsupport::ProgramRun;
namespace fs = std::filesystem;

// The sample comic's page, and its chapter grid turned to list the oldest chapters first.
const std::string kComicPage = "link lumbrel://?bigBookId=10001&source=lumbrelWidget\nsettle\nawait 逆序\n";
const std::string kOldestFirst = "tap 逆序\nsettle\n";

// The comic read to 第2话, then back on its page.
const std::string kReadToChapter2 =
    kComicPage + kOldestFirst + "await 第2话\ntap 第2话\nsettle\nawait ~第2话 1/\nback\nsettle\nawait 继续阅读\n";

// A chapter never downloaded nor opened, tapped on the comic's page, whose pages can't come: the
// failure's text, the overlay gone, back on the comic's page, which still offers to read on.
std::string chapterThatFails(const std::string& chapter) {
    return "await " + chapter + "\ntap " + chapter +
           "\nawait ~章节请求失败\nawait-gone @DirureLoadingView\nsettle\nback\nsettle\nawait 继续阅读\n";
}

// The next start: 书架 → 历史 names the chapter read with the row's action button (tagged with the
// comic's id), and the comic's 继续阅读 opens that chapter.
const std::string kHistoryShowsChapter2 = R"(tap 书架
settle
tap 历史
settle
await 星辰传说
await 看到：第2话
await #10001
tree
link lumbrel://?bigBookId=10001&source=lumbrelWidget
settle
await 继续阅读
tap 继续阅读
settle
await ~第2话 1/
)";

void historyRowNamesChapter2(const ProgramRun& run, const fs::path&) {
    const std::string tree = apptest::lastTree(run);
    EXPECT_EQ(tree.find("\"未看\""), std::string::npos) << tree;
}

// The next start's collection: the comic listed, its page showing the collected mark.
const std::string kCollected = R"(tap 书架
settle
tap 收藏
settle
await 星辰传说
)" + kComicPage + "await @comicDetail_collectBt_hl\n";

// The reader opened on 第2话 (its pages at hand), then 第6话 chosen from the reader's own chapter
// grid: its page list never came and can't come now, so the status strip, and the panel's page
// label once the panel is opened again, name the chapter without a page count.
const std::string kFarChapterFromTheGrid = kComicPage + R"(tap 继续阅读
settle
await ~第2话 1/
tap 187 333
settle
await @bookread_downpartlist_img
tap @bookread_downpartlist_img
settle
await 第6话
tap 第6话
settle
await ~第6话
await ~离线
timeout 3
await-gone ~第6话 1/
await-gone ~1/1
tap 187 333
settle
await 左手模式
await-gone ~1/
timeout 20
)";

// 第21话 and 第22话 downloaded (第20话, which the chapter list gives 18 pages and whose page list
// brings 16, never opened).
const std::string kTwoLaterChaptersDownloaded = apptest::askForChapters({"第21话", "第22话"}) +
                                                apptest::downloadScreen(2) + "timeout 60\nawait 完成(2)\ntimeout 20\n";

// 第21话 opened with the download screen's ▶ (its row is the first), its first-reading tip put away.
const std::string kChapter21Opened = apptest::downloadScreen(2) +
                                     "tap 343 139\nawait ~第21话 1/\nawait @danmu_tip_iphone6\ntap @danmu_tip_iphone6\n"
                                     "await-gone @danmu_tip_iphone6\n";

// 第20话's page list (asked for when 第21话 opened) comes 10 s late: a turn back shows its last
// listed page, the panel opened over it says so, and when the list comes the panel's label follows
// the status strip to the count that came, with the panel left open.
const std::string kPanelOpenWhenTheListComes = "server list-delay 10\n" + kChapter21Opened + R"(tap 20 333
await ~第20话 18/18
tap 187 333
await 左手模式
await 18/18
await ~第20话 16/16
await 16/16
await-gone 18/18
await 左手模式
)";

// 第20话's page list refused when 第21话 opens and when the turn back shows its last listed page;
// the page's 刷新 asks for it again, and it comes 0.15 s late, while the finger of a back swipe
// from that page moves: the swipe goes back a page, to 15/16.
const std::string kBackSwipeWhenTheListComes = "server refuse comicsread_v3\n" + kChapter21Opened + R"(tap 20 333
settle
await ~第20话 18/18
await 刷新
server refuse off
server list-delay 0.15
tap 刷新
swipe 60 333 315 333
settle
await ~第20话 15/16
)";

std::string nextStartOpens(const std::string& page) {
    return kComicPage + "await 继续阅读\ntap 继续阅读\nsettle\nawait ~第20话 " + page + "\n";
}

std::function<void(const ProgramRun&, const fs::path&)> storedPosition(const std::string& rows) {
    return [rows](const ProgramRun&, const fs::path& home) {
        EXPECT_EQ(apptest::rowsOf(home / "Documents" / "Main.sqlite",
                                  "select part_number, page_number, total_page from read_history"),
                  rows);
    };
}

[[maybe_unused]] const bool registered = apptest::addFailureRows({
    {"history_row_after_a_chapter_offline", "a chapter never downloaded tapped after reading to 第2话", Failure::NoNetwork,
     kReadToChapter2, kComicPage + kOldestFirst + chapterThatFails("第10话"), kHistoryShowsChapter2, nullptr,
     historyRowNamesChapter2},
    {"history_row_after_the_network_cut", "a chapter never downloaded tapped after reading to 第2话",
     Failure::NetworkCut, kReadToChapter2, kComicPage + "network none\n" + chapterThatFails("第23话"),
     kHistoryShowsChapter2, nullptr, historyRowNamesChapter2},
    {"history_row_after_a_refused_page_list", "a chapter never opened tapped after reading to 第2话", Failure::Refused,
     kReadToChapter2, "server refuse comicsread_v3\n" + kComicPage + chapterThatFails("第23话"),
     kHistoryShowsChapter2, nullptr, historyRowNamesChapter2},
    {"page_count_of_a_chapter_never_listed_offline", "a chapter whose pages never came chosen in the reader's grid",
     Failure::NoNetwork, kReadToChapter2, kFarChapterFromTheGrid, kHistoryShowsChapter2, nullptr,
     historyRowNamesChapter2},
    {"history_row_after_a_chapter_with_no_room", "a chapter never opened tapped after reading to 第2话", Failure::NoRoom,
     kReadToChapter2, kComicPage + "await 第23话\ntap 第23话\nsettle\nawait ~第23话 1/\n", kHistoryShowsChapter2,
     nullptr, historyRowNamesChapter2},
    {"collecting_no_room", "收藏 on the comic's page after reading to 第2话", Failure::NoRoom, kReadToChapter2,
     kComicPage + "item right\nawait 加入收藏失败，请重试\n",
     "tap 书架\nsettle\ntap 收藏\nsettle\nawait 书架空空如也\n" + kComicPage + "await @comicDetail_collectBt_nor\n" +
         "back\nsettle\n" + kHistoryShowsChapter2,
     nullptr, historyRowNamesChapter2},
    {"collecting_offline", "收藏 on the comic's page", Failure::NoNetwork, kComicPage,
     kComicPage + "item right\nawait 添加书架成功请点击书架查看\n", kCollected, nullptr, nullptr},
    {"panel_follows_a_late_page_list", "the panel opened over a chapter whose page list comes late",
     Failure::SlowNetwork, kTwoLaterChaptersDownloaded, kPanelOpenWhenTheListComes, nextStartOpens("16/16"), nullptr,
     storedPosition("20|16|16\n")},
    {"back_swipe_while_the_page_list_comes", "a back swipe from a chapter's last page as its page list comes",
     Failure::SlowNetwork, kTwoLaterChaptersDownloaded, kBackSwipeWhenTheListComes, nextStartOpens("15/16"), nullptr,
     storedPosition("20|15|16\n")},
    {"collecting_refused", "收藏 on the comic's page", Failure::Refused, kComicPage,
     "server refuse bigbookcollectadd\n" + kComicPage + "item right\nawait 添加书架成功请点击书架查看\n",
     kCollected, nullptr, nullptr},
});

}  // namespace failure_rows_reading
