// The stand-in program started on a data folder damaged by hand: records of the wrong shape and
// unreadable lines in the middle of its journals are skipped with a message naming the file and the
// line, only a cut last line is dropped as an unfinished change, and no record or picture after a
// damaged one is lost; a damaged accounts file is set aside and what it held that could be read is
// kept. The program never stops on what it stored. And the program on a folder whose files can't
// grow (a full disk): every sign-in it answered 200 is there after a restart, and the one it could
// not keep is answered with an error.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/net/HttpClient.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestEnvironment.h"
#include "tests/tools/StandInChannel.h"
#include "tests/tools/StandInProgram.h"
#include "tools/apiserver/AccountStore.h"
#include "tools/apiserver/ApiServer.h"
#include "tools/apiserver/JpegWriter.h"
#include "tools/apiserver/PagePainter.h"
#include "tools/apiserver/PictureUploads.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testsupport::ProgramRun;
using toolstest::Answer;
using toolstest::Channel;
using toolstest::StandInChannel;

const std::string kDamagedFolderDevice = "D4A1E0C2-5B6F-4A3D-9C8B-7E6F5A4B3C2D";

std::vector<std::string> linesOf(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void writeLines(const fs::path& file, const std::vector<std::string>& lines, const std::string& unfinished = "") {
    std::ofstream out(file, std::ios::trunc | std::ios::binary);
    for (const auto& line : lines) out << line << "\n";
    out << unfinished;
}

class DamagedDataFolder : public testsupport::PlatformTest {
protected:
    fs::path data() const { return home() / "standin"; }

    // A server in this process on the folder.
    std::unique_ptr<apiserver::ApiServer> startHere() { return toolstest::standInOn(data()); }

    static std::string runStandIn(const fs::path& folder, int& status, rlim_t fileSizeLimit = RLIM_INFINITY,
                                  const std::function<void(const std::string& base)>& whileServing = {}) {
        return toolstest::runStandIn(folder, status, fileSizeLimit, whileServing);
    }

    static Answer guestSignIn(StandInChannel& client, const Channel& channel, int n) {
        const std::string token = "guest" + std::to_string(n);
        return client.sealed(channel, "userlogin",
                             Json{{"islogout", "1"}, {"uid", "guest-" + std::to_string(n)}, {"screen_name", "qvl" + token},
                                  {"access_token", token}, {"platform", "1"}});
    }
};

// Case by case: what start-up says and what is kept.
TEST_F(DamagedDataFolder, StartUpSkipsDamagedRecordsNamingFileAndLineAndKeepsEverythingElse) {
    constexpr int kTopics = 40, kPictures = 6;
    std::vector<long long> topicIds;
    std::vector<std::string> pictureIds;
    long long guest = 0;
    std::string guestToken;
    Channel channel;
    {
        auto server = startHere();
        StandInChannel client(*server);
        channel = client.exchange(kDamagedFolderDevice);
        Answer login = guestSignIn(client, channel, 1);
        ASSERT_EQ(login.code, 200) << login.message;
        guest = login.info.value("id", 0LL);
        guestToken = login.info.value("logintoken", "");
        for (int n = 0; n < kTopics; ++n) {
            Json topic = server->catalogueState().addTopic(
                Json{{"communityid", 1}, {"sectionid", 0}, {"title", "话题" + std::to_string(n)}, {"content", "内容"}});
            topicIds.push_back(topic["id"].get<long long>());
        }
        server->catalogueState().addFeedback(Json{{"content", "反馈"}, {"contact", "13800000000"}});
        const std::string jpeg = apiserver::encodeJpegRgb(32, 24, apiserver::PagePainter::paint(32, 24, 1), 80);
        for (int n = 0; n < kPictures; ++n) {
            Answer answer = StandInChannel::answerOf(
                server->answer(toolstest::pictureUploadRequest(std::to_string(guest), jpeg)), nullptr);
            ASSERT_EQ(answer.code, 200) << answer.message;
            const Json& info = answer.info.is_array() ? answer.info[0] : answer.info;
            pictureIds.push_back(info.value("picid", ""));
        }
    }
    // The damage, by hand.
    const fs::path changes = data() / apiserver::CatalogueState::kFileName;
    auto lines = linesOf(changes);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kTopics + 1));
    lines[19] = "#### not a record";                              // line 20: topic 19 unreadable
    lines.insert(lines.begin() + 9, R"({"op":5})");             // line 10
    lines.insert(lines.begin() + 30, R"({"op":"praise","topic":)" + std::to_string(topicIds[0]) +
                                         R"(,"user":1,"add":"yes"})");  // line 31
    writeLines(changes, lines, R"({"op":"topic","topic":{"id":)");     // a cut last line
    const fs::path pictures = data() / "uploads" / apiserver::PictureUploads::kJournalName;
    auto pictureLines = linesOf(pictures);
    ASSERT_EQ(pictureLines.size(), static_cast<std::size_t>(kPictures));
    pictureLines[2] = R"({"picid":5,"width":"wide"})";  // line 3: of the wrong shape
    pictureLines[3] = "\x01\x02 garbage";                 // line 4
    writeLines(pictures, pictureLines);
    const fs::path sessions = data() / apiserver::SessionStore::kFileName;
    auto sessionLines = linesOf(sessions);
    sessionLines.insert(sessionLines.begin(), R"({"op":"put","session":5})");
    writeLines(sessions, sessionLines);
    // An accounts file as earlier versions wrote it, damaged: one entry reads, one does not.
    std::ofstream(data() / apiserver::AccountStore::kFileName)
        << R"({"tokens": {"guest:old-guest": {"access": "t", "login": "old-login"}, "1:x": {"access": 5}},)"
           R"( "guests": {"old-guest": 900500}})";

    int status = 0;
    const std::string said = runStandIn(data(), status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    const std::string changesName = changes.string();
    for (const std::string& expected : {changesName + " line 10: skipped a record that can't be applied",
                                        changesName + " line 21: skipped a record that does not read",
                                        changesName + " line 31: skipped a record that can't be applied",
                                        std::string("changes.journal: dropped 28 bytes of an unfinished change"),
                                        std::string("accounts.json is damaged (parts of it don't read; the 2 sign-ins that do are kept)"),
                                        pictures.string() + " line 3: skipped a record that can't be applied",
                                        pictures.string() + " line 4: skipped a record that does not read",
                                        sessions.string() + " line 1: skipped a record that can't be applied",
                                        }) {
        EXPECT_NE(said.find(expected), std::string::npos) << expected << "\n" << said;
    }
    // The damaged accounts file is kept aside under another name.
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(data()))
        kept += entry.path().filename().string().rfind(std::string(apiserver::AccountStore::kFileName) +
                                                           platform::DamagedFile::kMarker, 0) == 0;
    EXPECT_EQ(kept, 1);
    EXPECT_FALSE(fs::exists(data() / apiserver::AccountStore::kFileName));

    // What is kept, as the next start finds it.
    auto server = startHere();
    for (int n = 0; n < kTopics; ++n)
        EXPECT_EQ(server->catalogueState().topic(topicIds[n], 0).has_value(), n != 19) << "topic " << n;
    EXPECT_EQ(server->catalogueState().feedback().size(), 1u) << "the feedback after the damage";
    for (int n = 0; n < kPictures; ++n) {
        EXPECT_TRUE(fs::exists(data() / "uploads" / (pictureIds[n] + ".jpg"))) << "picture " << n << " stays on disk";
        apiserver::ApiRequest request;
        request.method = "GET";
        request.path = std::string(apiserver::PictureUploads::kPathPrefix) + pictureIds[n] + "_b.jpg";
        EXPECT_EQ(server->answer(request).status == 200, n != 2 && n != 3) << "picture " << n;
    }
    apiserver::AccountStore accounts(data() / apiserver::AccountStore::kFileName, 1, 2);
    const auto tokens = accounts.loginTokens();
    EXPECT_EQ(tokens.count(guest) ? tokens.at(guest) : "", guestToken) << "the sign-in in the journal";
    EXPECT_EQ(tokens.count(900500) ? tokens.at(900500) : "", "old-login") << "what the damaged file held that reads";
    // The device goes on with its token: its session was read back past the damaged line.
    StandInChannel client(*server);
    EXPECT_EQ(client.sealed(channel, "comicsfilterlist_v2", Json::object()).code, 200);
}

// Personal data is the owner's alone: the data folder and its journals.
TEST_F(DamagedDataFolder, TheDataFolderAndItsJournalsAreOwnerOnly) {
    fs::create_directories(data());
    fs::permissions(data(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    // A journal an earlier version left readable by all.
    std::ofstream(data() / apiserver::CatalogueState::kFileName) << "";
    fs::permissions(data() / apiserver::CatalogueState::kFileName, fs::perms::owner_read | fs::perms::owner_write |
                                                                        fs::perms::group_read | fs::perms::others_read);
    {
        auto server = startHere();
        server->catalogueState().addFeedback(Json{{"content", "反馈"}, {"contact", "13800000000"}});
    }
    const auto others = fs::perms::group_all | fs::perms::others_all;
    EXPECT_EQ(fs::status(data()).permissions() & others, fs::perms::none);
    for (const auto& entry : fs::directory_iterator(data())) {
        if (entry.path().extension() != ".journal") continue;
        EXPECT_EQ(entry.status().permissions() & others, fs::perms::none) << entry.path();
    }
}

// A folder whose files stop growing: sign-ins until one is refused. Every one answered 200 is
// there for the next start; the refused one was answered with an error, not 200.
TEST_F(DamagedDataFolder, OnAFullDiskEverySignInAnswered200IsKeptAndTheNextIsAnError) {
    constexpr rlim_t kFileBytes = 24 * 1024;
    // The program's key pair is the one the test's clients know.
    fs::create_directories(data());
    ASSERT_TRUE(platform::writeFileAtomically(data() / apiserver::KeyExchangeService::kPrivateKeyFile,
                                              toolstest::standInKeys().privatePem(), true));
    std::map<long long, std::string> answered;
    Answer refused;
    int status = 0;
    const std::string said = runStandIn(data(), status, kFileBytes, [&](const std::string& base) {
        platform::net::HttpClient http;
        StandInChannel client(StandInChannel::overHttp(http, base));
        Channel channel = client.exchange(kDamagedFolderDevice);
        for (int n = 0; n < 2000; ++n) {
            Answer answer = guestSignIn(client, channel, n);
            if (answer.code != 200) {
                refused = answer;
                break;
            }
            answered[answer.info.value("id", 0LL)] = answer.info.value("logintoken", "");
        }
    });
    std::cout << "sign-ins answered 200 before the files were full: " << answered.size() << "; then " << refused.code
              << " \"" << refused.message << "\"\n";
    EXPECT_GT(answered.size(), 10u) << said;
    EXPECT_NE(refused.code, 0) << "the refusal came as an answer\n" << said;
    EXPECT_NE(refused.code, 200);
    apiserver::AccountStore accounts(data() / apiserver::AccountStore::kFileName, 1, 2);
    const auto tokens = accounts.loginTokens();
    for (const auto& [id, token] : answered) EXPECT_EQ(tokens.count(id) ? tokens.at(id) : "", token) << "guest " << id;
}

}  // namespace
