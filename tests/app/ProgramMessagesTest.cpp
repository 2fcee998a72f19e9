// What the program says, run as a separate process as a person runs it: a failed await or tap names
// the tab behind or the screen under the top by what it shows; the rating prompt comes on the
// launch the README says; a screenshot folder named inside a new home folder with --fresh; Ctrl-C
// in the middle of screenshots; a battery charge outside 0 to 1.
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/LaunchScripts.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ProgramRun;

class ProgramMessages : public ::testing::Test {
protected:
    // The program on the test's home folder running `script` from a file, with further arguments.
    ProgramRun runScript(const std::string& script, std::vector<std::string> extra = {}) {
        const fs::path file = scripts.path() / "script.txt";
        std::ofstream(file) << script;
        std::vector<std::string> args = {COMIC_READER_PROGRAM, "--home", home.path().string(), "--script", file.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return ProgramRun::complete(std::move(args));
    }

    testsupport::TempDir home;
    testsupport::TempDir scripts;
};

// The failure list's line for the script's line `line`.
std::string failureLine(const std::string& out, int line) {
    const std::string start = "  line " + std::to_string(line) + ": ";
    const auto at = out.rfind(start);
    if (at == std::string::npos) return {};
    return out.substr(at, out.find('\n', at) - at);
}

// The number of the script's `occurrence`th line that is exactly `text`, counted from 1; 0 when none.
int lineOf(const std::string& script, const std::string& text, int occurrence = 1) {
    std::istringstream in(script);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        ++n;
        if (line == text && --occurrence == 0) return n;
    }
    return 0;
}

// A view on a tab behind the one shown, or on a screen under the top of the navigation stack, is
// named by what the program's own tab bar and screens show: the tab's button text, the screen's
// navigation title, or (for the tabs themselves) the tab they show.
TEST_F(ProgramMessages, AViewNotShownIsNamedByWhatItsTabOrScreenShows) {
    const std::string script = apptest::kFirstLaunch + R"(tap 书架
settle
await 书架空空如也
tap 书城
settle
await 专题推荐
timeout 1
await 书架空空如也
tap 书架空空如也
timeout 20
tap 我的
settle
await 点击登录
tap 点击登录
settle
await 可以用以下方式登录
timeout 1
await 关于Pellivar
timeout 20
back
settle
await 关于Pellivar
tap 关于Pellivar
settle
await 免责声明
tap 免责声明
settle
await @WebView
timeout 1
await 关于我们
)";
    struct Case {
        std::string command;
        int occurrence;  // which line of that text
        std::string says;
    };
    const std::vector<Case> cases = {
        {"await 书架空空如也", 2, "in the tab \"书架\", behind the tab shown, which is not on the screen"},
        {"tap 书架空空如也", 1, "in the tab \"书架\", behind the tab shown, which is not on the screen"},
        {"await 关于Pellivar", 1,
         "in the screen of the tabs, showing the tab \"我的\", under the top of its navigation stack, which is not on "
         "the screen"},
        {"await 关于我们", 1, "in the screen \"关于Pellivar\", under the top of its navigation stack, which is not on the screen"},
    };
    ProgramRun run = runScript(script);
    EXPECT_TRUE(run.exitedWith(1)) << run.seen;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const int line = lineOf(script, c.command, c.occurrence);
        ASSERT_GT(line, 0);
        const std::string failed = failureLine(run.seen, line);
        EXPECT_NE(failed.find(c.says), std::string::npos) << failed << "\n" << run.seen;
        EXPECT_EQ(failed.find("\"\","), std::string::npos) << failed;
    }
}

// The first launch in an emptied home folder counts once its guide has been swiped through; a first
// launch whose guide stays is not counted (the next start shows the guide again, and counts once it
// is swiped through), so the prompt comes on the eleventh start, as the README says.
TEST_F(ProgramMessages, TheRatingPromptCountsTheFirstLaunchOnceItsGuideEnds) {
    std::string script = "timeout 60\nawait @M2HelpView\nrelaunch\n" + apptest::kFirstLaunch;
    for (int start = 3; start <= 10; ++start) script += "relaunch\n" + apptest::kLaterLaunch;
    script += "timeout 3\nawait 以后再说\ntimeout 60\nrelaunch\nawait 以后再说\ntap 以后再说\nawait 专题推荐\n";
    ProgramRun run = runScript(script, {"--fresh"});
    EXPECT_TRUE(run.exitedWith(1)) << run.seen;
    // The tenth start has no prompt; the eleventh has.
    EXPECT_NE(run.seen.find("1 command failed:\n  line " + std::to_string(lineOf(script, "timeout 3") + 1) +
                            ": await 以后再说: nothing showed \"以后再说\" within 3 s"),
              std::string::npos)
        << run.seen;

    std::ifstream in(COMIC_README);
    std::string readme{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::replace(readme.begin(), readme.end(), '\n', ' ');
    EXPECT_NE(readme.find("the first launch in an emptied home folder counts once its guide has been swiped through "
                          "(a first launch whose guide is left showing is not counted, so the prompt then comes on "
                          "the eleventh start)"),
              std::string::npos);
}

// --fresh with the screenshots in a folder of their own inside the home folder: on a new home
// folder, and again on the one the first run left, whose screenshots stay.
TEST_F(ProgramMessages, FreshKeepsAScreenshotFolderNamedInsideTheHome) {
    const fs::path inside = home.path() / "new-home";
    const fs::path shots = inside / "shots";
    for (const char* name : {"first", "second"}) {
        SCOPED_TRACE(name);
        const fs::path script = scripts.path() / (std::string(name) + ".txt");
        std::ofstream(script) << "timeout 60\nawait 跳过\nshot " << name << "\nquit\n";
        ProgramRun program = ProgramRun::complete({COMIC_READER_PROGRAM, "--fresh", "--home", inside.string(),
                                                   "--screenshots", shots.string(), "--script", script.string()});
        EXPECT_TRUE(program.exitedWith(0)) << program.seen;
        EXPECT_TRUE(fs::exists(shots / (std::string(name) + ".png"))) << program.seen;
    }
    EXPECT_TRUE(fs::exists(shots / "first.png"));
}

// Whether the folder holds a file that is not a picture's final name (a temporary one).
bool holdsTemporary(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), last; !ec && it != last; it.increment(ec)) {
        if (it->path().filename().string().find(".tmp") != std::string::npos) return true;
    }
    return false;
}

// Ctrl-C while a screenshot is being written: the program is stopped at moments until it is caught
// with a picture half written (its temporary file in the folder), then interrupted there. It ends
// with 130, and the folder holds whole pictures only.
TEST_F(ProgramMessages, CtrlCDuringAScreenshotLeavesOnlyWholePictures) {
    const fs::path shots = home.path() / "screenshots";
    std::string script = "timeout 60\nawait 跳过\n";
    for (int i = 0; i < 400; ++i) script += "shot s" + std::to_string(i) + "\n";
    const fs::path file = scripts.path() / "shots.txt";
    std::ofstream(file) << script;
    ProgramRun run = ProgramRun::start({COMIC_READER_PROGRAM, "--home", home.path().string(), "--script", file.string()});
    ASSERT_TRUE(run.readUntil("s0.png")) << run.seen;
    bool caught = false;
    std::mt19937 pause(7);
    for (int attempt = 0; attempt < 5000 && !caught; ++attempt) {
        ASSERT_EQ(::kill(run.pid, SIGSTOP), 0);
        int stopped = 0;
        ASSERT_EQ(::waitpid(run.pid, &stopped, WUNTRACED), run.pid);
        ASSERT_TRUE(WIFSTOPPED(stopped)) << "the program ended before it was caught writing: " << run.seen;
        caught = holdsTemporary(shots);
        if (caught) ::kill(run.pid, SIGINT);
        ::kill(run.pid, SIGCONT);
        if (!caught) std::this_thread::sleep_for(std::chrono::microseconds(pause() % 3000));
    }
    ASSERT_TRUE(caught) << "never caught in the middle of a screenshot";
    const int status = run.finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << run.seen;
    EXPECT_NE(run.seen.find("comicreader: interrupted;"), std::string::npos) << run.seen;
    int pictures = 0;
    for (const auto& entry : fs::directory_iterator(shots)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(entry.path().extension(), ".png") << name;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n") << name;
        ASSERT_GE(bytes.size(), 12u) << name;
        EXPECT_EQ(bytes.substr(bytes.size() - 8, 4), "IEND") << name;
        ++pictures;
    }
    EXPECT_GE(pictures, 1);
}

// The battery's charge is a number from 0 to 1: any other is refused before start-up, as text that
// is no number is.
TEST_F(ProgramMessages, ABatteryChargeOutsideZeroToOneIsRefused) {
    for (const char* level : {"2", "1e9", "-0.2", "abc"}) {
        SCOPED_TRACE(level);
        ProgramRun run = ProgramRun::complete({COMIC_READER_PROGRAM, "--home", home.path().string(), "--battery", level});
        EXPECT_TRUE(run.exitedWith(2)) << run.seen;
        EXPECT_EQ(run.seen.rfind("comicreader: --battery needs a number from 0 to 1, not " + std::string(level) + "\n", 0),
                  0u)
            << run.seen;
    }
}

}  // namespace
