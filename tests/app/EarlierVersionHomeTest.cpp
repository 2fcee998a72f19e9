// A home an earlier version of the program left with values it stored by fault, opened by this one:
// the program itself on a home it made, the fault's value put into the database by hand.
#include <fstream>
#include <string>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include "tests/app/FailureTable.h"
#include "tests/app/LaunchScripts.h"
#include "tests/app/SmallDisk.h"
#include "tests/app/StoredRows.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestEnvironment.h"

namespace earlier_version_home {

namespace fs = std::filesystem;
using testsupport::ProgramRun;

using apptest::rowsOf;

// Where the runs' screenshots stay after the test, beside the test program's other output.
fs::path shots() {
    const fs::path folder = fs::current_path() / "earlier-version-home";
    fs::create_directories(folder);
    return folder;
}

ProgramRun runScript(const fs::path& home, const fs::path& folder, const std::string& name, const std::string& script) {
    const fs::path file = folder / (name + ".txt");
    std::ofstream(file) << script << "quit\n";
    ProgramRun run = ProgramRun::start({COMIC_READER_PROGRAM, "--home", home.string(), "--script", file.string(),
                                        "--screenshots", shots().string()});
    run.finish();
    return run;
}

// The sample comic read to 第2话 and left on its page.
const std::string kReadToChapter2 = apptest::kLaterLaunch + R"(link lumbrel://?bigBookId=10001&source=lumbrelWidget
settle
await 逆序
tap 逆序
settle
await 第2话
tap 第2话
settle
await ~第2话 1/
back
settle
await 继续阅读
)";

// 书架 → 历史: the comic's row names the chapter read, with its button (tagged with the comic's id).
const std::string kHistory = apptest::kLaterLaunch + R"(tap 书架
settle
tap 历史
settle
await 星辰传说
await 看到：第2话
await #10001
shot history_row_of_an_earlier_version
tree
)";

// The earlier version's history write set readpart_name to "未看" while bigbook_readpart named the
// chapter read. The next start names that chapter in the history row with its button, and stores
// it; a start after that changes nothing.
TEST(EarlierVersionHome, AHistoryRowMarkedNotReadNamesTheChapterReadAgain) {
    testsupport::TempDir folder;
    const fs::path home = folder.path() / "home";
    fs::copy(apptest::firstLaunchHome(), home, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const fs::path database = home / "Documents" / "Main.sqlite";

    const ProgramRun read = runScript(home, folder.path(), "read", kReadToChapter2);
    ASSERT_TRUE(read.exitedWith(0)) << read.seen;
    ASSERT_EQ(rowsOf(database, "select part_name from bigbook_readpart where bigbook_id=10001"), "第2话\n");
    {
        SQLite::Database db(database.string(), SQLite::OPEN_READWRITE);
        db.exec("update bigbook_info set readpart_name='未看' where bigbook_id=10001");
    }

    const ProgramRun next = runScript(home, folder.path(), "next", kHistory);
    EXPECT_TRUE(next.exitedWith(0)) << next.seen;
    const std::string tree = apptest::lastTree(next);
    EXPECT_EQ(tree.find("\"未看\""), std::string::npos) << tree;
    EXPECT_NE(next.seen.find("repaired what an earlier version stored: the history's last read chapter (1 row)"),
              std::string::npos)
        << next.seen;
    EXPECT_EQ(rowsOf(database, "select readpart_name from bigbook_info where bigbook_id=10001"), "第2话\n");

    const std::string stored = "select bigbook_id, readpart_name, ishistory, iscollected from bigbook_info order by 1";
    const std::string readParts = "select * from bigbook_readpart order by 1";
    const std::string before = rowsOf(database, stored) + rowsOf(database, readParts);
    const ProgramRun again = runScript(home, folder.path(), "again", kHistory);
    EXPECT_TRUE(again.exitedWith(0)) << again.seen;
    EXPECT_EQ(again.seen.find("repaired"), std::string::npos) << again.seen;
    EXPECT_EQ(rowsOf(database, stored) + rowsOf(database, readParts), before);
}

}  // namespace earlier_version_home
