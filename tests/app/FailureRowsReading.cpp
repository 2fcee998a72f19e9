// Rows of the failure table for reading and collecting: the reading record with the shelf's history
// row, and the detail page's 收藏. A comic read to 第2话 names that chapter in 书架 → 历史 (with the
// row's action button) after any chapter that could not be shown or stored, and a chapter whose page
// list never came is shown without a page count; collecting is decided by what the device stores,
// the server's copy being sent and not waited for.
#include <string>

#include <gtest/gtest.h>

#include "tests/app/FailureTable.h"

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
    {"collecting_refused", "收藏 on the comic's page", Failure::Refused, kComicPage,
     "server refuse bigbookcollectadd\n" + kComicPage + "item right\nawait 添加书架成功请点击书架查看\n",
     kCollected, nullptr, nullptr},
});

}  // namespace failure_rows_reading
