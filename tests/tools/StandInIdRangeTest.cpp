// The ids the stand-in gives, as a person meets them who appends a record to one of its journals
// by hand: an id outside the range the server gives its kind (past its top, at the edge of a whole
// number, negative, 0, or an id of another kind) is refused at start, naming it; a record at the
// very top of its kind's range is kept, and the next one of the kind still gets an id in the range
// that nothing holds. A request answered with an error leaves the journal as it was. A second start
// of the program on the folder says the same, and keeps what was posted. Each row is a test of its
// own on a fresh folder holding the test program's key pair (the rows are not about making keys).
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/HomeFolder.h"
#include "tests/support/TestEnvironment.h"
#include "tests/tools/StandInChannel.h"
#include "tests/tools/StandInProgram.h"
#include "tools/apiserver/AccountStore.h"
#include "tools/apiserver/ApiServer.h"
#include "tools/apiserver/CatalogueState.h"
#include "tools/apiserver/IdRange.h"
#include "tools/apiserver/KeyExchangeService.h"
#include "tools/apiserver/SampleCatalogue.h"
#include "tools/apiserver/SessionStore.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using apiserver::AccountStore;
using apiserver::CatalogueState;
using apiserver::IdRange;
using toolstest::Answer;
using toolstest::Channel;
using toolstest::StandInChannel;

constexpr long long kLargest = std::numeric_limits<long long>::max();
constexpr long long kSeedTopic = apiserver::SampleCatalogue::kFirstTopicId;
const char* const kJournals[] = {CatalogueState::kFileName, AccountStore::kJournalName, apiserver::SessionStore::kFileName};

enum class Kind { Topic, Reply, Bullet, Feedback, Guest };


std::string kindName(Kind kind) {
    switch (kind) {
        case Kind::Topic: return "topic";
        case Kind::Reply: return "reply";
        case Kind::Bullet: return "bullet";
        case Kind::Feedback: return "feedback";
        case Kind::Guest: return "guest";
    }
    return "";
}

const IdRange& rangeOf(Kind kind) {
    switch (kind) {
        case Kind::Topic: return CatalogueState::kTopicIds;
        case Kind::Reply: return CatalogueState::kReplyIds;
        case Kind::Bullet: return CatalogueState::kBulletIds;
        case Kind::Feedback: return CatalogueState::kFeedbackIds;
        case Kind::Guest: return AccountStore::kGuestIds;
    }
    return CatalogueState::kTopicIds;
}

// The record a person appends: shaped as the server writes its kind, with the id given.
std::pair<std::string, Json> forged(Kind kind, long long id) {
    const Json when = "2026-12-15 21:00:00";
    switch (kind) {
        case Kind::Topic:
            return {CatalogueState::kFileName,
                    Json{{"op", "topic"},
                         {"topic", {{"id", id}, {"communityid", 1}, {"title", "外来的"}, {"content", "外来的"}, {"createtime", when},
                                    {"userid", apiserver::SampleCatalogue::kFirstUserId}, {"replycount", 0}, {"praisenum", 0}}}}};
        case Kind::Reply:
            return {CatalogueState::kFileName,
                    Json{{"op", "reply"},
                         {"topic", kSeedTopic},
                         {"reply", {{"id", id}, {"content", "外来的"}, {"createtime", when}, {"position", 1000}, {"userid", 1}}}}};
        case Kind::Bullet:
            return {CatalogueState::kFileName,
                    Json{{"op", "bullet"}, {"page", "edge-page"}, {"comment", {{"id", id}, {"content", "外来的"}, {"createtime", when}}}}};
        case Kind::Feedback:
            return {CatalogueState::kFileName, Json{{"op", "feedback"}, {"entry", {{"id", id}, {"content", "外来的"}, {"qq", "1"}}}}};
        case Kind::Guest:
            return {AccountStore::kJournalName, Json{{"key", "guest:FORGED"}, {"access", "a"}, {"login", "L"}, {"guest", id}}};
    }
    return {};
}

std::string outside(Kind kind, long long id) {
    const IdRange& range = rangeOf(kind);
    return std::string("a ") + range.kind + " id (" + std::to_string(id) + ") outside the ids the server gives them";
}

struct Row {
    Kind kind;
    long long id;
    // What the start says of the record; empty: it is kept.
    std::string refusal;
};

void PrintTo(const Row& row, std::ostream* out) { *out << kindName(row.kind) << " id " << row.id; }

// Past the top of each kind's range, at the edge of a whole number, negative, 0 and the top itself;
// then ids of another kind.
std::vector<Row> rows() {
    const long long registered = apiserver::SampleCatalogue::kFirstUserId;
    std::vector<Row> rows;
    for (Kind kind : {Kind::Topic, Kind::Reply, Kind::Bullet, Kind::Feedback, Kind::Guest}) {
        for (long long id : {kLargest - 1, kLargest, -1LL, 0LL}) rows.push_back({kind, id, outside(kind, id)});
        rows.push_back({kind, rangeOf(kind).last, ""});
    }
    rows.push_back({Kind::Topic, apiserver::SampleCatalogue::kFirstReplyId + 1, outside(Kind::Topic, apiserver::SampleCatalogue::kFirstReplyId + 1)});
    rows.push_back({Kind::Reply, kSeedTopic + 100000, outside(Kind::Reply, kSeedTopic + 100000)});
    rows.push_back({Kind::Bullet, apiserver::SampleCatalogue::kFirstReplyId + 1, outside(Kind::Bullet, apiserver::SampleCatalogue::kFirstReplyId + 1)});
    rows.push_back({Kind::Guest, registered, outside(Kind::Guest, registered)});
    rows.push_back({Kind::Guest, 999'999'999'999'999LL, outside(Kind::Guest, 999'999'999'999'999LL)});
    return rows;
}

// A row in a test's name: the kind and the id, "m" for a minus sign.
std::string rowName(const ::testing::TestParamInfo<Row>& info) {
    const std::string id = std::to_string(info.param.id);
    return kindName(info.param.kind) + "_" + (info.param.id < 0 ? "m" + id.substr(1) : id);
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The lines of what the program said that name a record passed over.
std::vector<std::string> skippedLines(const std::string& said) {
    std::vector<std::string> lines;
    std::istringstream in(said);
    for (std::string line; std::getline(in, line);)
        if (line.find("skipped a record") != std::string::npos) lines.push_back(line);
    return lines;
}

class StandInIdRange : public testsupport::PlatformTest, public ::testing::WithParamInterface<Row> {
protected:
    fs::path data() const { return home() / "standin"; }

    // A post of the kind on the in-process server; its id, or 0 when it was answered with an
    // error. Each request leaves the journal it writes as it was unless it was answered 200.
    long long post(Kind kind, const std::string& text) {
        const auto [file, record] = forged(kind, 0);
        const fs::path journal = data() / file;
        const std::string before = bytesOf(journal);
        std::vector<std::string> journalsBefore;
        for (const char* name : kJournals) journalsBefore.push_back(bytesOf(data() / name));
        Answer answer;
        long long id = 0;
        switch (kind) {
            case Kind::Topic:
                answer = client->sealed(device, "adddiscuss_v2",
                                        Json{{"userid", std::to_string(user)}, {"key", toolstest::requestProof(std::to_string(user))},
                                             {"communityid", "1"}, {"title", text}, {"content", text}});
                break;
            case Kind::Reply:
                answer = client->sealed(device, "addreply", Json{{"userid", std::to_string(user)}, {"discussid", std::to_string(kSeedTopic)},
                                                                 {"content", text}, {"isdiscussreplay", "1"}});
                break;
            case Kind::Bullet:
                answer = client->sealed(device, "pagediscussadd", Json{{"pageid", "edge-page"}, {"content", text}});
                break;
            case Kind::Feedback:
                answer = client->plain("addfeedback", Json{{"content", text}, {"qq", "10001"}});
                if (answer.info.is_array() && !answer.info.empty()) answer.info = answer.info[0];
                break;
            case Kind::Guest:
                answer = client->sealed(device, "userlogin", Json{{"islogout", "1"}, {"uid", "guest-" + text}, {"screen_name", "qvlt"},
                                                                  {"access_token", "t"}, {"platform", "1"}});
                break;
        }
        if (answer.code == 200 && answer.info.is_object()) id = answer.info.value("id", 0LL);
        const std::string after = bytesOf(journal);
        if (answer.code != 200) {
            for (std::size_t k = 0; k < std::size(kJournals); ++k)
                EXPECT_EQ(bytesOf(data() / kJournals[k]), journalsBefore[k])
                    << kindName(kind) << " answered " << answer.code << " (" << answer.message << ") and changed " << kJournals[k];
        } else {
            EXPECT_EQ(after.substr(0, before.size()), before);
            EXPECT_EQ(std::count(after.begin() + static_cast<long>(before.size()), after.end(), '\n'), 1) << file;
        }
        return id;
    }

    // Whether the post of the kind reads back under its id with its text, once.
    bool readsBack(Kind kind, long long id, const std::string& text) {
        auto& state = server->catalogueState();
        auto once = [&](const Json& list, const char* key) {
            int found = 0;
            for (const auto& item : list) found += item.value("id", 0LL) == id && item.value(key, "") == text;
            return found == 1;
        };
        switch (kind) {
            case Kind::Topic: return state.topic(id, 0).value_or(Json())["title"] == text;
            case Kind::Reply: return once(state.replies(kSeedTopic, 1, 100000).value_or(Json::array()), "content");
            case Kind::Bullet: return once(state.bulletComments("edge-page", 1, 100000), "content");
            case Kind::Feedback: return once(Json(state.feedback()), "content");
            case Kind::Guest: return state.isKnownUser(id);
        }
        return false;
    }

    void startServer() {
        server = toolstest::standInOn(data());
        client = std::make_unique<StandInChannel>(*server);
        device = client->exchange("EDGE-DEVICE");
        Answer login = client->sealed(device, "userlogin", Json{{"islogout", "1"}, {"uid", "poster"}, {"screen_name", "qvlp"},
                                                                 {"access_token", "p"}, {"platform", "1"}});
        ASSERT_EQ(login.code, 200) << login.message;
        user = login.info.value("id", 0LL);
    }

    void stopServer() {
        client.reset();
        server.reset();
    }

    std::unique_ptr<apiserver::ApiServer> server;
    std::unique_ptr<StandInChannel> client;
    Channel device;
    long long user = 0;
};

TEST_P(StandInIdRange, AnIdOutsideItsKindsRangeIsRefusedAtStartAndTheNextIdIsInRangeAndFresh) {
    const long long registered = apiserver::SampleCatalogue::kFirstUserId;
    const Row& row = GetParam();
    const auto [file, record] = forged(row.kind, row.id);
    fs::create_directories(data());
    ASSERT_TRUE(platform::writeFileAtomically(data() / apiserver::KeyExchangeService::kPrivateKeyFile,
                                              toolstest::standInKeys().privatePem(), true));
    ASSERT_TRUE(platform::writeFileAtomically(data() / apiserver::KeyExchangeService::kPublicKeyFile,
                                              toolstest::standInKeys().publicPem(), false));
    std::ofstream(data() / file, std::ios::binary) << record.dump() << "\n";
    int n = 0;

    // First start: the record is named, or kept without a word.
    int status = 0;
    const std::string first = toolstest::runStandIn(data(), status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << first;
    const auto said = skippedLines(first);
    if (row.refusal.empty()) {
        EXPECT_TRUE(said.empty()) << first;
    } else {
        const std::string named = (data() / file).string() + " line 1: skipped a record that can't be applied (" + row.refusal;
        EXPECT_TRUE(said.size() == 1 && said[0].find(named) != std::string::npos) << "not said: " << named << "\n" << first;
    }

    // Two posts of the kind: each in the range, neither the record's id nor the other's, each
    // reading back as posted.
    startServer();
    std::vector<long long> given;
    for (int k = 0; k < 2; ++k) {
        const std::string text = "帖" + std::to_string(++n);
        const long long id = post(row.kind, text);
        EXPECT_TRUE(rangeOf(row.kind).contains(id)) << "post " << k << " got " << id;
        EXPECT_NE(id, row.id);
        EXPECT_FALSE(row.kind == Kind::Guest && id >= registered) << id << " is a registered account's id";
        EXPECT_TRUE(readsBack(row.kind, id, text)) << "post " << k << " got " << id;
        for (long long earlier : given) EXPECT_NE(id, earlier);
        given.push_back(id);
    }
    stopServer();

    // A second start says the same, and keeps both posts.
    const std::string second = toolstest::runStandIn(data(), status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << second;
    EXPECT_EQ(skippedLines(second), said) << second;
    startServer();
    const long long third = post(row.kind, "帖" + std::to_string(++n));
    EXPECT_TRUE(rangeOf(row.kind).contains(third)) << third;
    for (long long earlier : given) EXPECT_NE(third, earlier);
    if (row.kind != Kind::Guest)
        for (std::size_t k = 0; k < given.size(); ++k)
            EXPECT_TRUE(readsBack(row.kind, given[k], "帖" + std::to_string(n - 2 + static_cast<int>(k)))) << given[k];
    stopServer();
}

INSTANTIATE_TEST_SUITE_P(Rows, StandInIdRange, ::testing::ValuesIn(rows()), rowName);

}  // namespace
