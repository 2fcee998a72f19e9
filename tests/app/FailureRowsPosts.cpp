// The community's and the wallpaper board's actions after a failure, as two real processes on one
// home: the first, signed in, meets the failure during the action; the second starts on the same
// home with the network and shows what the server holds. Each row names what the screen says right
// after the failure and what the next start shows: a comment, a count or a praise the server did
// not keep is shown by neither, and no message says it was made.
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/LaunchScripts.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestEnvironment.h"

namespace failure_rows_posts {

namespace fs = std::filesystem;
using testsupport::ProgramRun;

// A home that a first launch left signed in with the sample account, made once and copied for
// each row.
const fs::path& signedInHome() {
    static testsupport::TempDir folder;
    static const fs::path home = [] {
        const fs::path h = folder.path() / "home";
        const fs::path script = folder.path() / "first.txt";
        std::ofstream(script) << apptest::kFirstLaunch << apptest::kSignIn << "quit\n";
        const ProgramRun run = ProgramRun::complete({COMIC_READER_PROGRAM, "--home", h.string(), "--script", script.string()});
        EXPECT_TRUE(run.exitedWith(0)) << run.seen;
        return h;
    }();
    return home;
}

// The last printed view tree of a run.
std::string lastTree(const std::string& seen) {
    const auto tree = seen.rfind("> tree");
    return tree == std::string::npos ? std::string() : seen.substr(tree);
}

// How many views of the last tree show exactly `text`.
std::size_t viewsShowing(const std::string& seen, const std::string& text) {
    const std::string tree = lastTree(seen);
    const std::string quoted = "\"" + text + "\"";
    std::size_t n = 0;
    for (auto at = tree.find(quoted); at != std::string::npos; at = tree.find(quoted, at + 1)) ++n;
    return n;
}

// The number a label of the last tree shows between `prefix` and `suffix` ("下载量：406" for
// "下载量：" and ""), or none.
std::optional<long long> countIn(const std::string& seen, const std::string& prefix, const std::string& suffix = "") {
    std::smatch match;
    const std::string tree = lastTree(seen);
    if (!std::regex_search(tree, match, std::regex("\"" + prefix + "([0-9]+)" + suffix + "\""))) return std::nullopt;
    return std::stoll(match[1]);
}

// What a run printed before its line `command`.
std::string printedBefore(const std::string& seen, const std::string& command) {
    return seen.substr(0, seen.find("> " + command + "\n"));
}

// The count on the reader's bullet-comment button in the last tree.
std::string commentButtonCount(const std::string& seen) {
    std::smatch match;
    const std::string tree = lastTree(seen);
    if (!std::regex_search(tree, match, std::regex("DanmuInfoButton [^\\n]*\\n[^\\n]*\\n\\s*Label [^\"]*\"([^\"]*)\"")))
        return "";
    return match[1];
}

// The sample comic's first chapter in the reader, its first-reading tip put away.
const std::string kFirstChapter = R"(link lumbrel://?bigBookId=10001&source=lumbrelWidget
settle
tap 开始阅读
settle
await ~第1话 1/13
await @danmu_tip_iphone6
tap @danmu_tip_iphone6
await-gone @danmu_tip_iphone6
settle
)";
const std::string kComment = "这一页画得真好看😀";

// The wallpaper board's first post, its counts pulled into sight.
const std::string kWallpaperPost = R"(tap 搜索
settle
tap 壁纸精选
settle
await 主角终于出场了（壁纸）
tap 96 350
settle
await 保存
drag 187 600 187 20
settle
tree
)";

// The general discussion circle's pinned topic, opened.
const std::string kPinnedTopic = R"(tap 搜索
settle
tap 综合讨论圈
settle
tap 今天的更新太燃了
settle
await 赞
settle
tree
)";

// One action met by each of its failures: `setUp` brings the screen (and prints its tree), the
// failure's command follows, then `act`. What the screen says is checked on the first process's
// output, what is stored on the output of a second process started on the same home afterwards.
struct Row {
    const char* name;
    std::string setUp;
    std::vector<std::string> failures;
    std::string act;
    std::function<void(const ProgramRun& run, const std::string& failure)> screen;
    std::string nextStart;
    std::function<void(const ProgramRun& run, const std::string& failure, const ProgramRun& next)> kept;
};

class FailureRowsPosts : public ::testing::Test {
protected:
    ProgramRun runScript(const std::string& name, const std::string& script) {
        const fs::path file = scripts.path() / (name + ".txt");
        std::ofstream(file) << script;
        return ProgramRun::complete({COMIC_READER_PROGRAM, "--home", home().string(), "--script", file.string(),
                                     "--screenshots", (scripts.path() / "shots").string()});
    }
    fs::path home() const { return folder.path() / "home"; }

    testsupport::TempDir folder;
    testsupport::TempDir scripts;
};

const std::vector<std::string> kNetworkCut = {"network none"};

TEST_F(FailureRowsPosts, AnActionTheServerDidNotKeepShowsWhatItHolds) {
    const std::vector<Row> rows = {
        {"a bullet comment: the composer stays with its text and its send button, nothing walks over the "
         "page, the count stays",
         kFirstChapter + "tap @DanmuInfoButton\nsettle\ntype " + kComment + "\nawait " + kComment + "\n",
         kNetworkCut, "key return\nawait 发送\nsettle\nshot comment-not-kept\ntree\n",
         [](const ProgramRun& run, const std::string&) {
             EXPECT_EQ(viewsShowing(run.seen, kComment), 1u) << lastTree(run.seen);
             EXPECT_NE(lastTree(run.seen).find("TextField"), std::string::npos) << lastTree(run.seen);
             EXPECT_EQ(commentButtonCount(run.seen), "0") << lastTree(run.seen);
         },
         "link lumbrel://?bigBookId=10001&source=lumbrelWidget\nsettle\ntap 继续阅读\nsettle\nawait ~第1话 1/13\n"
         "settle\ntree\n",
         [](const ProgramRun&, const std::string&, const ProgramRun& next) {
             EXPECT_EQ(viewsShowing(next.seen, kComment), 0u) << lastTree(next.seen);
             EXPECT_EQ(commentButtonCount(next.seen), "0") << lastTree(next.seen);
         }},
        {"a wallpaper saved to the album: the album has it, the download count is the one the server counted",
         kWallpaperPost, kNetworkCut, "tap 保存\nawait 图片已保存到相册\nsettle\nshot save-not-counted\ntree\n",
         [](const ProgramRun& run, const std::string& failure) {
             const auto shown = countIn(printedBefore(run.seen, failure), "下载量：");
             ASSERT_TRUE(shown) << run.seen;
             EXPECT_EQ(countIn(run.seen, "下载量："), shown) << lastTree(run.seen);
         },
         kWallpaperPost,
         [](const ProgramRun& run, const std::string& failure, const ProgramRun& next) {
             EXPECT_EQ(countIn(next.seen, "下载量："), countIn(printedBefore(run.seen, failure), "下载量："))
                 << lastTree(next.seen);
         }},
        {"a topic praised: no praise is said to be made, the likers' count turns back",
         kPinnedTopic, kNetworkCut, "tap 赞\ntree\nsettle\nshot praise-not-taken\ntree\n",
         [](const ProgramRun& run, const std::string& failure) {
             const auto likers = countIn(printedBefore(run.seen, failure), "", "个人喜欢了：");
             ASSERT_TRUE(likers) << run.seen;
             // The tree printed right after the tap: a message then would be on it.
             const std::string afterTap = printedBefore(run.seen, "shot praise-not-taken");
             EXPECT_EQ(viewsShowing(afterTap, "已赞"), 0u) << lastTree(afterTap);
             EXPECT_EQ(countIn(run.seen, "", "个人喜欢了："), likers) << lastTree(run.seen);
             EXPECT_EQ(viewsShowing(run.seen, "已赞"), 0u) << lastTree(run.seen);
         },
         kPinnedTopic,
         [](const ProgramRun& run, const std::string& failure, const ProgramRun& next) {
             EXPECT_EQ(countIn(next.seen, "", "个人喜欢了："), countIn(printedBefore(run.seen, failure), "", "个人喜欢了："))
                 << lastTree(next.seen);
         }},
    };
    for (const auto& row : rows) {
        for (const auto& failure : row.failures) {
            SCOPED_TRACE(std::string(row.name) + " | " + failure);
            fs::remove_all(home());
            fs::copy(signedInHome(), home(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
            const ProgramRun run =
                runScript("action", apptest::kLaterLaunch + row.setUp + failure + "\n" + row.act + "quit\n");
            EXPECT_TRUE(run.exitedWith(0)) << run.seen;
            row.screen(run, failure);
            const ProgramRun next = runScript("next", apptest::kLaterLaunch + row.nextStart + "quit\n");
            EXPECT_TRUE(next.exitedWith(0)) << next.seen;
            row.kept(run, failure, next);
        }
    }
}

}  // namespace failure_rows_posts
