// A restart of the stand-in on the same data folder: what it answered 200 for (topics, replies,
// pictures, shelf changes, bullet comments, circle memberships) is there again, exactly once, the
// sample catalogue is not doubled, and a device goes on with its token and its user without signing
// in again. Requests anyone may send without a session leave the folder bounded: the journal of
// changes is rewritten from what is kept, and a restart on it finds the same.
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TestEnvironment.h"
#include "tests/tools/StandInChannel.h"
#include "tools/apiserver/ApiServer.h"
#include "tools/apiserver/JpegWriter.h"
#include "tools/apiserver/PagePainter.h"
#include "tools/apiserver/SampleCatalogue.h"

namespace {

using Json = nlohmann::json;
using toolstest::Answer;
using toolstest::Channel;

// Both tests act as this one device; the channel it gets from a single key exchange is a plain
// value in the test, so it outlives the servers that start() replaces.
const std::string kRestartDevice = "0B4C9C61-3F0E-4E55-9A62-2B1D3C4E5F60";
// The sign-in sends this token twice, as access_token and as the end of screen_name after "qvl";
// one constant keeps the two the same.
const std::string kGuestToken = "5f1a2b3c";

// Holds one in-process server and the client that talks to it. Nothing here listens on a port:
// requests go straight to the server's answer() or through the client built on it. A test makes a
// restart by calling start() again, after which only the data folder and the test's own local
// values carry over.
class StandInRestartTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The base set-up runs first because start() takes its data folder from home(). Every test
        // therefore begins with a server already on the folder.
        start();
    }

    // A new server on the data folder, as the program starts it (the earlier one gone first).
    void start(std::size_t journalCompactionFloor = apiserver::ChangeJournal::kCompactionFloor) {
        // The client goes first because it was built on the server. The server must then be
        // destroyed before the next one is made, since a data folder takes one server at a time;
        // assigning a new server over the old one would construct the second while the first still
        // held the folder.
        client.reset();
        server.reset();
        apiserver::ApiServer::Options options;
        options.dataDir = home() / "standin";
        options.journalCompactionFloor = journalCompactionFloor;
        server = std::make_unique<apiserver::ApiServer>(options);
        // Every start installs the same key pair and proof constant, so a restart changes nothing
        // on the key side and a channel from an earlier server can be tried on the next one.
        server->installKeyExchange(toolstest::standInKeys(), toolstest::standInProofConstant());
        client = std::make_unique<toolstest::StandInChannel>(*server);
    }

    Answer plainGet(const std::string& action, const std::map<std::string, std::string>& query) {
        apiserver::ApiRequest request;
        request.method = "GET";
        request.path = "/comic/" + action;
        for (const auto& [name, value] : query) request.query[name] = value;
        return toolstest::StandInChannel::answerOf(server->answer(request), nullptr);
    }

    // Every item of a paged list.
    Json allPages(const std::string& action, std::map<std::string, std::string> query) {
        Json all = Json::array();
        // Asks for pages of 50 until one comes back empty or is no array. A short page doesn't end
        // the loop: 120 items take pages of 50, 50 and 20, then an empty fourth. The bound of 999
        // pages stops a server that never returns an empty page from hanging the test.
        for (int page = 1; page < 1000; ++page) {
            query["pageno"] = std::to_string(page);
            query["pagesize"] = "50";
            Answer answer = plainGet(action, query);
            EXPECT_EQ(answer.code, 200) << action << " " << answer.message;
            if (!answer.info.is_array() || answer.info.empty()) break;
            for (auto& item : answer.info) all.push_back(item);
        }
        return all;
    }

    static int countWith(const Json& list, const char* key, const std::string& value) {
        int count = 0;
        // An item without the key reads as an empty string, so it is passed over for any non-empty
        // value. The key must name a text field: value() throws when the stored value is a number,
        // so ids can't be counted this way.
        for (const auto& item : list)
            if (item.is_object() && item.value(key, "") == value) ++count;
        return count;
    }

    // Signs a guest in on the device (no platform account needed); the server's user id.
    long long signIn(const Channel& channel) {
        Answer answer = client->sealed(channel, "userlogin",
                                       Json{{"islogout", "1"}, {"uid", "guest-restart"}, {"screen_name", "qvl" + kGuestToken},
                                            {"access_token", kGuestToken}, {"platform", "1"}});
        // A fatal assertion can't be used in a function that returns a value, so a refused sign-in
        // is recorded here and the callers stop on a user id of 0.
        EXPECT_EQ(answer.code, 200) << answer.message;
        return answer.info.is_object() ? answer.info.value("id", 0LL) : 0;
    }

    Answer uploadPicture(long long user, const std::string& jpeg) {
        return toolstest::StandInChannel::answerOf(
            server->answer(toolstest::pictureUploadRequest(std::to_string(user), jpeg)), nullptr);
    }

    // The bytes served at an address's path (from its "images/" on).
    std::string bytesAt(const std::string& address) {
        const auto images = address.find("images/");
        if (images == std::string::npos) return {};
        apiserver::ApiRequest request;
        request.method = "GET";
        request.path = "/" + address.substr(images);
        auto reply = server->answer(request);
        return reply.status == 200 ? reply.body : std::string();
    }

    // Type "0" joins the circle and "1" leaves it. The request goes out plain, with the user named
    // only by id.
    Answer joinCircle(long long user, long long section, bool join) {
        return client->plain("communitysectioncollect", Json{{"userid", std::to_string(user)},
                                                             {"communitysectionid", std::to_string(section)},
                                                             {"type", join ? "0" : "1"}});
    }

    // Members are destroyed in reverse order, so the client declared below goes before the server
    // it was built on. Keep this order.
    std::unique_ptr<apiserver::ApiServer> server;
    std::unique_ptr<toolstest::StandInChannel> client;
};

TEST_F(StandInRestartTest, WhatWasAnsweredIsThereOnceAfterEachRestartAndTheDeviceKeepsItsUser) {
    // Taken before anything is posted, so its size is the baseline for the count of topics after
    // each restart.
    const Json seedTopics = allPages("getdiscusslist_v2", {{"isgood", "0"}});
    ASSERT_FALSE(seedTopics.empty());
    Channel device = client->exchange(kRestartDevice);
    const long long user = signIn(device);
    ASSERT_NE(user, 0);

    const std::string jpeg = apiserver::encodeJpegRgb(64, 48, apiserver::PagePainter::paint(64, 48, 3), 80);
    Answer picture = uploadPicture(user, jpeg);
    ASSERT_EQ(picture.code, 200) << picture.message;
    const std::string picid = picture.info.value("picid", "");
    // The topic names the uploaded picture by its picid, which ties the two records together; the
    // loop below checks that the link also survives, not just the topic and the picture apart.
    Answer topic = client->sealed(device, "adddiscuss_v2",
                                  Json{{"userid", std::to_string(user)}, {"key", toolstest::requestProof(std::to_string(user))},
                                       {"communityid", "1"}, {"title", "重启之前"}, {"content", "重启之前的话题"},
                                       {"listdiscusspic", Json::array({{{"picid", picid}}})}});
    ASSERT_EQ(topic.code, 200) << topic.message;
    const std::string topicId = std::to_string(topic.info.value("id", 0LL));
    ASSERT_EQ(client->sealed(device, "addreply", Json{{"userid", std::to_string(user)}, {"discussid", topicId},
                                                      {"content", "重启之前的回复"}, {"isdiscussreplay", "1"}})
                  .code,
              200);
    ASSERT_EQ(client->sealed(device, "pagediscussadd", Json{{"pageid", "9001"}, {"content", "重启之前的弹幕"}}).code, 200);
    // A catalogue built here supplies ids that the server's own sample catalogue also holds, so
    // the shelf and circle requests name things it knows.
    const auto comics = apiserver::SampleCatalogue().comics();
    ASSERT_FALSE(comics.empty());
    const std::string shelved = std::to_string(comics.front().bigbookid);
    ASSERT_EQ(client->plain("bigbookcollectadd", Json{{"userid", std::to_string(user)},
                                                      {"syncinfos", Json::array({{{"bigbookid", shelved}, {"type", "0"},
                                                                                  {"partname", "第1话"}}})}})
                  .code,
              200);
    // The first comic's circle is joined and kept, the last comic's is joined and left again. The
    // two must be different circles, or leaving the second would undo the first and the check
    // after the restart would fail.
    const long long circle = comics.front().communitysectionid;
    ASSERT_EQ(joinCircle(user, circle, true).code, 200);
    ASSERT_EQ(joinCircle(user, comics.back().communitysectionid, true).code, 200);
    ASSERT_EQ(joinCircle(user, comics.back().communitysectionid, false).code, 200);
    EXPECT_EQ(joinCircle(user, 777, true).code, 400) << "only the catalogue's circles are kept";

    // The second pass starts on a folder that has already been read back once and added to since,
    // so a restart that wrote its records again would show up as doubles.
    for (int restart = 1; restart <= 2; ++restart) {
        SCOPED_TRACE("restart " + std::to_string(restart));
        start();
        // The device's token still acts for its user: no new exchange, no new sign-in.
        Answer reply = client->sealed(device, "addreply", Json{{"userid", std::to_string(user)}, {"discussid", topicId},
                                                               {"content", "重启之后的回复" + std::to_string(restart)},
                                                               {"isdiscussreplay", "1"}});
        ASSERT_EQ(reply.code, 200) << reply.message;
        EXPECT_EQ(reply.info.value("userid", 0LL), user);

        const Json topics = allPages("getdiscusslist_v2", {{"isgood", "0"}});
        EXPECT_EQ(topics.size(), seedTopics.size() + 1) << "the sample topics are there once, with the posted one";
        EXPECT_EQ(countWith(topics, "content", "重启之前的话题"), 1);
        const Json replies = allPages("getreplylist", {{"discussid", topicId}});
        EXPECT_EQ(countWith(replies, "content", "重启之前的回复"), 1);
        // Each pass adds one reply before this count: 2 after the first restart, 3 after the
        // second. The second pass so also shows that a reply posted after a restart is kept.
        EXPECT_EQ(replies.size(), static_cast<std::size_t>(1 + restart));
        EXPECT_EQ(countWith(allPages("pagediscusslist", {{"pageid", "9001"}}), "content", "重启之前的弹幕"), 1);
        Answer shelf = plainGet("bigbookcollectlist", {{"userid", std::to_string(user)}});
        ASSERT_TRUE(shelf.info.is_array());
        ASSERT_EQ(shelf.info.size(), 1u);
        EXPECT_EQ(shelf.info[0].value("bigbookid", 0LL), comics.front().bigbookid);
        EXPECT_EQ(bytesAt(picture.info.value("bigpicture", "")).size(), jpeg.size()) << "the uploaded picture is served";
        EXPECT_EQ(server->catalogueState().circlesOf(std::to_string(user)), std::set<long long>{circle})
            << "the circle joined and not the one left";
        for (const auto& listed : topics) {
            if (listed.value("content", "") != "重启之前的话题") continue;
            ASSERT_TRUE(listed["picurls"].is_array());
            EXPECT_EQ(listed["picurls"].size(), 1u);
        }
    }
}

// Praise taken back and given again, advertisement taps and feedback, sent without a session, each
// add a change; what is kept of them stays small. The journal stays within twice the compaction
// floor (and a change), and a restart on the rewritten journal finds everything as it was.
TEST_F(StandInRestartTest, RequestsWithoutASessionLeaveTheJournalBoundedAndARestartKeepsTheSame) {
    // Small enough for the requests below to force rewrites. The server made in SetUp has the
    // default floor, so it is replaced before anything is posted.
    constexpr std::size_t kFloor = 32 * 1024;
    start(kFloor);
    const auto journal = home() / "standin" / apiserver::CatalogueState::kFileName;
    Channel device = client->exchange(kRestartDevice);
    const long long user = signIn(device);
    ASSERT_NE(user, 0);
    const std::string userText = std::to_string(user);
    Answer topic = client->sealed(device, "adddiscuss_v2",
                                  Json{{"userid", userText}, {"key", toolstest::requestProof(userText)},
                                       {"communityid", "1"}, {"title", "留下的话题"}, {"content", "留下的话题"}});
    ASSERT_EQ(topic.code, 200) << topic.message;
    const std::string topicId = std::to_string(topic.info.value("id", 0LL));
    ASSERT_EQ(client->sealed(device, "addreply", Json{{"userid", userText}, {"discussid", topicId},
                                                      {"content", "留下的回复"}, {"isdiscussreplay", "1"}})
                  .code,
              200);
    ASSERT_EQ(client->sealed(device, "pagediscussadd", Json{{"pageid", "9002"}, {"content", "留下的弹幕"}}).code, 200);
    const auto comics = apiserver::SampleCatalogue().comics();
    ASSERT_GE(comics.size(), 2u);
    ASSERT_EQ(client->plain("bigbookcollectadd",
                            Json{{"userid", userText},
                                 {"syncinfos", Json::array({{{"bigbookid", std::to_string(comics[0].bigbookid)}, {"type", "0"}},
                                                            {{"bigbookid", std::to_string(comics[1].bigbookid)}, {"type", "0"}}})}})
                  .code,
              200);
    ASSERT_EQ(joinCircle(user, comics[0].communitysectionid, true).code, 200);
    // This list already holds the topic posted above. Its last entry is taken as the seeded one,
    // which relies on the new topic not being listed last.
    const Json seedTopics = allPages("getdiscusslist_v2", {{"isgood", "0"}});
    const std::string seedTopic = std::to_string(seedTopics.back().value("id", 0LL));

    // Without a session, many times over: praise of a known user given and taken back on the posted
    // and a seeded topic, taps on one advertisement, feedback, and a shelf change undone.
    const long long praiser = apiserver::SampleCatalogue().users().back().userid;
    // Each round sends four praise requests, one tap and one shelf change; with feedback every
    // eighth round that makes 400 * 6 + 50 = 2450 requests.
    for (int i = 0; i < 400; ++i) {
        for (const auto& target : {topicId, seedTopic}) {
            // "0" gives the praise and "1" takes it back, so every round ends with none from this
            // user on either topic.
            for (const char* kind : {"0", "1"}) {
                ASSERT_EQ(client->plain("praiseadd", Json{{"discussid", target}, {"userid", std::to_string(praiser)},
                                                          {"praisetype", kind}})
                              .code,
                          200);
            }
        }
        ASSERT_EQ(client->plain("adclick_log", Json{{"adpositionid", "52"}}).code, 200);
        // Each feedback entry is kept, unlike praise that is undone, so it is sent less often:
        // rounds 0, 8, up to 392 leave the 50 entries counted below.
        if (i % 8 == 0)
            ASSERT_EQ(client->plain("addfeedback", Json{{"content", "反馈" + std::to_string(i)}, {"qq", "10001"}}).code, 200);
        // Even rounds take the second comic off the shelf and odd rounds put it back. The last
        // round, 399, is odd, so the shelf ends with both comics.
        ASSERT_EQ(client->plain("bigbookcollectadd",
                                Json{{"userid", userText},
                                     {"syncinfos", Json::array({{{"bigbookid", std::to_string(comics[1].bigbookid)},
                                                                 {"type", i % 2 == 0 ? "1" : "0"}}})}})
                      .code,
                  200);
    }
    // Praise that stays, after all the taking back.
    ASSERT_EQ(client->plain("praiseadd", Json{{"discussid", seedTopic}, {"userid", std::to_string(praiser)}, {"praisetype", "0"}}).code,
              200);
    // The limit is 2 * 32768 + 4096 = 69632 bytes; the 4096 leave room for the change that carries
    // the journal past the doubled floor before it is rewritten.
    EXPECT_LT(std::filesystem::file_size(journal), 2 * kFloor + 4096) << "the journal is rewritten from what it keeps";

    // Everything the server shows of what was kept, before the restart and after it.
    auto kept = [&] {
        // Looked up on each call, because start() replaces the server between the two calls and a
        // reference kept outside would dangle.
        auto& state = server->catalogueState();
        return Json{{"topics", allPages("getdiscusslist_v2", {{"isgood", "0"}})},
                    {"replies", allPages("getreplylist", {{"discussid", topicId}})},
                    {"praisers", allPages("praiseinfolist", {{"discussid", seedTopic}})},
                    {"bullets", allPages("pagediscusslist", {{"pageid", "9002"}})},
                    {"shelf", plainGet("bigbookcollectlist", {{"userid", userText}}).info},
                    {"circles", state.circlesOf(userText)},
                    {"adclicks", state.adClickCount("52")},
                    {"feedback", state.feedback()}};
    };
    const Json before = kept();
    // These counts come before the comparison because two equally empty results would also compare
    // equal. The praiser is listed once, from the single praise given after the loop.
    EXPECT_EQ(countWith(before["praisers"], "screenname", apiserver::SampleCatalogue().users().back().screenname), 1);
    EXPECT_EQ(before["shelf"].size(), 2u);
    EXPECT_EQ(before["adclicks"], 400);
    EXPECT_EQ(before["feedback"].size(), 50u);
    start(kFloor);
    const Json after = kept();
    // Compared part by part, so that a failure names the part that changed.
    for (const auto& [name, value] : before.items()) EXPECT_EQ(after[name], value) << name;
    EXPECT_EQ(countWith(after["topics"], "content", "留下的话题"), 1);
}

}  // namespace
