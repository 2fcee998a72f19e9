// The stand-in's journal of changes read back at start (CatalogueState over the sample catalogue):
// any bytes as "changes.journal", read by two starts in turn as a restart does, each posting one
// record of every kind that gets an id.
//
// Checked on every input: the starts, every kind of list and page, and every post throw nothing (an
// escaping exception aborts the target: a request would answer 500); each post gets an id in its
// kind's range that reads back as posted; the second start serves what the first served after its
// posts; and no id is given twice.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/foundation/Log.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzStoredFolder.h"
#include "tools/apiserver/CatalogueState.h"

namespace {

using apiserver::CatalogueState;
using nlohmann::json;

// What a start serves: the first page of topics in each order with their replies and praisers,
// and the bullet comments, feedback and shelf the posts go to.
json served(const CatalogueState& state) {
    json out = json::array();
    for (int sort : {1, 3, 4}) {
        CatalogueState::TopicQuery query;
        query.sort = sort;
        query.isgood = sort == 1 ? 0 : 2;
        for (const auto& topic : state.topicList(query)) {
            const long long id = topic.value("id", 0LL);
            out.push_back(topic);
            out.push_back(state.topic(id, 1).value_or(json()));
            out.push_back(state.replies(id, 1, 100).value_or(json()));
            out.push_back(state.praisers(id, 1, 100).value_or(json()));
        }
    }
    out.push_back(state.bulletComments("1", 1, 1 << 20));
    out.push_back(state.feedback());
    out.push_back(state.collectionOf("1"));
    return out;
}

bool listedOnce(const json& list, long long id, const std::string& text) {
    int found = 0;
    for (const auto& item : list) found += item.value("id", 0LL) == id && item.value("content", "") == text;
    return found == 1;
}

// One post of every kind that gets an id; each id goes into `given`, which must not hold it yet.
void postEveryKind(CatalogueState& state, std::set<std::pair<int, long long>>& given, const std::string& text) {
    const long long topic = state.addTopic(json{{"communityid", 1}, {"title", text}, {"content", text}})["id"].get<long long>();
    FUZZ_CHECK(CatalogueState::kTopicIds.contains(topic) && given.insert({0, topic}).second);
    FUZZ_CHECK(state.topic(topic, 0).value_or(json())["title"] == text);
    if (const auto reply = state.addReply(1, topic, true, text, 0)) {
        const long long id = reply->at("id").get<long long>();
        FUZZ_CHECK(CatalogueState::kReplyIds.contains(id) && given.insert({1, id}).second);
        FUZZ_CHECK(listedOnce(state.replies(topic, 1, 1 << 20).value_or(json::array()), id, text));
    }
    const long long bullet = state.addBulletComment("1", json{{"content", text}})["id"].get<long long>();
    FUZZ_CHECK(CatalogueState::kBulletIds.contains(bullet) && given.insert({2, bullet}).second);
    FUZZ_CHECK(listedOnce(state.bulletComments("1", 1, 1 << 20), bullet, text));
    const long long feedback = state.addFeedback(json{{"content", text}});
    FUZZ_CHECK(CatalogueState::kFeedbackIds.contains(feedback) && given.insert({3, feedback}).second);
    FUZZ_CHECK(listedOnce(json(state.feedback()), feedback, text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (platform::Log::setQuiet(true), true);
    (void)quiet;
    static const auto catalogue = std::make_shared<const apiserver::SampleCatalogue>();
    const auto file = fuzzsupport::storedFile(CatalogueState::kFileName,
                                              std::string_view(reinterpret_cast<const char*>(data), size));
    std::set<std::pair<int, long long>> given;
    json before;
    {
        CatalogueState state(catalogue, file);
        (void)served(state);
        postEveryKind(state, given, "first");
        before = served(state);
    }
    CatalogueState restarted(catalogue, file);
    FUZZ_CHECK(served(restarted) == before);
    postEveryKind(restarted, given, "second");
    platform::Log::clearCaptured();
    return 0;
}
