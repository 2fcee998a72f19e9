// The program run twice on one home folder, as two processes with the embedded server: the first
// signs in and replies to a topic (its sixth floor); the second, on what the first left (the
// server's sessions and accounts, the client's key, token and signed-in user), replies too and shows
// both floors; a third, on the server's journal damaged by hand, says what it skipped and shows them
// again. And a second run whose kept port another program holds: the server moves, and the sticker
// pack the first run downloaded from it is still the downloaded one.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/JsonParse.h"
#include <nlohmann/json.hpp>
#include "tests/app/LaunchScripts.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ProgramRun;
using apptest::kFirstLaunch;
using apptest::kLaterLaunch;

class SecondRun : public ::testing::Test {
protected:
    // The program on the test's home folder running `script`.
    ProgramRun runScript(const std::string& name, const std::string& script) {
        const fs::path file = scripts.path() / (name + ".txt");
        std::ofstream(file) << script;
        return ProgramRun::complete({COMIC_READER_PROGRAM, "--home", home.path().string(), "--script", file.string()});
    }

    testsupport::TempDir home;
    testsupport::TempDir scripts;
};

// The pinned topic of the general circle, from the find tab.
const std::string kOpenTopic = R"(tap 搜索
settle
await 综合讨论圈
tap 综合讨论圈
settle
await 今天的更新太燃了
tap 今天的更新太燃了
settle
await 回复
)";

// Both runs' replies, shown by their floors: the replies scrolled to their end, where the first
// run's shows, then drawn back a little, so that the newest one comes out from under the bar.
const std::string kBothReplies = R"(swipe 187 600 187 100
settle
swipe 187 600 187 100
settle
await 6楼
swipe 187 300 187 450
settle
await 7楼
)";

// The sample Weibo account signed in from the mine tab.
const std::string kSignIn = R"(tap 我的
settle
await 点击登录
tap 点击登录
settle
await 可以用以下方式登录
tap #1003
settle
await 读者001
)";

std::string replyWith(const std::string& text) {
    return "tap 回复\nsettle\ntype " + text + "\nawait " + text + "\ntap 发送\nawait 回复成功\nsettle\n";
}

TEST_F(SecondRun, TheSecondRunOfTheProgramRepliesAndShowsTheFirstRunsReply) {
    const ProgramRun first = runScript("first", kFirstLaunch + kSignIn + kOpenTopic + replyWith("头一回的回复"));
    ASSERT_TRUE(first.exitedWith(0)) << first.seen;

    const ProgramRun second = runScript("second", kLaterLaunch + R"(tap 我的
settle
await 读者001
)" + kOpenTopic + replyWith("第二回的回复") + kBothReplies);
    EXPECT_TRUE(second.exitedWith(0)) << second.seen;
    EXPECT_EQ(second.seen.find("回复失败"), std::string::npos) << second.seen;
    EXPECT_NE(second.seen.find("sealed channel: up (stored key and token)"), std::string::npos) << second.seen;

    // The server's journal damaged by hand: a record of the wrong shape first, an unreadable line
    // between the two replies. The third run says what it skipped and shows both replies.
    const fs::path journal = home.path() / "EmbeddedServer" / "changes.journal";
    std::vector<std::string> lines;
    {
        std::ifstream in(journal);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    ASSERT_GE(lines.size(), 2u);
    lines.insert(lines.begin() + 1, "#### damaged");
    lines.insert(lines.begin(), R"({"op":5})");
    {
        std::ofstream out(journal, std::ios::trunc);
        for (const auto& line : lines) out << line << "\n";
    }
    const ProgramRun third = runScript("third", kLaterLaunch + kOpenTopic + kBothReplies);
    EXPECT_TRUE(third.exitedWith(0)) << third.seen;
    EXPECT_NE(third.seen.find(journal.string() + " line 1: skipped a record that can't be applied"), std::string::npos)
        << third.seen;
    EXPECT_NE(third.seen.find(journal.string() + " line 3: skipped a record that does not read"), std::string::npos)
        << third.seen;
}

// The sticker pack list of the stand-in, from the DIY board's editor (a photo from the camera).
const std::string kOpenStickerPacks = R"(tap 搜索
settle
await 涂鸦精选
tap 涂鸦精选
settle
await 作者大大加油（DIY）
item right
settle
await 图文
tap #3103
settle
await 拍照
tap 拍照
settle
await 拍照
tap 拍照
settle
await 裁切
tap 下一步
settle
await 涂鸦
tap 187 642
settle
await 表情
tap 350 595
settle
await 治愈贴纸8
)";

// A socket listening on the loopback port, held until it is closed.
int holdPort(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The first run's connections may still linger on the port.
    int yes = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(s, 1) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

// The download records of sticker packs the home folder keeps.
nlohmann::json stickerRecords(const fs::path& home) {
    std::string text;
    platform::readFile(home / "Library" / "stampsdownloadstatus" / "DownloadStatusRecords.data", text);
    return platform::parseJson(text);
}

TEST_F(SecondRun, WhenAnotherProgramHoldsTheKeptPortTheServerMovesAndTheDownloadedPackIsStillKnown) {
    const ProgramRun first = runScript("first", kFirstLaunch + kSignIn + kOpenStickerPacks + "tap 下载\nsettle\nawait 删除\n");
    ASSERT_TRUE(first.exitedWith(0)) << first.seen;
    std::string kept;
    ASSERT_TRUE(platform::readFile(home.path() / "EmbeddedServer" / "port", kept));
    const int held = holdPort(std::stoi(kept));
    ASSERT_GE(held, 0) << "port " << kept;

    const ProgramRun second = runScript("second", kLaterLaunch + kOpenStickerPacks + "await 删除\n");
    ::close(held);
    EXPECT_TRUE(second.exitedWith(0)) << second.seen;
    EXPECT_NE(second.seen.find("api server moved: port " + kept + " is taken"), std::string::npos) << second.seen;
    std::string moved;
    ASSERT_TRUE(platform::readFile(home.path() / "EmbeddedServer" / "port", moved));
    EXPECT_NE(moved, kept);
    // One record, naming the server where it is now.
    const auto records = stickerRecords(home.path());
    ASSERT_TRUE(records.is_array()) << records;
    ASSERT_EQ(records.size(), 1u) << records;
    const std::string iconUrl = records[0].value("$fields", nlohmann::json::object()).value("iconUrl", "");
    EXPECT_EQ(iconUrl.rfind("http://127.0.0.1:" + moved + "/", 0), 0u) << records;
}

}  // namespace
