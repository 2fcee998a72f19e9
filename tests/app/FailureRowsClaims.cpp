// The failure table's rows of what a screen says or shows of its own after an action: a success
// message, a button that turns, a switch. Each is shown only once what it claims is kept; an action
// whose result can't be kept leaves the screen showing what is stored, and the next start agrees.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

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

const bool registered = apptest::addFailureRows({
    // Turning bullet comments on is a setting: one the store can't keep leaves them off, the
    // composer offering to turn them on, with no message that they are on; sending then meets the
    // stored setting.
    {"bullet_comments_turned_on_no_room", "开启弹幕 in the reader's composer", Failure::NoRoom, kCommentsTurnedOff,
     kComposer + "tap 开启弹幕\ntree\nsettle\ntree\n", kComposer + "tree\n", composerOffersToTurnOn, composerOffersToTurnOn,
     {"Library/Preferences/UserDefaults.plist"}},
});

}  // namespace failure_rows_claims
