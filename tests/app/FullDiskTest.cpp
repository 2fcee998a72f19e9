// The program on a small file system that runs out of room, as two real processes on one home: the
// first asks for two chapters and meets the full disk, the second starts once room is made (or on
// a disk with no room at all). Each row fills the file system to leave the room it names, runs its
// action, and checks the failure state the action ends in, that no transaction was left to roll
// back, and what the next start makes of the home. A second table runs one person's action each on
// a disk with no room (a chapter read, a setting turned, a sticker pack downloaded, a DIY post with
// its picture) after what was stored with room, and checks that nothing stored before changed.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/HomeFolder.h"
#include "tests/app/FailureTable.h"
#include "tests/app/LaunchScripts.h"
#include "tests/app/SmallDisk.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestEnvironment.h"

namespace full_disk_test {

namespace fs = std::filesystem;
using apptest::fileBytes;
using apptest::firstLaunchHome;
using apptest::SmallDisk;
using apptest::writeTemporaries;
using testsupport::ProgramRun;

// The two chapters of the sample comic asked for from its chooser, then the comic's download
// screen with its chapters.
const std::string kAskForTwoChapters = apptest::askForChapters({"第5话", "第6话"});

const std::string kComicDownloadScreen = R"(tap 书架
settle
tap 下载
settle
tap 187 110
settle
await 全部(2)
)";

// The lines of a printed view tree from the one showing `text` on: the row's count and its button's
// picture follow the chapter's name.
struct ChapterRow {
    std::string count;
    std::string picture;
};
std::optional<ChapterRow> chapterRow(const std::string& seen, const std::string& name, bool lastTree = true) {
    const auto tree = lastTree ? seen.rfind("> tree") : seen.find("> tree");
    if (tree == std::string::npos) return std::nullopt;
    std::istringstream lines(seen.substr(tree));
    std::string line;
    while (std::getline(lines, line) && line.find("\"" + name + "\"") == std::string::npos) {}
    if (!lines) return std::nullopt;
    ChapterRow row;
    for (int i = 0; i < 6 && std::getline(lines, line); ++i) {
        const auto quote = line.find("Label");
        if (row.count.empty() && quote != std::string::npos && line.find('/') != std::string::npos) {
            const auto open = line.find('"');
            const auto close = line.rfind('"');
            if (open != std::string::npos && close > open) row.count = line.substr(open + 1, close - open - 1);
        }
        const auto picture = line.find("picture=");
        if (row.picture.empty() && picture != std::string::npos) row.picture = line.substr(picture + 8);
    }
    return row;
}

class FullDisk : public ::testing::Test {
protected:
    ProgramRun runScript(const std::string& name, const std::string& script) {
        const fs::path file = scripts.path() / (name + ".txt");
        std::ofstream(file) << script;
        return ProgramRun::complete({COMIC_READER_PROGRAM, "--home", home().string(), "--script", file.string()});
    }
    fs::path home() const { return diskFolder.path() / "disk" / "home"; }

    testsupport::TempDir diskFolder;
    testsupport::TempDir scripts;
};

// What a row leaves free before its first run.
struct Row {
    const char* name;
    std::uint64_t freeBytes;
};

// Two chapters asked for with little room: they end failed in the comic's download screen (the
// failure's picture on both rows, once no row shows the mark of a running chapter), every failed
// transaction ended cleanly, and once room is made the next start finishes both; a start with no
// room left shows them finished and refuses to collect with its failure message.
TEST_F(FullDisk, ChaptersAskedForOnAFullDiskEndFailedAndFinishOnceThereIsRoom) {
    const std::vector<Row> rows = {
        {"120 KB free: the first pages and their records find no room", 120 * 1024},
        {"300 KB free: some pages of the first chapter are stored, then the room runs out", 300 * 1024},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SmallDisk disk(diskFolder.path() / "disk", "3m");
        if (!disk.mounted()) GTEST_SKIP() << disk.why();
        fs::copy(firstLaunchHome(), home(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        disk.leaveFree(row.freeBytes);

        const ProgramRun first = runScript("first", apptest::kLaterLaunch + kAskForTwoChapters + kComicDownloadScreen +
                                                        "timeout 60\nawait-gone @shelf_pause\nsettle\ntree\n"
                                                        // The screen opened again reads the rows anew.
                                                        "back\nsettle\ntap 187 110\nsettle\nawait 全部(2)\n"
                                                        "settle\ntree\nquit\n");
        EXPECT_TRUE(first.exitedWith(0)) << first.seen;
        EXPECT_EQ(first.seen.find("cannot rollback"), std::string::npos) << first.seen;
        for (const bool reopened : {false, true}) {
            for (const char* chapter : {"第5话", "第6话"}) {
                const auto shown = chapterRow(first.seen, chapter, reopened);
                ASSERT_TRUE(shown) << chapter << "\n" << first.seen;
                std::printf("%s | %s%s: %s %s\n", row.name, reopened ? "the screen opened again, " : "", chapter,
                            shown->count.c_str(), shown->picture.c_str());
                EXPECT_EQ(shown->picture, "shelf_pending") << chapter << " " << shown->count << " " << reopened;
            }
        }

        disk.makeRoom();
        const ProgramRun second = runScript("second", apptest::kLaterLaunch + kComicDownloadScreen +
                                                          "timeout 60\nawait 完成(2)\nsettle\ntree\nquit\n");
        EXPECT_TRUE(second.exitedWith(0)) << second.seen;
        for (const char* chapter : {"第5话", "第6话"}) {
            const auto shown = chapterRow(second.seen, chapter);
            ASSERT_TRUE(shown) << chapter << "\n" << second.seen;
            std::printf("%s | after room is made, %s: %s\n", row.name, chapter, shown->count.c_str());
            EXPECT_EQ(shown->count, chapter == std::string("第5话") ? "15/15" : "18/18");
        }

        // No room at all: the next start shows both chapters finished from what the home holds, and
        // collecting the comic ends in its failure message, the shelf unchanged.
        disk.leaveFree(0);
        const ProgramRun full = runScript("full", apptest::kLaterLaunch + kComicDownloadScreen + R"(await 完成(2)
back
settle
link lumbrel://?bigBookId=10001&source=lumbrelWidget
settle
item right
await 加入收藏失败，请重试
settle
back
settle
tap 收藏
settle
await 书架空空如也
quit
)");
        EXPECT_TRUE(full.exitedWith(0)) << full.seen;
        EXPECT_EQ(full.seen.find("cannot rollback"), std::string::npos) << full.seen;
        fs::remove_all(home());
    }
}

// A disk with no room at all: the program starts with what its home holds, rewriting none of the
// files that already hold the same bytes (the server's key, the service addresses), shows the book
// city, and a picture saved to the album ends in the save's failure message.
TEST_F(FullDisk, AStartOnADiskWithNoRoomRewritesNothingItHolds) {
    SmallDisk disk(diskFolder.path() / "disk", "3m");
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    fs::copy(firstLaunchHome(), home(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const fs::path key = home() / "Resources" / "public_key2.pem";
    struct stat before {};
    ASSERT_EQ(::stat(key.c_str(), &before), 0);
    disk.leaveFree(0);

    const auto albumPictures = [&] {
        std::size_t n = 0;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(home() / "PhotoAlbum", ec)) n += entry.is_regular_file() ? 1 : 0;
        return n;
    };
    const std::size_t pictures = albumPictures();

    // A wallpaper saved to the album ends in its failure message, which names the room; the album
    // keeps what it had.
    const ProgramRun run = runScript("full", apptest::kLaterLaunch + R"(settle
tap 搜索
settle
tap 壁纸精选
settle
await 主角终于出场了（壁纸）
tap 96 350
settle
await 保存
tap 保存
await 保存图片失败，手机存储空间不足
quit
)");
    EXPECT_TRUE(run.exitedWith(0)) << run.seen;
    EXPECT_EQ(albumPictures(), pictures);
    EXPECT_EQ(run.seen.find("cannot write public_key2.pem"), std::string::npos) << run.seen;
    EXPECT_EQ(run.seen.find("cannot rollback"), std::string::npos) << run.seen;
    struct stat after {};
    ASSERT_EQ(::stat(key.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

// The sample comic's chapter read from its page, then the page again.
std::string readChapter(const std::string& chapter) {
    return "link lumbrel://?bigBookId=10001&source=lumbrelWidget\nsettle\nawait " + chapter + "\ntap " + chapter +
           "\nsettle\ntimeout 30\nawait-gone @DirureLoadingView\nsettle\nback\nsettle\ntimeout 20\n";
}

// The picture beside a chapter's name on the comic's page: the read mark on the chapter last read.
std::string chapterMark(const std::string& seen, const std::string& chapter) {
    const auto tree = seen.rfind("> tree");
    if (tree == std::string::npos) return "";
    const auto name = seen.find("\"" + chapter + "\"", tree);
    if (name == std::string::npos) return "";
    const auto line = seen.find('\n', name);
    const auto end = seen.find('\n', line + 1);
    const std::string next = seen.substr(line + 1, end - line - 1);
    const auto picture = next.find("picture=");
    return picture == std::string::npos ? "hidden" : next.substr(picture + 8);
}

const std::string kSettingsScreen = "tap 我的\nsettle\nitem right\nsettle\nawait 软件设置\n";

// Signed in with the sample account, for the posts.
const std::string kSignedIn = apptest::kSignIn + R"(tap 读者001
settle
await 退出登录
back
settle
)";

using apptest::kDiyEditor;
using apptest::kStickerPackList;

// The button a pack's row shows in the last tree the run printed.
std::string packButton(const ProgramRun& run, const std::string& pack) {
    return apptest::packButton(apptest::lastTree(run), pack);
}

std::size_t filesIn(const fs::path& folder) {
    std::size_t n = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) n += entry.is_regular_file() ? 1 : 0;
    return n;
}

// A person's action on a disk with no room, after what was stored with room: the action ends in
// the failure state its screen gives it, nothing crashes, no transaction is left to roll back and
// no write leaves a temporary behind; the next start, with room, finds what was stored before.
struct ActionRow {
    const char* name;
    std::string before;  // run with room
    std::string action;  // run with no room
    std::function<void(const ProgramRun&)> failed;
    std::string nextStart;  // run once room is made
    std::function<void(const ProgramRun&)> kept;
    std::vector<fs::path> keptFiles = {};  // in the home: the same bytes after the action
};

TEST_F(FullDisk, AnActionWithNoRoomEndsFailedAndKeepsWhatWasStored) {
    const std::vector<ActionRow> rows = {
        {"a chapter read: the position read before stays the one stored", readChapter("第20话"),
         readChapter("第22话") + "tree\n",
         // With no room the chapter's page list can't be kept either, so the reading may not even try
         // to store a position for it; when it tries, the failed write is named. Either way what
         // counts is what the next start finds.
         [](const ProgramRun&) {},
         "link lumbrel://?bigBookId=10001&source=lumbrelWidget\nsettle\nawait 第20话\ntree\n",
         [](const ProgramRun& run) {
             EXPECT_EQ(chapterMark(run.seen, "第20话"), "download_has_read") << run.seen;
             EXPECT_EQ(chapterMark(run.seen, "第22话"), "hidden") << run.seen;
         }},
        {"a switch turned: it turns back, the settings file stays whole and the failure is named", "",
         kSettingsScreen + "tap 334 125\nsettle\nawait 竖屏\n",
         [&](const ProgramRun& run) {
             EXPECT_NE(run.seen.find("cannot write UserDefaults.plist: No space left on device"), std::string::npos)
                 << run.seen;
         },
         kSettingsScreen + "await 竖屏\n",
         [](const ProgramRun&) {},
         {"Library/Preferences/UserDefaults.plist"}},
        {"a sticker pack downloaded: it ends failed, the pack downloaded before is kept",
         kSignedIn + kStickerPackList + "tap 下载\nsettle\nawait 删除\n",
         // The first pack offered for download is the second of the list.
         kStickerPackList + "tap 下载\nsettle\nawait-gone @ProgressView\nsettle\ntree\n",
         [&](const ProgramRun& run) {
             EXPECT_EQ(packButton(run, "恋爱贴纸2"), "下载") << run.seen;
             EXPECT_FALSE(fs::exists(home() / "Library" / "stamps" / "pack2"));
         },
         kStickerPackList + "tree\n",
         [&](const ProgramRun& run) {
             EXPECT_EQ(packButton(run, "热血贴纸1"), "删除") << run.seen;
             EXPECT_EQ(packButton(run, "恋爱贴纸2"), "下载") << run.seen;
             EXPECT_EQ(filesIn(home() / "Library" / "stamps" / "pack1" / "Package"), 6u);
         },
         {"Library/stampsdownloadstatus/DownloadStatusRecords.data", "Library/stamps/pack1/pack1_stickers.zip"}},
        {"a DIY post with its picture: the post's failure message, the text kept to send again, the uploads as they were",
         kSignedIn,
         kDiyEditor + "tap 下一步\nsettle\ntap 187 130\nsettle\ntype 满盘的贴子\nsettle\nawait 满盘的贴子\n"
                      "tap 发布\nawait 上传失败，请稍后再试\nsettle\ntree\n",
         [](const ProgramRun& run) {
             EXPECT_NE(run.seen.find("TextView (10,10 355x120) \"满盘的贴子\"", run.seen.rfind("> tree")),
                       std::string::npos)
                 << run.seen;
         },
         "tap 搜索\nsettle\ntap 涂鸦精选\nsettle\nawait 作者大大加油（DIY）\nsettle\ntree\n",
         [](const ProgramRun& run) {
             EXPECT_EQ(run.seen.find("满盘的贴子", run.seen.rfind("> tree")), std::string::npos) << run.seen;
         },
         {"EmbeddedServer/uploads/pictures.journal"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SmallDisk disk(diskFolder.path() / "disk", "3m");
        if (!disk.mounted()) GTEST_SKIP() << disk.why();
        const apptest::PreparedHome& before = apptest::homeAfter(row.before);
        ASSERT_TRUE(before.made) << before.seen;
        fs::copy(before.home, home(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        std::vector<std::string> keptBytes;
        for (const auto& file : row.keptFiles) keptBytes.push_back(fileBytes(home() / file));
        const auto expectKept = [&] {
            for (std::size_t i = 0; i < row.keptFiles.size(); ++i) {
                EXPECT_TRUE(fs::exists(home() / row.keptFiles[i])) << row.keptFiles[i];
                EXPECT_EQ(fileBytes(home() / row.keptFiles[i]), keptBytes[i]) << row.keptFiles[i];
            }
        };

        disk.leaveFree(0);
        const ProgramRun action = runScript("action", apptest::kLaterLaunch + row.action + "quit\n");
        EXPECT_TRUE(action.exitedWith(0)) << action.seen;
        EXPECT_EQ(action.seen.find("cannot rollback"), std::string::npos) << action.seen;
        row.failed(action);
        expectKept();
        EXPECT_EQ(writeTemporaries(home()), std::vector<std::string>{});

        disk.makeRoom();
        const ProgramRun next = runScript("next", apptest::kLaterLaunch + row.nextStart + "quit\n");
        EXPECT_TRUE(next.exitedWith(0)) << next.seen;
        row.kept(next);
        fs::remove_all(home());
    }
}

}  // namespace full_disk_test
