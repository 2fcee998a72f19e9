// Runs every row of the failure table: what the screen says after a failure agrees with what the
// next start finds stored. Each row's screenshot, taken when its action's run has shown what it
// awaits, lands in failure-table/ beside the test program's working folder, for a look.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/FailureTable.h"
#include "tests/app/LaunchScripts.h"
#include "tests/app/SmallDisk.h"
#include "tests/support/ConsoleRun.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestEnvironment.h"

namespace apptest {

const char* failureName(Failure failure) {
    switch (failure) {
    case Failure::NoRoom: return "no room";
    case Failure::NoNetwork: return "no network";
    case Failure::NetworkCut: return "the network cut part-way";
    case Failure::Refused: return "the server refusing";
    case Failure::SlowNetwork: return "a slow network";
    }
    return "?";
}

void PrintTo(const FailureRow& row, std::ostream* out) {
    *out << row.action << " with " << failureName(row.failure);
}

namespace {
std::vector<FailureRow>& table() {
    static std::vector<FailureRow> rows;
    return rows;
}
}  // namespace

bool addFailureRows(std::vector<FailureRow> rows) {
    for (auto& row : rows) table().push_back(std::move(row));
    return true;
}

const std::vector<FailureRow>& failureRows() { return table(); }

std::string lastTree(const testsupport::ProgramRun& run) {
    const auto tree = run.seen.rfind("> tree");
    return tree == std::string::npos ? std::string() : run.seen.substr(tree);
}

std::string packButton(const std::string& tree, const std::string& pack) {
    std::istringstream lines(tree);
    std::string line;
    while (std::getline(lines, line) && line.find("\"" + pack + "\"") == std::string::npos) {}
    for (int i = 0; i < 5 && std::getline(lines, line); ++i) {
        if (line.find("Button") == std::string::npos || line.find(" hidden") != std::string::npos) continue;
        if (line.find("\"下载\"") != std::string::npos) return "下载";
        if (line.find("\"删除\"") != std::string::npos) return "删除";
    }
    return "";
}

namespace {

using testsupport::ProgramRun;

// The free room in which the database's write-ahead log `wal` grows by `bytes` and by no page more:
// the log first fills what is left of the last page the disk gave it.
std::uint64_t roomForTheLog(const fs::path& wal, std::uint64_t bytes) {
    struct stat info {};
    const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    std::uint64_t slack = 0;
    if (::stat(wal.c_str(), &info) == 0) {
        const auto size = static_cast<std::uint64_t>(info.st_size);
        const auto allocated = static_cast<std::uint64_t>(info.st_blocks) * 512;
        slack = allocated > size ? allocated - size : 0;
    }
    if (bytes <= slack) return 0;
    return (bytes - slack + page - 1) / page * page;
}

class AfterAFailure : public ::testing::TestWithParam<FailureRow> {
protected:
    ProgramRun runScript(const std::string& name, const std::string& script) {
        const fs::path file = scripts.path() / (name + ".txt");
        std::ofstream(file) << script;
        return ProgramRun::complete({COMIC_READER_PROGRAM, "--home", home().string(), "--script", file.string(),
                                     "--screenshots", shots().string()});
    }
    fs::path home() const { return diskFolder.path() / "disk" / "home"; }
    static fs::path shots() {
        const fs::path folder = fs::current_path() / "failure-table";
        fs::create_directories(folder);
        return folder;
    }
    // The action's run: the row's lines with room as a script (its leading set-up lines in place
    // before the start), then, at the console, the disk left with the row's room and the action.
    ProgramRun runFillingPartWay(const FailureRow& row, SmallDisk& disk, const std::string& act) {
        const fs::path withRoom = scripts.path() / "with_room.txt";
        std::ofstream(withRoom) << launchThen(kLaterLaunch, row.withRoom) << "tree\n";
        testsupport::ConsoleRun console = testsupport::ConsoleRun::start({COMIC_READER_PROGRAM, "--home", home().string(),
                                                                          "--script", withRoom.string(), "--console",
                                                                          "--screenshots", shots().string()});
        console.run.limit = std::chrono::seconds(300);
        // Echoed once every line before it has run.
        if (!console.run.readUntil("> tree\n")) {
            ADD_FAILURE() << "the lines with room did not end";
            console.kill();
            return std::move(console.run);
        }
        disk.leaveFree(roomForTheLog(home() / "Documents" / "Main.sqlite-wal", row.logRoomLeft));
        console.type(act);
        console.quit();
        return std::move(console.run);
    }

    testsupport::TempDir diskFolder;
    testsupport::TempDir scripts;
};

TEST_P(AfterAFailure, TheScreenAgreesWithWhatTheNextStartFindsStored) {
    const FailureRow& row = GetParam();
    SCOPED_TRACE(row.action + " with " + failureName(row.failure));
    SmallDisk disk(diskFolder.path() / "disk", row.diskSize);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    // What `before` builds is the same for every row that names the same lines: it is run once, and
    // its home copied onto each row's disk.
    const PreparedHome& before = homeAfter(row.before);
    ASSERT_TRUE(before.made) << before.seen;
    fs::copy(before.home, home(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    std::vector<std::string> keptBytes;
    for (const auto& file : row.keptFiles) keptBytes.push_back(fileBytes(home() / file));

    // What the row needs is in place before the program's first transfer: the disk full before the
    // program starts; the network off, and the server slowed or refusing as the act's leading lines
    // say, before the application starts (a download the launch takes up again meets them). A row
    // with room for its first lines fills the disk once they have run.
    const std::string offline = row.failure == Failure::NoNetwork ? "network none\n" : "";
    const std::string act = row.act + "shot " + row.name + "\n";
    ProgramRun action;
    if (!row.withRoom.empty()) {
        action = runFillingPartWay(row, disk, act);
    } else {
        if (row.failure == Failure::NoRoom) disk.leaveFree(0);
        action = runScript("action", launchThen(kLaterLaunch, offline + act) + "quit\n");
    }
    std::printf("%s with %s: screenshot %s\n", row.action.c_str(), failureName(row.failure),
                (shots() / (row.name + ".png")).c_str());
    EXPECT_TRUE(action.exitedWith(0)) << action.seen;
    EXPECT_EQ(action.seen.find("cannot rollback"), std::string::npos) << action.seen;
    // Each set-up line ran before the application started: before the key exchange, which a start
    // without a network leaves to the first request once the network is back.
    const auto started = action.seen.find("sealed channel: ");
    std::istringstream setUp(setUpLines(offline + (row.withRoom.empty() ? row.act : row.withRoom)));
    for (std::string line; std::getline(setUp, line);)
        EXPECT_LT(action.seen.find("> " + line + "\n"), started) << line << "\n" << action.seen;
    if (row.failure == Failure::NoNetwork) EXPECT_EQ(started, std::string::npos) << action.seen;
    if (row.screen) row.screen(action, home());
    for (std::size_t i = 0; i < row.keptFiles.size(); ++i) {
        EXPECT_TRUE(fs::exists(home() / row.keptFiles[i])) << row.keptFiles[i];
        EXPECT_EQ(fileBytes(home() / row.keptFiles[i]), keptBytes[i]) << row.keptFiles[i];
    }
    EXPECT_EQ(writeTemporaries(home()), std::vector<std::string>{});

    disk.makeRoom();
    const ProgramRun next = runScript("next", launchThen(kLaterLaunch, row.nextStart) + "quit\n");
    EXPECT_TRUE(next.exitedWith(0)) << next.seen;
    if (row.stored) row.stored(next, home());
}

INSTANTIATE_TEST_SUITE_P(Rows, AfterAFailure, ::testing::ValuesIn(failureRows()),
                         [](const ::testing::TestParamInfo<FailureRow>& info) { return info.param.name; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(AfterAFailure);

}  // namespace
}  // namespace apptest
