// Kill test of the stand-in: a child process serves on a data folder while this process posts
// topics, replies and pictures to it over HTTP with one device's token, and gives and takes back
// praise without a session, and is killed with SIGKILL at a random moment, round after round with a
// printed seed. The child rewrites its journal of changes often (a small compaction floor), so that
// kills fall during rewrites too. A server started again on the folder holds every post answered
// 200 before the kill, once and whole, and the device goes on posting with the same token and user,
// without a new exchange or sign-in.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/HomeFolder.h"
#include "tests/support/TestChild.h"
#include "tests/support/TestEnvironment.h"
#include "tests/tools/StandInChannel.h"
#include "tools/apiserver/JpegWriter.h"
#include "tools/apiserver/KeyExchangeService.h"
#include "tools/apiserver/PagePainter.h"
#include "tools/apiserver/SampleCatalogue.h"

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::json;
using toolstest::Answer;
using toolstest::Channel;

constexpr int kKillReportFd = 103;
constexpr int kKillRounds = 4;
constexpr std::size_t kChildCompactionFloor = 4 * 1024;
constexpr int kPraisesPerPost = 10;
// The answers of one post's cycle: the topic, its praises and the picture.
constexpr int kAnswersPerPost = kPraisesPerPost + 2;
const std::string kKillDevice = "7D2E4F10-1A2B-4C3D-8E9F-A0B1C2D3E4F5";

// The child: serves on the folder until it is killed; reports its port.
TEST(StandInKillChild, DISABLED_Serve) {
    const char* data = std::getenv("COMIC_STANDIN_KILL_DATA");
    if (!data) GTEST_SKIP();
    apiserver::ApiServer::Options options;
    options.dataDir = data;
    options.keepAlive = true;
    options.journalCompactionFloor = kChildCompactionFloor;
    apiserver::ApiServer server(options);
    auto keys = apiserver::KeyExchangeService::loadOrCreateKeyPair(data);
    ASSERT_TRUE(keys);
    server.installKeyExchange(*keys, toolstest::standInProofConstant());
    ASSERT_TRUE(server.start(0));
    const std::string port = std::to_string(server.port()) + "\n";
    ASSERT_EQ(::write(kKillReportFd, port.data(), port.size()), static_cast<ssize_t>(port.size()));
    while (true) std::this_thread::sleep_for(std::chrono::seconds(1));
}

class StandInKillTest : public testsupport::PlatformTest {
protected:
    fs::path data() const { return home() / "standin"; }

    // A server in this process on the folder, as the next start makes it.
    std::unique_ptr<apiserver::ApiServer> startHere() { return toolstest::standInOn(data()); }

    // The child's port, or 0.
    static int readPort(int fd) {
        std::string text;
        char c = 0;
        while (::read(fd, &c, 1) == 1 && c != '\n') text += c;
        return text.empty() ? 0 : std::stoi(text);
    }
};

TEST_F(StandInKillTest, EveryPostAnsweredBeforeAKillIsThereAfterTheRestart) {
    const unsigned seed = std::random_device{}();
    std::cout << "stand-in kill test seed " << seed << std::endl;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    // The server's key pair in the folder, so that the child serves with it; the device exchanges
    // and signs in once, before any child runs.
    fs::create_directories(data());
    ASSERT_TRUE(platform::writeFileAtomically(data() / apiserver::KeyExchangeService::kPrivateKeyFile,
                                              toolstest::standInKeys().privatePem(), true));
    Channel device;
    long long user = 0;
    {
        auto server = startHere();
        toolstest::StandInChannel here(*server);
        device = here.exchange(kKillDevice);
        Answer signedIn = here.sealed(device, "userlogin",
                                      Json{{"islogout", "1"}, {"uid", "guest-kill"}, {"screen_name", "qvlk1"},
                                           {"access_token", "k1"}, {"platform", "1"}});
        ASSERT_EQ(signedIn.code, 200) << signedIn.message;
        user = signedIn.info.value("id", 0LL);
    }
    const std::string userText = std::to_string(user);
    const std::string praiser = std::to_string(apiserver::SampleCatalogue().users().back().userid);
    const std::string jpeg = apiserver::encodeJpegRgb(40, 30, apiserver::PagePainter::paint(40, 30, 1), 80);
    std::vector<std::string> answeredTopics;    // contents
    std::vector<std::string> answeredPictures;  // addresses' paths
    long long firstTopic = 0;

    for (int round = 0; round < kKillRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto child = testsupport::spawnTestChild("StandInKillChild.DISABLED_Serve",
                                                       {"COMIC_STANDIN_KILL_DATA=" + data().string()}, kKillReportFd);
        ASSERT_GE(child.pid, 0);
        const int port = readPort(child.reports);
        ASSERT_GT(port, 0) << "the child did not start serving";
        platform::net::HttpClient http;
        toolstest::StandInChannel remote(toolstest::StandInChannel::overHttp(http, "http://127.0.0.1:" + std::to_string(port) + "/"));

        std::atomic<bool> killed{false};
        std::atomic<int> posted{0};
        std::atomic<int> answers{0};  // requests answered this round: topics, praises and pictures
        // The kill comes after a random number of answers, however slowly the machine answers: at
        // least the first post's cycle and the second topic, so that each round adds two topics.
        const int killAt = std::uniform_int_distribution<int>(kAnswersPerPost + 1, 4 * kAnswersPerPost)(random);
        std::cout << "round " << round << ": kill after answer " << killAt << std::endl;
        std::thread killer([&] {
            while (answers < killAt && !killed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ::kill(child.pid, SIGKILL);
            killed = true;
        });
        // A failed assertion below leaves the round: the child is killed and the killer joined.
        struct JoinKiller {
            std::thread& killer;
            std::atomic<bool>& killed;
            ~JoinKiller() {
                killed = true;
                if (killer.joinable()) killer.join();
            }
        } joinKiller{killer, killed};
        // Posts until the server is gone: a topic, a picture, a reply, over and over.
        for (int i = 0; !killed; ++i) {
            const std::string content = "话题 " + std::to_string(round) + "-" + std::to_string(i);
            Answer topic = remote.sealed(device, "adddiscuss_v2",
                                         Json{{"userid", userText}, {"key", toolstest::requestProof(userText)},
                                              {"communityid", "1"}, {"title", content}, {"content", content}});
            if (topic.code == 0 && posted > 0) break;  // the server is gone
            if (topic.code == 0) {
                killed = true;  // it never answered: stop the round's killer waiting
                ADD_FAILURE() << "the child answered no post";
                posted = 1;
                break;
            }
            ASSERT_EQ(topic.code, 200) << "the device's token acts for its user after every restart: " << topic.message;
            answeredTopics.push_back(content);
            if (firstTopic == 0) firstTopic = topic.info.value("id", 0LL);
            ++posted;
            ++answers;
            // Changes that keep nothing new, so that the journal is rewritten again and again.
            bool gone = false;
            for (int p = 0; p < kPraisesPerPost && !gone; ++p) {
                Answer praise = remote.plain("praiseadd", Json{{"discussid", std::to_string(firstTopic)},
                                                               {"userid", praiser}, {"praisetype", p % 2 == 0 ? "0" : "1"}});
                gone = praise.code == 0;
                if (!gone) ASSERT_EQ(praise.code, 200) << praise.message;
                if (!gone) ++answers;
            }
            if (gone) break;
            const apiserver::ApiRequest upload = toolstest::pictureUploadRequest(userText, jpeg);
            Answer picture = toolstest::StandInChannel::answerOf(
                toolstest::StandInChannel::overHttp(http, "http://127.0.0.1:" + std::to_string(port) + "/")(upload), nullptr);
            if (picture.code == 0) break;
            ASSERT_EQ(picture.code, 200) << picture.message;
            const std::string address = picture.info.value("bigpicture", "");
            answeredPictures.push_back(address.substr(address.find("images/")));
            ++answers;
        }
        killer.join();
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        ::close(child.reports);
        EXPECT_GT(posted, 0);

        // The next start on the folder.
        auto server = startHere();
        toolstest::StandInChannel here(*server);
        std::map<std::string, int> listed;
        for (int page = 1;; ++page) {
            apiserver::ApiRequest request;
            request.method = "GET";
            request.path = "/comic/getdiscusslist_v2";
            request.query = {{"isgood", "0"}, {"pageno", std::to_string(page)}, {"pagesize", "100"}};
            Answer answer = toolstest::StandInChannel::answerOf(server->answer(request), nullptr);
            ASSERT_EQ(answer.code, 200);
            if (!answer.info.is_array() || answer.info.empty()) break;
            for (const auto& topic : answer.info) {
                ++listed[topic.value("content", "")];
                if (topic.value("id", 0LL) == firstTopic) EXPECT_LE(topic.value("praisenum", 0LL), 1);
            }
        }
        for (const auto& content : answeredTopics) EXPECT_EQ(listed[content], 1) << content;
        for (const auto& path : answeredPictures) {
            apiserver::ApiRequest request;
            request.method = "GET";
            request.path = "/" + path;
            auto reply = server->answer(request);
            EXPECT_EQ(reply.status, 200) << path;
            EXPECT_EQ(reply.body, jpeg) << path;
        }
        // No file the server keeps was left half-written: each reads back whole (or the server above
        // would have dropped its changes), and no temporary stays beside it.
        for (const auto& entry : fs::recursive_directory_iterator(data())) {
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
        }
    }
    EXPECT_GT(answeredTopics.size(), static_cast<std::size_t>(kKillRounds));
    EXPECT_NE(firstTopic, 0);
}

}  // namespace
