// The failure table's rows of the community and the wallpaper board: a bullet comment sent from the
// reader, a wallpaper saved to the album, a topic praised, a reply, a topic with its picture, a
// board post's reply, feedback and a sticker pack, each meeting a failure. A comment, a count or a
// praise the server did not keep is shown neither right after the failure nor at the next start,
// and no message says it was made; a post or a reply the server did not take keeps its text on
// the screen to send again, with the failure message its screen has.
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/FailureTable.h"
#include "tests/app/LaunchScripts.h"
#include "tests/support/ProgramRun.h"

namespace failure_rows_posts {

namespace fs = std::filesystem;
using apptest::Failure;
using apptest::FailureRow;
using testsupport::ProgramRun;

// The first tree the run printed: the screen before the failure.
std::string firstTree(const ProgramRun& run) {
    const auto tree = run.seen.find("> tree");
    if (tree == std::string::npos) return "";
    const auto next = run.seen.find("\n> ", tree + 1);
    return run.seen.substr(tree, next == std::string::npos ? std::string::npos : next - tree);
}

// How many views of a printed tree show exactly `text`.
std::size_t viewsShowing(const std::string& tree, const std::string& text) {
    const std::string quoted = "\"" + text + "\"";
    std::size_t n = 0;
    for (auto at = tree.find(quoted); at != std::string::npos; at = tree.find(quoted, at + 1)) ++n;
    return n;
}

// The number a label of a printed tree shows between `prefix` and `suffix` ("下载量：406" for
// "下载量：" and ""), or none.
std::optional<long long> countIn(const std::string& tree, const std::string& prefix, const std::string& suffix = "") {
    std::smatch match;
    if (!std::regex_search(tree, match, std::regex("\"" + prefix + "([0-9]+)" + suffix + "\""))) return std::nullopt;
    return std::stoll(match[1]);
}

// The count on the reader's bullet-comment button in a printed tree.
std::string commentButtonCount(const std::string& tree) {
    std::smatch match;
    if (!std::regex_search(tree, match, std::regex("DanmuInfoButton [^\\n]*\\n[^\\n]*\\n\\s*Label [^\"]*\"([^\"]*)\"")))
        return "";
    return match[1];
}

// Signed in with the sample account.
const std::string kSignedIn = apptest::kSignIn;

using apptest::kFirstChapterRead;
const std::string kFirstChapter = R"(link lumbrel://?bigBookId=10001&source=lumbrelWidget
settle
tap 继续阅读
settle
await ~第1话 1/13
settle
tree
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

// A bullet comment typed into the reader's composer and sent; `failure` comes between.
std::string commentSent(const std::string& failure) {
    return kFirstChapter + "tap @DanmuInfoButton\nsettle\ntype " + kComment + "\nawait " + kComment + "\n" + failure +
           "key return\nawait 发送\nsettle\ntree\n";
}

FailureRow commentRow(const std::string& name, Failure failure, const std::string& cut) {
    return {name,
            "a bullet comment sent from the reader",
            failure,
            kSignedIn + kFirstChapterRead,
            commentSent(cut),
            kFirstChapter,
            // The composer stays with the text in its field and its send button; nothing walks over
            // the page and the count stays.
            [](const ProgramRun& run, const fs::path&) {
                const std::string tree = apptest::lastTree(run);
                EXPECT_EQ(viewsShowing(tree, kComment), 1u) << tree;
                EXPECT_NE(tree.find("TextField"), std::string::npos) << tree;
                EXPECT_EQ(commentButtonCount(tree), commentButtonCount(firstTree(run))) << tree;
            },
            [](const ProgramRun& next, const fs::path&) {
                const std::string tree = apptest::lastTree(next);
                EXPECT_EQ(viewsShowing(tree, kComment), 0u) << tree;
                EXPECT_EQ(commentButtonCount(tree), "0") << tree;
            }};
}

// The count a row read before its failure, for what the next start must show.
using Shown = std::shared_ptr<std::optional<long long>>;

FailureRow saveRow(const std::string& name, Failure failure, const std::string& cut) {
    auto shown = std::make_shared<std::optional<long long>>();
    return {name,
            "a wallpaper saved to the album",
            failure,
            kSignedIn,
            kWallpaperPost + cut + "tap 保存\nawait 图片已保存到相册\nsettle\ntree\n",
            kWallpaperPost,
            // The album has the picture; the download count is the one the server counted.
            [shown](const ProgramRun& run, const fs::path&) {
                *shown = countIn(firstTree(run), "下载量：");
                ASSERT_TRUE(shown->has_value()) << run.seen;
                EXPECT_EQ(countIn(apptest::lastTree(run), "下载量："), **shown) << apptest::lastTree(run);
            },
            [shown](const ProgramRun& next, const fs::path&) {
                EXPECT_EQ(countIn(apptest::lastTree(next), "下载量："), *shown) << apptest::lastTree(next);
            }};
}

FailureRow praiseRow(const std::string& name, Failure failure, const std::string& cut) {
    auto shown = std::make_shared<std::optional<long long>>();
    return {name,
            "a topic praised",
            failure,
            kSignedIn,
            // The tree right after the tap holds a message shown then.
            kPinnedTopic + cut + "tap 赞\ntree\nsettle\ntree\n",
            kPinnedTopic,
            // No praise is said to be made; the likers' count turns back.
            [shown](const ProgramRun& run, const fs::path&) {
                *shown = countIn(firstTree(run), "", "个人喜欢了：");
                ASSERT_TRUE(shown->has_value()) << run.seen;
                const std::string all = run.seen.substr(run.seen.find("> tap 赞"));
                EXPECT_EQ(viewsShowing(all, "已赞"), 0u) << all;
                EXPECT_EQ(countIn(apptest::lastTree(run), "", "个人喜欢了："), **shown) << apptest::lastTree(run);
            },
            [shown](const ProgramRun& next, const fs::path&) {
                EXPECT_EQ(countIn(apptest::lastTree(next), "", "个人喜欢了："), *shown) << apptest::lastTree(next);
            }};
}

using apptest::packButton;

// The text an input of the last printed tree holds, found by its kind and its text.
bool inputHolds(const ProgramRun& run, const std::string& kind, const std::string& text) {
    return apptest::lastTree(run).find(kind + " (") != std::string::npos &&
           std::regex_search(apptest::lastTree(run), std::regex(kind + " \\([^)]*\\) \"" + text + "\""));
}

using apptest::kDiyEditor;
using apptest::kStickerPackList;

const std::string kRefuseUploads = "server refuse /QVL.FileUpload/\n";

// Actions whose screens already show the failure and keep what was typed: the server refusing.
std::vector<FailureRow> refusedPosts() {
    auto replies = std::make_shared<std::optional<long long>>();
    return {
        {"topic_reply_refused", "a reply to a topic", Failure::Refused, kSignedIn,
         kPinnedTopic + "tap 回复\nsettle\ntype 好看！😀\nawait 好看！😀\nserver refuse addreply\ntap 发送\n"
                        "await 回复失败，请稍后再试\nsettle\ntree\n",
         kPinnedTopic,
         [replies](const ProgramRun& run, const fs::path&) {
             EXPECT_TRUE(inputHolds(run, "TextView", "好看！😀")) << apptest::lastTree(run);
             *replies = countIn(firstTree(run), "\\(", "\\)");
             ASSERT_TRUE(replies->has_value()) << run.seen;
             EXPECT_EQ(countIn(apptest::lastTree(run), "\\(", "\\)"), **replies) << apptest::lastTree(run);
         },
         [replies](const ProgramRun& next, const fs::path&) {
             EXPECT_EQ(countIn(apptest::lastTree(next), "\\(", "\\)"), *replies) << apptest::lastTree(next);
         }},
        {"topic_with_picture_refused", "a topic posted with a picture", Failure::Refused, kSignedIn,
         "tap 搜索\nsettle\ntap 综合讨论圈\nsettle\nitem right\nsettle\nawait 图文\ntap #3101\nsettle\n"
         "type 周末一起追更\ntap 187 200\ntype 新一话太精彩了😀\ntap 33 351\nsettle\ntap #1\nsettle\n"
         "tap 完成\nsettle\nawait 新话题\nawait #1\n" +
             kRefuseUploads + "tap 发布\nawait 发帖失败\nsettle\ntree\n",
         "tap 搜索\nsettle\ntap 综合讨论圈\nsettle\ntree\n",
         [](const ProgramRun& run, const fs::path&) {
             EXPECT_TRUE(inputHolds(run, "TextField", "周末一起追更")) << apptest::lastTree(run);
             EXPECT_TRUE(inputHolds(run, "TextView", "新一话太精彩了😀")) << apptest::lastTree(run);
         },
         [](const ProgramRun& next, const fs::path&) {
             EXPECT_EQ(viewsShowing(apptest::lastTree(next), "周末一起追更"), 0u) << apptest::lastTree(next);
         }},
        {"board_reply_refused", "a reply on a wallpaper post", Failure::Refused, kSignedIn,
         kWallpaperPost + "tap 回复\nsettle\ntype 好看的壁纸\nawait 好看的壁纸\nserver refuse addreply\ntap 发送\n"
                          "await 回复失败，请稍后再试\nsettle\ntree\n",
         kWallpaperPost,
         [](const ProgramRun& run, const fs::path&) {
             EXPECT_TRUE(inputHolds(run, "TextView", "好看的壁纸")) << apptest::lastTree(run);
             EXPECT_EQ(countIn(apptest::lastTree(run), "回复\\(", "\\)"), countIn(firstTree(run), "回复\\(", "\\)"))
                 << apptest::lastTree(run);
         },
         [](const ProgramRun& next, const fs::path&) {
             EXPECT_EQ(viewsShowing(apptest::lastTree(next), "好看的壁纸"), 0u) << apptest::lastTree(next);
         }},
        {"feedback_refused", "feedback sent", Failure::Refused, "",
         "tap 我的\nsettle\ntap 求书&反馈\nsettle\ntap 187 90\ntype 想看星辰传说的番外篇\ntap 187 264\ntype 12345678\n"
         "server refuse addfeedback\ntap 提交\nawait 反馈失败\nsettle\ntree\n",
         "",
         [](const ProgramRun& run, const fs::path&) {
             EXPECT_TRUE(inputHolds(run, "TextView", "想看星辰传说的番外篇")) << apptest::lastTree(run);
             EXPECT_TRUE(inputHolds(run, "TextField", "12345678")) << apptest::lastTree(run);
         },
         nullptr},
        {"sticker_pack_refused", "a sticker pack downloaded", Failure::Refused, kSignedIn,
         kStickerPackList + "server refuse /stamps/\n"
                      "tap 下载\nsettle\nawait-gone @ProgressView\nsettle\ntree\n",
         kStickerPackList + "tree\n",
         [](const ProgramRun& run, const fs::path& home) {
             EXPECT_EQ(packButton(apptest::lastTree(run), "热血贴纸1"), "下载") << apptest::lastTree(run);
             EXPECT_FALSE(fs::exists(home / "Library" / "stamps" / "pack1"));
         },
         [](const ProgramRun& next, const fs::path&) {
             EXPECT_EQ(packButton(apptest::lastTree(next), "热血贴纸1"), "下载") << apptest::lastTree(next);
         }},
        {"diy_post_refused", "a DIY post with its picture", Failure::Refused, kSignedIn,
         kDiyEditor + "tap 下一步\nsettle\ntap 187 130\nsettle\ntype 拒收的贴子\nsettle\nawait 拒收的贴子\n" +
             kRefuseUploads + "tap 发布\nawait 上传失败，请稍后再试\nsettle\ntree\n",
         "tap 搜索\nsettle\ntap 涂鸦精选\nsettle\nawait 作者大大加油（DIY）\nsettle\ntree\n",
         [](const ProgramRun& run, const fs::path&) {
             EXPECT_TRUE(inputHolds(run, "TextView", "拒收的贴子")) << apptest::lastTree(run);
         },
         [](const ProgramRun& next, const fs::path&) {
             EXPECT_EQ(viewsShowing(apptest::lastTree(next), "拒收的贴子"), 0u) << apptest::lastTree(next);
         }},
    };
}

const bool registered = apptest::addFailureRows({
    commentRow("bullet_comment_network_cut", Failure::NetworkCut, "network none\n"),
    commentRow("bullet_comment_refused", Failure::Refused, "server refuse pagediscussadd\n"),
    commentRow("bullet_comment_no_room", Failure::NoRoom, ""),
    saveRow("wallpaper_save_network_cut", Failure::NetworkCut, "network none\n"),
    saveRow("wallpaper_save_refused", Failure::Refused, "server refuse praiseadd\n"),
    praiseRow("topic_praise_network_cut", Failure::NetworkCut, "network none\n"),
    praiseRow("topic_praise_refused", Failure::Refused, "server refuse praiseadd\n"),
    praiseRow("topic_praise_no_room", Failure::NoRoom, ""),
});
const bool registeredRefused = apptest::addFailureRows(refusedPosts());

}  // namespace failure_rows_posts
