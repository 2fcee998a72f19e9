// Rows of the failure table for reading a chapter: a page whose picture arrived shows it even when
// nothing can be stored, and a page that could not be shown (its picture or its chapter's page list
// failed) offers its "刷新", which shows the picture once the cause has gone, however the chapter
// was opened and in each of the reader's modes. What the screen shows is judged from the screenshots' pixels:
// the page's picture, or the black page with its page number and the white "刷新" under it.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/HomeFolder.h"
#include "platform/graphics/ImageCodec.h"
#include "tests/app/FailureTable.h"
#include "tests/app/LaunchScripts.h"
#include "tests/app/SmallDisk.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestEnvironment.h"

namespace failure_rows_pages {

namespace fs = std::filesystem;
using testsupport::ProgramRun;

// The screenshots are drawn at two pixels a point.
constexpr int kScale = 2;

struct Area {
    int x, y, width, height;  // points
};

// The middle of a page below its number and "刷新": the picture fills it, a page without one is
// black there.
constexpr Area kPageMiddle{30, 420, 315, 140};
// A band above it, where the page number stands on a black page: every page's picture covers it,
// a wide one (a double page, shown in the middle of the screen) too.
constexpr Area kPageUpperMiddle{30, 300, 315, 100};
// The portrait cell's "刷新" button (the strip's first page shows it there too).
constexpr Area kRefreshButton{150, 356, 75, 35};
// The landscape cell's, turned with the reader: in the middle of the screen's left half.
constexpr Area kLandscapeRefreshButton{130, 305, 35, 60};

// The picture the run wrote for the shot `name` (its path is printed after the shot command).
platform::Image screenshot(const ProgramRun& run, const std::string& name) {
    const std::string wanted = "/" + name + ".png";
    const auto at = run.seen.find(wanted);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no screenshot " << name << " in\n" << run.seen;
        return {};
    }
    const auto begin = run.seen.rfind("screenshot ", at);
    if (begin == std::string::npos) return {};
    const fs::path path = run.seen.substr(begin + 11, at + wanted.size() - begin - 11);
    std::printf("screenshot %s\n", path.c_str());
    std::string bytes;
    if (!platform::readFile(path, bytes)) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    auto decoded = platform::ImageCodec::decode(bytes);
    EXPECT_TRUE(decoded.ok()) << path;
    return decoded.image;
}

// The share of the area's pixels that are not black, and the count of its white ones.
struct Pixels {
    double lit = 0;
    int white = 0;
};

Pixels pixelsIn(const platform::Image& shot, const Area& area) {
    Pixels p;
    int all = 0, lit = 0;
    for (int y = area.y * kScale; y < (area.y + area.height) * kScale; ++y) {
        for (int x = area.x * kScale; x < (area.x + area.width) * kScale; ++x) {
            const auto c = shot.colorAt(x, y);
            ++all;
            const double brightest = std::max({c.red, c.green, c.blue});
            if (brightest > 0.15) ++lit;
            if (c.red > 0.85 && c.green > 0.85 && c.blue > 0.85) ++p.white;
        }
    }
    p.lit = all ? static_cast<double>(lit) / all : 0;
    return p;
}

// The shot shows the page's picture (over the area of the screen named).
void expectPicture(const ProgramRun& run, const std::string& name, const Area& area = kPageMiddle) {
    const auto shot = screenshot(run, name);
    if (shot.isNull()) return;
    const auto middle = pixelsIn(shot, area);
    EXPECT_GT(middle.lit, 0.9) << name << ": the page shows no picture (a share of " << middle.lit
                               << " of its middle is lit)";
}

// The shot shows a black page offering its "刷新" (at `button`).
void expectRefreshOffered(const ProgramRun& run, const std::string& name, const Area& button = kRefreshButton) {
    const auto shot = screenshot(run, name);
    if (shot.isNull()) return;
    const auto middle = pixelsIn(shot, kPageMiddle);
    EXPECT_LT(middle.lit, 0.02) << name << ": the page is not black (a share of " << middle.lit << " is lit)";
    const auto shown = pixelsIn(shot, button);
    EXPECT_GT(shown.white, 60) << name << ": no white \"刷新\" under the page number (" << shown.white
                               << " white pixels)";
}

const std::string kComic = "link lumbrel://?bigBookId=10001&source=lumbrelWidget\nsettle\n";
const std::string kStripComic = "link lumbrel://?bigBookId=10005&source=lumbrelWidget\nsettle\n";

// The first reading, with room and network, shows the bullet-comment tip over the page: after it,
// a reading opens on the page itself.
const std::string kTipSeen = kComic + "tap 开始阅读\nsettle\nawait @danmu_tip_iphone6\nback\nsettle\nback\nsettle\n";

// The sample comic's chapter 22, never read before, opened from the comic's page, until its page
// list is in (the pictures may still be on their way, or failed and their message showing).
const std::string kChapter22 = kComic + "await 第22话\ntap 第22话\ntimeout 30\nawait ~第22话 1/13\n";

// Page turns of chapter 22 by taps at x (340 turns right, 35 left), each until the page named shows.
std::string pageTurns(const std::string& x, std::initializer_list<int> pages) {
    std::string script;
    for (int page : pages) script += "tap " + x + " 333\nawait ~第22话 " + std::to_string(page) + "/13\n";
    return script;
}

// Page turns to the right within a chapter, each until the page named shows.
std::string pageTurnsOf(const std::string& chapter, std::initializer_list<int> pages) {
    std::string script;
    for (int page : pages) script += "tap 340 333\nawait ~" + chapter + " " + std::to_string(page) + "/\n";
    return script;
}

// --- Pages that could not come, however their chapter was opened ---
// A chapter whose page list could not come shows its pages black with their numbers; like a page
// whose picture could not come, each offers its "刷新", and once the cause has gone a tap on it
// brings the list and the picture. No page shows on its own: the tap is the only new try.

// The sample comic's page, its chapters listed oldest first.
const std::string kOldestFirst = kComic + "await 逆序\ntap 逆序\nsettle\n";

// A chapter never downloaded nor opened, tapped on the comic's page when its list can't come: the
// failure's message, then the reader without its overlay.
std::string chapterWithoutList(const std::string& chapter) {
    return "await " + chapter + "\ntap " + chapter + "\nawait ~章节请求失败\nawait-gone @DirureLoadingView\n";
}

// The page on screen offers its "刷新" (shot as `name` once the messages over it have gone); then,
// with the cause gone (`causeGone`), a tap on it shows the picture, and the button goes.
std::string refreshOnceBack(const std::string& name, const std::string& causeGone) {
    return "timeout 5\nawait 刷新\ntimeout 20\nawait-gone ~章节请求失败\nawait-gone ~图片下载失败\nsettle\nshot " + name +
           "\n" + causeGone + "tap 刷新\ntimeout 30\nawait-gone 刷新\ntimeout 20\nsettle\n";
}
const std::string kNetworkBack = "network wifi\n";

// The reader's modes other than pages, from its panel: the strip (its tip taken away with a tap)
// and landscape.
const std::string kToStrip = "tap 187 333\nsettle\ntap 262 605\nsettle\nawait @tip_bar_ver\ntap 187 333\nsettle\n"
                             "await-gone @tip_bar_ver\nawait @VelkBarTypeReader\n";
const std::string kToLandscape = "tap 187 333\nsettle\ntap 112 605\nsettle\nawait @VelkLandscapeReader\n";

// The comic read to 第2话 with room and network (the first reading's tip seen), back on its page.
const std::string kReadToChapter2 = kComic + "await 逆序\ntap 逆序\nsettle\nawait 第2话\ntap 第2话\nsettle\n"
                                             "await @danmu_tip_iphone6\nawait ~第2话 1/\nback\nsettle\nback\nsettle\n";

// The sample comic's 第5话 downloaded with room and network.
const std::string kChapter5Downloaded =
    kTipSeen + apptest::askForChapters({"第5话"}) +
    "tap 书架\nsettle\ntap 下载\nsettle\ntap 187 110\nsettle\ntimeout 60\nawait 完成(1)\ntimeout 20\n";

// A row whose action ends on a page that could not come, shot as `<name>_offered`: the black page
// with its white "刷新" at `refreshAt`; then a tap on it once `causeGone` has run: the row's own
// shot shows the picture.
apptest::FailureRow refreshRow(const std::string& name, const std::string& action, apptest::Failure failure,
                               const std::string& before, const std::string& act, const std::string& causeGone,
                               const Area& refreshAt = kRefreshButton) {
    const std::string offered = name + "_offered";
    return {name, action, failure, before, act + refreshOnceBack(offered, causeGone), "",
            [name, offered, refreshAt](const ProgramRun& run, const fs::path&) {
                expectRefreshOffered(run, offered, refreshAt);
                expectPicture(run, name, kPageUpperMiddle);
            },
            {}};
}

const bool registered = apptest::addFailureRows({
    {"reading_a_new_chapter_with_no_room", "reading a chapter not read before", apptest::Failure::NoRoom,
     kTipSeen,
     // The first page, then the next: each shows its picture though neither the page list nor the
     // pictures can be stored.
     kChapter22 + "shot reading_no_room_first_page\n" + pageTurns("340", {2}) + "settle\n",
     kChapter22 + "shot reading_no_room_next_start\n",
     [](const ProgramRun& run, const fs::path&) {
         EXPECT_NE(run.seen.find("key-value store: writing a row failed"), std::string::npos) << run.seen;
         expectPicture(run, "reading_no_room_first_page");
         expectPicture(run, "reading_a_new_chapter_with_no_room");
     },
     [](const ProgramRun& run, const fs::path&) { expectPicture(run, "reading_no_room_next_start"); }},
    {"reading_a_strip_comic_with_no_room", "reading a strip comic's first chapter", apptest::Failure::NoRoom,
     kTipSeen,
     kStripComic + "tap 开始阅读\nsettle\ntimeout 30\nawait @VelkBarTypeReader\nawait ~第1话 1/13\n",
     kStripComic + "tap 开始阅读\nsettle\ntimeout 30\nawait @VelkBarTypeReader\nawait ~第1话 1/13\n"
                   "shot reading_strip_no_room_next_start\n",
     [](const ProgramRun& run, const fs::path&) { expectPicture(run, "reading_a_strip_comic_with_no_room"); },
     [](const ProgramRun& run, const fs::path&) { expectPicture(run, "reading_strip_no_room_next_start"); }},
    {"reading_with_the_network_cut_while_a_page_loads", "reading a chapter", apptest::Failure::NetworkCut,
     kTipSeen,
     // The pictures come late; the network goes while the first one is on its way. Back on, the
     // page's "刷新" shows it.
     "server page-delay 30\n" + kChapter22 +
         "await @ProgressView\nnetwork none\nawait 图片下载失败，请刷新\nsettle\nshot reading_cut_failed\n"
         "network wifi\nserver page-delay 0\ntap 刷新\nsettle\n",
     "",
     [](const ProgramRun& run, const fs::path&) {
         expectRefreshOffered(run, "reading_cut_failed");
         expectPicture(run, "reading_with_the_network_cut_while_a_page_loads");
     },
     {}},
    {"reading_with_the_server_refusing_the_pictures", "reading a chapter", apptest::Failure::Refused,
     kTipSeen,
     // Every picture refused: the page offers its "刷新". Once the server sends pictures again, a
     // page the reader makes anew shows its picture: the pages turned to beyond the reader's window
     // of pages, and the first page when turned back to.
     "server refuse /images/page/\n" + kChapter22 + "await 图片下载失败，请刷新\nsettle\nshot reading_refused_failed\n" +
         "server refuse off\n" + pageTurns("340", {2, 3, 4, 5}) + "settle\nshot reading_refused_page_5\n" +
         pageTurns("35", {4, 3, 2, 1}) + "settle\n",
     "",
     [](const ProgramRun& run, const fs::path&) {
         expectRefreshOffered(run, "reading_refused_failed");
         expectPicture(run, "reading_refused_page_5");
         expectPicture(run, "reading_with_the_server_refusing_the_pictures");
     },
     {}},
});

[[maybe_unused]] const bool refreshRegistered = apptest::addFailureRows({
    refreshRow("refresh_a_chapter_opened_on_the_comic_page_cut_off",
               "a chapter never opened tapped on the comic's page, then 刷新", apptest::Failure::NetworkCut, kTipSeen,
               kComic + "await 第23话\nnetwork none\n" + chapterWithoutList("第23话"), kNetworkBack),
    refreshRow("refresh_a_chapter_opened_on_the_comic_page_offline",
               "a chapter never opened tapped on the comic's page, then 刷新", apptest::Failure::NoNetwork, kTipSeen,
               kOldestFirst + chapterWithoutList("第10话"), kNetworkBack),
    refreshRow("refresh_a_chapter_chosen_in_the_reader_grid", "a chapter never opened chosen in the reader's grid, then 刷新",
               apptest::Failure::NoNetwork, kReadToChapter2,
               kComic + "await 继续阅读\ntap 继续阅读\nsettle\nawait ~第2话 1/\ntap 187 333\nsettle\n"
                        "await @bookread_downpartlist_img\ntap @bookread_downpartlist_img\nsettle\nawait 第6话\n"
                        "tap 第6话\nsettle\nawait ~第6话\nawait ~离线\n",
               kNetworkBack),
    refreshRow("refresh_a_neighbour_chapter_turned_to",
               "the page before a downloaded chapter's first, its list refused, then 刷新", apptest::Failure::Refused,
               kChapter5Downloaded,
               "server refuse comicsread_v3\n" + kOldestFirst +
                   "await 第5话\ntap 第5话\nsettle\ntimeout 30\nawait ~第5话 1/\ntimeout 20\ntap 35 333\nawait ~第4话\n",
               "server refuse off\n"),
    refreshRow("refresh_a_page_read_on_offline", "继续阅读, then pages turned offline to one never loaded, then 刷新",
               apptest::Failure::NoNetwork, kReadToChapter2,
               kComic + "await 继续阅读\ntap 继续阅读\nsettle\nawait ~第2话 1/\n" + pageTurnsOf("第2话", {2, 3, 4, 5, 6}),
               kNetworkBack),
    refreshRow("refresh_a_chapter_cut_off_in_the_strip", "a chapter never opened, read in the strip, then 刷新",
               apptest::Failure::NetworkCut, kTipSeen,
               kComic + "await 第23话\nnetwork none\n" + chapterWithoutList("第23话") + kToStrip, kNetworkBack),
    refreshRow("refresh_a_chapter_cut_off_in_landscape", "a chapter never opened, read in landscape, then 刷新",
               apptest::Failure::NetworkCut, kTipSeen,
               kComic + "await 第23话\nnetwork none\n" + chapterWithoutList("第23话") + kToLandscape, kNetworkBack,
               kLandscapeRefreshButton),
});

// The program started offline (`--offline`: nothing reached the server, the sealed channel is not
// up) on a home whose comic page was seen: a chapter never opened shows its page black with its
// "刷新"; once the network is on, a tap on it brings the chapter's list (the channel comes up with
// that request) and the picture.
TEST(PagesThatCouldNotCome, StartedOfflineARefreshOnceTheNetworkIsOnShowsThePage) {
    testsupport::TempDir folder;
    const fs::path home = folder.path() / "home";
    fs::copy(apptest::firstLaunchHome(), home, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const fs::path shots = fs::current_path() / "failure-table";
    fs::create_directories(shots);
    auto run = [&](const std::string& name, const std::string& script, bool offline) {
        const fs::path file = folder.path() / (name + ".txt");
        std::ofstream(file) << apptest::kLaterLaunch << script << "quit\n";
        std::vector<std::string> args{COMIC_READER_PROGRAM, "--home",        home.string(),
                                      "--script",           file.string(), "--screenshots", shots.string()};
        if (offline) args.emplace_back("--offline");
        return ProgramRun::complete(args);
    };
    const ProgramRun before = run("before", kTipSeen, false);
    ASSERT_TRUE(before.exitedWith(0)) << before.seen;
    const ProgramRun offline =
        run("offline",
            kOldestFirst + chapterWithoutList("第10话") + refreshOnceBack("refresh_started_offline_offered", kNetworkBack) +
                "shot refresh_started_offline\n",
            true);
    EXPECT_TRUE(offline.exitedWith(0)) << offline.seen;
    expectRefreshOffered(offline, "refresh_started_offline_offered");
    expectPicture(offline, "refresh_started_offline", kPageUpperMiddle);
}

}  // namespace failure_rows_pages
