// Ids, tokens and the data folder, as clients and people meet them: an id once given is never
// given again, whatever lines a start passed over; a kept record that reuses another's id is passed
// over, not laid over it; a sign-in answered with an error leaves the last good token good, also
// after a restart; one server at a time on a data folder; and one client fetching keys for made-up
// devices at the session cap can't push out the signed-in users.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/HomeFolder.h"
#include "platform/net/HttpClient.h"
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
using toolstest::Answer;
using toolstest::Channel;
using toolstest::StandInChannel;

std::vector<std::string> journalLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void writeJournal(const fs::path& file, const std::vector<std::string>& lines) {
    std::ofstream out(file, std::ios::trunc | std::ios::binary);
    for (const auto& line : lines) out << line << "\n";
}

Answer guestSignIn(StandInChannel& client, const Channel& channel, const std::string& uid, const std::string& token) {
    return client.sealed(channel, "userlogin",
                         Json{{"islogout", "1"}, {"uid", uid}, {"screen_name", "qvl" + token}, {"access_token", token}, {"platform", "1"}});
}

class StandInIds : public testsupport::PlatformTest {
protected:
    fs::path data() const { return home() / "standin"; }
};

// Three guests; the first one's line is damaged; a new guest after the restart gets an id no guest
// had, not the next one past the number of guests read back.
TEST_F(StandInIds, ANewGuestNeverGetsAnIdGivenBeforeWhateverLinesWereSkipped) {
    const fs::path file = data() / apiserver::AccountStore::kFileName;
    fs::create_directories(data());
    std::vector<long long> ids;
    {
        apiserver::AccountStore store(file, 1, 2);
        for (int n = 0; n < 3; ++n) ids.push_back(store.login("uid-" + std::to_string(n), "1", "t", "qvlt")->userid);
    }
    const fs::path journal = data() / apiserver::AccountStore::kJournalName;
    auto lines = journalLines(journal);
    ASSERT_EQ(lines.size(), 3u);
    lines[0] = "#### damaged";
    writeJournal(journal, lines);
    apiserver::AccountStore store(file, 1, 2);
    const long long fresh = store.login("uid-new", "1", "t", "qvlt")->userid;
    for (long long id : ids) EXPECT_NE(fresh, id);
    EXPECT_GT(fresh, ids.back());
}

// A kept record that names an id an earlier record holds, of every kind that carries an id: passed
// over with the file and line named; the earlier one stays as it was.
TEST_F(StandInIds, ARecordReusingAnotherRecordsIdIsSkippedNotLaidOverIt) {
    Channel channel;
    long long topic = 0, reply = 0, guest = 0;
    std::string picture, token;
    {
        auto server = toolstest::standInOn(data());
        StandInChannel client(*server);
        channel = client.exchange("IDS-DEVICE-1");
        Answer login = guestSignIn(client, channel, "uid-ids", "tok");
        guest = login.info.value("id", 0LL);
        token = login.info.value("logintoken", "");
        auto& state = server->catalogueState();
        topic = state.addTopic(Json{{"communityid", 1}, {"title", "原来的"}, {"content", "内容"}})["id"].get<long long>();
        reply = state.addReply(guest, topic, true, "原来的回复", 0)->at("id").get<long long>();
        state.addBulletComment("page-1", Json{{"content", "原来的弹幕"}});
        state.addFeedback(Json{{"content", "原来的反馈"}});
        const std::string jpeg = apiserver::encodeJpegRgb(16, 16, apiserver::PagePainter::paint(16, 16, 1), 80);
        Answer upload = StandInChannel::answerOf(server->answer(toolstest::pictureUploadRequest(std::to_string(guest), jpeg)), nullptr);
        picture = (upload.info.is_array() ? upload.info[0] : upload.info).value("picid", "");
    }
    const Json topicRecord = journalLines(data() / apiserver::CatalogueState::kFileName)[0].empty()
                                 ? Json()
                                 : Json::parse(journalLines(data() / apiserver::CatalogueState::kFileName)[0]);
    struct Case {
        std::string file;
        std::string line;
        std::string says;
    };
    Json otherTopic = topicRecord["topic"];
    otherTopic["title"] = "冒名的";
    const std::vector<Case> cases = {
        {apiserver::CatalogueState::kFileName, Json{{"op", "topic"}, {"topic", otherTopic}}.dump(), "the id of an earlier topic"},
        {apiserver::CatalogueState::kFileName,
         Json{{"op", "reply"}, {"topic", topic}, {"reply", {{"id", reply}, {"createtime", "2020-01-01 00:00:00"}, {"content", "冒名的"}}}}.dump(),
         "the id of an earlier reply"},
        {apiserver::CatalogueState::kFileName,
         Json{{"op", "bullet"}, {"page", "page-1"}, {"comment", {{"id", 900000000001LL}, {"content", "冒名的"}}}}.dump(),
         "the id of an earlier comment"},
        {apiserver::CatalogueState::kFileName, Json{{"op", "feedback"}, {"entry", {{"id", 1}, {"content", "冒名的"}}}}.dump(),
         "the id of an earlier entry"},
        {std::string("uploads/") + apiserver::PictureUploads::kJournalName,
         Json{{"picid", picture}, {"uploader", 1}, {"width", 1}, {"height", 1}}.dump(), "the id of an earlier picture"},
        {apiserver::AccountStore::kJournalName,
         Json{{"key", "guest:uid-other"}, {"access", "a"}, {"login", "l"}, {"guest", guest}}.dump(), "the id of another guest"},
        {apiserver::SessionStore::kFileName,
         Json{{"op", "put"}, {"session", {{"device", "IDS-DEVICE-2"}, {"key", channel.key}, {"iv", channel.iv}, {"token", channel.token}}}}.dump(),
         "the token of another device"},
    };
    const fs::path pristine = home() / "pristine";
    fs::copy(data(), pristine, fs::copy_options::recursive);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + ": " + c.says);
        fs::remove_all(data());
        fs::copy(pristine, data(), fs::copy_options::recursive);
        const fs::path file = data() / c.file;
        auto lines = journalLines(file);
        lines.push_back(c.line);
        writeJournal(file, lines);
        int status = 0;
        const std::string said = toolstest::runStandIn(data(), status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
        EXPECT_NE(said.find(file.string() + " line " + std::to_string(lines.size()) + ": skipped a record that can't be applied (" + c.says),
                  std::string::npos)
            << said;
        // The earlier record, as it was.
        auto server = toolstest::standInOn(data());
        auto& state = server->catalogueState();
        EXPECT_EQ(state.topic(topic, 0).value_or(Json())["title"], "原来的");
        EXPECT_EQ(state.replies(topic, 1, 20).value_or(Json::array()).size(), 1u);
        EXPECT_EQ(state.replies(topic, 1, 20).value_or(Json::array())[0]["content"], "原来的回复");
        EXPECT_EQ(state.bulletComments("page-1", 1, 100).back()["content"], "原来的弹幕");
        ASSERT_EQ(state.feedback().size(), 1u);
        EXPECT_EQ(state.feedback()[0]["content"], "原来的反馈");
        EXPECT_TRUE(state.isLoginValid(guest, token));
        StandInChannel client(*server);
        EXPECT_EQ(client.sealed(channel, "comicsfilterlist_v2", Json::object()).code, 200);
        apiserver::ApiRequest request;
        request.method = "GET";
        request.path = std::string(apiserver::PictureUploads::kPathPrefix) + picture + "_b.jpg";
        EXPECT_EQ(server->answer(request).status, 200);
    }
}

// A guest signs in again and again on a disk that fills: the sign-in answered with an error (its
// device's record could not be kept) leaves the token of the last one answered 200 good, while the
// server runs and after a restart.
TEST_F(StandInIds, ASignInAnsweredWithAnErrorLeavesTheLastGoodTokenGood) {
    constexpr rlim_t kFileBytes = 24 * 1024;
    fs::create_directories(data());
    ASSERT_TRUE(platform::writeFileAtomically(data() / apiserver::KeyExchangeService::kPrivateKeyFile,
                                              toolstest::standInKeys().privatePem(), true));
    // The sessions journal nearly full of changes that change nothing, so that it fills first.
    {
        std::ofstream sessions(data() / apiserver::SessionStore::kFileName, std::ios::binary);
        const std::string idle = R"({"op":"remove","device":"nobody"})" "\n";
        for (std::size_t written = 0; written + idle.size() < kFileBytes - 1200; written += idle.size()) sessions << idle;
    }
    long long guest = 0;
    std::string lastGood;
    Answer refused;
    int status = 0;
    int afterRefusal = 0;
    const std::string said = toolstest::runStandIn(data(), status, kFileBytes, [&](const std::string& base) {
        platform::net::HttpClient http;
        StandInChannel client(StandInChannel::overHttp(http, base));
        Channel channel = client.exchange("FULL-DISK-DEVICE");
        for (int n = 0; n < 200; ++n) {
            Answer answer = guestSignIn(client, channel, "uid-full-disk", "tok");
            if (answer.code != 200) {
                refused = answer;
                break;
            }
            guest = answer.info.value("id", 0LL);
            lastGood = answer.info.value("logintoken", "");
        }
        // The last good token still acts (a moderation call gets past the sign-in check: 400).
        afterRefusal = client.sealed(channel, "discussmanage",
                                     Json{{"userid", std::to_string(guest)}, {"logintoken", lastGood}})
                           .code;
    });
    ASSERT_FALSE(lastGood.empty()) << said;
    ASSERT_NE(refused.code, 0) << "a sign-in was refused\n" << said;
    EXPECT_NE(afterRefusal, 401) << "the last token answered 200 is refused";
    apiserver::AccountStore accounts(data() / apiserver::AccountStore::kFileName, 1, 2);
    EXPECT_EQ(accounts.loginTokens()[guest], lastGood) << "after a restart";
}

// One server at a time on a data folder: a second one, program or in-process (as a program's
// embedded server is), is refused at start naming the holder's process, and the first goes on.
TEST_F(StandInIds, ASecondServerOnADataFolderIsRefusedNamingTheHolder) {
    {
        auto holder = toolstest::standInOn(data());
        int status = 0;
        const std::string said = toolstest::runStandIn(data(), status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << said;
        EXPECT_NE(said.find("in use by another apiserver (process " + std::to_string(::getpid()) + ")"), std::string::npos) << said;
        StandInChannel client(*holder);
        EXPECT_EQ(client.exchange("HOLDER-DEVICE").token.empty(), false);
    }
    int status = 0;
    std::string refusal;
    const std::string said = toolstest::runStandIn(data(), status, RLIM_INFINITY, [&](const std::string&) {
        try {
            toolstest::standInOn(data());
        } catch (const std::runtime_error& error) {
            refusal = error.what();
        }
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    EXPECT_NE(refusal.find("is in use by another apiserver (process "), std::string::npos) << refusal;
    EXPECT_EQ(refusal.find("(process " + std::to_string(::getpid()) + ")"), std::string::npos) << refusal;
}

// At the cap, full of signed-in devices, one client fetches keys for a flood of made-up devices:
// the signed-in devices it pushes out are at most its share, and a newcomer still gets its token.
TEST_F(StandInIds, AFloodOfKeyFetchesFromOneClientCantPushOutTheSignedInUsers) {
    constexpr std::size_t kCap = 20;
    apiserver::ApiServer::Options options;
    options.maxSessions = kCap;
    apiserver::ApiServer server(options);
    server.installKeyExchange(toolstest::standInKeys(), toolstest::standInProofConstant());
    // Every request comes from one address, as a client's do.
    StandInChannel client([&server](const apiserver::ApiRequest& request) {
        apiserver::ApiRequest from = request;
        from.peer = "127.0.0.1";
        return server.answer(from);
    });
    std::vector<Channel> signedIn;
    for (std::size_t n = 0; n < kCap; ++n) {
        signedIn.push_back(client.exchange("SIGNED-IN-" + std::to_string(n)));
        ASSERT_EQ(guestSignIn(client, signedIn.back(), "uid-" + std::to_string(n), "tok").code, 200);
    }
    for (int n = 0; n < 100; ++n) client.renewKey("FLOOD-" + std::to_string(n));
    std::size_t stillIn = 0;
    for (const auto& channel : signedIn) stillIn += client.sealed(channel, "comicsfilterlist_v2", Json::object()).code == 200;
    std::cout << "signed-in devices left after the flood: " << stillIn << " of " << kCap << "\n";
    EXPECT_GE(stillIn, kCap - kCap / 4) << "a quarter of the cap at most goes to one address's newcomers";
    EXPECT_FALSE(client.exchange("NEWCOMER").token.empty());
}

}  // namespace
