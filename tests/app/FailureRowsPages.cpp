// Rows of the failure table for reading a chapter: a page whose picture arrived shows it even when
// nothing can be stored, and a page that could not be shown offers its "刷新", which shows the
// picture once the cause has gone. What the screen shows is judged from the screenshots' pixels:
// the page's picture, or the black page with its page number and the white "刷新" under it.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/HomeFolder.h"
#include "platform/graphics/ImageCodec.h"
#include "tests/app/FailureTable.h"
#include "tests/support/ProgramRun.h"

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
// The portrait cell's "刷新" button.
constexpr Area kRefreshButton{150, 356, 75, 35};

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

// The shot shows the page's picture.
void expectPicture(const ProgramRun& run, const std::string& name) {
    const auto shot = screenshot(run, name);
    if (shot.isNull()) return;
    const auto middle = pixelsIn(shot, kPageMiddle);
    EXPECT_GT(middle.lit, 0.9) << name << ": the page shows no picture (a share of " << middle.lit
                               << " of its middle is lit)";
}

// The shot shows a black page offering its "刷新".
void expectRefreshOffered(const ProgramRun& run, const std::string& name) {
    const auto shot = screenshot(run, name);
    if (shot.isNull()) return;
    const auto middle = pixelsIn(shot, kPageMiddle);
    EXPECT_LT(middle.lit, 0.02) << name << ": the page is not black (a share of " << middle.lit << " is lit)";
    const auto button = pixelsIn(shot, kRefreshButton);
    EXPECT_GT(button.white, 60) << name << ": no white \"刷新\" under the page number (" << button.white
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

}  // namespace failure_rows_pages
